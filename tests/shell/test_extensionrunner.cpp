// The extension runner with real extension programs (small shell scripts,
// started as programs, never through a shell): add-on menus, AddOnStart and
// its wait modes, PLUGSTART, the calls after an add-on, and the faults: no
// endless wait, failures told once, calls never while the add-on still runs.
#include "patience.h"
#include "shellfixture.h"

#include "extensionrunner.h"
#include "plugrun.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "extensions/extensionlists.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <QMap>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zuv;
using zuvtest::ReadFile;
using zuvtest::ShellFixture;
using zuvtest::WriteFile;

// Readable failures: QString as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Bundles the shell fixture, a runner on its main window and a record of the raised events.
// Members are destroyed after the destructor body has run, so the log in the fixture's folder can
// still be read there.
class Ext {
 public:
  Ext() {
    QDir(s.fx.dir.path()).mkdir(QStringLiteral("PLUGINS"));
    // The runner has to exist before the hook is copied below: what gets wrapped is then the hook
    // that leads to it, and events reach both the record and the runner.
    runner = new ExtensionRunner(*s.main);
    // Every raised event is recorded before the runner gets it.
    auto forward = s.main->plugStartHook;
    // 'forward' is captured by value, since this assignment replaces the hook it was copied from.
    s.main->plugStartHook = [this, forward](const QString& e) {
      events << e;
      forward(e);
    };
  }
  ~Ext() {
    // Programs that never end are ended here (only those the test started).
    const QRegularExpression hang(QStringLiteral("^hang (\\d+)$"), QRegularExpression::MultilineOption);
    // Each hanging program logs its own process id: a line "hang 4711" gives 4711 as the one to
    // kill. The multiline option lets ^ and $ match at each line of the log, not just at its ends.
    auto it = hang.globalMatch(log());
    while (it.hasNext()) ::kill(pid_t(it.next().captured(1).toLongLong()), SIGKILL);
  }

  // Copies a fixture program into PLUGINS, executable unless said otherwise.
  void install(const QString& name, bool executable = true) {
    const QString target = plugins() + u'/' + name;
    // QFile::copy does not overwrite an existing file, so an earlier copy has to go first.
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZUV_TEST_DATA "/extensions/") + name, target));
    // setPermissions replaces the whole set, so a program installed without ExeOwner cannot be
    // executed, whatever mode its source file has.
    QFile::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable) p |= QFileDevice::ExeOwner;
    QFile::setPermissions(target, p);
  }
  QString plugins() const { return s.fx.path(QStringLiteral("PLUGINS")); }
  QString lock() const { return plugins() + QStringLiteral("/extlock.tmp"); }
  QString log() const { return QString::fromUtf8(ReadFile(s.fx.path(QStringLiteral("extension.log")))); }
  // Accepts both line ends, because the scripts end their own lines with \n while the context
  // files they copy into the log use \r\n. Blank lines are dropped, so indexes and sizes count
  // lines with text.
  QStringList logLines() const { return log().split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts); }

  // Writes the finished list directly, without .zup declarations and LoadPlugins, so a test
  // controls the exact order, case and mode of each record.
  void plugInList(const QList<PlugInRecord>& records) {
    WriteFile(s.fx.path(QLatin1String(kPlugListFile)), PlugInListBytes(records));
  }
  // Opens a catalog with one folder and two entries; the first is selected.
  DocumentWindow* openCatalog() {
    // Both entries carry the key that the folder below has as its last field. The order here is
    // not the order of the list: sorted by name, other.mp3 (entries[1]) comes before song.mp3
    // (entries[0]), which matters to a test that expects selected lines.
    entries = {zuvtest::MakeEntry(QStringLiteral("00000000"), {QStringLiteral("song.mp3"), QStringLiteral("1234")}),
               zuvtest::MakeEntry(QStringLiteral("00000000"), {QStringLiteral("other.mp3"), QStringLiteral("99")})};
    const QByteArray catalog = zuvtest::MakeCatalog(
        {{QStringLiteral("Disc 1\\"), QStringLiteral("first"), QStringLiteral("5"), QStringLiteral("00000000")}},
        entries);
    DocumentWindow* w = s.docs->openPath(s.catalog(QStringLiteral("cat.zuv"), catalog));
    return w;
  }
  // Runs AddOnStart and returns its time in milliseconds.
  qint64 start(const QString& tag) {
    // Drops what was raised earlier, for instance while a catalog opened, so that the counts after
    // this call belong to this add-on alone.
    events.clear();
    QElapsedTimer t;
    t.start();
    // Blocks until the wait of the tag's mode is over, so the time returned is in effect the
    // length of that wait.
    runner->AddOnStart(tag);
    return t.elapsed();
  }
  QStringList told() const { return s.toldTexts(); }
  int count(const QString& event) const { return int(events.count(event)); }

  ShellFixture s;
  ExtensionRunner* runner = nullptr;
  QStringList events;
  QList<QByteArray> entries;  // of the catalog openCatalog opens
};

// A wait that ended because the program was done (its lock gone, or it
// ended without one), not at a time-out or by the user.
bool EndedWithTheProgram(WaitEnd end) { return end == WaitEnd::LockGone || end == WaitEnd::ProcessEnded; }

// Processes events until the condition holds (bounded).
template <typename F>
bool SpinUntil(F&& condition, int ms) {
  // The condition is tested before the deadline, so one that already holds succeeds even with 0
  // ms. With a condition that is constantly false, as in SpinUntil([] { return false; }, 200),
  // this becomes a pause during which events still run.
  QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The object names of the last items of a menu.
QStringList ActionKeys(QMenu* menu, int last) {
  QStringList out;
  const QList<QAction*> actions = menu->actions();
  // With 5 actions and last = 3 the loop covers indexes 2, 3 and 4. With 2 actions the start would
  // be -1 and is raised to 0, so a short menu yields fewer names and the comparison fails instead
  // of reading out of range.
  for (qsizetype i = qMax<qsizetype>(0, actions.size() - last); i < actions.size(); ++i)
    out << actions[i]->objectName();
  return out;
}

}  // namespace

// --- menus -----------------------------------------------------------------------------

TEST(AddOnMenus, ItemsGoUnderTheirLocationsWithOneSeparatorEach) {
  Ext x;
  // A record's position in this list becomes the number in its object name. The unknown location
  // NOWHERE at position 1 gets no item but still uses up its number, so the two ENTRY records
  // become entryaddons(0) and entryaddons(2).
  const QList<AddOnRecord> records = {
      {"ENTRY", "LOCKREADER.SH", "&Zap Tool", "LISTREFRESH#", "yes"},
      {"NOWHERE", "X", "Lost", "", "yes"},
      {"ENTRY", "SECOND", "Second", "", "TWELVECHARSX"},
      {"FOLDER", "F", "Folder Tool", "REFRESH#", "yes"},
      {"SELECT", "S", "Select Tool", "", "fast"},
      {"FILE", "FI", "File Tool", "", "yes"},
      {"ZUV", "Z", "Zuv Tool", "", "yes"},
      {"ADDONS", "A", "Hidden Tool", "", "yes"},
      {"HELP", "H", "Help Tool", "", "yes"},
  };
  WriteFile(x.s.fx.path(QLatin1String(kAddListFile)), AddOnListBytes(records));
  // Builds the items from the list file, so the file has to be written first.
  x.runner->AddOnsShow();
  MainWindow& m = *x.s.main;
  EXPECT_EQ(ActionKeys(m.menu(QStringLiteral("foldermnuTOP")), 3),
            (QStringList{"entryaddsep", "entryaddons(0)", "entryaddons(2)"}));
  EXPECT_EQ(m.menuAction(QStringLiteral("entryaddons(1)")), nullptr);
  EXPECT_EQ(ActionKeys(m.menu(QStringLiteral("pathmnuTOP")), 2), (QStringList{"folderaddsep", "entryaddons(3)"}));
  EXPECT_EQ(ActionKeys(m.menu(QStringLiteral("foldermnu1")), 2), (QStringList{"folderaddsep", "entryaddons(4)"}));
  EXPECT_EQ(ActionKeys(m.menu(QStringLiteral("mnuFile")), 2), (QStringList{"fileaddsep", "entryaddons(5)"}));
  EXPECT_EQ(ActionKeys(m.menu(QStringLiteral("mnuView")), 2), (QStringList{"zuvaddsep", "entryaddons(6)"}));
  EXPECT_EQ(ActionKeys(m.menu(QStringLiteral("addonmnuTOP")), 2), (QStringList{"addonaddsep", "entryaddons(7)"}));
  EXPECT_EQ(ActionKeys(m.menu(QStringLiteral("mnuHelp")), 2), (QStringList{"helpsep", "entryaddons(8)"}));
  // Two add-on items follow the separator, which puts it third from the end.
  EXPECT_TRUE(m.menu(QStringLiteral("foldermnuTOP"))->actions().at(
                  m.menu(QStringLiteral("foldermnuTOP"))->actions().size() - 3)->isSeparator());

  QAction* zap = m.menuAction(QStringLiteral("entryaddons(0)"));
  ASSERT_NE(zap, nullptr);
  EXPECT_EQ(zap->text(), QStringLiteral("&Zap Tool"));
  EXPECT_FALSE(zap->icon().isNull());
  // The tag is the mode in a field of 8 characters, then the calls, a dash and the program. "yes"
  // is filled up with 5 blanks before LISTREFRESH#.
  EXPECT_EQ(m.menuTag(QStringLiteral("entryaddons(0)")), QStringLiteral("yes     LISTREFRESH#-LOCKREADER.SH"));
  // A mode longer than the field is cut: the 12 characters of TWELVECHARSX leave TWELVECH. The
  // calls are empty, so the dash follows at once.
  EXPECT_EQ(m.menuTag(QStringLiteral("entryaddons(2)")), QStringLiteral("TWELVECH-SECOND"));
  // The Add-Ons menu itself stays hidden.
  EXPECT_FALSE(m.menu(QStringLiteral("addonmnuTOP"))->menuAction()->isVisible());
}

TEST(AddOnMenus, ShortcutItemsForAcceptedEnabledAddOnsThatAskForOne) {
  Ext x;
  auto declare = [&](const char* name, const QByteArray& text) {
    WriteFile(x.plugins() + u'/' + QLatin1String(name), text);
  };
  declare("a.zua", "<NAME>A\r\n<EXE>a\r\n<MENU>file\r\n<CAPTION>Alpha\r\n");
  declare("b.zua", "<EXE>b\r\n<MENU>entry\r\n<CAPTION>Beta\r\n<MODAL>t500\r\n<EVENTS>\r\nREFRESH\r\n");
  declare("c.zua", "<EXE>c\r\n<MENU>help\r\n<CAPTION>Gamma\r\n");             // no shortcut key
  declare("d.zua", "<EXE>d\r\n<MENU>help\r\n<CAPTION>Delta\r\n");             // disabled
  declare("e.zua", "<EXE>e\r\n<MENU>help\r\n<CAPTION>-\r\n");                 // refused, silently
  // Keys are set for a, b, d and e. That leaves one reason each for the missing items: c has no
  // key, d is disabled below, and e is refused for its caption "-".
  for (const char* key : {"ADDONSHORTCUTA.ZUA", "ADDONSHORTCUTB.ZUA", "ADDONSHORTCUTD.ZUA", "ADDONSHORTCUTE.ZUA"})
    x.s.fx.core->WriteIni(QLatin1String(key), QStringLiteral("YES"));
  x.s.fx.core->WriteIni(QStringLiteral("ADDONDISABLED.ZUA"), QStringLiteral("YES"));
  QStringList splash;
  x.runner->MenuMakerYo([&](const QString& t) { splash << t; });
  // All five declarations are announced, including the disabled and the refused one: the scan
  // reports a file whether or not an item comes of it.
  EXPECT_EQ(splash.size(), 5);
  EXPECT_EQ(splash.first(), QStringLiteral("Scanning Add-On: a.zua"));
  EXPECT_TRUE(x.told().isEmpty());
  QList<QAction*> items;
  // A missing "index" property converts to 0, so actions that share the name but stand for no
  // add-on are left out.
  for (QAction* a : x.s.main->menu(QStringLiteral("addselyo"))->actions())
    if (a->objectName() == QLatin1String("noplan") && a->property("index").toInt() > 0) items << a;
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), QStringLiteral("Alpha"));
  EXPECT_TRUE(items[0]->isEnabled());  // FILE
  EXPECT_EQ(items[0]->data().toString(), QStringLiteral("yes     -A"));
  // No catalog is open in this test. The item for FILE is usable all the same, the one for ENTRY
  // is not.
  EXPECT_EQ(items[1]->text(), QStringLiteral("Beta"));
  EXPECT_FALSE(items[1]->isEnabled());  // ENTRY
  // The declared "t500" is upper-cased and filled up to 8 characters, and the event REFRESH gets
  // its closing #. Alpha declares neither and gets "yes" and no calls.
  EXPECT_EQ(items[1]->data().toString(), QStringLiteral("T500    REFRESH#-B"));
  // The shortcut menu itself is never shown.
  EXPECT_FALSE(x.s.main->menu(QStringLiteral("addselyo"))->menuAction()->isVisible());
}

// --- AddOnStart --------------------------------------------------------------------------

TEST(AddOnStart, FromItsMenuItemTheAddOnSeesTheContextAndTheListIsRefreshedAfterIt) {
  Ext x;
  x.install(QStringLiteral("lockreader.sh"));
  DocumentWindow* w = x.openCatalog();
  ASSERT_NE(w, nullptr);
  w->selectAll();
  ASSERT_EQ(w->selectedEntryLines().size(), 2);
  WriteFile(x.s.fx.path(QLatin1String(kAddListFile)),
            AddOnListBytes({{"ENTRY", "LOCKREADER.SH 0.6", "&Zap", "LISTREFRESH#", "yes"}}));
  x.runner->AddOnsShow();
  bool windowSeen = false;
  // Called while the wait window is open, the one moment at which its texts and the "Executing"
  // status can be seen. By the time dispatch returns, the status is back to Ready.
  x.runner->waitShown = [&](PlugRun& win) {
    windowSeen = true;
    EXPECT_EQ(win.label()->text(), QStringLiteral("Executing ZUV-Extension"));
    EXPECT_EQ(win.button()->text(), QStringLiteral("Refresh / Set to foreground"));
    EXPECT_TRUE(x.s.main->statusPanelText(2).contains(QStringLiteral("Executing Plug-In (LOCKREADER.SH 0.6)...")));
  };
  x.events.clear();
  QElapsedTimer t;
  t.start();
  x.s.docs->dispatch(QStringLiteral("entryaddons(0)"));
  const qint64 took = t.elapsed();
  EXPECT_TRUE(windowSeen);
  // The argument 0.6 makes the script work for 0.6 seconds, so a shorter time would mean that the
  // wait did not hold.
  EXPECT_GE(took, 600);
  // The script drops its lock and ends shortly after, so either may be noticed first and both ends
  // are accepted.
  EXPECT_TRUE(EndedWithTheProgram(x.runner->lastWaitEnd())) << int(x.runner->lastWaitEnd());
  const QString log = x.log();
  // With mode "yes" no lock exists yet when the program starts; compare the fast mode, where this
  // line is expected in the log.
  EXPECT_FALSE(log.contains(QStringLiteral("lock-at-start")));
  // The context is three lines: the reason, the working file and the catalog's own path. A call
  // from a menu has the fixed reason *USER-CALL*; for a plug-in the event's name stands there.
  const QString current = QStringLiteral("--- current.zui\n*USER-CALL*\r\n") + w->workingFile() + QStringLiteral("\r\n") +
                          x.s.fx.path(QStringLiteral("cat.zuv")) + QStringLiteral("\r\n");
  EXPECT_TRUE(log.contains(current)) << qPrintable(log);
  // Both entries are selected; their lines come in list order (by name) as
  // the working file has them.
  const QString selected = QStringLiteral("--- selected.zui\n00000000\r\n0\r\n") + QString::fromUtf8(x.entries[1]) +
                           QStringLiteral("\r\n") + QString::fromUtf8(x.entries[0]) + QStringLiteral("\r\n--- arguments");
  EXPECT_TRUE(log.contains(selected)) << qPrintable(log);
  EXPECT_TRUE(log.contains(QStringLiteral("--- arguments: 0.6")));
  EXPECT_TRUE(log.contains(QStringLiteral("\nend ")));
  // LISTREFRESH after the wait.
  EXPECT_EQ(x.events, QStringList{QStringLiteral("ZUVREFRESHL")});
  EXPECT_FALSE(QFile::exists(x.lock()));
  EXPECT_TRUE(x.told().isEmpty()) << qPrintable(x.told().join(u'|'));
  EXPECT_EQ(x.s.main->statusPanelText(2), QStringLiteral("State: Ready."));
  EXPECT_FALSE(x.runner->busy());
  EXPECT_EQ(x.runner->runningCount(), 0);
}

TEST(AddOnStart, FastModeMakesTheLockForTheAddOn) {
  Ext x;
  x.install(QStringLiteral("lockreader.sh"));
  // In fast mode the lock is there before the program's first step, so the script logs
  // "lock-at-start" as its very first line. The wait then ends when the script removes that lock.
  const qint64 took = x.start(QStringLiteral("fast    -LOCKREADER.SH 0.3"));
  EXPECT_GE(took, 300);
  EXPECT_EQ(x.runner->lastWaitEnd(), WaitEnd::LockGone);
  EXPECT_TRUE(x.log().startsWith(QStringLiteral("lock-at-start\n"))) << qPrintable(x.log());
  EXPECT_FALSE(QFile::exists(x.lock()));
  EXPECT_TRUE(x.told().isEmpty());
}

TEST(AddOnStart, AProgramThatNeverMakesTheLockEndsTheWaitWhenItEnds) {
  Ext x;
  x.install(QStringLiteral("nolock.sh"));
  x.openCatalog();
  // Eight blanks fill the mode field, and an empty mode still waits. As the script makes no lock,
  // the end of its process is the one sign that it is done, and the calls follow then.
  const qint64 took = x.start(QStringLiteral("        LISTREFRESH#-NOLOCK.SH 0.3"));
  EXPECT_GE(took, 300);
  EXPECT_EQ(x.runner->lastWaitEnd(), WaitEnd::ProcessEnded);
  EXPECT_TRUE(x.told().isEmpty()) << qPrintable(x.told().join(u'|'));
  EXPECT_EQ(x.count(QStringLiteral("ZUVREFRESHL")), 1);
  EXPECT_EQ(x.logLines(), QStringList{QStringLiteral("nolock 0.3 *USER-CALL*")});
}

TEST(AddOnStart, AHangingProgramWithoutLockTimesOutAndItsCallsAreSkipped) {
  Ext x;
  x.install(QStringLiteral("hang.sh"));
  x.openCatalog();
  const qint64 took = x.start(QStringLiteral("yes     LISTREFRESH#-HANG.SH"));
  // Just a lower bound: a slow machine may take longer, but a much earlier end would mean that the
  // time-out was cut short.
  EXPECT_GE(took, 9500);
  EXPECT_EQ(x.runner->lastWaitEnd(), WaitEnd::TimedOut);
  // Two messages are expected in this order: the time-out itself, then that the calls are dropped
  // because the program still runs. Running them now could touch files the program is still
  // working on.
  EXPECT_EQ(x.told(), (QStringList{QStringLiteral("Execution Of External Application Reached Timeout!"),
                                   QStringLiteral("The ZUV-Extension \"HANG.SH\" is still running.\r"
                                                  "Its calls after the execution are skipped.")}));
  EXPECT_EQ(x.count(QStringLiteral("ZUVREFRESHL")), 0);
  // A time-out does not end the program. It stays counted as running, and the fixture's destructor
  // kills it by the process id in the log.
  EXPECT_EQ(x.runner->runningCount(), 1);
}

TEST(AddOnStart, TheUserCanAlwaysCloseTheWaitWindow) {
  Ext x;
  x.install(QStringLiteral("hang.sh"));
  x.openCatalog();
  // The window is also the timer's context object, so the timer is dropped if the window is
  // destroyed before the 300 ms are over and the captured reference is not used afterwards.
  x.runner->waitShown = [](PlugRun& win) { QTimer::singleShot(300, &win, [&win] { win.reject(); }); };
  x.start(QStringLiteral("fast    REFRESH#-HANG.SH LOCK"));
  EXPECT_EQ(x.runner->lastWaitEnd(), WaitEnd::Closed);
  // A wait closed by the user gives one message, without the time-out text, yet the calls are
  // skipped just as after a time-out.
  EXPECT_EQ(x.told(), QStringList{QStringLiteral("The ZUV-Extension \"HANG.SH LOCK\" is still running.\r"
                                                 "Its calls after the execution are skipped.")});
  EXPECT_EQ(x.count(QStringLiteral("ZUVREFRESHL")), 0);
  EXPECT_EQ(x.s.main->statusPanelText(2), QStringLiteral("State: Ready."));
}

TEST(AddOnStart, TimedWaitRunsItsTimeAndTheCallsFollowWhenTheProgramEnds) {
  Ext x;
  x.install(QStringLiteral("hang.sh"));
  x.openCatalog();
  const qint64 took = x.start(QStringLiteral("T300    LISTREFRESH#-HANG.SH"));
  // 20 ms below the declared 300, to leave room for timer tolerance.
  EXPECT_GE(took, 280);
  EXPECT_EQ(x.runner->lastWaitEnd(), WaitEnd::TimeElapsed);
  EXPECT_TRUE(x.told().isEmpty());
  // The end of a timed wait is not an error, so nothing is told. The calls are neither run nor
  // dropped but held back until the program has ended.
  EXPECT_EQ(x.count(QStringLiteral("ZUVREFRESHL")), 0);
  // Has to hold before the task id is used as the target of the signal below.
  ASSERT_EQ(x.runner->runningCount(), 1);
  ::kill(pid_t(x.runner->ExtensionTaskId), SIGTERM);
  // The calls come from the event loop once the end of the process is noticed, after start() has
  // long returned, so events must be processed here.
  EXPECT_TRUE(SpinUntil([&] { return x.count(QStringLiteral("ZUVREFRESHL")) == 1; }, zuvtest::kPatienceMs));
  EXPECT_EQ(x.runner->runningCount(), 0);
}

TEST(AddOnStart, TimedWaitEndsEarlyWhenTheProgramEnds) {
  Ext x;
  x.install(QStringLiteral("nolock.sh"));
  x.start(QStringLiteral("t5000   -NOLOCK.SH"));
  // The end reason tells this case apart: had the full 5000 ms passed, it would be TimeElapsed.
  EXPECT_EQ(x.runner->lastWaitEnd(), WaitEnd::ProcessEnded);
  EXPECT_TRUE(x.told().isEmpty());
}

TEST(AddOnStart, FailuresAndRefusals) {
  struct Case {
    const char* what;
    const char* tag;
    QStringList told;
    bool waits;
    int refreshes;
    const char* why = nullptr;  // how the message ends after its first line (a start that failed)
  };
  const QString hard = QStringLiteral("There was an error during the start/execution of a Plug-In!");
  // The tags that expect no refresh mostly ask for LISTREFRESH#, so a count of 0 shows that the
  // calls were withheld. The crash is the exception with 1: that program has ended, so its calls
  // still run. The two time-outs lie just outside what is accepted, while 300 and 5000 are used as
  // valid ones elsewhere.
  const std::vector<Case> cases = {
      {"a program that does not exist", "yes     LISTREFRESH#-NOSUCH.SH", {hard}, false, 0,
       "/PLUGINS/NOSUCH.SH\" could not be started: execve: No such file or directory"},
      {"a program that is not executable", "yes     LISTREFRESH#-PLAIN.SH", {hard}, false, 0,
       "/PLUGINS/plain.sh\" could not be started: execve: Permission denied"},
      {"a folder as program", "yes     LISTREFRESH#-.", {hard}, false, 0,
       "/PLUGINS/.\" could not be started: execve: Permission denied"},
      {"no program at all", "yes     LISTREFRESH#-", {hard}, false, 0, "\rNo program is declared."},
      {"a tag without its dash", "yes     LISTREFRESH#", {hard}, false, 0},
      {"a time-out below the range", "t10     LISTREFRESH#-NOLOCK.SH", {"Illegal Add-On-Timeout-Declaration!"},
       false, 0},
      {"a time-out above the range", "t10001  LISTREFRESH#-NOLOCK.SH", {"Illegal Add-On-Timeout-Declaration!"},
       false, 0},
      {"a crash while holding the lock", "yes     LISTREFRESH#-CRASH.SH",
       {"The ZUV-Extension \"CRASH.SH\" ended abnormally."}, true, 1},
      {"no wait at all", "NOWAIT  -NOLOCK.SH", {}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ext x;
    x.install(QStringLiteral("nolock.sh"));
    x.install(QStringLiteral("crash.sh"));
    // Has the same content as nolock.sh but is written as an ordinary file, so the missing execute
    // permission is the one thing that can stop it.
    WriteFile(x.plugins() + QStringLiteral("/plain.sh"), ReadFile(QStringLiteral(ZUV_TEST_DATA "/extensions/nolock.sh")));
    DocumentWindow* w = x.openCatalog();
    ASSERT_NE(w, nullptr);
    // Kept as bytes to compare after the run: neither a failed start nor a crash may alter the
    // catalog or its working file.
    const QByteArray catalogBefore = ReadFile(x.s.fx.path(QStringLiteral("cat.zuv")));
    const QByteArray workingBefore = ReadFile(w->workingFile());
    bool waited = false;
    x.runner->waitShown = [&](PlugRun&) { waited = true; };
    x.start(QString::fromUtf8(c.tag));
    // No file of the catalog changed.
    EXPECT_EQ(ReadFile(x.s.fx.path(QStringLiteral("cat.zuv"))), catalogBefore);
    EXPECT_EQ(ReadFile(w->workingFile()), workingBefore);
    if (c.why) {
      // The message says which program and why it did not start.
      ASSERT_EQ(x.told().size(), 1);
      EXPECT_TRUE(x.told()[0].startsWith(hard + u'\r')) << qPrintable(x.told()[0]);
      EXPECT_TRUE(x.told()[0].endsWith(QString::fromUtf8(c.why))) << qPrintable(x.told()[0]);
    } else {
      EXPECT_EQ(x.told(), c.told);
    }
    // Only a program that started is waited for, and only until it ended.
    EXPECT_EQ(waited, c.waits);
    // The end reason is checked just for the case that waits, since without a wait none was set by
    // this run.
    if (c.waits) {
      EXPECT_EQ(x.runner->lastWaitEnd(), WaitEnd::Crashed);
    }
    EXPECT_EQ(x.count(QStringLiteral("ZUVREFRESHL")), c.refreshes);
    EXPECT_EQ(x.s.main->statusPanelText(2), QStringLiteral("State: Ready."));
    for (const auto& m : x.s.fx.prompter.told) EXPECT_EQ(m.icon, MsgIcon::Critical);
  }
}

// An extension's output never reaches the program's own stdout and stderr:
// it is read, and only a bounded tail is kept for the message about a crash.
namespace {
// Points this process's stdout and stderr at files while it lives.
class CapturedStdio {
 public:
  // Text still in the stdio buffers is flushed first, so that it goes to the old targets and is
  // not counted in the files.
  explicit CapturedStdio(const QString& folder) {
    std::fflush(stdout);
    std::fflush(stderr);
    for (int fd : {1, 2}) {
      const QByteArray path = QFile::encodeName(folder + QStringLiteral("/fd%1.out").arg(fd));
      paths_[fd] = path;
      saved_[fd] = ::dup(fd);
      // The close-on-exec flag belongs to this descriptor and is not copied by dup2. Descriptors 1
      // and 2 therefore stay inheritable, and a child that was simply given this process's stdout
      // or stderr would write into these files and be noticed.
      const int out = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      ::dup2(out, fd);
      ::close(out);
    }
  }
  ~CapturedStdio() { restore(); }
  // Can be called by hand and again by the destructor: a restored slot is set to -1 and skipped
  // the second time. Flushing comes first, so that text written during the capture ends up in the
  // files.
  void restore() {
    std::fflush(stdout);
    std::fflush(stderr);
    for (int fd : {1, 2}) {
      if (saved_[fd] < 0) continue;
      ::dup2(saved_[fd], fd);
      ::close(saved_[fd]);
      saved_[fd] = -1;
    }
  }
  qint64 size(int fd) const { return QFileInfo(QFile::decodeName(paths_[fd])).size(); }

 private:
  // Both arrays are indexed by descriptor number, so slot 0 stays unused.
  QByteArray paths_[3];
  int saved_[3] = {-1, -1, -1};
};
}  // namespace

TEST(ExtensionOutput, NeverPassesThroughAndOnlyATailIsKept) {
  // Each run writes 8 MiB (8388608 bytes) to its stdout and as much to its stderr.
  struct Case {
    const char* what;
    bool plugIn;
    const char* program;
    bool crashes;
  } cases[] = {
      {"an add-on", false, "NOISY.SH 8388608", false},
      {"a plug-in", true, "NOISY.SH 8388608", false},
      {"an add-on that crashes", false, "NOISY.SH 8388608 CRASH", true},
  };
  // 8 MiB per stream is far more than a pipe holds. A runner that did not keep reading would leave
  // the program blocked on its write, and the run would not come to its normal end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ext x;
    x.install(QStringLiteral("noisy.sh"));
    ASSERT_NE(x.openCatalog(), nullptr);
    QTemporaryDir capture;
    // Declared after the folder and so destroyed before it: the real stdout and stderr are back
    // before the files are deleted, even when an assertion leaves the loop early.
    CapturedStdio io(capture.path());
    if (c.plugIn) {
      x.plugInList({{QString::fromLatin1(c.program), "ZUVLOAD#", "yes"}});
      x.runner->PLUGSTART(QStringLiteral("ZUVLOAD"));
    } else {
      x.start(QStringLiteral("yes     LISTREFRESH#-") + QString::fromLatin1(c.program));
    }
    // Not a check but a pause of 200 ms, so that output arriving late is still captured before the
    // streams are restored.
    SpinUntil([] { return false; }, 200);
    io.restore();
    // Shows that the program ran at all; without this, small files would prove nothing.
    EXPECT_TRUE(x.log().startsWith(QStringLiteral("noisy 8388608"))) << qPrintable(x.log());
    // What little the program itself writes (its message lines) is all there is.
    EXPECT_LT(io.size(1), 4096);
    EXPECT_LT(io.size(2), 4096);
    if (!c.crashes) {
      EXPECT_TRUE(x.told().isEmpty()) << qPrintable(x.told().join(u'|'));
      continue;
    }
    ASSERT_EQ(x.told().size(), 1);
    const QString message = x.told().first();
    EXPECT_TRUE(message.startsWith(QStringLiteral("The ZUV-Extension \"NOISY.SH 8388608 CRASH\" ended abnormally.")))
        << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("last words: the disk is on fire"))) << qPrintable(message);
    // The crash message quotes the output, so its length shows that a short tail was kept out of 8
    // MiB.
    EXPECT_LT(message.size(), 2500);
  }
}

// Whatever its kind and wait mode, an extension that ends abnormally (it
// crashes, or ends with an exit status other than 0) is told, with the last
// lines it wrote: at once when it ended during its wait, else when it ends.
TEST(ExtensionOutput, AnAbnormalEndIsToldWithItsLastOutputForEveryKindAndWaitMode) {
  enum class Kind { PlugIn, AddOn, Filter };
  struct Case {
    const char* what;
    Kind kind;
    const char* mode;
    const char* program;  // 4 MiB to stdout and to stderr, then the end; the last number: seconds of work first
    const char* says;     // besides its last output
  };
  const char* exit3 = "It ended with exit status 3.";
  const Case cases[] = {
      {"a plug-in waited for until it ends", Kind::PlugIn, "yes", "NOISY.SH 4194304 3", exit3},
      {"a plug-in whose lock the program made", Kind::PlugIn, "fast", "NOISY.SH 4194304 3", exit3},
      {"a plug-in that outlives its timed wait", Kind::PlugIn, "t300", "NOISY.SH 4194304 3 1", exit3},
      {"a plug-in without a wait", Kind::PlugIn, "no", "NOISY.SH 4194304 3 1", exit3},
      {"an add-on waited for until it ends", Kind::AddOn, "yes", "NOISY.SH 4194304 3", exit3},
      {"an add-on whose lock the program made", Kind::AddOn, "fast", "NOISY.SH 4194304 3", exit3},
      {"an add-on that outlives its timed wait", Kind::AddOn, "t300", "NOISY.SH 4194304 3 1", exit3},
      {"an add-on without a wait", Kind::AddOn, "no", "NOISY.SH 4194304 3 1", exit3},
      {"an add-on without a wait that crashes", Kind::AddOn, "no", "NOISY.SH 4194304 CRASH 1", ""},
      {"a filter waited for until it ends", Kind::Filter, "yes", "NOISY.SH 4194304 3", exit3},
      {"a filter whose lock the program made", Kind::Filter, "fast", "NOISY.SH 4194304 3", exit3},
      {"a filter that outlives its timed wait", Kind::Filter, "t300", "NOISY.SH 4194304 3 1", exit3},
      {"a filter without a wait", Kind::Filter, "no", "NOISY.SH 4194304 3 1", exit3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ext x;
    x.install(QStringLiteral("noisy.sh"));
    ASSERT_NE(x.openCatalog(), nullptr);
    const QString program = QString::fromLatin1(c.program);
    const QString tag = MakeAddOnTag(QString::fromLatin1(c.mode), QString(), program);
    // These are the modes whose wait can be over before the program is. Their programs carry a
    // last argument of 1 and work for a second first, longer than the 300 ms of the timed wait, so
    // the abnormal end surely comes after the start call has returned.
    const bool outlivesItsWait = ParseWaitMode(QString::fromLatin1(c.mode)).kind == WaitMode::Kind::Timed ||
                                 ParseWaitMode(QString::fromLatin1(c.mode)).kind == WaitMode::Kind::NoWait;
    switch (c.kind) {
      case Kind::PlugIn:
        x.plugInList({{program, "ZUVLOAD#", QString::fromLatin1(c.mode)}});
        x.runner->PLUGSTART(QStringLiteral("ZUVLOAD"));
        break;
      case Kind::AddOn:
        x.start(tag);
        break;
      case Kind::Filter: {
        const AddOnOutcome outcome = x.runner->FilterStart(tag, QStringLiteral("import"));
        // A filter's caller learns the result from the return value. When the wait is over first,
        // that is StillRunning, and the abnormal end is told later by a message alone.
        EXPECT_EQ(outcome, outlivesItsWait ? AddOnOutcome::StillRunning : AddOnOutcome::Crashed);
        break;
      }
    }
    // Waits for both, the message and the count of 0, since the order in which they come about is
    // not fixed. For the cases that end during their wait it normally holds at once.
    ASSERT_TRUE(SpinUntil([&] { return !x.told().isEmpty() && x.runner->runningCount() == 0; }, 120000))
        << qPrintable(x.told().join(u'|'));
    SpinUntil([] { return false; }, 100);  // anything that would still come
    // Exactly one: an end noticed during the wait must not be told a second time when the process
    // is cleaned up.
    ASSERT_EQ(x.told().size(), 1) << qPrintable(x.told().join(u'|'));
    const QString message = x.told().first();
    EXPECT_TRUE(message.startsWith(QStringLiteral("The ZUV-Extension \"") + program +
                                   QStringLiteral("\" ended abnormally.\r")))
        << qPrintable(message);
    EXPECT_TRUE(message.contains(QString::fromLatin1(c.says))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("Its last output:\r"))) << qPrintable(message);
    // The script writes this line last, after 4 MiB on each stream, so finding it at the very end
    // shows that the newest output was kept and not the oldest.
    EXPECT_TRUE(message.endsWith(QStringLiteral("last words: the disk is on fire"))) << qPrintable(message);
    EXPECT_LT(message.size(), 2500);
    EXPECT_EQ(x.s.fx.prompter.told.first().title, QStringLiteral("Extension-Error!"));
  }
}

// A started program gets nothing of what zuv holds open but stdin, stdout
// and stderr: also not a descriptor that was opened without close-on-exec
// (as a library might), whichever way it is started.
namespace {
// What each open descriptor of a process leads to ("socket:[123]", a path).
QMap<int, QString> OpenDescriptors(qint64 pid) {
  QMap<int, QString> out;
  const QString dir = QStringLiteral("/proc/%1/fd").arg(pid);
  // The System filter is needed because links such as "socket:[123]" lead to no existing path, and
  // QDir lists such entries only with it.
  for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    char target[4096];
    // readlink adds no terminating zero, so the length it returns is passed on when the string is
    // made.
    const ssize_t n = ::readlink(QFile::encodeName(dir + u'/' + name).constData(), target, sizeof target - 1);
    // A descriptor may be closed between the listing and this read, as the one used for listing
    // this process's own folder is. The link is then gone, readlink returns -1, and the entry is
    // left out.
    if (n > 0) out.insert(name.toInt(), QString::fromLocal8Bit(target, n));
  }
  return out;
}
}  // namespace

TEST(ExtensionStart, AStartedProgramGetsNoDescriptorButStdinStdoutAndStderr) {
  enum class Kind { PlugIn, AddOn, Filter };
  for (const Kind kind : {Kind::PlugIn, Kind::AddOn, Kind::Filter}) {
    SCOPED_TRACE(int(kind));
    Ext x;
    ASSERT_NE(x.openCatalog(), nullptr);
    // Inheritable descriptors of this process: a file, a socket pair (like
    // the quit signal's), a pipe.
    const int file = ::open(QFile::encodeName(x.s.fx.path(QStringLiteral("cat.zuv"))).constData(), O_RDONLY);
    int pair[2] = {-1, -1}, pipe[2] = {-1, -1};
    ASSERT_GE(file, 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_EQ(::pipe(pipe), 0);
    // An absolute path, so nothing needs installing in PLUGINS. The 600 seconds keep the process
    // alive well past the 30 seconds allowed for looking at it.
    const QString sleeper = QStringLiteral("/bin/sleep 600");
    switch (kind) {
      case Kind::PlugIn:
        x.plugInList({{sleeper, "ZUVLOAD#", "no"}});
        x.runner->PLUGSTART(QStringLiteral("ZUVLOAD"));
        break;
      case Kind::AddOn:
        x.start(MakeAddOnTag(QStringLiteral("no"), QString(), sleeper));
        break;
      case Kind::Filter:
        EXPECT_EQ(x.runner->FilterStart(MakeAddOnTag(QStringLiteral("no"), QString(), sleeper), QStringLiteral("import")),
                  AddOnOutcome::StillRunning);
        break;
    }
    const qint64 child = x.runner->ExtensionTaskId;
    // Must be positive before it is given to kill, where 0 means the own process group and -1
    // nearly all processes that may be signalled.
    ASSERT_GT(child, 0);
    ASSERT_EQ(x.runner->runningCount(), 1);
    // The program may open a file of its own for a moment as it starts
    // (its locale); what comes from zuv would stay.
    QMap<int, QString> seen;
    const bool onlyTheStandardThree = SpinUntil(
        [&] {
          seen = OpenDescriptors(child);
          // QMap keeps its keys sorted, so they can be compared with 0, 1, 2 directly. A
          // descriptor above 2 or a missing standard one makes the comparison fail.
          return seen.keys() == QList<int>{0, 1, 2};
        },
        30000);
    // Read while the descriptors are still open, and before the child is killed. The checks come
    // after the kill, so a failing one does not leave the sleeper behind.
    const QMap<int, QString> ours = OpenDescriptors(::getpid());
    ::kill(pid_t(child), SIGKILL);
    EXPECT_TRUE(onlyTheStandardThree) << qPrintable(QStringList(seen.values()).join(u' '));
    EXPECT_EQ(seen.value(0), QStringLiteral("/dev/null"));
    for (int fd : {file, pair[0], pair[1], pipe[0], pipe[1]}) {
      ASSERT_TRUE(ours.contains(fd));
      // Compares what the descriptors lead to, not their numbers: a socket or pipe is named by its
      // inode, so it would be recognised in the child under another number too.
      EXPECT_FALSE(seen.values().contains(ours.value(fd))) << qPrintable(ours.value(fd));
      ::close(fd);
    }
  }
}

// --- PLUGSTART ------------------------------------------------------------------------------

TEST(PlugStart, AnEventWithoutPlugInReleasesTheLockAndWritesNoContext) {
  Ext x;
  x.install(QStringLiteral("nolock.sh"));
  // The one plug-in listens to ZUVCLOSE, so the ZUVLOAD raised below finds none.
  x.plugInList({{"NOLOCK.SH", "ZUVCLOSE#", "yes"}});
  // The lock and the busy status are set up by hand, so that their being cleared can be put down
  // to PLUGSTART.
  WriteFile(x.lock(), "");
  x.s.main->status(QStringLiteral("Busy..."));
  x.runner->PLUGSTART(QStringLiteral("ZUVLOAD"));
  EXPECT_FALSE(QFile::exists(x.lock()));
  EXPECT_FALSE(QFile::exists(x.s.fx.path(QStringLiteral("current.zui"))));
  EXPECT_TRUE(x.log().isEmpty());
  EXPECT_EQ(x.s.main->statusPanelText(2), QStringLiteral("State: Ready."));
}

// A declared argument reaches the program as it was written: a path in it
// names the file it names. The program itself is still found without regard
// to case.
TEST(PlugStart, DeclaredArgumentsKeepTheirCase) {
  Ext x;
  x.install(QStringLiteral("nolock.sh"));
  WriteFile(x.plugins() + QStringLiteral("/args.zup"),
            "<EXE>NoLock.sh /tmp/MyList.txt \"Two Words\"\r\n<EVENTS>\r\nzuvload\r\n</EVENTS>\r\n");
  ASSERT_TRUE(LoadPlugins(*x.s.fx.core));
  // The program's name and the event are upper-cased and the arguments are not. The event gets its
  // closing #, and the undeclared mode becomes "yes".
  EXPECT_EQ(ReadFile(x.s.fx.path(QLatin1String(kPlugListFile))),
            QByteArray("NOLOCK.SH /tmp/MyList.txt \"Two Words\"\r\nZUVLOAD#\r\nyes\r\n"));
  x.runner->PLUGSTART(QStringLiteral("ZUVLOAD"));
  // The script logs its arguments followed by the reason. The quotes are gone, so they served to
  // group the argument and were not passed on.
  EXPECT_EQ(x.logLines().value(0), QStringLiteral("nolock /tmp/MyList.txt Two Words ZUVLOAD"));
  EXPECT_TRUE(x.told().isEmpty()) << qPrintable(x.told().join(u'|'));
}

TEST(PlugStart, MatchingPlugInsRunOneAfterTheOtherInListOrder) {
  Ext x;
  x.install(QStringLiteral("nolock.sh"));
  x.install(QStringLiteral("lockreader.sh"));
  // The records differ in why they run: A matches with its second event, SKIPPED does not match,
  // the third matches despite its lower-case event, the one without a program is passed over
  // without a message, and B has a timed wait.
  x.plugInList({{"NOLOCK.SH A", "ZUVSTART#ZUVLOAD#", "yes"},
                {"NOLOCK.SH SKIPPED", "ZUVCLOSE#", "yes"},
                {"LOCKREADER.SH 0.2", "zuvload#", "YES"},
                {"", "ZUVLOAD#", "yes"},
                {"NOLOCK.SH B", "ZUVLOAD#", "t2000"}});
  // Raised in lower case: matching ignores case, but the programs get the reason as it was raised,
  // hence "zuvload" in the log.
  x.runner->PLUGSTART(QStringLiteral("zuvload"));
  const QStringList lines = x.logLines();
  ASSERT_GE(lines.size(), 4);
  EXPECT_EQ(lines.first(), QStringLiteral("nolock A zuvload"));
  EXPECT_TRUE(lines.contains(QStringLiteral("zuvload"))) << qPrintable(x.log());  // the reason in current.zui
  // The lock reader's closing line stands directly before B's line, so B was not started until the
  // other had finished.
  EXPECT_TRUE(lines[lines.size() - 2].startsWith(QStringLiteral("end ")));
  EXPECT_EQ(lines.last(), QStringLiteral("nolock B zuvload"));
  EXPECT_FALSE(x.log().contains(QStringLiteral("SKIPPED")));
  EXPECT_TRUE(x.told().isEmpty());
}

TEST(PlugStart, AStartFailureIsToldOnceAndTheOtherPlugInsStillRun) {
  Ext x;
  x.install(QStringLiteral("nolock.sh"));
  x.plugInList({{"MISSING.SH", "ZUVLOAD#", "yes"}, {"NOLOCK.SH C", "ZUVLOAD#", "yes"}});
  int waits = 0;
  x.runner->waitShown = [&](PlugRun&) { ++waits; };
  x.runner->PLUGSTART(QStringLiteral("ZUVLOAD"));
  x.runner->PLUGSTART(QStringLiteral("ZUVLOAD"));
  // Two events with two plug-ins each are four attempts, and half of them are for the missing
  // program.
  EXPECT_EQ(waits, 2);  // no wait for a program that never started
  // The second failure of the same program stays silent, so a broken plug-in does not bring up a
  // message at each event.
  ASSERT_EQ(x.told().size(), 1);
  EXPECT_EQ(x.told()[0], QStringLiteral("There was an error during the start/execution of a Plug-In!\r\"") +
                             x.plugins() + QStringLiteral("/MISSING.SH\" could not be started: execve: No such file or directory"));
  EXPECT_EQ(x.s.fx.prompter.told.first().title, QStringLiteral("Hard Error"));
  EXPECT_EQ(x.logLines(), (QStringList{QStringLiteral("nolock C ZUVLOAD"), QStringLiteral("nolock C ZUVLOAD")}));
}

TEST(PlugStart, AnIllegalTimeoutIsToldAndTheNextPlugInFollows) {
  Ext x;
  x.install(QStringLiteral("nolock.sh"));
  x.plugInList({{"NOLOCK.SH D", "ENTRYDEL#", "T5"}, {"NOLOCK.SH E", "ENTRYDEL#", "yes"}});
  x.runner->PLUGSTART(QStringLiteral("ENTRYDEL"));
  ASSERT_EQ(x.s.fx.prompter.told.size(), 1);
  EXPECT_EQ(x.s.fx.prompter.told[0].title, QStringLiteral("Plug-In Error!"));
  EXPECT_EQ(x.s.fx.prompter.told[0].text, QStringLiteral("Illegal Plug-In-Timeout-Declaration!"));
  // One line from each script: D's wait is refused, but D itself runs. Nobody waits for it, so its
  // line may come after PLUGSTART has returned and the log has to be polled.
  EXPECT_TRUE(SpinUntil([&] { return x.logLines().size() == 2; }, zuvtest::kPatienceMs));
  EXPECT_TRUE(x.log().contains(QStringLiteral("nolock E ENTRYDEL")));
}

TEST(PlugStart, EventsRaisedDuringAWaitRunAfterItOnce) {
  Ext x;
  x.install(QStringLiteral("nolock.sh"));
  x.install(QStringLiteral("lockreader.sh"));
  x.plugInList({{"LOCKREADER.SH 0.4", "ZUVLOAD#", "yes"}, {"NOLOCK.SH LATER", "ZUVDOCUMENTFOCUS#", "yes"}});
  int shown = 0;
  x.runner->waitShown = [&](PlugRun&) {
    // Acts during the first wait alone. Without this the wait for LATER would raise the event
    // again, and so on.
    if (shown++) return;
    // While the first plug-in runs, the focus changes twice.
    x.runner->PLUGSTART(QStringLiteral("ZUVDOCUMENTFOCUS"));
    x.runner->PLUGSTART(QStringLiteral("ZUVDOCUMENTFOCUS"));
    // Both calls have returned, yet the plug-in has not run: events raised during a wait are
    // queued.
    EXPECT_TRUE(x.log().indexOf(QStringLiteral("nolock")) < 0);
  };
  x.runner->PLUGSTART(QStringLiteral("ZUVLOAD"));
  const QStringList lines = x.logLines();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.last(), QStringLiteral("nolock LATER ZUVDOCUMENTFOCUS"));
  // The two equal events were merged into one run, and it came after the lock reader had ended.
  EXPECT_EQ(x.log().count(QStringLiteral("nolock")), 1);
  // One wait window for each program that ran.
  EXPECT_EQ(shown, 2);
}

TEST(PlugStart, AFocusPlugInDoesNotRaiseItselfAgain) {
  Ext x;
  x.install(QStringLiteral("nolock.sh"));
  x.plugInList({{"NOLOCK.SH FOCUS", "ZUVDOCUMENTFOCUS#", "yes"}});
  x.openCatalog();
  x.s.main->activateWindow();
  // Closing a wait window gives the focus back to the document, which could raise the event anew.
  // A loop of that kind would add many lines to the log within these 1.5 seconds.
  SpinUntil([] { return false; }, 1500);
  // Once per activation of the document, not once per closed wait window.
  EXPECT_LE(x.log().count(QStringLiteral("nolock FOCUS")), 2) << qPrintable(x.log());
}

// --- the calls after an add-on ---------------------------------------------------------------

TEST(EventStart, CallsActOnTheActiveWindowAndUnknownOnesAreTold) {
  Ext x;
  DocumentWindow* w = x.openCatalog();
  ASSERT_NE(w, nullptr);
  // A working file whose entry offset an add-on has left wrong.
  QByteArray bytes = ReadFile(w->workingFile());
  // The header as the catalog was made with, kept to compare with what TOCRESET writes back.
  const QByteArray good = bytes.left(kHeaderSize);
  bytes.replace(0, kHeaderSize, EncodeCatalogHeader(3));
  WriteFile(w->workingFile(), bytes);
  x.events.clear();
  // Covers three things at once: the names are matched without regard to case, the blank after
  // "bogus" is trimmed from the message, and the unknown call in the middle does not keep TOCRESET
  // from running.
  x.runner->EventStart(QStringLiteral("listrefresh#bogus #TOCRESET#"), QStringLiteral("TOOLS\\P.EXE"));
  EXPECT_EQ(x.events, QStringList{QStringLiteral("ZUVREFRESHL")});
  ASSERT_EQ(x.s.fx.prompter.told.size(), 1);
  EXPECT_EQ(x.s.fx.prompter.told[0].title, QStringLiteral("Error"));
  EXPECT_EQ(x.s.fx.prompter.told[0].text,
            QStringLiteral("Unknown Event-Call in Add-On \"TOOLS\\P.EXE\":\r\"BOGUS\""));
  EXPECT_EQ(ReadFile(w->workingFile()).left(kHeaderSize), good);

  // An add-on added a folder: REFRESH and HARDREFRESH show it.
  const QByteArray two = zuvtest::MakeCatalog(
      {{QStringLiteral("Disc 1\\"), QStringLiteral("first"), QStringLiteral("5"), QStringLiteral("00000000")},
       {QStringLiteral("Disc 2\\"), QStringLiteral("second"), QStringLiteral("5"), QStringLiteral("00000001")}},
      {});
  // Written behind the window's back, as an extension would do it; the window learns of the second
  // folder through the refresh call.
  WriteFile(w->workingFile(), two);
  x.events.clear();
  x.runner->EventStart(QStringLiteral("REFRESH#"), QStringLiteral("P"));
  EXPECT_EQ(w->folderCount(), 2);
  EXPECT_TRUE(x.events.contains(QStringLiteral("ZUVREFRESHF")));
  x.events.clear();
  x.runner->EventStart(QStringLiteral("HARDREFRESH#FOLDERREFRESH#"), QStringLiteral("P"));
  // HARDREFRESH and FOLDERREFRESH each raise the event once, which makes 2.
  EXPECT_EQ(x.events.count(QStringLiteral("ZUVREFRESHF")), 2);
  EXPECT_EQ(w->folderCount(), 2);
  // Still the message about BOGUS from above: the known calls added none.
  EXPECT_EQ(x.s.fx.prompter.told.size(), 1);
}

TEST(EventStart, WithoutAWindowEveryCallIsSkipped) {
  Ext x;
  // No catalog was opened, so there is no window to act on. The calls are known, hence they are
  // passed over without a message, unlike an unknown name.
  x.runner->EventStart(QStringLiteral("HARDREFRESH#REFRESH#LISTREFRESH#FOLDERREFRESH#TOCRESET#"), QStringLiteral("P"));
  EXPECT_TRUE(x.events.isEmpty());
  EXPECT_TRUE(x.told().isEmpty());
}

ZUV_WIDGET_TEST_MAIN()
