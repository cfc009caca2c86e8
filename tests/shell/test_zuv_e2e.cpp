// Runs the real zuv program on a fresh program folder: a first instance, a
// second start that hands a catalog over, and a clean quit.
#include "testsupport.h"

#include "catalog/catalog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

// Readable failures: QString as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

#include <csignal>

using zuvtest::ReadFile;
using zuvtest::WriteFile;

namespace {

// Waits (bounded) until the condition holds.
template <typename F>
bool WaitFor(F&& condition, int ms) {
  QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(50);
  }
  return true;
}

class ZuvRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    program = dir.filePath(QStringLiteral("program"));
    QDir().mkpath(program);
    env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZUV_HOME"), program);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    QDir().mkpath(dir.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                      QFileDevice::ExeOwner);
  }

  void TearDown() override {
    for (QProcess* p : {&first, &second}) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(5000);
      }
    }
  }

  void start(QProcess& p, const QStringList& args) {
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(ZUV_BINARY), args);
    ASSERT_TRUE(p.waitForStarted(10000)) << qPrintable(p.errorString());
  }

  // The first instance has got past dropping stale hand-overs once it has
  // read its settings (the settings file then exists).
  bool firstInstanceUp() {
    return WaitFor([this]() { return QFileInfo::exists(QDir(program).filePath(QStringLiteral("zuv.ini"))); }, 20000);
  }

  QString ini() const { return QString::fromUtf8(ReadFile(QDir(program).filePath(QStringLiteral("zuv.ini")))); }

  QTemporaryDir dir;
  QString program;
  QProcessEnvironment env;
  QProcess first;
  QProcess second;
};

}  // namespace

TEST_F(ZuvRun, SecondStartHandsItsCatalogToTheRunningInstance) {
  const QString catalog = dir.filePath(QStringLiteral("my media.zuv"));
  WriteFile(catalog, zuv::NewCatalogBytes());

  start(first, {});
  ASSERT_TRUE(firstInstanceUp()) << first.readAll().constData();
  EXPECT_TRUE(QFileInfo::exists(QDir(program).filePath(QStringLiteral("zuvinstance.lck"))));

  // The second start hands the path over and ends at once.
  start(second, {catalog});
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);

  // The running instance takes the command file within its polls.
  const QString commandFile = QDir(program).filePath(QStringLiteral("zuvopen.tmp"));
  EXPECT_TRUE(WaitFor([&]() { return !QFileInfo::exists(commandFile); }, 15000))
      << "command file still there: " << ReadFile(commandFile).constData();
  EXPECT_EQ(first.state(), QProcess::Running);
  // It opened the catalog: a document window works on its working file.
  EXPECT_TRUE(WaitFor([&]() { return QFileInfo::exists(QDir(program).filePath(QStringLiteral("Document 1.tmp"))); },
                      15000));
  EXPECT_EQ(ReadFile(QDir(program).filePath(QStringLiteral("Document 1.tmp"))), zuv::NewCatalogBytes());

  // A clean quit: the window closes the ordinary way on SIGTERM.
  ::kill(pid_t(first.processId()), SIGTERM);
  ASSERT_TRUE(first.waitForFinished(20000)) << first.readAll().constData();
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);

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
  // The registry stand-in tells extensions where the program lies.
  const QByteArray registry = ReadFile(dir.filePath(QStringLiteral("config/Quarnel/registry.ini")));
  EXPECT_TRUE(registry.contains("[HKEY_CURRENT_USER\\Software\\Quarnel\\ZUV\\Information\\ZUVPath]\r\n@=" +
                                program.toUtf8() + "\r\n"))
      << registry.constData();
}

TEST_F(ZuvRun, SecondStartWithoutPathLeavesNoCommandFile) {
  start(first, {});
  ASSERT_TRUE(firstInstanceUp());
  start(second, {});
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(QFileInfo::exists(QDir(program).filePath(QStringLiteral("zuvopen.tmp"))));
  ::kill(pid_t(first.processId()), SIGTERM);
  ASSERT_TRUE(first.waitForFinished(20000));
  EXPECT_EQ(first.exitCode(), 0);
}
