#include "childwindow.h"
#include "entrylistview.h"
#include "executewindow.h"
#include "fileopener.h"
#include "missingfiledialog.h"

#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPixmap>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <functional>

#include <gtest/gtest.h>

using namespace zuv;
using zuvtest::MakeEntry;

namespace {

// Records what would be handed to the desktop.
class FakeOpener : public FileOpener {
 public:
  // The path is noted before the answer is given, so opened lists refused files too: it shows what
  // was attempted, not what succeeded.
  bool open(const QString& path) override {
    opened << path;
    return !refuse.contains(path);
  }
  QStringList opened;
  QStringList refuse;  // the desktop has no program for these
};

// The active child: a list whose selected rows are given.
class FakeChild : public ChildWindow {
 public:
  bool isSearchWindow() const override { return search; }
  QString workingFile() const override { return QString(); }
  bool changed() const override { return false; }
  void setChanged(bool) override {}
  QString caption() const override { return QString(); }
  QList<QByteArray> selectedEntryLines() const override { return selected; }
  // The same list as entryListView() returns, so a test can disable it before a run and see
  // afterwards whether the window enabled it again.
  QWidget* widget() override { return &list; }
  QString windowName() const override { return search ? QStringLiteral("searcher") : QStringLiteral("frmDocument"); }
  EntryListView* entryListView() override { return &list; }
  EntryListView list;
  QList<QByteArray> selected;
  // Switches isSearchWindow() and windowName() together, so the child never claims to be a search
  // window under a document's name.
  bool search = false;
};

// An entry line as the child hands it out. The path is the folder without the file name:
// Row("a.mp3", "/z") stands for /z/a.mp3. All rows share one ID, so tests tell them apart by name
// and folder alone.
QByteArray Row(const QString& name, const QString& path, const QString& medium = QString(),
               const QString& description = QString()) {
  return MakeEntry(QStringLiteral("00000001"), {name, "10", path, medium, "0", description});
}

// Environment shared by the tests below. env points to the opener and its drives function reads
// mount through this, so both must stay members that live as long as the windows using them.
class OpeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The drive is reached through a static call and survives each window; one left by an earlier
    // test would let missing files be found without a dialog.
    ExecuteWindow::RedirectDrive().clear();
    mount = fx.path(QStringLiteral("mnt/DISC2"));
    QDir().mkpath(mount);
    env.opener = &opener;
    // The second volume is labelled DISC2 while rows are catalogued from DISC1 or a Windows drive,
    // so files on it are found only by choosing or remembering this drive. The folder is empty
    // until a test writes into it.
    env.drives = [this] { return QList<Drive>{{QStringLiteral("/"), QString()}, {mount, QStringLiteral("DISC2")}}; };
  }
  void TearDown() override { ExecuteWindow::RedirectDrive().clear(); }

  // A file that is there.
  QString present(const QString& name) {
    const QString p = fx.path(QStringLiteral("here/") + name);
    zuvtest::WriteFile(p, "x");
    return p;
  }

  // Runs the window as the command does; each time the missing-file dialog
  // shows, the next action handles it.
  void run(std::deque<std::function<void(MissingFileDialog&)>> actions = {}) {
    // A fresh window for each call, so a choice such as Skip All cannot carry over from one run to
    // the next; only the remembered drive does.
    ExecuteWindow w(*fx.core, &child, env);
    window = &w;
    // exec() blocks in an event loop of its own, so the user's part has to come from a timer
    // firing inside that loop. It polls because dialogs appear and go at moments the test does not
    // know.
    QTimer robot;
    robot.setInterval(2);
    QObject::connect(&robot, &QTimer::timeout, [&] {
      MissingFileDialog* d = w.missingFileDialog();
      // Each showing gets one action (a new dialog may take the old one's place).
      if (!d || !d->isVisible() || d->property("handled").toBool()) return;
      // Marked before the action runs: a failed attempt leaves the dialog visible, and the next
      // tick would otherwise count it again and use up another action.
      d->setProperty("handled", true);
      ++dialogs;
      captions << d->windowTitle();
      requests << d->requestLabel->text();
      labels << d->mediumIdLabel->text() + u'|' + d->mediumDescriptionLabel->text() + u'|' + d->fileLabel->text();
      // Without a scripted action the file is skipped, so an unexpected dialog shows up as a wrong
      // count instead of blocking the run for good.
      if (actions.empty()) {
        d->skipFile();  // Skip File
        return;
      }
      auto a = std::move(actions.front());
      actions.pop_front();
      a(*d);
    });
    robot.start();
    w.exec();
    window = nullptr;
    // Read while w still exists, since the bar goes with it. Value first, maximum second.
    progress = {w.progressBar->value(), w.progressBar->maximum()};
  }

  zuvtest::CoreFixture fx;
  FakeOpener opener;
  FakeChild child;
  OpeningEnvironment env;
  QString mount;
  ExecuteWindow* window = nullptr;
  int dialogs = 0;
  QStringList captions, requests, labels;
  std::pair<int, int> progress;
};

}  // namespace

// The missing-file dialog leaves the opening window in sight: below it,
// else above or beside it, on the screen.
TEST(MissingFilePlacement, TheOpeningWindowStaysInSight) {
  // Worked through for the 400 by 200 box, with a gap of 8. Below: 300 + 150 + 8 = 458. Above: 800
  // - 8 - 200 = 592, because below would end at 1158, past 1024. Right: 600 + 8 = 608. The 439 and
  // 411 come from integer centres: columns 440 to 839 have their centre at 639, less half the box
  // is 439; rows 0 to 1023 give 511 - 100 = 411.
  const QRect screen(0, 0, 1280, 1024);
  const QSize box(400, 200);
  const struct {
    QRect owner;
    QPoint expected;
  } cases[] = {
      {QRect(440, 300, 400, 150), QPoint(439, 458)},   // below
      {QRect(440, 800, 400, 150), QPoint(439, 592)},   // no room below: above
      {QRect(0, 0, 600, 1024), QPoint(608, 411)},      // full height: to the right
      {QRect(0, 0, 1280, 1024), QPoint(439, 411)},     // nowhere else: over it
  };
  for (const auto& c : cases) {
    const QPoint p = zuv::PlaceBesideOwner(box, c.owner, screen);
    EXPECT_EQ(p, c.expected) << c.owner.y();
    // Whichever side is chosen, the whole box has to lie on the screen, not just its corner.
    EXPECT_TRUE(screen.contains(QRect(p, box)));
  }
}

// The missing-file dialog stands apart from the opening window (so that it
// can be placed beside it) and still shows the program's icon, as every
// other window does.
TEST_F(OpeningTest, TheMissingFileDialogShowsTheProgramsIcon) {
  // The icon needs a real picture: a null icon has the cache key 0, and two null icons would
  // compare equal without proving anything.
  QPixmap picture(16, 16);
  picture.fill(Qt::darkYellow);
  const QIcon programIcon(picture);
  QWidget main;
  main.setWindowIcon(programIcon);
  ExecuteWindow run(*fx.core, &child, env, &main);
  MissingFileDialog dialog(run);
  // Without a parent, QWidget::windowIcon() cannot fall back on the main window's icon, so the
  // dialog must have been given it. QIcon has no equality operator; copies of one icon share their
  // cache key.
  EXPECT_EQ(dialog.parentWidget(), nullptr);
  EXPECT_EQ(dialog.windowIcon().cacheKey(), programIcon.cacheKey());
}

TEST_F(OpeningTest, PresentFilesOpenOneAfterTheOtherThroughTheDesktop) {
  const QString a = present("a.mp3"), b = present("b b.mp3"), c = present("c.jpg");
  // The second folder ends in a slash and the others do not; the opener must get the same plain
  // path either way.
  child.selected = {Row("a.mp3", fx.path("here")), Row("b b.mp3", fx.path("here") + u'/'), Row("c.jpg", fx.path("here"))};
  // Disabled beforehand so that the check at the end shows the run itself enabling the list.
  child.list.setEnabled(false);
  run();
  EXPECT_EQ(opener.opened, (QStringList{a, b, c}));
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(progress, std::make_pair(3, 4));  // the maximum is one more than the rows
  EXPECT_TRUE(child.list.isEnabled());
}

// A file the desktop could not open is named with the reason, in one
// message at the end of the run, however many there were.
TEST_F(OpeningTest, FilesTheDesktopCouldNotOpenAreToldOnceAtTheEnd) {
  const QString a = present("a.xyz"), b = present("b.mp3"), c = present("c.xyz");
  opener.refuse = {a, c};
  child.selected = {Row("a.xyz", fx.path("here")), Row("b.mp3", fx.path("here")), Row("c.xyz", fx.path("here"))};
  run();
  // A refusal does not stop the run: b.mp3 is still tried after a.xyz fails, and the message lists
  // the refused files in row order.
  EXPECT_EQ(opener.opened, (QStringList{a, b, c}));
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].title, QStringLiteral("Cannot Open"));
  EXPECT_EQ(fx.prompter.told[0].text,
            QStringLiteral("2 files could not be opened:\r\"%1\": no program of the desktop could be started for it.\r"
                           "\"%2\": no program of the desktop could be started for it.")
                .arg(a, c));

  // One file: one sentence naming it.
  fx.prompter.told.clear();
  // opener.refuse still holds a.xyz, so the single row fails again, now with the singular wording.
  opener.opened.clear();
  child.selected = {Row("a.xyz", fx.path("here"))};
  run();
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].text,
            QStringLiteral("The file \"%1\" could not be opened: no program of the desktop could be started for it.")
                .arg(a));
}

// With no rows the bar stays at 0 and its maximum is 0 + 1.
TEST_F(OpeningTest, NothingSelectedOpensNothing) {
  run();
  EXPECT_TRUE(opener.opened.isEmpty());
  EXPECT_EQ(progress, std::make_pair(0, 1));
}

TEST_F(OpeningTest, RowsWithoutNameOrPathArePassedOverSilently) {
  const QString a = present("a.mp3");
  // A blank name, a blank folder, and a line that ends after the name and so has no folder field.
  // The hex escape stops at the x of x.mp3, which is no hex digit. The last row proves that the
  // run goes on past all three.
  child.selected = {Row("  ", fx.path("here")), Row("a.mp3", "   "), QByteArray("00000001\x01x.mp3"),
                    Row("a.mp3", fx.path("here"))};
  run();
  EXPECT_EQ(opener.opened, QStringList{a});
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(fx.prompter.told.isEmpty());
}

TEST_F(OpeningTest, TheMissingFileDialogNamesFileAndMedium) {
  // The second row has no medium and no description, which the dialog shows as <NONE>.
  child.selected = {Row("gone.mp3", "/media/u/DISC1/Music", "DISC1", "Holiday disc"), Row("gone.mp3", "/nowhere")};
  run();  // both skipped
  ASSERT_EQ(dialogs, 2);
  EXPECT_EQ(captions[0], "File Not Found!");
  // A medium is a mounted volume: the user picks the one that holds the file.
  EXPECT_EQ(requests[0], "Please insert the medium with the following data into a drive and select the volume that "
                         "holds it.");
  EXPECT_FALSE(requests[0].contains("drive-letter"));
  EXPECT_EQ(labels[0], "Device ID: <DISC1>|Device description: <Holiday disc>|/media/u/DISC1/Music/gone.mp3");
  EXPECT_EQ(labels[1], "Device ID: <NONE>|Device description: <NONE>|/nowhere/gone.mp3");
  EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(OpeningTest, AttemptFindsTheFileOnceTheMediumIsMountedAndCanRememberIt) {
  // Catalogued from DISC1, now mounted as DISC2 in a place of its own.
  child.selected = {Row("a.mp3", "/media/u/DISC1/Music", "DISC1"), Row("b.mp3", "/media/u/DISC1/Music", "DISC1")};
  // A single yes, given for a.mp3, has to serve b.mp3 as well.
  fx.prompter.yesNoAnswers = {true};  // remember the drive
  QStringList drivesShown;
  run({[&](MissingFileDialog& d) {
         for (int i = 0; i < d.driveList->count(); ++i) drivesShown << d.driveList->itemData(i).toString();
         d.driveList->setCurrentIndex(d.driveList->findData(mount));
         d.attemptAgain();  // not there yet
         EXPECT_TRUE(d.isVisible());
         EXPECT_EQ(d.windowTitle(), "File Still Not Found!");
         // The disc goes in.
         zuvtest::WriteFile(mount + QStringLiteral("/Music/a.mp3"), "x");
         // Written along with a.mp3 so that the remembered drive already holds it when its row
         // comes up.
         zuvtest::WriteFile(mount + QStringLiteral("/Music/b.mp3"), "x");
         d.attemptAgain();
       }});
  EXPECT_EQ(drivesShown, (QStringList{"/", mount}));
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].title, "No File!");
  EXPECT_EQ(fx.prompter.told[0].text, "Sorry - File Still Not Found!");
  EXPECT_EQ(fx.prompter.told[0].icon, MsgIcon::Information);
  ASSERT_EQ(fx.prompter.asked.size(), 1);
  EXPECT_EQ(fx.prompter.asked[0].title, "Auto-Redirection");
  EXPECT_EQ(fx.prompter.asked[0].text,
            "File successfully found.\rShould the next non-locateable file(s) automatically be searched in this device?");
  // The second file is found on the remembered drive without a dialog.
  EXPECT_EQ(dialogs, 1);
  // The catalogued mount point is replaced and the rest of the path kept:
  // /media/u/DISC1/Music/a.mp3 becomes Music/a.mp3 below the chosen drive.
  EXPECT_EQ(opener.opened, (QStringList{mount + "/Music/a.mp3", mount + "/Music/b.mp3"}));
  EXPECT_EQ(ExecuteWindow::RedirectDrive(), mount);

  // Later runs look there first too.
  opener.opened.clear();
  // A new window with the same rows. The dialog count stays at the 1 of the first run because the
  // drive is still remembered.
  run();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(opener.opened.size(), 2);
}

TEST_F(OpeningTest, AnsweringNoOpensTheFileButRemembersNoDrive) {
  zuvtest::WriteFile(mount + QStringLiteral("/Music/a.mp3"), "x");
  // A drive letter is exchanged like a mount point and backslashes become slashes, so d:\Music and
  // e:\Music both lead to the one file under the mounted volume.
  child.selected = {Row("a.mp3", "d:\\Music"), Row("a.mp3", "e:\\Music")};  // catalogued on Windows
  fx.prompter.yesNoAnswers = {false, false};
  auto attempt = [this](MissingFileDialog& d) {
    d.driveList->setCurrentIndex(d.driveList->findData(mount));
    d.attemptAgain();
  };
  run({attempt, attempt});
  // Each no leaves the drive unremembered, so the second row needs a dialog although its file lies
  // on the drive just chosen.
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(opener.opened, (QStringList{mount + "/Music/a.mp3", mount + "/Music/a.mp3"}));
  EXPECT_TRUE(ExecuteWindow::RedirectDrive().isEmpty());
}

TEST_F(OpeningTest, SkipAllPassesOverLaterMissingFilesButOpensPresentOnes) {
  const QString a = present("a.mp3");
  // The first row is not on this drive either, so its dialog still appears. Once all are skipped,
  // gone2.mp3 is passed over although this drive holds it.
  ExecuteWindow::RedirectDrive() = mount;
  zuvtest::WriteFile(mount + QStringLiteral("/x/gone2.mp3"), "x");  // would be found there
  child.selected = {Row("gone1.mp3", "/mnt/cd/y"), Row("gone2.mp3", "/mnt/cd/x"), Row("a.mp3", fx.path("here")),
                    Row("gone3.mp3", "/z")};
  run({[](MissingFileDialog& d) { d.skipAll(); }});
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(opener.opened, QStringList{a});
}

TEST_F(OpeningTest, AbortAllOpensNothingMore) {
  const QString a = present("a.mp3");
  child.selected = {Row("gone.mp3", "/z"), Row("a.mp3", fx.path("here"))};
  child.list.setEnabled(false);
  run({[](MissingFileDialog& d) { d.abortAll(); }});
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(opener.opened.isEmpty());
  // The bar stops at the first of the two rows, where the run was broken off.
  EXPECT_EQ(progress.first, 1);
  EXPECT_TRUE(child.list.isEnabled());
}

TEST_F(OpeningTest, AMediumThatVanishesBeforeOpeningIsToldNotOpened) {
  const QString disc = mount + QStringLiteral("/Music/a.mp3");
  zuvtest::WriteFile(disc, "x");
  child.selected = {Row("a.mp3", "/media/u/DISC1/Music", "DISC1")};
  // The medium goes while the user answers the auto-redirection question.
  struct Vanishing : zuvtest::ScriptedPrompter {
    QString file;
    // The file goes after the attempt has found it and before it is opened, which forces the
    // window to notice the loss at the last moment. The base class then records the question and
    // answers it as usual.
    bool askYesNo(const QString& t, const QString& x, MsgIcon i) override {
      QFile::remove(file);
      return ScriptedPrompter::askYesNo(t, x, i);
    }
  } prompter;
  prompter.file = disc;
  fx.core->setPrompter(&prompter);
  run({[this](MissingFileDialog& d) {
    d.driveList->setCurrentIndex(d.driveList->findData(mount));
    d.attemptAgain();
  }});
  EXPECT_TRUE(opener.opened.isEmpty());
  ASSERT_EQ(prompter.told.size(), 1);
  EXPECT_EQ(prompter.told[0].title, "No File!");
  EXPECT_TRUE(prompter.told[0].text.contains(disc));
  // Put back before the local prompter goes out of scope, since the fixture and its core outlive
  // it.
  fx.core->setPrompter(&fx.prompter);
}

TEST_F(OpeningTest, ProgramsAreStartedOnlyWhenTheUserSaysSo) {
  const QString script = present("run.sh");
  // Only the script gets the execute permission, and only it is asked about; the song opens
  // without a question.
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString song = present("song.mp3");
  child.selected = {Row("run.sh", fx.path("here")), Row("song.mp3", fx.path("here"))};
  fx.prompter.yesNoAnswers = {false};
  run();
  // A no passes over the program alone, and the next row is still opened.
  EXPECT_EQ(opener.opened, QStringList{song});
  ASSERT_EQ(fx.prompter.asked.size(), 1);
  EXPECT_EQ(fx.prompter.asked[0].title, "Start Program?");
  EXPECT_TRUE(fx.prompter.asked[0].text.contains(script));

  opener.opened.clear();
  // The earlier no does not bar the program: a later run can start it after a yes, in its place
  // before the song.
  fx.prompter.yesNoAnswers = {true};
  run();
  EXPECT_EQ(opener.opened, (QStringList{script, song}));
}

TEST_F(OpeningTest, SearchResultsOpenTheSameWay) {
  const QString a = present("a.mp3");
  // The child now reports itself as a search window named searcher; the outcome must be that of a
  // document.
  child.search = true;
  child.selected = {Row("a.mp3", fx.path("here"))};
  run();
  EXPECT_EQ(opener.opened, QStringList{a});
}

TEST_F(OpeningTest, CancelEndsTheRun) {
  child.selected = {Row("gone.mp3", "/z"), Row("gone.mp3", "/z")};
  // Built here instead of through run(), so no timer answers dialogs and the cancel alone must
  // bring exec() to its end.
  ExecuteWindow w(*fx.core, &child, env);
  // A zero timeout fires only once exec() is processing events, so the cancel reaches a window
  // that is already executing. Naming &w as context drops the call if the window is gone by then.
  QTimer::singleShot(0, &w, [&] { w.cancelRun(); });
  w.exec();
  EXPECT_FALSE(w.running());
  EXPECT_TRUE(opener.opened.isEmpty());
}

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
  // platform already set in the environment is kept, which allows running the tests on a real
  // display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Widgets need an application object; as a local of main it exists before the first fixture is
  // built and until the last test has ended.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
