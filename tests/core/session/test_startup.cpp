#include "session/startup.h"

#include "testsupport.h"
#include "catalog/catalogheader.h"
#include "files/atomicfile.h"
#include "program/core.h"
#include "session/recovery.h"
#include "program/version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <ctime>
#include <unistd.h>

// Readable failures: QString as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using zuvtest::CoreFixture;
using zuvtest::ReadFile;
using zuvtest::WriteFile;

namespace {

// Writes down every start-up step the sequence asks for.
class RecordingHost : public zuv::StartupHost {
 public:
  bool otherInstance = false;
  bool quit = false;
  QStringList calls;
  zuv::StartupSettings settings;

  bool anotherInstanceRunning() override {
    calls << QStringLiteral("instance?");
    return otherInstance;
  }
  QStringList ensureConfigFolders() override {
    calls << QStringLiteral("configFolders");
    return configNotes;
  }
  QStringList configNotes;
  void publishRegistryInfo() override { calls << QStringLiteral("registry"); }
  void showSplash() override { calls << QStringLiteral("splash"); }
  void splashStatus(const QString& text) override { calls << QStringLiteral("splash:") + text; }
  void loadMainWindow(const zuv::StartupSettings& s) override {
    settings = s;
    calls << QStringLiteral("loadMain");
  }
  void showMainWindow() override { calls << QStringLiteral("showMain"); }
  void loadFileDialogHost() override { calls << QStringLiteral("fileDialogHost"); }
  void loadPlugins() override { calls << QStringLiteral("plugins"); }
  void loadAddOns() override { calls << QStringLiteral("addons"); }
  void buildAddOnMenus() override { calls << QStringLiteral("addonMenus"); }
  void startNewsBar(bool minimized, const QString& major, const QString& minor, const QString& release) override {
    calls << QStringLiteral("news:%1:%2.%3.%4").arg(minimized ? "min" : "max", major, minor, release);
  }
  void mainStatus(const QString& text) override { calls << QStringLiteral("status:") + text; }
  void registerFileTypes() override { calls << QStringLiteral("registerFileTypes"); }
  void plugStart(const QString& e) override { calls << QStringLiteral("event:") + e; }
  void showStartWindow() override { calls << QStringLiteral("startWindow"); }
  void openDocument(const QString& path) override { calls << QStringLiteral("open:") + path; }
  void finishSplash() override { calls << QStringLiteral("finishSplash"); }
  bool quitRequested() const override { return quit; }
  // Holds the steps for the test to run when it says the window is free.
  bool holdSteps = false;
  std::vector<std::function<void()>> held;
  void whenWindowFree(std::function<void()> steps) override {
    calls << QStringLiteral("free?");
    if (holdSteps) held.push_back(std::move(steps));
    else steps();
  }
  void startupFinished() override { calls << QStringLiteral("finished"); }
  // Runs what was held, as the event loop would, one step after the other.
  void runHeld() {
    while (!held.empty()) {
      auto steps = std::move(held.front());
      held.erase(held.begin());
      steps();
    }
  }
};

QString CommandFile(const CoreFixture& f) { return f.path(QLatin1String(zuv::kCommandFileName)); }

// Another process that holds a file locked, as a writer at work holds its
// scratch file, until it is let go.
class LockHolder {
 public:
  explicit LockHolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const int fd = ::open(name.constData(), O_RDWR);
      const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? '1' : '0';
      [[maybe_unused]] ssize_t n = ::write(ready[1], &ok, 1);
      char c;
      n = ::read(release[0], &c, 1);  // until the end of the pipe is closed
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char ok = 0;
    held_ = pid_ > 0 && ::read(ready[0], &ok, 1) == 1 && ok == '1';
    ::close(ready[0]);
  }
  ~LockHolder() { letGo(); }
  bool held() const { return held_; }
  void letGo() {
    if (release_ < 0) return;
    ::close(release_);
    release_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

}  // namespace

// ---------------------------------------------------------------- pieces

TEST(Startup, RootFolderCheck) {
  EXPECT_TRUE(zuv::IsRootFolder(QStringLiteral("/")));
  EXPECT_TRUE(zuv::IsRootFolder(QStringLiteral("C:\\")));
  EXPECT_FALSE(zuv::IsRootFolder(QStringLiteral("/opt/zuv")));
  EXPECT_FALSE(zuv::IsRootFolder(QStringLiteral("C:\\Tools")));
}

TEST(Startup, CommandLineIsOnePathWithOneQuoteRemovedAtEachEnd) {
  const struct {
    QStringList args;
    const char* path;
  } cases[] = {
      {{}, ""},
      {{QStringLiteral("\"/data/my cat.zuv\"")}, "/data/my cat.zuv"},
      {{QStringLiteral("\"/data/cat.zuv")}, "/data/cat.zuv"},
      {{QStringLiteral("/data/cat.zuv\"")}, "/data/cat.zuv"},
      // arguments split by the shell are one path again
      {{QStringLiteral("/data/my"), QStringLiteral("cat.zuv")}, "/data/my cat.zuv"},
      // two quoted paths stay one path with inner quotes
      {{QStringLiteral("\"/a.zuv\""), QStringLiteral("\"/b.zuv\"")}, "/a.zuv\" \"/b.zuv"},
      {{QStringLiteral("\"")}, ""},
      {{QStringLiteral("\"\"")}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(zuv::CommandLinePath(c.args), QString::fromUtf8(c.path)) << c.path;
}

TEST(Startup, OnlyReadableFilesAreKeptFromTheCommandLine) {
  CoreFixture f;
  const QString cat = f.write(QStringLiteral("cat.zuv"), zuv::NewCatalogBytes());
  EXPECT_TRUE(zuv::CatalogPathProblem(cat).isEmpty());
  EXPECT_FALSE(zuv::CatalogPathProblem(f.path(QStringLiteral("missing.zuv"))).isEmpty());
  EXPECT_FALSE(zuv::CatalogPathProblem(f.dir.path()).isEmpty());
  EXPECT_FALSE(zuv::CatalogPathProblem(QString()).isEmpty());
}

TEST(CommandFile, SecondStartAppendsAnExistingPathAsOneLine) {
  CoreFixture f;
  const QString cat = f.write(QStringLiteral("my cat.zuv"), zuv::NewCatalogBytes());
  ASSERT_TRUE(zuv::AppendToCommandFile(f.dir.path(), cat));
  ASSERT_TRUE(zuv::AppendToCommandFile(f.dir.path(), cat));
  EXPECT_EQ(ReadFile(CommandFile(f)), (cat + "\r\n" + cat + "\r\n").toUtf8());
}

// The running instance says what is wrong with a path it cannot open, so a
// missing one is handed over as well (a silent drop looked like a hang).
TEST(CommandFile, MissingPathIsHandedOverForTheRunningInstanceToReport) {
  CoreFixture f;
  ASSERT_TRUE(zuv::AppendToCommandFile(f.dir.path(), f.path(QStringLiteral("gone.zuv"))));
  EXPECT_EQ(ReadFile(CommandFile(f)), (f.path(QStringLiteral("gone.zuv")) + "\r\n").toUtf8());
  EXPECT_TRUE(zuv::CommandFilePending(f.dir.path()));
}

// A second start from another folder hands over the path as it means there.
TEST(StartupSequence, SecondStartHandsARelativePathOverAsAbsolute) {
  CoreFixture f;
  QTemporaryDir elsewhere;
  WriteFile(QDir(elsewhere.path()).filePath(QStringLiteral("my cat.zuv")), zuv::NewCatalogBytes());
  const QString before = QDir::currentPath();
  QDir::setCurrent(elsewhere.path());
  RecordingHost host;
  host.otherInstance = true;
  EXPECT_EQ(zuv::RunStartup(*f.core, {QStringLiteral("./my"), QStringLiteral("cat.zuv")}, host),
            zuv::StartupOutcome::Ended);
  QDir::setCurrent(before);
  EXPECT_EQ(ReadFile(CommandFile(f)), (QDir(elsewhere.path()).filePath(QStringLiteral("my cat.zuv")) + "\r\n").toUtf8());
}

TEST(CommandFile, UnwritableFolderIsReported) {
  QString error;
  EXPECT_FALSE(zuv::AppendToCommandFile(QStringLiteral("/nonexistent-zuv-folder/x"), QStringLiteral("/etc/hostname"),
                                        &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(CommandFile, TakeOverReadsEveryLineAndRemovesTheFile) {
  CoreFixture f;
  f.write(QLatin1String(zuv::kCommandFileName), "/a.zuv\r\n/a.zuv\r\n\r\n/b.zuv\n/c.zuv");
  const QStringList lines = zuv::TakeCommandFile(f.dir.path());
  EXPECT_EQ(lines, (QStringList{"/a.zuv", "/a.zuv", "/b.zuv", "/c.zuv"}));
  EXPECT_FALSE(QFileInfo::exists(CommandFile(f)));
  // Nothing left behind under another name either.
  EXPECT_TRUE(QDir(f.dir.path()).entryList({QStringLiteral("zuvopen*")}, QDir::Files).isEmpty());
}

TEST(CommandFile, LinesAppendedAfterTheTakeOverAreKeptForTheNextPoll) {
  CoreFixture f;
  const QString a = f.write(QStringLiteral("a.zuv"), zuv::NewCatalogBytes());
  const QString b = f.write(QStringLiteral("b.zuv"), zuv::NewCatalogBytes());
  ASSERT_TRUE(zuv::AppendToCommandFile(f.dir.path(), a));
  EXPECT_EQ(zuv::TakeCommandFile(f.dir.path()), QStringList{a});
  ASSERT_TRUE(zuv::AppendToCommandFile(f.dir.path(), b));
  EXPECT_TRUE(zuv::CommandFilePending(f.dir.path()));
  EXPECT_EQ(zuv::TakeCommandFile(f.dir.path()), QStringList{b});
}

TEST(CommandFile, EmptyFileIsLeftInPlace) {
  CoreFixture f;
  f.write(QLatin1String(zuv::kCommandFileName), "");
  EXPECT_TRUE(zuv::TakeCommandFile(f.dir.path()).isEmpty());
  EXPECT_TRUE(QFileInfo::exists(CommandFile(f)));
}

TEST(CommandFile, WhileLockedTheTakeOverWaitsForTheNextPoll) {
  CoreFixture f;
  f.write(QLatin1String(zuv::kCommandFileName), "/a.zuv\r\n");
  QLockFile held(f.path(QLatin1String(zuv::kCommandLockName)));
  ASSERT_TRUE(held.tryLock(0));
  QString error;
  EXPECT_TRUE(zuv::TakeCommandFile(f.dir.path(), &error).isEmpty());
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(zuv::CommandFilePending(f.dir.path()));
  held.unlock();
  EXPECT_EQ(zuv::TakeCommandFile(f.dir.path()), QStringList{QStringLiteral("/a.zuv")});
}

TEST(CommandFile, AppendGivesUpOnALockThatIsNeverReleased) {
  CoreFixture f;
  QLockFile held(f.path(QLatin1String(zuv::kCommandLockName)));
  ASSERT_TRUE(held.tryLock(0));
  QString error;
  EXPECT_FALSE(zuv::AppendToCommandFile(f.dir.path(), f.path(QStringLiteral("x")), &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  QTemporaryDir dir;
  auto first = std::make_unique<zuv::InstanceLock>(dir.path());
  ASSERT_TRUE(first->tryAcquire());
  zuv::InstanceLock second(dir.path());
  EXPECT_FALSE(second.tryAcquire());
  first.reset();
  EXPECT_TRUE(second.tryAcquire());
}

TEST(InstanceLock, AFolderWithoutRoomForTheLockIsNoOtherInstance) {
  zuv::InstanceLock lock(QStringLiteral("/nonexistent-zuv-folder/program"), QString());
  EXPECT_FALSE(lock.tryAcquire());
  EXPECT_FALSE(lock.heldByAnother());
  QTemporaryDir dir;
  zuv::InstanceLock first(dir.path(), QString());
  zuv::InstanceLock second(dir.path(), QString());
  ASSERT_TRUE(first.tryAcquire());
  EXPECT_FALSE(second.tryAcquire());
  EXPECT_TRUE(second.heldByAnother());
}

// A program folder where no lock can be made keeps the single-instance guard
// through the lock in the runtime folder, keyed by the program folder.
TEST(InstanceLock, AProgramFolderWithoutRoomKeepsTheGuardInTheRuntimeFolder) {
  QTemporaryDir runtime;
  const QString unwritable = QStringLiteral("/nonexistent-zuv-folder/program");
  auto first = std::make_unique<zuv::InstanceLock>(unwritable, runtime.path());
  ASSERT_TRUE(first->tryAcquire());
  EXPECT_TRUE(QFileInfo::exists(first->runtimeLockPath()));
  EXPECT_TRUE(first->runtimeLockPath().startsWith(runtime.path()));
  zuv::InstanceLock second(unwritable, runtime.path());
  EXPECT_FALSE(second.tryAcquire());
  EXPECT_TRUE(second.heldByAnother());
  // Another program folder is another program: its own guard.
  zuv::InstanceLock other(QStringLiteral("/nonexistent-zuv-folder/other"), runtime.path());
  EXPECT_TRUE(other.tryAcquire());
  EXPECT_NE(other.runtimeLockPath(), first->runtimeLockPath());
  first.reset();
  EXPECT_TRUE(second.tryAcquire());
}

// An instance on a writable folder and one that only reaches the runtime lock
// (the same folder, seen read-only) still exclude each other.
TEST(InstanceLock, BothLocksMustBeFree) {
  QTemporaryDir runtime, program;
  zuv::InstanceLock first(program.path(), runtime.path());
  ASSERT_TRUE(first.tryAcquire());
  // The same folder spelled another way has the same key.
  zuv::InstanceLock same(program.path() + QStringLiteral("/."), runtime.path());
  EXPECT_FALSE(same.tryAcquire());
  EXPECT_TRUE(same.heldByAnother());
  EXPECT_EQ(zuv::InstanceLock::RuntimeLockName(program.path()),
            zuv::InstanceLock::RuntimeLockName(program.path() + QStringLiteral("/sub/..")));
}

TEST(InstanceLock, LockOfAProcessThatIsGoneIsTakenOver) {
  QTemporaryDir dir;
  // The lock file of a crashed run: a process number that does not exist.
  WriteFile(QDir(dir.path()).filePath(QLatin1String(zuv::kInstanceLockName)),
            "2147483000\nzuv\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  zuv::InstanceLock lock(dir.path());
  EXPECT_TRUE(lock.tryAcquire());
}

TEST(StartupSettings, DefaultsAndOwnKeys) {
  CoreFixture f;
  f.write(QStringLiteral("zuv.ini"), "LASTLOADPATH=/music\r\n");
  const zuv::StartupSettings s = zuv::ReadStartupSettings(*f.core);
  EXPECT_EQ(s.firstStart, QStringLiteral("yes"));
  EXPECT_EQ(s.lastLoadFolder, QStringLiteral("/music"));
  // Each folder comes from its own key: lastaddpath missing is the program folder.
  EXPECT_EQ(s.lastAddFolder, f.dir.path());
  EXPECT_EQ(s.lastSaveFolder, f.dir.path());
}

TEST(StartupSettings, NewsBarMinimizedOnlyForUpperCaseYes) {
  const struct {
    const char* ini;
    bool minimized;
  } cases[] = {{"", false}, {"NEWSCLIENTMINIMIZED=YES\r\n", true}, {"NEWSCLIENTMINIMIZED=yes\r\n", false},
               {"NEWSCLIENTMINIMIZED=NO\r\n", false}};
  for (const auto& c : cases) {
    CoreFixture f;
    f.write(QStringLiteral("zuv.ini"), c.ini);
    EXPECT_EQ(zuv::NewsBarStartsMinimized(*f.core), c.minimized) << c.ini;
  }
}

// ---------------------------------------------------------------- cleanup

TEST(Cleanup, DeletesScratchFilesOfTheProgramFolderOnly) {
  CoreFixture f;
  QDir(f.dir.path()).mkpath(QStringLiteral("PLUGINS"));
  f.write(QStringLiteral("current.zui"), "x");
  f.write(QStringLiteral("selected.ZUI"), "x");
  f.write(QStringLiteral("Document 1.tmp"), "x");
  f.write(QStringLiteral("zuvini.tmp"), "x");
  f.write(QStringLiteral("OLD.TMP"), "x");
  f.write(QStringLiteral("PLUGINS/extlock.tmp"), "x");
  f.write(QStringLiteral("zuv.ini"), "A=1\r\n");
  f.write(QStringLiteral("cat.zuv"), "x");
  QList<QPair<int, int>> progress;
  const zuv::CleanupResult r =
      zuv::CleanupScratchFiles(f.dir.path(), [&](int done, int max) { progress.append({done, max}); });
  EXPECT_EQ(r.total, 5);
  EXPECT_EQ(r.deleted, 5);
  EXPECT_TRUE(r.failed.isEmpty());
  const QStringList left = QDir(f.dir.path()).entryList(QDir::Files);
  EXPECT_EQ(left, (QStringList{"cat.zuv", "zuv.ini"}));
  EXPECT_TRUE(QFileInfo::exists(f.path(QStringLiteral("PLUGINS/extlock.tmp"))));
  ASSERT_FALSE(progress.isEmpty());
  EXPECT_EQ(progress.first(), qMakePair(0, 5));
  EXPECT_EQ(progress.last(), qMakePair(5, 5));
}

TEST(Cleanup, EmptyFolderDeletesNothing) {
  CoreFixture f;
  int calls = 0;
  const zuv::CleanupResult r = zuv::CleanupScratchFiles(f.dir.path(), [&](int done, int max) {
    ++calls;
    EXPECT_EQ(done, 0);
    EXPECT_EQ(max, 0);
  });
  EXPECT_EQ(r.total, 0);
  EXPECT_EQ(calls, 1);
}

// ---------------------------------------------------------------- the sequence

TEST(StartupSequence, FirstStartWithoutDocumentRunsEveryStepInOrder) {
  CoreFixture f;
  RecordingHost host;
  f.prompter.yesNoAnswers = {false};
  ASSERT_EQ(zuv::RunStartup(*f.core, {}, host), zuv::StartupOutcome::Running);
  const QStringList expected = {
      "instance?",
      "configFolders",
      "registry",
      "splash",
      "splash:Loading ZUV...",
      "loadMain",
      "splash:Showing Main-Document...",
      "showMain",
      "free?",
      "splash:Loading Shared Documents...",
      "fileDialogHost",
      "splash:Loading Plug-Ins...",
      "plugins",
      "splash:Loading Add-Ons...",
      "addons",
      "splash:Setting Up Menu-Scripts...",
      "addonMenus",
      "free?",
      "splash:Loading Internet-Components...",
      QStringLiteral("news:max:%1.%2.%3").arg(ZUV_VERSION_MAJOR).arg(ZUV_VERSION_MINOR).arg(zuv::VersionRevision()),
      "splash:ZUV-Init...",
      "status:",
      "splash:Running Start-Up-Plugins...",
      "event:ZUVSTART",
      "free?",
      "finished",
      "startWindow",
  };
  EXPECT_EQ(host.calls, expected);
  ASSERT_EQ(f.prompter.asked.size(), 1);
  EXPECT_EQ(f.prompter.asked[0].title, QStringLiteral("Welcome!"));
  EXPECT_EQ(f.prompter.asked[0].text, zuv::WelcomeText());
  EXPECT_EQ(host.settings.firstStart, QStringLiteral("yes"));
}

TEST(StartupSequence, DocumentOnTheCommandLineIsOpenedInsteadOfTheStartWindow) {
  CoreFixture f;
  f.write(QStringLiteral("zuv.ini"), "FIRSTSTART=no\r\n");
  const QString cat = f.write(QStringLiteral("my cat.zuv"), zuv::NewCatalogBytes());
  RecordingHost host;
  zuv::RunStartup(*f.core, {QLatin1Char('"') + cat + QLatin1Char('"')}, host);
  const QStringList tail = host.calls.mid(host.calls.indexOf(QStringLiteral("event:ZUVSTART")));
  EXPECT_EQ(tail, (QStringList{"event:ZUVSTART", "free?", "splash:Loading external Document...", "open:" + cat,
                               "finishSplash", "finished"}));
}

// Once the main window shows, start-up returns to the event loop: the window
// answers the user while the rest follows in steps, in the same order, each
// once the window is free again.
TEST(StartupSequence, TheRestFollowsInStepsOnceTheWindowIsFree) {
  CoreFixture f;
  f.write(QStringLiteral("zuv.ini"), "FIRSTSTART=no\r\n");
  const QString cat = f.write(QStringLiteral("c.zuv"), zuv::NewCatalogBytes());
  RecordingHost host;
  host.holdSteps = true;
  ASSERT_EQ(zuv::RunStartup(*f.core, {cat}, host), zuv::StartupOutcome::Running);
  EXPECT_EQ(host.calls.mid(host.calls.indexOf(QStringLiteral("showMain"))), (QStringList{"showMain", "free?"}));
  EXPECT_FALSE(host.calls.contains(QStringLiteral("plugins")));
  host.runHeld();
  const QStringList order = {"plugins", "addons", "addonMenus", "event:ZUVSTART", "open:" + cat, "finished"};
  qsizetype last = -1;
  for (const QString& step : order) {
    const qsizetype at = host.calls.indexOf(step);
    EXPECT_GT(at, last) << step.toStdString();
    last = at;
  }
  EXPECT_EQ(host.calls.count(QStringLiteral("free?")), 3);
  EXPECT_EQ(host.calls.last(), QStringLiteral("finished"));
}

// A command-line catalog that cannot be opened gets a message naming it and
// what it is, once the main window shows; the start window follows. A FIFO
// is never opened (it would block start-up for good).
TEST(StartupSequence, CommandLineCatalogThatCannotBeOpenedIsToldThenTheStartWindow) {
  CoreFixture f;
  f.write(QStringLiteral("zuv.ini"), "FIRSTSTART=no\r\n");
  QDir(f.dir.path()).mkdir(QStringLiteral("folder.zuv"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(f.path(QStringLiteral("fifo.zuv"))).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(f.path(QStringLiteral("b.zuv")), f.path(QStringLiteral("a.zuv"))));
  ASSERT_TRUE(QFile::link(f.path(QStringLiteral("a.zuv")), f.path(QStringLiteral("b.zuv"))));
  ASSERT_TRUE(QFile::link(f.path(QStringLiteral("nowhere")), f.path(QStringLiteral("dangling.zuv"))));
  const struct {
    const char* name;
    const char* says;
  } cases[] = {{"missing.zuv", "does not exist"},
               {"folder.zuv", "is a folder"},
               {"fifo.zuv", "named pipe (FIFO)"},
               {"a.zuv", "loop of symbolic links"},
               {"dangling.zuv", "does not exist"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    f.prompter.told.clear();
    RecordingHost host;
    zuv::RunStartup(*f.core, {f.path(QString::fromLatin1(c.name))}, host);
    EXPECT_EQ(host.calls.last(), QStringLiteral("startWindow"));
    EXPECT_FALSE(host.calls.filter(QStringLiteral("open:")).size());
    ASSERT_EQ(f.prompter.told.size(), 1);
    EXPECT_TRUE(f.prompter.told[0].text.contains(f.path(QString::fromLatin1(c.name)))) << qPrintable(f.prompter.told[0].text);
    EXPECT_TRUE(f.prompter.told[0].text.contains(QLatin1String(c.says))) << qPrintable(f.prompter.told[0].text);
  }
}

// A relative command-line path is opened as an absolute one.
TEST(StartupSequence, RelativeCommandLinePathIsOpenedAbsolute) {
  CoreFixture f;
  f.write(QStringLiteral("zuv.ini"), "FIRSTSTART=no\r\n");
  const QString cat = f.write(QStringLiteral("cat.zuv"), zuv::NewCatalogBytes());
  const QString before = QDir::currentPath();
  QDir::setCurrent(f.dir.path());
  RecordingHost host;
  zuv::RunStartup(*f.core, {QStringLiteral("./cat.zuv")}, host);
  QDir::setCurrent(before);
  EXPECT_TRUE(host.calls.contains(QStringLiteral("open:") + cat)) << qPrintable(host.calls.join(u' '));
}

// Scratch copies a killed run left in PLUGINS (the export part's half-made
// copy, the renamer's catalog update and settings) go at the next start; what
// a running program still writes, a fresh file, and anything not of ours stay.
TEST(StartupSequence, StaleScratchCopiesInPluginsAreRemoved) {
  CoreFixture f;
  f.write(QStringLiteral("zuv.ini"), "FIRSTSTART=no\r\n");
  QDir(f.dir.path()).mkpath(QStringLiteral("PLUGINS"));
  const auto old = [&](const char* name) {
    const QString p = f.write(QStringLiteral("PLUGINS/") + QLatin1String(name), "left");
    const struct timeval times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ::utimes(QFile::encodeName(p).constData(), times);
    return p;
  };
  old("export.tmp.zuvcopy-Ab12Cd");
  old("imported.tmp.zuvcopy-zzzzzz");
  old("qsetzuv.tmp");
  old("zuvini.tmp");
  old("imported.tmp");       // an import that a killed run never merged
  old("export.tmp");         // the export part itself is kept for the filters
  old("extlock.tmp");        // an extension's lock is the extension's
  old("notes.zuvcopy-x");    // not a name of ours
  old("quilcfg.ini");
  // A copy its writer still holds stays.
  zuv::AtomicFile writing(f.path(QStringLiteral("PLUGINS/busy.tmp")));
  ASSERT_TRUE(writing.open());
  const QString busy = QFileInfo(writing.scratchPath()).fileName();
  RecordingHost host;
  zuv::RunStartup(*f.core, {}, host);
  QStringList left = QDir(f.path(QStringLiteral("PLUGINS"))).entryList(QDir::Files);
  EXPECT_TRUE(left.removeOne(busy));
  EXPECT_EQ(left, (QStringList{"export.tmp", "extlock.tmp", "notes.zuvcopy-x", "quilcfg.ini"}));
  writing.cancel();
}

// The scratch files a killed run left in the program folder go at the next
// start, however fresh they are (the run may have been killed a moment ago):
// they may be as large as the catalog, and on a full disk they would hold
// the space the next command needs. Working files are moved aside instead,
// and files that are not ours stay.
TEST(StartupSequence, ScratchFilesOfAKilledRunInTheProgramFolderAreRemoved) {
  CoreFixture f;
  f.write(QStringLiteral("zuv.ini"), "FIRSTSTART=no\r\n");
  const char* const scratch[] = {
      "tempfile.tmp",  // every rewrite's
      "tempfil2.tmp",  // copy and move's first result, the duplicate check's
      "tmpadd.tmp",    // the import's merge
      "tempfil.tmp", "temptoc.tmp", "tempent.tmp",  // an adding run's
      "zuvini.tmp",    // a settings write
      "searchr.tmp", "searcht.tmp", "searchf.tmp", "sresult.tmp", "sresult2.tmp", "expback.tmp",
      "Document 4.tmp.zuvcopy-Ab12Cd",  // a half-made copy beside a working file
      "zuvopen-1.tmp", "zuvopen-17.tmp",  // command files taken over and never read
  };
  for (const char* name : scratch) f.write(QString::fromLatin1(name), QByteArray(64 * 1024, 'x'));
  const QByteArray work = zuvtest::MakeCatalog({{"Disc\\", "", "10", "00000000"}}, {});
  f.write(QStringLiteral("Document 4.tmp"), work);
  f.write(QStringLiteral("notes.tmp"), "mine");
  f.write(QStringLiteral("tempfile.tmp.bak"), "mine");
  f.write(QStringLiteral("zuvopen-x.tmp"), "mine");
  RecordingHost host;
  zuv::RunStartup(*f.core, {}, host);

  QStringList left = QDir(f.dir.path()).entryList(QDir::Files, QDir::Name);
  const QStringList recovered = left.filter(QStringLiteral(" Document 4.zuv"));
  ASSERT_EQ(recovered.size(), 1) << qPrintable(left.join(u' '));
  EXPECT_EQ(f.read(recovered[0]), work);
  left.removeAll(recovered[0]);
  EXPECT_EQ(left, (QStringList{"notes.tmp", "tempfile.tmp.bak", "zuv.ini", "zuvopen-x.tmp"}));
}

// A scratch file that something still holds (a writer at work holds a lock
// on it) stays; once it is let go, the next start takes it.
TEST(StartupSequence, AScratchFileThatIsHeldStaysUntilItIsLetGo) {
  CoreFixture f;
  f.write(QStringLiteral("zuv.ini"), "FIRSTSTART=no\r\n");
  const QString busy = f.write(QStringLiteral("tempfile.tmp"), "being written");
  f.write(QStringLiteral("tmpadd.tmp"), "left");
  LockHolder writer(busy);
  ASSERT_TRUE(writer.held());
  RecordingHost host;
  zuv::RunStartup(*f.core, {}, host);
  EXPECT_EQ(f.read(QStringLiteral("tempfile.tmp")), "being written");
  EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("tmpadd.tmp"))));

  writer.letGo();
  RecordingHost again;
  zuv::RunStartup(*f.core, {}, again);
  EXPECT_FALSE(QFileInfo::exists(busy));
}

// Working files of a run that did not end the ordinary way are moved aside
// before this run can make its own "Document 1.tmp"; said once.
TEST(StartupSequence, WorkingFilesOfACrashedRunAreMovedAsideAndToldOnce) {
  CoreFixture f;
  f.write(QStringLiteral("zuv.ini"), "FIRSTSTART=no\r\n");
  const QByteArray work = zuvtest::MakeCatalog({{"Disc\\", "", "10", "00000000"}}, {});
  f.write(QStringLiteral("Document 1.tmp"), work);
  f.write(QStringLiteral("Document 12.tmp"), work + "x");
  f.write(QStringLiteral("Document 3.tmp"), zuv::NewCatalogBytes());  // nothing to save there
  f.write(QStringLiteral("Document 7b.tmp"), "A=1\r\n");             // not a working file
  RecordingHost host;
  zuv::RunStartup(*f.core, {}, host);
  const QStringList recovered =
      QDir(f.dir.path()).entryList({QStringLiteral("recovered-* Document *.zuv")}, QDir::Files, QDir::Name);
  ASSERT_EQ(recovered.size(), 2) << qPrintable(QDir(f.dir.path()).entryList().join(u' '));
  EXPECT_TRUE(recovered[0].endsWith(QLatin1String(" Document 1.zuv")));
  EXPECT_TRUE(recovered[1].endsWith(QLatin1String(" Document 12.zuv")));
  EXPECT_EQ(f.read(recovered[0]), work);
  EXPECT_EQ(f.read(recovered[1]), work + "x");
  for (const char* gone : {"Document 1.tmp", "Document 12.tmp", "Document 3.tmp"})
    EXPECT_FALSE(QFileInfo::exists(f.path(QString::fromLatin1(gone)))) << gone;
  EXPECT_TRUE(QFileInfo::exists(f.path(QStringLiteral("Document 7b.tmp"))));
  ASSERT_EQ(f.prompter.told.size(), 1);
  EXPECT_TRUE(f.prompter.told[0].text.contains(recovered[0]));
  EXPECT_TRUE(f.prompter.told[0].text.contains(recovered[1]));

  // The next start finds nothing more to say.
  f.prompter.told.clear();
  RecordingHost again;
  zuv::RunStartup(*f.core, {}, again);
  EXPECT_TRUE(f.prompter.told.isEmpty());
}

TEST(StartupSequence, RecoveredNamesNeverReplaceAnEarlierRecovery) {
  CoreFixture f;
  const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
  f.write(QStringLiteral("Document 1.tmp"), "first");
  zuv::RecoverWorkingFiles(f.dir.path(), when);
  f.write(QStringLiteral("Document 1.tmp"), "second");
  const zuv::RecoveryResult r = zuv::RecoverWorkingFiles(f.dir.path(), when);
  ASSERT_EQ(r.recovered.size(), 1);
  EXPECT_EQ(r.recovered[0], QStringLiteral("recovered-2026-03-04 05-06-07 Document 1 (2).zuv"));
  EXPECT_EQ(f.read(QStringLiteral("recovered-2026-03-04 05-06-07 Document 1.zuv")), "first");
  EXPECT_EQ(f.read(r.recovered[0]), "second");
}

// A settings file that is a FIFO or a folder is neither read (that would
// block) nor replaced; start-up says so and runs on the defaults.
TEST(StartupSequence, SettingsFileThatIsNoFileIsToldAndLeftAlone) {
  for (const char* kind : {"fifo", "folder"}) {
    SCOPED_TRACE(kind);
    CoreFixture f;
    if (QByteArray(kind) == "fifo")
      ASSERT_EQ(::mkfifo(QFile::encodeName(f.path(QStringLiteral("zuv.ini"))).constData(), 0600), 0);
    else
      ASSERT_TRUE(QDir(f.dir.path()).mkdir(QStringLiteral("zuv.ini")));
    RecordingHost host;
    ASSERT_EQ(zuv::RunStartup(*f.core, {}, host), zuv::StartupOutcome::Running);
    EXPECT_EQ(host.settings.firstStart, QStringLiteral("yes"));
    ASSERT_GE(f.prompter.told.size(), 1);
    EXPECT_TRUE(f.prompter.told[0].text.contains(f.path(QStringLiteral("zuv.ini"))));
    QString error;
    EXPECT_FALSE(f.core->WriteIni(QStringLiteral("A"), QStringLiteral("b"), &error));
    EXPECT_FALSE(error.isEmpty());
    const QFileInfo fi(f.path(QStringLiteral("zuv.ini")));
    EXPECT_FALSE(fi.isFile());
  }
}

// Damaged default layouts are written again at start-up, and said so once.
TEST(StartupSequence, ConfigFolderNotesAreTold) {
  CoreFixture f;
  f.write(QStringLiteral("zuv.ini"), "FIRSTSTART=no\r\n");
  RecordingHost host;
  host.configNotes = {QStringLiteral("layout repaired")};
  zuv::RunStartup(*f.core, {}, host);
  ASSERT_EQ(f.prompter.told.size(), 1);
  EXPECT_EQ(f.prompter.told[0].text, QStringLiteral("layout repaired"));
}

TEST(StartupSequence, WelcomeQuestionOnlyWhileFirststartIsLowerCaseYes) {
  const struct {
    const char* ini;
    bool asks;
  } cases[] = {{"", true}, {"FIRSTSTART=yes\r\n", true}, {"FIRSTSTART=YES\r\n", false}, {"FIRSTSTART=no\r\n", false}};
  for (const auto& c : cases) {
    CoreFixture f;
    f.write(QStringLiteral("zuv.ini"), c.ini);
    RecordingHost host;
    zuv::RunStartup(*f.core, {}, host);
    EXPECT_EQ(f.prompter.asked.size(), c.asks ? 1 : 0) << c.ini;
  }
}

TEST(StartupSequence, YesToTheWelcomeQuestionRegistersTheFileType) {
  CoreFixture f;
  f.prompter.yesNoAnswers = {true};
  RecordingHost host;
  zuv::RunStartup(*f.core, {}, host);
  const qsizetype reg = host.calls.indexOf(QStringLiteral("registerFileTypes"));
  ASSERT_GE(reg, 0);
  EXPECT_LT(reg, host.calls.indexOf(QStringLiteral("event:ZUVSTART")));
  EXPECT_GT(reg, host.calls.indexOf(QStringLiteral("status:")));
}

TEST(StartupSequence, MinimisedNewsBarIsPassedOn) {
  CoreFixture f;
  f.write(QStringLiteral("zuv.ini"), "FIRSTSTART=no\r\nNEWSCLIENTMINIMIZED=YES\r\n");
  RecordingHost host;
  zuv::RunStartup(*f.core, {}, host);
  EXPECT_TRUE(host.calls.filter(QStringLiteral("news:min:")).size() == 1);
}

TEST(StartupSequence, RootFolderEndsWithTheHardErrorAndTouchesNothing) {
  zuvtest::ScriptedPrompter prompter;
  zuv::Core core(QStringLiteral("/"), &prompter);
  RecordingHost host;
  EXPECT_EQ(zuv::RunStartup(core, {QStringLiteral("/etc/hostname")}, host), zuv::StartupOutcome::Ended);
  EXPECT_TRUE(host.calls.isEmpty());
  ASSERT_EQ(prompter.told.size(), 1);
  EXPECT_EQ(prompter.told[0].title, QStringLiteral("Hard-Error!"));
  EXPECT_EQ(prompter.told[0].text, zuv::HardErrorText());
  EXPECT_EQ(prompter.told[0].icon, zuv::MsgIcon::Critical);
}

TEST(StartupSequence, SecondStartWithoutPathEndsSilentlyAndTouchesNoFile) {
  CoreFixture f;
  RecordingHost host;
  host.otherInstance = true;
  EXPECT_EQ(zuv::RunStartup(*f.core, {}, host), zuv::StartupOutcome::Ended);
  EXPECT_EQ(host.calls, QStringList{QStringLiteral("instance?")});
  EXPECT_TRUE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_TRUE(f.prompter.told.isEmpty());
}

TEST(StartupSequence, SecondStartHandsAnExistingPathOver) {
  CoreFixture f;
  const QString cat = f.write(QStringLiteral("cat.zuv"), zuv::NewCatalogBytes());
  RecordingHost host;
  host.otherInstance = true;
  EXPECT_EQ(zuv::RunStartup(*f.core, {cat}, host), zuv::StartupOutcome::Ended);
  EXPECT_EQ(ReadFile(CommandFile(f)), (cat + "\r\n").toUtf8());
  EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("zuv.ini"))));
  EXPECT_TRUE(f.prompter.told.isEmpty());
}

TEST(StartupSequence, FailedHandOverIsReported) {
  CoreFixture f;
  const QString cat = f.write(QStringLiteral("cat.zuv"), zuv::NewCatalogBytes());
  // The command file's place is taken by a folder: it cannot be opened.
  QDir(f.dir.path()).mkdir(QLatin1String(zuv::kCommandFileName));
  RecordingHost host;
  host.otherInstance = true;
  EXPECT_EQ(zuv::RunStartup(*f.core, {cat}, host), zuv::StartupOutcome::Ended);
  ASSERT_EQ(f.prompter.told.size(), 1);
  EXPECT_EQ(f.prompter.told[0].title, QStringLiteral("ZUV-Error"));
  EXPECT_EQ(f.prompter.told[0].text, zuv::HandOverErrorText());
}

TEST(StartupSequence, StaleCommandFileIsDroppedAtStart) {
  CoreFixture f;
  f.write(QLatin1String(zuv::kCommandFileName), "/old.zuv\r\n");
  f.write(QStringLiteral("zuv.ini"), "FIRSTSTART=no\r\n");
  RecordingHost host;
  zuv::RunStartup(*f.core, {}, host);
  EXPECT_FALSE(QFileInfo::exists(CommandFile(f)));
}

TEST(StartupSequence, AQuitDuringStartUpSkipsTheQuestionAndTheStartWindow) {
  CoreFixture f;
  RecordingHost host;
  host.quit = true;
  EXPECT_EQ(zuv::RunStartup(*f.core, {}, host), zuv::StartupOutcome::Running);
  EXPECT_TRUE(f.prompter.asked.isEmpty());
  EXPECT_FALSE(host.calls.contains(QStringLiteral("startWindow")));
  EXPECT_EQ(host.calls.last(), QStringLiteral("finishSplash"));
}
