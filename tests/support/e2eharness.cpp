/*
 * Starts programs as child processes whose settings and data lie in a test's own folder, ends
 * them, and works their windows on a private X server. An environment from ProgramEnvironment is
 * offscreen; passing it through the display's show() afterwards moves it to Xvfb. The display has
 * to be started before that, since its name and the path of xdotool are found there. Waits block
 * the calling thread, each up to a time limit.
 */
#include "e2eharness.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <csignal>

namespace zuvtest {

QProcessEnvironment ProgramEnvironment(const QString& root, const QString& program) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ZUV_HOME"), program);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
  const QString runtime = root + QStringLiteral("/runtime");
  QDir().mkpath(runtime);
  // mkpath leaves the permissions to the umask, while XDG_RUNTIME_DIR has to be open to its owner
  // alone (0700).
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  return env;
}

bool StartProgram(QProcess& process, const QString& binary, const QStringList& args,
                  const QProcessEnvironment& env, QString* why) {
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(binary, args);
  if (process.waitForStarted(kPatienceMs)) return true;
  if (why) *why = process.errorString();
  return false;
}

void EndProcesses(std::initializer_list<QProcess*> processes) {
  for (QProcess* p : processes) {
    if (p->state() == QProcess::NotRunning) continue;
    p->kill();
    p->waitForFinished(5000);
  }
}

// Relies on dir being declared before program, so that the temporary folder exists when the path
// is built from it. The config, data and runtime paths lie beside the program folder, not in it.
ProgramFolder::ProgramFolder() : program(dir.filePath(QStringLiteral("program"))) {
  QDir().mkpath(program);
  env = ProgramEnvironment(dir.path(), program);
}

SignalEnd EndBySignal(QProcess& process) {
  SignalEnd end;
  ::kill(pid_t(process.processId()), SIGTERM);
  end.finished = process.waitForFinished(kPatienceMs);
  end.output = process.readAll();
  // When the process did not end in time, the status stays CrashExit and the code -1, and the
  // process is left running for the caller to end.
  if (end.finished) {
    end.status = process.exitStatus();
    end.code = process.exitCode();
  }
  return end;
}

VirtualDisplay::~VirtualDisplay() {
  // The window manager first: it would complain about a vanished server.
  for (QProcess* p : {&wm_, &xvfb_}) {
    if (p->state() == QProcess::NotRunning) continue;
    p->terminate();
    if (!p->waitForFinished(5000)) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
}

bool VirtualDisplay::start(bool withWindowManager) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
  if (xvfb.isEmpty() || xdotool_.isEmpty()) return false;
  // Xvfb writes the number it found free to the given descriptor.
  xvfb_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  if (!xvfb_.waitForStarted(kPatienceMs)) return false;
  // canReadLine is asked first because the line may be buffered already, and waitForReadyRead
  // would then wait for further output. A line "99" gives the name ":99".
  if (!WaitFor([this] { return xvfb_.canReadLine() || (xvfb_.waitForReadyRead(100) && xvfb_.canReadLine()); }))
    return false;
  name_ = QStringLiteral(":") + QString::fromLatin1(xvfb_.readLine()).trimmed();
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  // A missing openbox is no failure: start still returns true, and hasWindowManager() tells the
  // difference.
  if (withWindowManager && !openbox.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    show(env);
    wm_.setProcessEnvironment(env);
    wm_.start(openbox, {});
    if (!wm_.waitForStarted(kPatienceMs)) return false;
    // The window manager has taken over once it announces its desktops.
    if (!WaitFor([this] { return xdo({QStringLiteral("get_num_desktops")}).toInt() > 0; })) return false;
  }
  return true;
}

// Overrides the offscreen platform, so it must be applied after ProgramEnvironment.
// WAYLAND_DISPLAY goes because a toolkit that prefers Wayland would otherwise open its windows in
// the user's session.
void VirtualDisplay::show(QProcessEnvironment& env) const {
  env.insert(QStringLiteral("DISPLAY"), name_);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
}

QString VirtualDisplay::xdo(const QStringList& args) const {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  show(env);
  p.setProcessEnvironment(env);
  p.start(xdotool_, args);
  p.waitForFinished(kPatienceMs);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QStringList VirtualDisplay::visibleWindows(qint64 pid) const {
  // xdotool prints one id per line. Skipping empty parts turns no output into an empty list;
  // otherwise it would hold one empty id, which waitForNewWindow would take for a new window.
  return xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)})
      .split(u'\n', Qt::SkipEmptyParts);
}

QString VirtualDisplay::waitForNewWindow(qint64 pid, const QStringList& before) const {
  QString found;
  WaitFor([&] {
    for (const QString& w : visibleWindows(pid))
      if (!before.contains(w)) {
        found = w;
        return true;
      }
    return false;
  });
  return found;
}

}  // namespace zuvtest
