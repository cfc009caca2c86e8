// The real zuv on a display of its own with openbox, which draws a minimise
// button on every dialog and minimises a dialog together with the window it
// belongs to: a modal dialog minimised there (or the main window under it)
// comes back with the program at once, and the program can be used on. Needs
// Xvfb, xdotool and openbox (skipped without).
#include "e2eharness.h"
#include "testsupport.h"


#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using zuvtest::WaitFor;

namespace {

class ModalWindowsOnOpenbox : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!screen.start(true)) GTEST_SKIP() << "needs Xvfb and xdotool";
    if (!screen.hasWindowManager()) GTEST_SKIP() << "needs openbox";
    program = dir.filePath(QStringLiteral("program"));
    QDir().mkpath(program);
    zuvtest::WriteFile(QDir(program).filePath(QStringLiteral("zuv.ini")), "FIRSTSTART=no\r\nFIRSTSTART2=no\r\n");
    env = zuvtest::ProgramEnvironment(dir.path(), program);
    screen.show(env);
  }

  void TearDown() override { zuvtest::EndProcesses({&zuv}); }

  QString xdo(const QStringList& args) const { return screen.xdo(args); }
  // The first shown window whose title matches, "" while there is none.
  QString window(const QString& title) const {
    return xdo({"search", "--onlyvisible", "--name", title}).section(u'\n', 0, 0);
  }
  bool shown(const QString& id) const {
    return xdo({"search", "--onlyvisible", "--name", "."}).split(u'\n').contains(id);
  }
  bool waitForWindow(const QString& title, QString* id) const {
    return WaitFor([&]() { return !(*id = window(title)).isEmpty(); }, 30000);
  }
  void focus(const QString& id) const {
    xdo({"windowactivate", "--sync", id});
    QThread::msleep(300);
  }
  void keys(const QStringList& k) const {
    for (const QString& key : k) {
      xdo({"key", "--clearmodifiers", key});
      QThread::msleep(300);
    }
  }
  // A request that openbox answers only after everything sent before it:
  // once it is seen done, the minimising has happened.
  bool windowManagerCaughtUp(int desktops) const {
    xdo({"set_num_desktops", QString::number(desktops)});
    return WaitFor([&]() { return xdo({"get_num_desktops"}) == QString::number(desktops); }, 30000);
  }

  QTemporaryDir dir;
  zuvtest::VirtualDisplay screen;
  QProcess zuv;
  QProcessEnvironment env;
  QString program;
};

}  // namespace

TEST_F(ModalWindowsOnOpenbox, AMinimisedModalDialogComesBackWithTheProgram) {
  const QString catalog = dir.filePath(QStringLiteral("music.zuv"));
  zuvtest::WriteFile(catalog, zuvtest::MakeCatalog({{"Music\\", "", "10", "00000000"}}, {}));
  QString why;
  ASSERT_TRUE(zuvtest::StartProgram(zuv, QStringLiteral(ZUV_BINARY), {catalog}, env, &why)) << qPrintable(why);
  ASSERT_TRUE(WaitFor([&]() { return QFileInfo::exists(QDir(program).filePath(QStringLiteral("Document 1.tmp"))); },
                      30000))
      << zuv.readAll().constData();
  QString main;
  ASSERT_TRUE(waitForWindow(QStringLiteral("^ZUV [0-9]"), &main)) << zuv.readAll().constData();
  QThread::msleep(1000);

  const struct {
    const char* minimised;
    bool dialog;
  } cases[] = {{"the dialog's minimise button", true}, {"the main window's minimise button", false}};
  int desktops = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minimised);
    // Folder > Create...: a modal dialog of fixed size over the main window
    // (reached from the Entries menu: File and Folder share their Alt key).
    focus(main);
    keys({"alt+e", "Left", "c"});
    QString dialog;
    ASSERT_TRUE(waitForWindow(QStringLiteral("^Create New Folder\\.\\.\\.$"), &dialog)) << zuv.readAll().constData();
    QThread::msleep(500);

    // Openbox takes the main window and the dialog down together.
    xdo({"windowminimize", c.dialog ? dialog : main});
    ASSERT_TRUE(windowManagerCaughtUp(++desktops));
    EXPECT_TRUE(WaitFor([&]() { return shown(main) && shown(dialog); }, 30000))
        << "main window " << (shown(main) ? "shown" : "hidden") << ", dialog "
        << (shown(dialog) ? "shown" : "hidden");

    // And the program goes on: Escape closes the dialog, the main window
    // stays.
    focus(dialog);
    keys({"Escape"});
    EXPECT_TRUE(WaitFor([&]() { return window(QStringLiteral("^Create New Folder\\.\\.\\.$")).isEmpty(); }, 30000));
    EXPECT_TRUE(shown(main));
  }

  ::kill(pid_t(zuv.processId()), SIGTERM);
  EXPECT_TRUE(zuv.waitForFinished(30000));
}
