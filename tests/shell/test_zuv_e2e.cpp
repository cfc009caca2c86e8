// Runs the real zuv program on a fresh program folder: a first instance, a
// second start that hands a catalog over, and a clean quit.
#include "e2eharness.h"
#include "testsupport.h"

#include "catalog/catalogheader.h"
#include "program/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Readable failures: QString as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

#include <csignal>
#include <map>
#include <sys/mount.h>
#include <sys/stat.h>

using zuvtest::ReadFile;
using zuvtest::WaitFor;
using zuvtest::WriteFile;

namespace {

class ZuvRun : public ::testing::Test, protected zuvtest::ProgramFolder {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  void TearDown() override { zuvtest::EndProcesses({&first, &second, &third}); }

  void start(QProcess& p, const QStringList& args) {
    QString why;
    ASSERT_TRUE(zuvtest::StartProgram(p, QStringLiteral(ZUV_BINARY), args, env, &why)) << qPrintable(why);
  }

  // Waits until the process has printed the text (its output is collected
  // in out[p]); false when it did not within the time.
  bool waitForOutput(QProcess& p, const QByteArray& text, int ms = zuvtest::kPatienceMs) {
    QByteArray& seen = out[&p];
    return WaitFor(
        [&]() {
          p.waitForReadyRead(50);
          seen += p.readAll();
          return seen.contains(text);
        },
        ms);
  }

  bool programFile(const char* name, int ms = zuvtest::kPatienceMs) {
    return WaitFor([&]() { return QFileInfo::exists(QDir(program).filePath(QString::fromUtf8(name))); }, ms);
  }

  // A first instance that opened a catalog from its command line is past
  // start-up: it has dropped stale hand-overs and polls the command file.
  void startFirstWith(const QString& catalog) {
    WriteFile(QDir(program).filePath(QStringLiteral("zuv.ini")), "FIRSTSTART=no\r\n");
    start(first, {catalog});
    ASSERT_TRUE(programFile("Document 1.tmp")) << first.readAll().constData();
  }

  bool endsWithin(QProcess& p, int ms = zuvtest::kPatienceMs) {
    if (!p.waitForFinished(ms)) return false;
    out[&p] += p.readAll();
    return true;
  }

  QString ini() const { return QString::fromUtf8(ReadFile(QDir(program).filePath(QStringLiteral("zuv.ini")))); }

  QProcess first;
  QProcess second;
  QProcess third;
  std::map<QProcess*, QByteArray> out;
};

}  // namespace

TEST_F(ZuvRun, SecondStartHandsItsCatalogToTheRunningInstance) {
  const QString opened = dir.filePath(QStringLiteral("first.zuv"));
  WriteFile(opened, zuv::NewCatalogBytes());
  const QByteArray catalogBytes = zuvtest::MakeCatalog({{"Disc\\", "", "10", "00000000"}}, {});
  const QString catalog = dir.filePath(QStringLiteral("my media.zuv"));
  WriteFile(catalog, catalogBytes);

  startFirstWith(opened);
  EXPECT_TRUE(QFileInfo::exists(QDir(program).filePath(QStringLiteral("zuvinstance.lck"))));

  // The second start hands the path over and ends at once.
  start(second, {catalog});
  ASSERT_TRUE(second.waitForFinished(zuvtest::kPatienceMs));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);

  // The running instance takes the command file within its polls.
  const QString commandFile = QDir(program).filePath(QStringLiteral("zuvopen.tmp"));
  EXPECT_TRUE(WaitFor([&]() { return !QFileInfo::exists(commandFile); }))
      << "command file still there: " << ReadFile(commandFile).constData();
  EXPECT_EQ(first.state(), QProcess::Running);
  // It opened the catalog: a document window works on its working file.
  ASSERT_TRUE(programFile("Document 2.tmp"));
  EXPECT_TRUE(WaitFor([&]() { return ReadFile(QDir(program).filePath(QStringLiteral("Document 2.tmp"))) == catalogBytes; }));

  // A clean quit: the window closes the ordinary way on SIGTERM.
  ::kill(pid_t(first.processId()), SIGTERM);
  ASSERT_TRUE(endsWithin(first)) << out[&first].constData();
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0) << out[&first].constData();

  const QString settings = ini();
  for (const char* line : {"SHOWBAR1=YES\r\n", "SHOWBAR2=NO\r\n", "SHOWBAR3=NO\r\n", "SHOWBAR4=YES\r\n",
                           "STATUSBAR=YES\r\n", "SHOWNEWSCLIENT=YES\r\n", "NEWSCLIENTMINIMIZED=NO\r\n",
                           "WINSTATE=2\r\n"}) {
    EXPECT_TRUE(settings.contains(QLatin1String(line))) << line << " missing in\n" << qPrintable(settings);
  }
  // The opened catalog is the newest recent file.
  EXPECT_TRUE(settings.contains(QStringLiteral("RECENTFILE1=") + catalog + QStringLiteral("\r\n"))) << qPrintable(settings);
  for (const char* key : {"LASTSAVEPATH=", "LASTLOADPATH=", "LASTADDPATH=", "RECENTFILE10="}) {
    EXPECT_TRUE(settings.contains(QLatin1String(key))) << key;
  }
  // Nothing of the run is left behind: no scratch files, no lock.
  const QStringList left = QDir(program).entryList(QDir::Files);
  EXPECT_EQ(left, QStringList{QStringLiteral("zuv.ini")});
  // The registry stand-in tells extensions where the program lies, and which
  // build it is (never revision 0).
  const QByteArray registry = ReadFile(dir.filePath(QStringLiteral("config/Quarnel/registry.ini")));
  EXPECT_TRUE(registry.contains("[HKEY_CURRENT_USER\\Software\\Quarnel\\ZUV\\Information\\ZUVPath]\r\n@=" +
                                program.toUtf8() + "\r\n"))
      << registry.constData();
  EXPECT_TRUE(registry.contains("[HKEY_CURRENT_USER\\Software\\Quarnel\\ZUV\\Information\\ZUVVersion]\r\n@=" +
                                zuv::VersionText().toUtf8() + "\r\n"))
      << registry.constData();
  EXPECT_FALSE(zuv::VersionText().endsWith(QLatin1String(".0")));
}

TEST_F(ZuvRun, SecondStartWithoutPathLeavesNoCommandFile) {
  const QString opened = dir.filePath(QStringLiteral("first.zuv"));
  WriteFile(opened, zuv::NewCatalogBytes());
  startFirstWith(opened);
  start(second, {});
  ASSERT_TRUE(second.waitForFinished(zuvtest::kPatienceMs));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(QFileInfo::exists(QDir(program).filePath(QStringLiteral("zuvopen.tmp"))));
  ::kill(pid_t(first.processId()), SIGTERM);
  ASSERT_TRUE(first.waitForFinished(zuvtest::kPatienceMs));
  EXPECT_EQ(first.exitCode(), 0);
}

// A second start from another folder with a relative path: the running
// instance (started elsewhere) opens the file the user meant.
TEST_F(ZuvRun, RelativePathFromAnotherFolderIsHandedOverAbsolute) {
  const QString opened = dir.filePath(QStringLiteral("first.zuv"));
  WriteFile(opened, zuv::NewCatalogBytes());
  QDir().mkpath(dir.filePath(QStringLiteral("elsewhere/sub")));
  const QString catalog = dir.filePath(QStringLiteral("elsewhere/sub/rel.zuv"));
  const QByteArray bytes = zuvtest::MakeCatalog({{"Rel\\", "", "10", "00000000"}}, {});
  WriteFile(catalog, bytes);
  startFirstWith(opened);
  second.setWorkingDirectory(dir.filePath(QStringLiteral("elsewhere")));
  start(second, {QStringLiteral("sub/rel.zuv")});
  ASSERT_TRUE(second.waitForFinished(zuvtest::kPatienceMs));
  EXPECT_EQ(second.exitCode(), 0);
  ASSERT_TRUE(programFile("Document 2.tmp")) << out[&first].constData();
  EXPECT_TRUE(WaitFor([&]() { return ReadFile(QDir(program).filePath(QStringLiteral("Document 2.tmp"))) == bytes; }));
  ::kill(pid_t(first.processId()), SIGTERM);
  ASSERT_TRUE(endsWithin(first));
  EXPECT_TRUE(ini().contains(QStringLiteral("RECENTFILE1=") + catalog + QStringLiteral("\r\n"))) << qPrintable(ini());
}

// Without a display the program says so in one line and ends with status 1
// (Qt alone would abort with a core dump).
TEST_F(ZuvRun, WithoutADisplayOneLineAndStatusOne) {
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  start(first, {});
  ASSERT_TRUE(endsWithin(first));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 1);
  const QByteArray text = out[&first];
  EXPECT_TRUE(text.startsWith("zuv: cannot open its window: no graphical display is available")) << text.constData();
  EXPECT_EQ(text.count('\n'), 1) << text.constData();
  // Nothing was made in the program folder.
  EXPECT_TRUE(QDir(program).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// Paths that are no catalog files never block start-up: each is named with
// what is wrong, and the program stays responsive (a signal ends it).
TEST_F(ZuvRun, PathsThatAreNoRegularFilesAreToldAndNeverBlock) {
  struct Case {
    const char* what;
    const char* says;
  } cases[] = {{"catalog fifo", "named pipe (FIFO)"},   {"catalog folder", "is a folder"},
               {"catalog loop", "loop of symbolic links"}, {"catalog device", "is a device"},
               {"settings fifo", "named pipe (FIFO)"},  {"layout fifo", "named pipe (FIFO)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir fresh;
    program = fresh.filePath(QStringLiteral("program"));
    QDir().mkpath(program + QStringLiteral("/CONFIG"));
    env.insert(QStringLiteral("ZUV_HOME"), program);
    const QByteArray what(c.what);
    QStringList args;
    const QString place = fresh.filePath(QStringLiteral("thing.zuv"));
    if (what == "catalog fifo") {
      ASSERT_EQ(::mkfifo(QFile::encodeName(place).constData(), 0600), 0);
    }
    if (what == "catalog folder") QDir().mkpath(place);
    if (what == "catalog loop") {
      QFile::link(fresh.filePath(QStringLiteral("other.zuv")), place);
      QFile::link(place, fresh.filePath(QStringLiteral("other.zuv")));
    }
    if (what.startsWith("catalog")) args << (what == "catalog device" ? QStringLiteral("/dev/zero") : place);
    if (what == "settings fifo") {
      ASSERT_EQ(::mkfifo(QFile::encodeName(program + QStringLiteral("/zuv.ini")).constData(), 0600), 0);
    }
    if (what == "layout fifo") {
      ASSERT_EQ(::mkfifo(QFile::encodeName(program + QStringLiteral("/CONFIG/Default.zlc")).constData(), 0600), 0);
    }
    if (!what.startsWith("settings")) WriteFile(program + QStringLiteral("/zuv.ini"), "FIRSTSTART=no\r\n");

    out.clear();
    start(first, args);
    EXPECT_TRUE(waitForOutput(first, c.says)) << out[&first].constData();
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(endsWithin(first)) << out[&first].constData();
    EXPECT_EQ(first.exitCode(), 0) << out[&first].constData();
    // Whatever was there is still what it was.
    if (what == "settings fifo") {
      EXPECT_FALSE(QFileInfo(program + QStringLiteral("/zuv.ini")).isFile());
    }
    if (what == "layout fifo") {
      EXPECT_FALSE(QFileInfo(program + QStringLiteral("/CONFIG/Default.zlc")).isFile());
    }
  }
}

// A signal while a question is open never answers it: the program ends as it
// stands, its working file stays, and the next start moves it aside and says
// so once.
TEST_F(ZuvRun, SignalDuringAQuestionKeepsTheWorkingFileForTheNextStart) {
  const QByteArray bytes = zuvtest::MakeCatalog({{"Kept\\", "", "10", "00000000"}}, {});
  const QString catalog = dir.filePath(QStringLiteral("kept.zuv"));
  WriteFile(catalog, bytes);
  // A first start asks its welcome question; the command file is polled
  // meanwhile, so a handed-over catalog opens under the open question.
  start(first, {});
  ASSERT_TRUE(waitForOutput(first, "question \"Welcome!\"")) << out[&first].constData();
  start(second, {catalog});
  ASSERT_TRUE(second.waitForFinished(zuvtest::kPatienceMs));
  ASSERT_TRUE(programFile("Document 1.tmp")) << out[&first].constData();
  ASSERT_TRUE(WaitFor([&]() { return ReadFile(QDir(program).filePath(QStringLiteral("Document 1.tmp"))) == bytes; }));

  ::kill(pid_t(first.processId()), SIGTERM);
  ASSERT_TRUE(endsWithin(first)) << out[&first].constData();
  EXPECT_EQ(first.exitCode(), 128 + SIGTERM);
  EXPECT_TRUE(out[&first].contains("ended by signal 15 while a question was open")) << out[&first].constData();
  EXPECT_EQ(ReadFile(QDir(program).filePath(QStringLiteral("Document 1.tmp"))), bytes);

  start(third, {});
  ASSERT_TRUE(waitForOutput(third, "ZUV was not closed properly")) << out[&third].constData();
  const QStringList recovered =
      QDir(program).entryList({QStringLiteral("recovered-* Document 1.zuv")}, QDir::Files);
  ASSERT_EQ(recovered.size(), 1) << qPrintable(QDir(program).entryList().join(u' '));
  EXPECT_EQ(ReadFile(QDir(program).filePath(recovered[0])), bytes);
  EXPECT_TRUE(out[&third].contains(recovered[0].toUtf8()));
  EXPECT_FALSE(QFileInfo::exists(QDir(program).filePath(QStringLiteral("Document 1.tmp"))));
  ::kill(pid_t(third.processId()), SIGTERM);
  ASSERT_TRUE(endsWithin(third)) << out[&third].constData();
  EXPECT_EQ(third.exitCode(), 0);
  EXPECT_EQ(QDir(program).entryList({QStringLiteral("recovered-*")}, QDir::Files).size(), 1);
}

// A program folder that cannot be written keeps the single-instance guard (in
// the runtime folder): a second start finds the first, and since it cannot
// leave the catalog there it says so instead of starting a second program.
TEST_F(ZuvRun, AReadOnlyProgramFolderKeepsTheSingleInstanceGuard) {
  if (::mount("tmpfs", QFile::encodeName(program).constData(), "tmpfs", MS_RDONLY, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a read-only file system here";
  struct Unmount {
    QString where;
    ~Unmount() { ::umount2(QFile::encodeName(where).constData(), MNT_DETACH); }
  } unmount{program};
  const QString catalog = dir.filePath(QStringLiteral("c.zuv"));
  WriteFile(catalog, zuv::NewCatalogBytes());

  start(first, {});
  // Up far enough to tell what it could not write, or to ask its question.
  ASSERT_TRUE(waitForOutput(first, "zuv: ")) << out[&first].constData();
  start(second, {catalog});
  EXPECT_TRUE(waitForOutput(second, "message \"ZUV-Error\"")) << out[&second].constData();
  EXPECT_FALSE(out[&second].contains("question \"Welcome!\"")) << out[&second].constData();
  ::kill(pid_t(second.processId()), SIGTERM);
  ASSERT_TRUE(endsWithin(second)) << out[&second].constData();
  ::kill(pid_t(first.processId()), SIGTERM);
  ASSERT_TRUE(endsWithin(first)) << out[&first].constData();
}
