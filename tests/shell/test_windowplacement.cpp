// Where windows open and what a quit from outside does to open questions.
#include "windowplacement.h"

#include "programstart.h"
#include "patience.h"
#include "qtprompter.h"
#include "shellfixture.h"
#include "splashwindow.h"

#include "files/pathcheck.h"
#include "session/recovery.h"
#include "program/version.h"

#include <QAbstractButton>
#include <QAction>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

using namespace zuv;
using zuvtest::ShellFixture;

namespace {

bool Inside(const QRect& area, const QRect& r) { return QRect(QPoint(0, 0), area.size()).contains(r); }

}  // namespace

// ---------------------------------------------------------------- the rules

TEST(WindowPlacement, ChildSizeIsThreeQuartersButUsableAndNeverLargerThanTheArea) {
  const struct {
    QSize area, expected;
  } cases[] = {
      {{1280, 900}, {960, 675}},
      {{400, 250}, {400, 250}},  // a small frame: the whole area, not more
      {{600, 400}, {480, 320}},  // three quarters would be too small to work with
  };
  for (const auto& c : cases) EXPECT_EQ(ChildWindowSize(c.area), c.expected) << c.area.width();
}

TEST(WindowPlacement, CascadePlacesStayInsideTheArea) {
  const QSize area(1280, 900);
  const QSize size = ChildWindowSize(area);
  const QList<QRect> places = CascadeGeometries(area, 30, 24, size);
  ASSERT_EQ(places.size(), 30);
  EXPECT_EQ(places[0].topLeft(), QPoint(0, 0));
  EXPECT_EQ(places[1].topLeft(), QPoint(24, 24));
  for (const QRect& r : places) {
    EXPECT_TRUE(Inside(QRect(QPoint(), area), r)) << r.x() << "," << r.y();
    EXPECT_EQ(r.size(), size);
  }
  // When the room is used up the cascade starts again at the corner.
  EXPECT_TRUE(std::any_of(places.begin() + 1, places.end(), [](const QRect& r) { return r.topLeft().isNull(); }));
  // A window as large as the area has one place.
  for (const QRect& r : CascadeGeometries(area, 3, 24, area)) EXPECT_EQ(r, QRect(QPoint(), area));
}

TEST(WindowPlacement, AWindowOffEveryScreenComesBack) {
  const QList<QRect> screens = {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)};
  EXPECT_EQ(FitOnScreen(QRect(100, 100, 800, 600), screens), QRect(100, 100, 800, 600));
  // Off every screen: back onto the primary one.
  EXPECT_EQ(FitOnScreen(QRect(5000, 3000, 800, 600), screens), QRect(480, 424, 800, 600));
  // Mostly on the second screen: kept there.
  EXPECT_EQ(FitOnScreen(QRect(3000, 900, 800, 600), screens), QRect(2400, 480, 800, 600));
  EXPECT_EQ(FitOnScreen(QRect(-900, -50, 3000, 600), screens).topLeft(), QPoint(0, 0));
  EXPECT_EQ(FitOnScreen(QRect(-900, -50, 3000, 600), screens).width(), 1280);
}

// Message and question boxes open over their window, or over the screen when
// that window is not shown yet or is maximised (the start-up question used to
// open in the top left corner of a maximised main window).
TEST(WindowPlacement, BoxesAreCentredOverTheirWindowOrTheScreen) {
  const QRect screen(0, 0, 1280, 1024);
  const QSize box(360, 130);
  const struct {
    QRect owner;
    bool usable;
    QRect expected;
  } cases[] = {
      {QRect(100, 100, 600, 400), true, QRect(220, 235, 360, 130)},
      {QRect(0, 0, 640, 480), false, QRect(460, 447, 360, 130)},    // maximised or hidden: the screen
      {QRect(5000, 0, 600, 400), true, QRect(460, 447, 360, 130)},  // off screen: the screen
      {QRect(1100, 950, 600, 400), true, QRect(920, 894, 360, 130)},  // would reach past: kept inside
  };
  for (const auto& c : cases) EXPECT_EQ(CentredBoxPlace(box, c.owner, c.usable, screen), c.expected) << c.owner.x();
}

// ---------------------------------------------------------------- document windows

// New windows and handed-over catalogs open fully inside the work area, large
// enough to use, also in a small frame; Cascade keeps usable sizes.
TEST(DocumentPlacement, NewWindowsOpenFullyInsideTheWorkAreaAndCascadeKeepsTheirSize) {
  for (const QSize frame : {QSize(1280, 1000), QSize(433, 433)}) {
    SCOPED_TRACE(frame.width());
    ShellFixture s;
    s.main->resize(frame);
    QCoreApplication::processEvents();
    const QSize area = s.main->mdiArea()->viewport()->size();
    for (int i = 0; i < 6; ++i) {
      if (i % 2) {
        s.main->PendingDocument = s.catalog(QStringLiteral("c%1.zuv").arg(i));
        ASSERT_NE(s.docs->LoadDoc(), nullptr);
      } else {
        ASSERT_NE(s.docs->LoadNewDoc(), nullptr);
      }
    }
    const auto subs = s.main->mdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 6);
    for (QMdiSubWindow* sub : subs) {
      EXPECT_TRUE(Inside(QRect(QPoint(), area), sub->geometry()))
          << sub->x() << "," << sub->y() << " " << sub->width() << "x" << sub->height() << " in " << area.width()
          << "x" << area.height();
      EXPECT_GE(sub->width(), std::min(area.width(), 480));
      EXPECT_GE(sub->height(), std::min(area.height(), 320));
    }
    // Where there is room, they do not all sit on one spot (in a small frame
    // each one fills the area).
    if (area.width() > 600) {
      EXPECT_NE(subs[0]->pos(), subs[1]->pos());
    }

    s.main->menuAction(QStringLiteral("mnuwin0"))->trigger();
    for (QMdiSubWindow* sub : subs) {
      EXPECT_TRUE(Inside(QRect(QPoint(), area), sub->geometry()));
      EXPECT_EQ(sub->size(), ChildWindowSize(area)) << "cascade made a stub";
    }
    for (auto* w : s.docs->documentWindows()) w->setChanged(false);
  }
}

// Closing the last document puts the version text back in panel 1.
TEST(DocumentPlacement, ClosingTheLastDocumentShowsTheVersionAgain) {
  ShellFixture s;
  s.main->load();
  s.main->PendingDocument = s.catalog(QStringLiteral("a.zuv"));
  DocumentWindow* a = s.docs->LoadDoc();
  s.main->PendingDocument = s.catalog(QStringLiteral("b.zuv"));
  DocumentWindow* b = s.docs->LoadDoc();
  ASSERT_TRUE(a && b);
  s.main->summarize(3, 1, 30, 10);
  ASSERT_NE(s.main->statusPanelText(1), MainWindow::versionPanelText());
  ASSERT_TRUE(a->closeWindow());
  EXPECT_NE(s.main->statusPanelText(1), MainWindow::versionPanelText());  // one is still open
  ASSERT_TRUE(b->closeWindow());
  EXPECT_EQ(s.main->statusPanelText(1), MainWindow::versionPanelText());
  EXPECT_TRUE(s.main->statusPanelText(1).contains(QStringLiteral("(B.%1)").arg(VersionRevision())));
}

// A program folder that cannot take the working copy is named as the cause,
// not "An Error Occured while loading the ZUV!".
TEST(DocumentPlacement, AMissingProgramFolderIsNamedWhenADocumentCannotBeMade) {
  ShellFixture s;
  const QString catalog = s.catalog(QStringLiteral("a.zuv"));
  // The catalog lives elsewhere; the program folder goes away under the
  // running program.
  QTemporaryDir elsewhere;
  const QString moved = QDir(elsewhere.path()).filePath(QStringLiteral("a.zuv"));
  ASSERT_TRUE(QFile::copy(catalog, moved));
  ASSERT_TRUE(QDir(s.fx.dir.path()).removeRecursively());
  for (int attempt = 0; attempt < 2; ++attempt) {
    s.fx.prompter.told.clear();
    if (attempt == 0) {
      EXPECT_EQ(s.docs->LoadNewDoc(), nullptr);
    } else {
      s.main->PendingDocument = moved;
      EXPECT_EQ(s.docs->LoadDoc(), nullptr);
    }
    ASSERT_EQ(s.fx.prompter.told.size(), 1);
    const QString text = s.fx.prompter.told[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("program folder"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("does not exist"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("An Error Occured"))) << qPrintable(text);
  }
  EXPECT_EQ(s.windowCount(), 0);
  QDir().mkpath(s.fx.dir.path());  // for the fixture's clean-up
}

namespace {

// A small file system mounted over a folder for the length of a test (needs
// the right to mount; the test is skipped without it).
class TmpfsMount {
 public:
  TmpfsMount(const QString& where, const char* options) : where_(where) {
    mounted_ = ::mount("tmpfs", QFile::encodeName(where).constData(), "tmpfs", 0, options) == 0;
  }
  ~TmpfsMount() {
    if (mounted_) ::umount2(QFile::encodeName(where_).constData(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  QString where_;
  bool mounted_ = false;
};

}  // namespace

// A read-only or full program folder is named as such when a document cannot
// get its working copy there.
TEST(ProgramFolder, ReadOnlyAndFullFoldersAreNamed) {
  for (const char* kind : {"read-only", "full"}) {
    SCOPED_TRACE(kind);
    ShellFixture s;
    QTemporaryDir elsewhere;
    const QString catalog = QDir(elsewhere.path()).filePath(QStringLiteral("big.zuv"));
    QByteArray bytes = ShellFixture::SampleCatalog();
    bytes += QByteArray(256 * 1024, 'x');
    zuvtest::WriteFile(catalog, bytes);
    const bool readOnly = QByteArray(kind) == "read-only";
    TmpfsMount mount(s.fx.dir.path(), readOnly ? "ro,size=1m" : "size=64k");
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    s.main->PendingDocument = catalog;
    EXPECT_EQ(s.docs->LoadDoc(), nullptr);
    ASSERT_EQ(s.fx.prompter.told.size(), 1);
    const QString text = s.fx.prompter.told[0].text;
    EXPECT_TRUE(text.contains(readOnly ? QStringLiteral("read-only") : QStringLiteral("no space left")))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(s.fx.dir.path())) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("An Error Occured"))) << qPrintable(text);
    EXPECT_EQ(s.windowCount(), 0);
  }
}

TEST(ProgramFolder, ProblemsAreNamed) {
  QTemporaryDir dir;
  EXPECT_EQ(ProgramFolderProblem(dir.path(), 10), QString());
  EXPECT_TRUE(ProgramFolderProblem(dir.filePath(QStringLiteral("gone")), 10).contains(QStringLiteral("does not exist")));
  const QString file = dir.filePath(QStringLiteral("file"));
  zuvtest::WriteFile(file, "x");
  EXPECT_TRUE(ProgramFolderProblem(file, 10).contains(QStringLiteral("is a file")));
  // More than the disk holds: too full.
  EXPECT_TRUE(ProgramFolderProblem(dir.path(), qint64(1) << 62).contains(QStringLiteral("no space left")));
  EXPECT_TRUE(ProgramFolderProblem(dir.path(), 10, QStringLiteral("No space left on device"))
                  .contains(QStringLiteral("no space left")));
}

// ---------------------------------------------------------------- start-up

// A catalog named on the command line opens once the window manager has given
// the main window its maximised size, and gets a child window of that size,
// not one of the frame's stored size before (a few hundred pixels).
TEST(StartUp, ACatalogOpenedAtStartGetsTheRoomOfTheMaximisedFrame) {
  zuvtest::CoreFixture fx;
  fx.core->setPrompter(&fx.prompter);
  const QString catalog = fx.write(QStringLiteral("music.zuv"), ShellFixture::SampleCatalog());
  ProgramHost host(*fx.core, QStringLiteral("/opt/zuv/zuv"));
  host.mainWindowCreated = [](MainWindow& w) { new Documents(w); };
  host.loadMainWindow(ReadStartupSettings(*fx.core));  // no settings: maximised
  host.showMainWindow();
  host.openDocument(catalog);
  QApplication::processEvents();
  MainWindow* main = host.mainWindow();
  ASSERT_NE(main->activeChildWindow(), nullptr);
  const QSize room = main->mdiArea()->viewport()->size();
  const QSize child = main->mdiArea()->activeSubWindow()->size();
  EXPECT_GE(child.width(), room.width() * 3 / 4 - 1) << room.width();
  EXPECT_GE(child.height(), room.height() * 3 / 4 - 1) << room.height();
  EXPECT_TRUE(main->isMaximized());
}

// ---------------------------------------------------------------- splash

// The always-on-top splash never covers a question or a message.
TEST(SplashPlacement, AnyDialogTakesTheSplashAway) {
  QPointer<SplashWindow> splash = new SplashWindow;
  splash->show();
  ASSERT_TRUE(splash->isVisible());
  QMessageBox box(QMessageBox::Question, QStringLiteral("Welcome!"), QStringLiteral("?"),
                  QMessageBox::Yes | QMessageBox::No);
  bool splashVisibleWhileAsked = true;
  QTimer::singleShot(0, &box, [&] {
    splashVisibleWhileAsked = splash && splash->isVisible();
    box.reject();
  });
  box.exec();
  EXPECT_FALSE(splashVisibleWhileAsked);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(splash.isNull());
}

// ---------------------------------------------------------------- signals and questions

// A signal while "save changes?" is open never answers it: the program ends
// as it stands (here: endNow is recorded) with the working file still there.
// Without a question, a signal closes the program the ordinary way.
TEST(QuitSignal, NeverAnswersTheSaveQuestion) {
  ShellFixture s;
  QtPrompter real(s.main);
  s.fx.core->setPrompter(&real);
  ProgramHost host(*s.fx.core, QStringLiteral("/opt/zuv/zuv"));
  DocumentWindow* w = s.docs->LoadNewDoc();
  ASSERT_NE(w, nullptr);
  const QString working = w->workingFile();
  ASSERT_TRUE(QFileInfo::exists(working));

  QList<int> endedWith;
  bool workingFileAtEnd = false;
  QString questionAtEnd;
  host.endNow = [&](int signal) {
    endedWith << signal;
    workingFileAtEnd = QFileInfo::exists(working);
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      questionAtEnd = box->text();
      // The real program is gone by now; the test takes the question away
      // itself (as "No") to get out of its loop.
      box->button(QMessageBox::No)->click();
    }
  };
  QTimer::singleShot(50, [&] { host.requestQuit(SIGTERM); });
  w->closeWindow();  // asks "save changes?"
  ASSERT_EQ(endedWith, QList<int>{SIGTERM});
  EXPECT_TRUE(workingFileAtEnd);
  EXPECT_TRUE(questionAtEnd.contains(QStringLiteral("save the changes")));
  EXPECT_FALSE(host.quitRequested());
  s.fx.core->setPrompter(&s.fx.prompter);
}

TEST(QuitSignal, WithoutAQuestionOtherModalWindowsAreDismissedAndTheProgramCloses) {
  ShellFixture s;
  ProgramHost host(*s.fx.core, QStringLiteral("/opt/zuv/zuv"));
  int ended = 0;
  host.endNow = [&](int) { ++ended; };
  QMessageBox told(QMessageBox::Information, QStringLiteral("ZUV"), QStringLiteral("told"), QMessageBox::Ok);
  QTimer::singleShot(50, [&] { host.requestQuit(SIGINT); });
  told.exec();
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(host.quitRequested());
}

// A signal with a changed catalog open and no question showing never asks:
// the changed document's working file is kept for the next start, the other
// documents close the ordinary way, the settings are written and the rest of
// the scratch files cleaned up, and the program ends.
TEST(QuitSignal, WithChangedWorkAndNoQuestionItKeepsTheWorkAndEnds) {
  zuvtest::CoreFixture fx;
  ProgramHost host(*fx.core, QStringLiteral("/opt/zuv/zuv"));
  int ended = 0;
  host.endNow = [&](int) { ++ended; };
  host.mainWindowCreated = [](MainWindow& w) {
    auto* docs = new Documents(w);
    docs->dialogs().show = [](const FileDialogRequest&) { return FileDialogAnswer{}; };
  };
  host.loadMainWindow(StartupSettings{});
  host.showMainWindow();
  MainWindow* main = host.mainWindow();
  fx.core->setPrompter(&fx.prompter);  // questions are recorded (and answered No), never left open
  Documents* docs = main->findChild<Documents*>();
  ASSERT_NE(docs, nullptr);
  const QString a = fx.write(QStringLiteral("a.zuv"), ShellFixture::SampleCatalog());
  const QString b = fx.write(QStringLiteral("b.zuv"), ShellFixture::SampleCatalog());
  DocumentWindow* unchanged = docs->openPath(a);
  DocumentWindow* changed = docs->openPath(b);
  ASSERT_TRUE(unchanged && changed);
  const QString keptFile = changed->workingFile(), goneFile = unchanged->workingFile();
  // The change a command made: in the working file, the document marked.
  const QByteArray work = ShellFixture::SampleCatalog() +
                          zuvtest::MakeEntry(QStringLiteral("00000000"), {QStringLiteral("new.mp3"), QStringLiteral("1")}) +
                          "\r\n";
  zuvtest::WriteFile(keptFile, work);
  changed->setChanged(true);
  fx.write(QStringLiteral("current.zui"), "scratch");

  QTimer::singleShot(0, [&] { host.requestQuit(SIGTERM); });
  ASSERT_TRUE(zuvtest::EventsUntil([&] { return main->isClosed(); }));
  EXPECT_TRUE(fx.prompter.asked.isEmpty()) << qPrintable(fx.prompter.asked.value(0).text);
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(host.quitRequested());
  EXPECT_EQ(zuvtest::ReadFile(keptFile), work);
  EXPECT_FALSE(QFileInfo::exists(goneFile));
  EXPECT_FALSE(QFileInfo::exists(fx.path(QStringLiteral("current.zui"))));
  EXPECT_EQ(zuvtest::ReadFile(b), ShellFixture::SampleCatalog());  // never saved without asking
  EXPECT_TRUE(zuvtest::ReadFile(fx.path(QStringLiteral("zuv.ini"))).contains("SHOWBAR1=")) << zuvtest::ReadFile(fx.path(QStringLiteral("zuv.ini"))).constData();

  // The next start offers the kept work.
  const RecoveryResult r = RecoverWorkingFiles(fx.dir.path());
  ASSERT_EQ(r.recovered.size(), 1);
  EXPECT_EQ(zuvtest::ReadFile(fx.path(r.recovered[0])), work);
}

ZUV_WIDGET_TEST_MAIN()
