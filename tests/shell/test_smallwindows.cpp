/*
 * Checks the program's small windows: splash, start window, about box and cleanup, together with
 * the opening of links and the placing of message boxes. The tests share a fixture that holds a
 * scratch settings folder, a main window over it and a prompter that records questions and
 * messages. Commands sent by a window are caught at the main window's signal and written down with
 * the pending document. Blocking dialogs are handled by timers set beforehand, and windows that
 * delete themselves are followed through guarded pointers after their deletion events have been
 * sent by hand.
 */
#include "aboutwindow.h"
#include "cleanupwindow.h"
#include "linklabel.h"
#include "shellopen.h"
#include "mainwindow.h"
#include "splashwindow.h"
#include "startwindow.h"
#include "program/version.h"
#include "qtprompter.h"

#include "patience.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Readable failures: QString as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using zuvtest::CoreFixture;

namespace {

// At file level because QApplication keeps a reference to the count and uses the array for as long
// as it lives.
int argcStore = 1;
char arg0[] = "test_smallwindows";
char* argvStore[] = {arg0, nullptr};

// Gives each test its own scratch folder, core and main window. The main window isn't loaded or
// shown here; tests that need its timers call load() themselves.
class SmallWindowsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // There can be only one application object in a process. It is made once and left standing, as
    // the windows of later tests need it too.
    if (!qApp) new QApplication(argcStore, argvStore);
  }
  void SetUp() override {
    main = std::make_unique<zuv::MainWindow>(*f.core);
    // Replaces the message boxes with a recorder, so that a question is answered from yesNoAnswers
    // and nothing waits for a user.
    f.core->setPrompter(&f.prompter);
    // Says that all documents could be closed, so that quitting depends on the prompter's answer
    // alone.
    main->closeAllDocumentsHook = []() { return true; };
    // The pending document is read while the signal is being sent, which is when a real dispatcher
    // would look at it. "document_open|/b.zuv" therefore proves that it was set before the command
    // went out, and a bar with nothing after it that no document was named.
    QObject::connect(main.get(), &zuv::MainWindow::commandRequested, main.get(),
                     [this](const QString& c) { commands << c + u'|' + main->PendingDocument; });
  }
  // The fallback text can't be mistaken for a stored value, so a key that was never written shows
  // up as "<missing>" and not as an empty string.
  QString ini(const char* key) const {
    return f.core->ReadIni(QString::fromLatin1(key), QStringLiteral("<missing>")).toString();
  }
  QStringList listed(const zuv::StartWindow& s) const {
    QStringList out;
    for (int i = 0; i < s.recentList()->topLevelItemCount(); ++i) out << s.recentList()->topLevelItem(i)->text(0);
    return out;
  }

  // Stands before main because members are destroyed in reverse order: the main window refers to
  // the core in here and has to go first.
  CoreFixture f;
  std::unique_ptr<zuv::MainWindow> main;
  QStringList commands;
};

}  // namespace

// ---------------------------------------------------------------- splash

TEST_F(SmallWindowsTest, SplashClosesOnClickOnlyAfterAllDone) {
  // The splash deletes itself, so it is made with new and watched through a QPointer, which turns
  // null when the object is gone.
  QPointer<zuv::SplashWindow> splash = new zuv::SplashWindow;
  splash->show();
  EXPECT_EQ(splash->statusText(), QStringLiteral("Loading..."));
  splash->setStatus(QStringLiteral("Loading Plug-Ins..."));
  splash->clicko();
  // A deferred deletion stays queued while no event loop runs, so it is sent by hand. Without this
  // line the next check would pass even if the click had closed the splash.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(splash.isNull());
  EXPECT_TRUE(splash->isVisible());
  splash->setStatus(QStringLiteral("all done."));  // the comparison is exact
  splash->clicko();
  EXPECT_TRUE(splash->isVisible());
  splash->setStatus(QStringLiteral("All done."));
  splash->clicko();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(splash.isNull());
}

TEST_F(SmallWindowsTest, SplashCloseTimerEndsItAfter800ms) {
  QPointer<zuv::SplashWindow> splash = new zuv::SplashWindow;
  splash->show();
  EXPECT_FALSE(splash->closeTimerActive());
  const auto* timer = splash->findChild<QTimer*>(QStringLiteral("Timer1"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 800);
  EXPECT_TRUE(timer->isSingleShot());
  // Started before the splash's own timer, so the time measured can't come out shorter than the
  // timer's for that reason.
  QElapsedTimer since;
  since.start();
  // Stays at -1, and so fails the lower limit below, if the splash is never destroyed. The limit
  // of 760 is 800 less five percent, the leeway Qt gives to its default timers.
  qint64 goneAfter = -1;
  QObject::connect(splash.data(), &QObject::destroyed, [&] { goneAfter = since.elapsed(); });
  splash->startCloseTimer();
  splash->setStatus(QStringLiteral("All done."));
  EXPECT_TRUE(splash->closeTimerActive());
  // The deletion has to be sent within the condition, because it is posted only when the timer has
  // run out, at some point during the wait.
  EXPECT_TRUE(zuvtest::EventsUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return splash.isNull();
  }));
  // Not before its time (a timer may fire a little early).
  EXPECT_GE(goneAfter, 760);
}

// ---------------------------------------------------------------- start window

TEST_F(SmallWindowsTest, StartWindowListsRecentFilesInKeyOrder) {
  // The numbers have gaps, and 10 would sort before 2 as text, so the expected list shows that the
  // keys go by number and that a missing one doesn't end the list. The second path loses its outer
  // blanks but keeps the one inside.
  f.write(QStringLiteral("zuv.ini"), "RECENTFILE2=/b.zuv\r\nRECENTFILE3=  /c d.zuv  \r\nRECENTFILE10=/j.zuv\r\n");
  zuv::StartWindow start(*f.core, *main);
  EXPECT_EQ(listed(start), (QStringList{"/b.zuv", "/c d.zuv", "/j.zuv"}));
  EXPECT_EQ(start.newButton()->text(), QStringLiteral("New"));
  EXPECT_EQ(start.loadButton()->text(), QStringLiteral("Load"));
  EXPECT_EQ(start.recentButton()->text(), QStringLiteral("Recent"));
  EXPECT_EQ(start.quitButton()->text(), QStringLiteral("Quit ZUV"));
}

TEST_F(SmallWindowsTest, RecentPanelOpensByItselfOnlyAfterTheFirstStart) {
  // open is whether the panel shows before any click. Only the lower-case "no" opens it; a missing
  // key or "NO" doesn't.
  const struct {
    const char* ini;
    bool open;
  } cases[] = {{"", false}, {"FIRSTSTART2=no\r\n", true}, {"FIRSTSTART2=NO\r\n", false}};
  for (const auto& c : cases) {
    f.write(QStringLiteral("zuv.ini"), c.ini);
    zuv::StartWindow start(*f.core, *main);
    // isHidden() and not isVisible(), because the start window itself is never shown here and its
    // children would count as invisible in either case.
    EXPECT_EQ(!start.recentPanel()->isHidden(), c.open) << c.ini;
    start.recentButton()->click();
    EXPECT_EQ(!start.recentPanel()->isHidden(), !c.open) << c.ini;
  }
}

// The main window has not been maximised yet when the start window comes up
// at a later start (no welcome question before it): the start window still
// opens in the middle of the screen, with and without its recent panel.
TEST_F(SmallWindowsTest, StartWindowOpensInTheMiddleOfTheScreen) {
  // The area without panels and docks, the one in which the window has to be centred and into
  // which it has to fit.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (const char* ini : {"", "FIRSTSTART2=no\r\n"}) {
    SCOPED_TRACE(ini);
    f.write(QStringLiteral("zuv.ini"), ini);
    main->setGeometry(66, 66, 433, 433);  // the stored place before the window manager maximises it
    main->show();
    zuv::StartWindow start(*f.core, *main);
    start.show();
    QApplication::processEvents();
    const QPoint off = start.frameGeometry().center() - screen.center();
    // Halving an odd width or height loses a pixel, so the two centres may differ slightly.
    EXPECT_LE(std::abs(off.x()), 2) << off.x();
    EXPECT_LE(std::abs(off.y()), 2) << off.y();
    EXPECT_TRUE(screen.contains(start.frameGeometry()));
  }
}

// Leaving the window by any way out, here reject(), stores "no" under both keys. The second is the
// one that makes the recent panel open by itself next time.
TEST_F(SmallWindowsTest, ClosingTheStartWindowEndsTheFirstStart) {
  {
    zuv::StartWindow start(*f.core, *main);
    start.show();
    start.reject();
  }
  EXPECT_EQ(ini("Firststart"), QStringLiteral("no"));
  EXPECT_EQ(ini("firststart2"), QStringLiteral("no"));
}

TEST_F(SmallWindowsTest, NewAndLoadHandTheirCommandToTheDispatcher) {
  {
    // Each button gets a window of its own, since a click takes the window off the screen.
    zuv::StartWindow start(*f.core, *main);
    start.show();
    start.newButton()->click();
    EXPECT_FALSE(start.isVisible());
  }
  {
    zuv::StartWindow start(*f.core, *main);
    start.show();
    start.loadButton()->click();
  }
  EXPECT_EQ(commands, (QStringList{"document_new|", "document_open|"}));
  EXPECT_EQ(ini("Firststart"), QStringLiteral("no"));
}

TEST_F(SmallWindowsTest, ADoubleClickOpensTheSelectedRecentDocument) {
  f.write(QStringLiteral("zuv.ini"), "RECENTFILE1=/a.zuv\r\nRECENTFILE2=/b.zuv\r\n");
  zuv::StartWindow start(*f.core, *main);
  start.show();
  // A leftover from an earlier command. If it weren't cleared, opening without a selection could
  // load a document the user didn't choose.
  main->PendingDocument = QStringLiteral("/stale.zuv");
  // Nothing selected: PendingDocument is cleared and the window stays.
  start.openChosenRecentFile();
  EXPECT_TRUE(main->PendingDocument.isEmpty());
  EXPECT_TRUE(commands.isEmpty());
  EXPECT_TRUE(start.isVisible());
  // The second row is chosen so that code which just takes the first entry of the list would fail.
  start.recentList()->setCurrentItem(start.recentList()->topLevelItem(1));
  start.openChosenRecentFile();
  EXPECT_EQ(commands, QStringList{QStringLiteral("document_open|/b.zuv")});
  EXPECT_FALSE(start.isVisible());
}

TEST_F(SmallWindowsTest, EnterInTheRecentListActsAsADoubleClick) {
  f.write(QStringLiteral("zuv.ini"), "RECENTFILE1=/a.zuv\r\n");
  zuv::StartWindow start(*f.core, *main);
  start.show();
  start.recentList()->setCurrentItem(start.recentList()->topLevelItem(0));
  // Sent straight to the list, so the test needs neither the focus nor an active window. sendEvent
  // returns after the key has been handled, and the command can be checked at once.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(start.recentList(), &enter);
  EXPECT_EQ(commands, QStringList{QStringLiteral("document_open|/a.zuv")});
}

TEST_F(SmallWindowsTest, QuitAsksAndKeepsTheWindowOnNo) {
  main->load();
  main->show();
  zuv::StartWindow start(*f.core, *main);
  start.show();
  // Answers the question with No. One question must have been asked, and both windows have to be
  // as they were before the click.
  f.prompter.yesNoAnswers = {false};
  start.quitButton()->click();
  EXPECT_EQ(f.prompter.asked.size(), 1);
  EXPECT_TRUE(start.isVisible());
  EXPECT_FALSE(main->isClosed());
  f.prompter.yesNoAnswers = {true};
  start.quitButton()->click();
  EXPECT_TRUE(main->isClosed());
  EXPECT_FALSE(start.isVisible());
}

TEST_F(SmallWindowsTest, StartWindowHidingForACommandIsNotUnloaded) {
  // While New runs (it may show the file dialog), the hidden start window is
  // still in use; the hidden-window unloading must leave it.
  auto* start = new zuv::StartWindow(*f.core, *main, nullptr);
  start->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<zuv::StartWindow> guard = start;
  bool sparedWhileRunning = false;
  // Runs inside the click on New, while the start window is hidden and its handler hasn't
  // returned. Deleting the window at this moment would leave that handler working on a dead
  // object.
  QObject::connect(main.get(), &zuv::MainWindow::commandRequested, main.get(), [this, &sparedWhileRunning, &guard]() {
    main->unloadHiddenWindows();
    // Carries out a deletion that the unloading may have asked for. Otherwise the guard would
    // still be set and the check would prove nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sparedWhileRunning = !guard.isNull();
  });
  start->show();
  start->newButton()->click();
  EXPECT_TRUE(sparedWhileRunning);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());  // closed once the command returned
}

// ---------------------------------------------------------------- about

TEST_F(SmallWindowsTest, AboutTitleShowsTheVersion) {
  // The title is built by a function that takes the numbers, so the format is tested with fixed
  // ones here and the real version is only compared with the same function below.
  EXPECT_EQ(zuv::AboutWindow::titleText(1, 0, 1085), QStringLiteral("ZUV V. 1.0 (Build 1085)"));
  EXPECT_EQ(zuv::AboutWindow::titleText(2, 1, 7), QStringLiteral("ZUV V. 2.1 (Build 7)"));
  zuv::AboutWindow about(*f.core);
  EXPECT_EQ(about.titleLabel()->text(),
            zuv::AboutWindow::titleText(ZUV_VERSION_MAJOR, ZUV_VERSION_MINOR, zuv::VersionRevision()));
  EXPECT_EQ(about.okButton()->text(), QStringLiteral("Ok"));
  about.show();
  about.okButton()->click();
  EXPECT_FALSE(about.isVisible());
}

TEST_F(SmallWindowsTest, AboutShowsTheSupportAddressFromTheSettings) {
  // The support address isn't a setting of its own: it is HOMEPAGE with "support/" added, and the
  // stored address ends in a slash.
  f.write(QStringLiteral("zuv.ini"), "HOMEPAGE=https://zuv.example.org/\r\n");
  zuv::AboutWindow about(*f.core);
  EXPECT_EQ(about.supportLink()->text(), QStringLiteral("https://zuv.example.org/support/"));
}

TEST_F(SmallWindowsTest, OnlyWebAddressesAreOpenedAndARefusalIsTold) {
  QStringList handed;
  // Takes the place of the desktop's opener, so no browser starts. It holds a reference to a local
  // list and has to be reset before the test ends, or a later test would call into a list that is
  // gone.
  zuv::DesktopUrlOpener() = [&](const QUrl& u) {
    handed << u.toString();
    return true;
  };
  EXPECT_FALSE(zuv::OpenWebAddress(QStringLiteral("file:///etc/passwd"), f.prompter));
  EXPECT_FALSE(zuv::OpenWebAddress(QStringLiteral("/usr/bin/xterm"), f.prompter));
  EXPECT_TRUE(zuv::OpenWebAddress(QStringLiteral("https://zuv.example.org/"), f.prompter));
  zuv::DesktopUrlOpener() = nullptr;
  EXPECT_EQ(handed, QStringList{QStringLiteral("https://zuv.example.org/")});
  // Two refusals, two messages: the address that was opened adds none. An ASSERT, since the next
  // lines index the list.
  ASSERT_EQ(f.prompter.told.size(), 2);
  EXPECT_EQ(f.prompter.told[0].title, QStringLiteral("Cannot Open"));
  EXPECT_EQ(f.prompter.told[0].text, QStringLiteral("The address \"file:///etc/passwd\" could not be opened: only http "
                                                    "and https addresses are opened."));
}

// The links are reached with Tab like the buttons and opened with Enter or
// Space; Enter on the button still means Ok. Without a page set they are no
// links and Tab passes them by.
TEST_F(SmallWindowsTest, AboutLinksAreReachedAndOpenedWithTheKeyboard) {
  f.write(QStringLiteral("zuv.ini"), "HOMEPAGE=https://zuv.example.org/\r\n");
  QStringList handed;
  zuv::DesktopUrlOpener() = [&](const QUrl& u) {
    handed << u.toString();
    return true;
  };
  // Hands the key to the widget directly and doesn't move the focus. That is why the reach by Tab
  // is checked separately, through the focus policy.
  const auto key = [](QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  };
  {
    zuv::AboutWindow about(*f.core);
    about.show();
    EXPECT_TRUE(about.homeLink()->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(about.supportLink()->focusPolicy() & Qt::TabFocus);
    key(about.homeLink(), Qt::Key_Return);
    key(about.supportLink(), Qt::Key_Space);
    // Return on a link must not go on to the dialog, where it would press Ok and close the window.
    EXPECT_TRUE(about.isVisible());
    key(about.okButton(), Qt::Key_Return);
    EXPECT_FALSE(about.isVisible());
  }
  EXPECT_EQ(handed, (QStringList{"https://zuv.example.org/", "https://zuv.example.org/support/"}));

  f.write(QStringLiteral("zuv.ini"), "HOMEPAGE=\r\n");
  // A new window for the emptied setting; the one above was made while there was still an address.
  zuv::AboutWindow about(*f.core);
  EXPECT_FALSE(about.homeLink()->focusPolicy() & Qt::TabFocus);
  EXPECT_FALSE(about.supportLink()->focusPolicy() & Qt::TabFocus);
  zuv::DesktopUrlOpener() = nullptr;
}

// ShellOpen takes local paths and web addresses; what it cannot hand on is
// told with the reason.
TEST_F(SmallWindowsTest, ShellOpenSaysWhatItCouldNotOpen) {
  const QString file = f.write(QStringLiteral("song.xyz"), "x");
  // An opener that answers false stands for a desktop that has no program for the file. The three
  // calls that follow fail for different reasons: no program, no such file and an address of the
  // wrong kind.
  zuv::DesktopUrlOpener() = [](const QUrl&) { return false; };
  EXPECT_FALSE(zuv::ShellOpen(file, f.prompter));
  EXPECT_FALSE(zuv::ShellOpen(f.path(QStringLiteral("gone.xyz")), f.prompter));
  EXPECT_FALSE(zuv::ShellOpen(QStringLiteral("ftp://example.org/x"), f.prompter));
  zuv::DesktopUrlOpener() = [](const QUrl&) { return true; };
  EXPECT_TRUE(zuv::ShellOpen(QStringLiteral("https://example.org/x"), f.prompter));
  zuv::DesktopUrlOpener() = nullptr;
  // Three messages for four calls, as the web address that was opened tells nothing.
  ASSERT_EQ(f.prompter.told.size(), 3);
  EXPECT_EQ(f.prompter.told[0].text,
            QStringLiteral("The file \"%1\" could not be opened: no program of the desktop could be started for it.")
                .arg(file));
  EXPECT_TRUE(f.prompter.told[1].text.contains(QLatin1String("is no longer there")));
  EXPECT_TRUE(f.prompter.told[2].text.contains(QLatin1String("only http and https")));
}

// A link the desktop cannot open says which address and why, once per click;
// without a page set the picture is no link and a click does nothing.
TEST_F(SmallWindowsTest, AboutAndStartLinksThatOpenNothingSaySo) {
  f.write(QStringLiteral("zuv.ini"), "HOMEPAGE=https://zuv.example.org/\r\n");
  QStringList handed;
  zuv::DesktopUrlOpener() = [&](const QUrl& u) {
    handed << u.toString();
    return false;  // no program for web addresses
  };
  // Sends a full click, press and release, to the widget. The left button counts as held during
  // the press and no longer during the release, as with a real mouse.
  auto click = [](QWidget* w) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
  };
  {
    zuv::AboutWindow about(*f.core);
    about.show();
    click(about.homeLink());
    click(about.supportLink());
    zuv::StartWindow start(*f.core, *main);
    start.show();
    click(start.homeLink());
  }
  // Each click reached the opener once, even though it answered false; nothing is tried a second
  // time.
  EXPECT_EQ(handed, (QStringList{"https://zuv.example.org/", "https://zuv.example.org/support/",
                                 "https://zuv.example.org/"}));
  ASSERT_EQ(f.prompter.told.size(), 3);
  EXPECT_EQ(f.prompter.told[1].text, QStringLiteral("The address \"https://zuv.example.org/support/\" could not be "
                                                    "opened: no program of the desktop could be started for it."));

  // No home page: nothing looks like a link, nothing happens.
  f.prompter.told.clear();
  // Both lists are emptied, so what is found at the end can come only from the click without a
  // home page.
  handed.clear();
  f.write(QStringLiteral("zuv.ini"), "HOMEPAGE=\r\n");
  {
    zuv::AboutWindow about(*f.core);
    about.show();
    EXPECT_NE(about.homeLink()->cursor().shape(), Qt::PointingHandCursor);
    click(about.homeLink());
  }
  zuv::DesktopUrlOpener() = nullptr;
  EXPECT_TRUE(handed.isEmpty());
  EXPECT_TRUE(f.prompter.told.isEmpty());
}

// Runs f on the next modal window other than notThis once it shows.
void OnModal(const std::function<void(QWidget*)>& f, QWidget* notThis = nullptr) {
  // On the heap, because this function returns long before the window comes up. The caller arms it
  // first and then makes the call that blocks.
  auto* timer = new QTimer;
  // Counts the ticks of 10 ms, so the wait ends after about kPatienceMs. At that point f runs only
  // if some other modal window is there; if there is none, f isn't called and the caller finds its
  // variables unchanged.
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, f, tries, notThis]() {
    QWidget* m = QApplication::activeModalWidget();
    if ((m && m != notThis && m->isVisible()) || ++*tries > zuvtest::kPatienceMs / 10) {
      // Stopped before f runs, since f may open a further dialog with its own event loop, in which
      // this timer would fire again.
      timer->stop();
      timer->deleteLater();
      if (m && m != notThis) f(m);
    }
  });
  timer->start(10);
}

// A message box that comes from a dialog stays over that dialog: About and
// the start window stay in front (above the main window) while their message
// shows. Without a dialog the box stands over the main window.
TEST_F(SmallWindowsTest, AMessageFromADialogStaysOverIt) {
  zuv::QtPrompter prompter(main.get());
  main->show();
  // A widget that has no native window yet has no handle, hence the check before asking for its
  // parent window.
  const auto transientParent = [](QWidget* w) { return w->windowHandle() ? w->windowHandle()->transientParent() : nullptr; };
  // The dialogs are gone when the checks run: only what was seen is kept.
  struct Seen {
    // The widget and window pointers may be dangling by the time they are checked. They are only
    // compared there and must not be followed.
    QWidget* dialog = nullptr;
    QString name;
    QWindow* dialogOver = nullptr;
    QWidget* boxParent = nullptr;
    QWindow* boxOver = nullptr;
  };
  // Tells a message from the modal dialog that shows up next.
  const auto tellFrom = [&](Seen& seen) {
    OnModal([&](QWidget* dialog) {
      seen.dialog = dialog;
      seen.name = dialog->objectName();
      seen.dialogOver = transientParent(dialog);
      // Armed before tell(), which blocks until the box is closed. The dialog is passed as the
      // window to skip, because it is the active modal one until the box appears.
      OnModal([&](QWidget* box) {
        seen.boxParent = box->parentWidget();
        seen.boxOver = transientParent(box);
        // Keeps the window only if it is the dialog's own. The later check for not null thus means
        // "over this dialog", and it can be made when the dialog no longer exists.
        if (seen.boxOver != dialog->windowHandle()) seen.boxOver = nullptr;
        static_cast<QDialog*>(box)->accept();
      }, dialog);
      prompter.tell(QStringLiteral("Cannot Open"), QStringLiteral("The address could not be opened."),
                    zuv::MsgIcon::Exclamation);
      // Ends the dialog's event loop; without it the call that opened the dialog wouldn't return
      // to the test.
      static_cast<QDialog*>(dialog)->reject();
    });
  };

  Seen about;
  // Has to come before showAbout(), which returns only after the nested steps have filled in
  // about.
  tellFrom(about);
  main->showAbout();
  ASSERT_NE(about.dialog, nullptr);
  EXPECT_EQ(about.name, QStringLiteral("frmAbout"));
  EXPECT_EQ(about.dialogOver, main->windowHandle());
  EXPECT_EQ(about.boxParent, about.dialog);
  EXPECT_NE(about.boxOver, nullptr);
  EXPECT_NE(about.boxOver, main->windowHandle());

  Seen start;
  tellFrom(start);
  {
    zuv::StartWindow window(*f.core, *main);
    window.exec();
  }
  ASSERT_NE(start.dialog, nullptr);
  EXPECT_EQ(start.name, QStringLiteral("Form1"));
  EXPECT_EQ(start.dialogOver, main->windowHandle());
  EXPECT_EQ(start.boxParent, start.dialog);
  EXPECT_NE(start.boxOver, nullptr);
  EXPECT_NE(start.boxOver, main->windowHandle());

  QWidget* boxParent = nullptr;
  // With no dialog open there is nothing to skip, and the message box is the first modal window to
  // appear.
  OnModal([&](QWidget* box) {
    boxParent = box->parentWidget();
    static_cast<QDialog*>(box)->accept();
  });
  prompter.tell(QStringLiteral("ZUV"), QStringLiteral("Told."), zuv::MsgIcon::Information);
  EXPECT_EQ(boxParent, main.get());
}

// A window that a modal dialog keeps beside it without blocking (the lookup
// control's About box over the audio-CD wizard, which stays on top) gets the
// message it asks for over itself while it is the active one; otherwise the
// box stands over the modal dialog.
TEST_F(SmallWindowsTest, AMessageFromAWindowOfTheDialogStaysOverThatWindow) {
  zuv::QtPrompter prompter(main.get());
  main->show();
  QWidget* overBeside = nullptr;
  QWidget* overDialog = nullptr;
  QDialog dialog(main.get());
  // A child of the modal dialog, which Qt leaves usable while it blocks the other windows. That
  // makes it possible for it to be the active window beside the dialog.
  auto* beside = new QDialog(&dialog);
  beside->setModal(false);
  OnModal([&](QWidget* modal) {
    beside->show();
    // Set by hand so that the result doesn't depend on a window manager passing the activation on.
    QApplication::setActiveWindow(beside);
    OnModal([&](QWidget* box) {
      overBeside = box->parentWidget();
      static_cast<QDialog*>(box)->accept();
    }, modal);
    prompter.tell(QStringLiteral("Cannot Open"), QStringLiteral("The address could not be opened."),
                  zuv::MsgIcon::Exclamation);
    // Hidden and no longer active, so the second message has to fall back to the modal dialog
    // although beside still exists.
    beside->hide();
    QApplication::setActiveWindow(modal);
    OnModal([&](QWidget* box) {
      overDialog = box->parentWidget();
      static_cast<QDialog*>(box)->accept();
    }, modal);
    prompter.tell(QStringLiteral("ZUV"), QStringLiteral("Told."), zuv::MsgIcon::Information);
    static_cast<QDialog*>(modal)->reject();
  });
  dialog.exec();
  EXPECT_EQ(overBeside, beside);
  EXPECT_EQ(overDialog, &dialog);
}

// ---------------------------------------------------------------- cleanup

TEST_F(SmallWindowsTest, CleanupDeletesScratchFilesStopsTheTimersAndCloses) {
  // Three scratch files lie in the folder itself and one in PLUGINS. Only the first three count
  // for the progress, which is why it ends at 3, and the one in the subfolder has to survive.
  f.write(QStringLiteral("current.zui"), "x");
  f.write(QStringLiteral("a.tmp"), "x");
  f.write(QStringLiteral("b.tmp"), "x");
  QDir(f.dir.path()).mkpath(QStringLiteral("PLUGINS"));
  f.write(QStringLiteral("PLUGINS/keep.tmp"), "x");
  main->load();
  // Makes sure that the timer runs beforehand; otherwise finding it stopped at the end would say
  // nothing.
  ASSERT_TRUE(main->commandPollActive());
  zuv::CleanupWindow cleanup(*f.core, main.get());
  EXPECT_EQ(cleanup.windowTitle(), QStringLiteral("Closing ZUV - Cleanup"));
  EXPECT_EQ(cleanup.label()->text(), QStringLiteral("Removing temporary files..."));
  cleanup.exec();  // its 1 ms timer does the work and closes it
  EXPECT_EQ(f.core->ProgressMax, 3);
  EXPECT_EQ(f.core->ProgressValue, 3);
  EXPECT_EQ(cleanup.label()->text(), QStringLiteral("Unloading Internet-Components..."));
  EXPECT_TRUE(cleanup.progressBar()->isHidden());
  EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("current.zui"))));
  EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("a.tmp"))));
  EXPECT_TRUE(QFileInfo::exists(f.path(QStringLiteral("PLUGINS/keep.tmp"))));
  EXPECT_FALSE(main->commandPollActive());
  EXPECT_FALSE(main->dateTimerActive());
  EXPECT_FALSE(main->progressResetActive());
}

TEST_F(SmallWindowsTest, CleanupOfAnEmptyFolderStillCloses) {
  // Nothing to delete, so the maximum is 0. The window must still go through its last step and
  // close by itself with Accepted.
  zuv::CleanupWindow cleanup(*f.core, main.get());
  EXPECT_EQ(cleanup.exec(), int(QDialog::Accepted));
  EXPECT_EQ(f.core->ProgressMax, 0);
  EXPECT_EQ(cleanup.label()->text(), QStringLiteral("Unloading Internet-Components..."));
}

// The window is on the screen and painted before it deletes anything, and
// it repaints its progress while it works through many files.
TEST_F(SmallWindowsTest, CleanupIsPaintedBeforeItsWorkAndRepaintsItsProgress) {
  // Enough files for the work to pass through many progress values, so that repaints in between
  // can be told from those at the start and the end.
  const int files = 400;
  for (int i = 0; i < files; ++i) f.write(QStringLiteral("scratch%1.tmp").arg(i), "x");
  const auto left = [this] {
    return QDir(f.dir.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files).size();
  };
  zuv::CleanupWindow cleanup(*f.core, main.get());
  cleanup.repaintIntervalMs = 0;
  // Made but not shown yet: nothing goes.
  QElapsedTimer waited;
  // 100 ms is far longer than the window's 1 ms timer. If making the window were enough to start
  // the work, files would be missing after this wait.
  waited.start();
  while (waited.elapsed() < 100) QApplication::processEvents();
  EXPECT_EQ(left(), files);

  // Notes what is true at the moment of painting. An event filter sees the event before the widget
  // does, and it returns false so that the painting still takes place.
  struct Watcher : QObject {
    std::function<qsizetype()> left;
    QWidget* window = nullptr;
    QProgressBar* bar = nullptr;
    qsizetype leftAtFirstPaint = -1;
    QSet<int> valuesPainted;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint) {
        // Only the first paint counts; -1 marks that none has been seen. All 400 files must still
        // be there at that time.
        if (o == window && leftAtFirstPaint < 0) leftAtFirstPaint = left();
        if (o == bar) valuesPainted.insert(bar->value());
      }
      return false;
    }
  } watcher;
  watcher.left = left;
  watcher.window = &cleanup;
  watcher.bar = cleanup.progressBar();
  cleanup.installEventFilter(&watcher);
  cleanup.progressBar()->installEventFilter(&watcher);
  // A window whose work ran before it came up would wait for nobody.
  QTimer::singleShot(zuvtest::kPatienceMs, &cleanup, &QDialog::reject);
  // Accepted comes from the finished work. The emergency timer above ends the window with
  // reject(), so running into it fails here instead of hanging the test.
  EXPECT_EQ(cleanup.exec(), int(QDialog::Accepted));
  EXPECT_EQ(watcher.leftAtFirstPaint, files);
  EXPECT_EQ(left(), 0);
  // Values painted part-way through, not only the start and the end.
  int between = 0;
  // Counts values strictly between 0 and 400: painted values of 0, 57, 210 and 400 would give 2,
  // which is just enough.
  for (int v : std::as_const(watcher.valuesPainted))
    if (v > 0 && v < files) ++between;
  EXPECT_GE(between, 2);
}

TEST_F(SmallWindowsTest, EntfernenDeletesOneFileAndCounts) {
  f.write(QStringLiteral("one.tmp"), "x");
  // Without a main window, to show that deleting doesn't need one. The cast gives the null pointer
  // its type.
  zuv::CleanupWindow cleanup(*f.core, static_cast<zuv::MainWindow*>(nullptr));
  // The counter belongs to the core and not to the window, so it is set to a known start. It rises
  // with each call, whether or not there was a file to delete, and two calls make 2.
  f.core->ProgressValue = 0;
  cleanup.entfernen(QStringLiteral("one.tmp"));
  cleanup.entfernen(QStringLiteral("missing.tmp"));  // a missing file is no failure
  EXPECT_EQ(f.core->ProgressValue, 2);
  EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("one.tmp"))));
  EXPECT_TRUE(cleanup.failures().isEmpty());
}
