// The real zuv with real extensions on a fresh program folder: plug-ins run on
// start, on opening a catalog and on quitting; an add-on chosen in the Entries
// menu runs, is waited for and is followed by its list refresh. The menu is
// worked with real key presses on a virtual X display (skipped where Xvfb or
// xdotool is missing).
#include "e2eharness.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using zuvtest::ReadFile;
using zuvtest::WaitFor;
using zuvtest::WriteFile;

// Readable failures: QString as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class ZuvExtensions : public ::testing::Test, protected zuvtest::ProgramFolder {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(program + QStringLiteral("/PLUGINS"));
    for (const char* script : {"lockreader.sh", "nolock.sh"}) {
      const QString target = program + QStringLiteral("/PLUGINS/") + QLatin1String(script);
      ASSERT_TRUE(QFile::copy(QStringLiteral(ZUV_TEST_DATA "/extensions/") + QLatin1String(script), target));
      QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // No welcome question: this is not the first start.
    WriteFile(program + QStringLiteral("/zuv.ini"), "FIRSTSTART=no\r\n");
    catalog = dir.filePath(QStringLiteral("media.zuv"));
    WriteFile(catalog, zuvtest::MakeCatalog({{QStringLiteral("Disc 1\\"), QStringLiteral("first"), QStringLiteral("5"),
                                               QStringLiteral("00000000")}},
                                             {zuvtest::MakeEntry(QStringLiteral("00000000"),
                                                                 {QStringLiteral("song.mp3"), QStringLiteral("1234")})}));
  }

  void TearDown() override { zuvtest::EndProcesses({&zuv}); }

  void declare(const QString& name, const QByteArray& text) {
    WriteFile(program + QStringLiteral("/PLUGINS/") + name, text);
  }
  QString log() const { return QString::fromUtf8(ReadFile(program + QStringLiteral("/extension.log"))); }
  bool logHas(const QString& text) {
    return WaitFor([&] { return log().contains(text); });
  }

  void startZuv(const QStringList& args) {
    QString why;
    ASSERT_TRUE(zuvtest::StartProgram(zuv, QStringLiteral(ZUV_BINARY), args, env, &why)) << qPrintable(why);
  }

  // Ends zuv by SIGTERM, as a session's end does; what it printed last.
  QByteArray quitZuv() {
    const zuvtest::SignalEnd end = zuvtest::EndBySignal(zuv);
    EXPECT_TRUE(end.finished) << end.output.constData();
    EXPECT_EQ(end.status, QProcess::NormalExit) << end.output.constData();
    EXPECT_EQ(end.code, 0) << end.output.constData();
    return end.output;
  }

  // zuv on the virtual display with the catalog open: once 'opened' holds
  // and its main window is the only one on the screen, that window is
  // focused and returned ("" when it never came alone).
  template <typename F>
  QString startOnScreen(F&& opened) {
    screen.show(env);
    startZuv({catalog});
    if (!WaitFor(opened)) return QString();
    const QString window = mainWindowAlone();
    if (!window.isEmpty()) xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    return window;
  }

  QString xdo(const QStringList& args) const { return screen.xdo(args); }
  // The main window, once it is the program's only window on the screen
  // (the splash window closes itself after start-up); "" when it never is.
  QString mainWindowAlone() const {
    QString window;
    WaitFor([&] {
      const QStringList shown = screen.visibleWindows(zuv.processId());
      const QString main =
          xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^ZUV 1.0$")});
      if (shown.size() != 1 || shown.first() != main) return false;
      window = main;
      return true;
    });
    return window;
  }
  // Presses a key and waits for the window it opens (a menu, a dialog); its
  // id, "" when none came.
  QString pressForWindow(const QString& key) const {
    const QStringList before = screen.visibleWindows(zuv.processId());
    xdo({QStringLiteral("key"), key});
    return screen.waitForNewWindow(zuv.processId(), before);
  }

  QString catalog;
  zuvtest::VirtualDisplay screen;
  QProcess zuv;
};

// The process id of a child of 'parent' whose program is 'name' (0: none).
qint64 ChildNamed(qint64 parent, const QString& name) {
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    // "pid (name) state ppid ..."; the name may hold blanks and parentheses.
    const QString stat = QString::fromUtf8(ReadFile(QStringLiteral("/proc/%1/stat").arg(pid)));
    const qsizetype open = stat.indexOf(u'('), close = stat.lastIndexOf(u')');
    if (open < 0 || close < open) continue;
    const QStringList rest = stat.mid(close + 2).split(u' ');
    if (stat.mid(open + 1, close - open - 1) == name && rest.size() > 1 && rest[1].toLongLong() == parent) return pid;
  }
  return 0;
}

// The descriptors of a process above stderr: "<number> <what it leads to>",
// each with " (inherited by programs it starts)" when it is not close-on-exec.
QStringList DescriptorsAboveStderr(qint64 pid) {
  QStringList out;
  const QString dir = QStringLiteral("/proc/%1/fd").arg(pid);
  for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    if (name.toInt() <= 2) continue;
    char target[4096];
    const ssize_t n = ::readlink(QFile::encodeName(dir + u'/' + name).constData(), target, sizeof target - 1);
    if (n <= 0) continue;  // closed meanwhile
    QString line = name + u' ' + QString::fromLocal8Bit(target, n);
    const QString info = QString::fromLatin1(ReadFile(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(name)));
    const QRegularExpressionMatch flags = QRegularExpression(QStringLiteral("flags:\\s*([0-7]+)")).match(info);
    if (flags.hasMatch() && !(flags.captured(1).toUInt(nullptr, 8) & O_CLOEXEC))
      line += QStringLiteral(" (inherited by programs it starts)");
    out << line;
  }
  return out;
}

}  // namespace

TEST_F(ZuvExtensions, PlugInsRunOnStartOnOpeningACatalogAndOnQuitting) {
  declare(QStringLiteral("events.zup"),
          "<NAME>Event logger\r\n<EXE>nolock.sh EVENT\r\n<EVENTS>\r\nZUVSTART\r\nZUVLOAD\r\nZUVQUIT\r\n</EVENTS>\r\n");
  declare(QStringLiteral("reader.zup"), "<EXE>LOCKREADER.SH 0.2\r\n<MODAL>yes\r\n<EVENTS>\r\nZUVLOAD\r\n");
  declare(QStringLiteral("broken.zup"), "<EXE>x\r\n<EVENTS>\r\n#\r\n");
  WriteFile(program + QStringLiteral("/zuv.ini"), "FIRSTSTART=no\r\nPLUGINDISABLEBROKEN.ZUP=YES\r\n");
  startZuv({catalog});
  ASSERT_TRUE(logHas(QStringLiteral("\nend "))) << qPrintable(log()) << zuv.readAll().constData();
  const QString seen = log();
  // The start-up event comes before the catalog opens; the catalog's plug-ins
  // run in the order of their declarations and see the opened catalog.
  EXPECT_TRUE(seen.startsWith(QStringLiteral("nolock EVENT ZUVSTART\nnolock EVENT ZUVLOAD\nstart "))) << qPrintable(seen);
  EXPECT_TRUE(seen.contains(QStringLiteral("--- current.zui\nZUVLOAD\r\n") + program +
                            QStringLiteral("/Document 1.tmp\r\n") + catalog + QStringLiteral("\r\n")))
      << qPrintable(seen);
  EXPECT_EQ(ReadFile(program + QStringLiteral("/pluglist.tmp")),
            QByteArray("NOLOCK.SH EVENT\r\nZUVSTART#ZUVLOAD#ZUVQUIT#\r\nyes\r\nLOCKREADER.SH 0.2\r\nZUVLOAD#\r\nYES\r\n"));
  quitZuv();
  EXPECT_TRUE(log().endsWith(QStringLiteral("nolock EVENT ZUVQUIT\n"))) << qPrintable(log());
  // The lists and the context went with the other scratch files.
  const QStringList left = QDir(program).entryList(QDir::Files);
  EXPECT_EQ(left, (QStringList{QStringLiteral("extension.log"), QStringLiteral("zuv.ini")}));
  EXPECT_FALSE(QFile::exists(program + QStringLiteral("/PLUGINS/extlock.tmp")));
}

// Nothing zuv holds open reaches a program it starts: a plug-in has only
// stdin, stdout and stderr, and every descriptor of zuv's own is
// close-on-exec, so that a program started another way (the desktop's
// opener) gets none either.
TEST_F(ZuvExtensions, NoDescriptorOfZuvReachesAStartedProgram) {
  declare(QStringLiteral("sleeper.zup"), "<EXE>/bin/sleep 600\r\n<MODAL>no\r\n<EVENTS>\r\nZUVLOAD\r\n</EVENTS>\r\n");
  startZuv({catalog});
  struct Child {
    qint64 pid = 0;
    ~Child() {
      if (pid > 0) ::kill(pid_t(pid), SIGKILL);
    }
  } child;
  ASSERT_TRUE(WaitFor([&] { return (child.pid = ChildNamed(zuv.processId(), QStringLiteral("sleep"))) > 0; }, 30000))
      << zuv.readAll().constData();
  // The program may open a file of its own for a moment as it starts; what
  // comes from zuv would stay.
  QStringList seen;
  const bool none = WaitFor([&] { return (seen = DescriptorsAboveStderr(child.pid)).isEmpty(); }, 30000);
  EXPECT_TRUE(none) << qPrintable(seen.join(u'\n'));
  const QStringList own = DescriptorsAboveStderr(zuv.processId());
  EXPECT_FALSE(own.join(u'\n').contains(QStringLiteral("(inherited"))) << qPrintable(own.join(u'\n'));
  // zuv goes first: it lets its extensions run on, and the sleeper's end is
  // nothing it has to tell.
  quitZuv();
}

TEST_F(ZuvExtensions, AnAddOnFromTheEntriesMenuIsWaitedForAndTheListRefreshedAfterIt) {
  if (!screen.start()) GTEST_SKIP() << "needs Xvfb and xdotool";
  declare(QStringLiteral("zap.zua"),
          "<NAME>Zap\r\n<EXE>lockreader.sh 1.5\r\n<MENU>ENTRY\r\n<CAPTION>&Zap Tool\r\n"
          "<EVENTS>\r\nLISTREFRESH\r\n</EVENTS>\r\n");
  declare(QStringLiteral("refresh.zup"), "<EXE>nolock.sh SHOWN\r\n<EVENTS>\r\nZUVREFRESHL\r\n</EVENTS>\r\n");
  // The catalog is open once its list has been filled.
  const QString window = startOnScreen([&] { return log().contains(QStringLiteral("nolock SHOWN ZUVREFRESHL")); });
  ASSERT_FALSE(window.isEmpty()) << qPrintable(log()) << zuv.readAll().constData();
  // Alt+E opens the Entries menu, Z chooses "&Zap Tool".
  ASSERT_FALSE(pressForWindow(QStringLiteral("alt+e")).isEmpty()) << "the Entries menu did not open";
  xdo({QStringLiteral("key"), QStringLiteral("z")});
  ASSERT_TRUE(logHas(QStringLiteral("\nstart "))) << qPrintable(log());
  ASSERT_TRUE(logHas(QStringLiteral("\nend "))) << qPrintable(log());
  ASSERT_TRUE(WaitFor([&] { return log().count(QStringLiteral("nolock SHOWN ZUVREFRESHL")) >= 2; })) << qPrintable(log());
  const QString seen = log();
  const QRegularExpression times(QStringLiteral("\nstart (\\d+)\n[\\s\\S]*\nend (\\d+)\n"));
  const auto m = times.match(seen);
  ASSERT_TRUE(m.hasMatch()) << qPrintable(seen);
  const double ran = double(m.captured(2).toLongLong() - m.captured(1).toLongLong()) / 1e6;
  EXPECT_GE(ran, 1500);
  EXPECT_TRUE(seen.contains(QStringLiteral("--- current.zui\n*USER-CALL*\r\n") + program +
                            QStringLiteral("/Document 1.tmp\r\n") + catalog + QStringLiteral("\r\n")))
      << qPrintable(seen);
  // The refresh it asked for came after it had ended.
  EXPECT_GT(seen.lastIndexOf(QStringLiteral("nolock SHOWN ZUVREFRESHL")), seen.indexOf(QStringLiteral("\nend ")));
  EXPECT_FALSE(QFile::exists(program + QStringLiteral("/PLUGINS/extlock.tmp")));
  quitZuv();
}

// A signal at the end of a session with a changed catalog open and no
// question showing: nothing is asked (nobody would answer), the change stays
// in the working file, the program ends, and the next start offers the work.
TEST_F(ZuvExtensions, ASignalWithAChangedCatalogKeepsTheWorkWithoutAsking) {
  if (!screen.start()) GTEST_SKIP() << "needs Xvfb and xdotool";
  const QByteArray catalogBefore = ReadFile(catalog);
  const QString working = program + QStringLiteral("/Document 1.tmp");
  const QString window = startOnScreen([&] { return QFile::exists(working); });
  ASSERT_FALSE(window.isEmpty()) << zuv.readAll().constData();
  // Folder > Create (Alt+F opens File, Right moves to Folder), a name, Enter.
  const QString fileMenu = pressForWindow(QStringLiteral("alt+f"));
  ASSERT_FALSE(fileMenu.isEmpty()) << "the File menu did not open";
  ASSERT_FALSE(pressForWindow(QStringLiteral("Right")).isEmpty()) << "the Folder menu did not open";
  xdo({QStringLiteral("key"), QStringLiteral("c")});
  QString asked;
  ASSERT_TRUE(WaitFor([&] {
    asked = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 QStringLiteral("^Create New Folder")});
    return !asked.isEmpty();
  }));
  xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), asked.section(u'\n', 0, 0)});
  xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Kept Work")});
  xdo({QStringLiteral("key"), QStringLiteral("Return")});
  ASSERT_TRUE(WaitFor([&] { return ReadFile(working).contains("Kept Work"); }));
  const QByteArray work = ReadFile(working);

  const QByteArray said = quitZuv();
  EXPECT_FALSE(said.contains("question")) << said.constData();
  EXPECT_TRUE(said.contains("ended by signal 15; the unsaved work of 1 document(s) stays in the working files"))
      << said.constData();
  EXPECT_EQ(ReadFile(working), work);
  EXPECT_EQ(ReadFile(catalog), catalogBefore);
  // The rest of the scratch files went as usual.
  EXPECT_EQ(QDir(program).entryList(QDir::Files), (QStringList{"Document 1.tmp", "zuv.ini"}));

  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  startZuv({});
  QByteArray next;
  ASSERT_TRUE(WaitFor([&] {
    zuv.waitForReadyRead(50);
    next += zuv.readAll();
    return next.contains("ZUV was not closed properly");
  })) << next.constData();
  const QStringList recovered = QDir(program).entryList({QStringLiteral("recovered-* Document 1.zuv")}, QDir::Files);
  ASSERT_EQ(recovered.size(), 1) << qPrintable(QDir(program).entryList().join(u' '));
  EXPECT_EQ(ReadFile(program + u'/' + recovered[0]), work);
  quitZuv();
}
