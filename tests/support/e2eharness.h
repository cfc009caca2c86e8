#pragma once
// What the end-to-end tests share: they run the real programs as separate
// processes on a temporary program folder, wait for what those processes do,
// and some work their windows on a virtual X display of their own.
#include "patience.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <initializer_list>

namespace zuvtest {

// Waits (bounded) until the condition holds; false when it did not in time.
template <typename F>
bool WaitFor(F&& condition, int ms = kPatienceMs) {
  QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(50);
  }
  return true;
}

// The environment of a program started on the program folder 'program': its
// settings, XDG folders and runtime folder (made, private) all lie below
// 'root', and it runs without a display (offscreen) until OnDisplay.
QProcessEnvironment ProgramEnvironment(const QString& root, const QString& program);

// Starts the program with the arguments in that environment, its output and
// errors in one channel; false (with the reason) when it did not start.
bool StartProgram(QProcess& process, const QString& binary, const QStringList& args,
                  const QProcessEnvironment& env, QString* why = nullptr);

// Ends the processes that still run (a kill, then a bounded wait).
void EndProcesses(std::initializer_list<QProcess*> processes);

// A fresh program folder ("program" in a temporary folder of its own) and the
// environment of programs started on it, as ProgramEnvironment makes it.
struct ProgramFolder {
  ProgramFolder();
  QTemporaryDir dir;
  QString program;
  QProcessEnvironment env;
};

// How a process ended after SIGTERM: whether it did within the patience, its
// exit status and code, and what it printed that was not read yet.
struct SignalEnd {
  bool finished = false;
  QProcess::ExitStatus status = QProcess::CrashExit;
  int code = -1;
  QByteArray output;
};
SignalEnd EndBySignal(QProcess& process);

// A virtual X display of its own (Xvfb picks a free number), with openbox as
// its window manager when asked and installed, and xdotool to work it.
class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // False when Xvfb or xdotool is missing or the server does not come up.
  bool start(bool withWindowManager = false);
  QString name() const { return name_; }  // ":N"
  bool hasWindowManager() const { return wm_.state() == QProcess::Running; }
  // Puts programs of this environment on the display.
  void show(QProcessEnvironment& env) const;
  // Runs xdotool on the display; its output, trimmed.
  QString xdo(const QStringList& args) const;
  // The windows of a process that are on the screen (their ids, in the order
  // xdotool lists them).
  QStringList visibleWindows(qint64 pid) const;
  // Waits until a window of the process is on the screen that was not among
  // 'before' (a menu that opened, a dialog); its id, "" when none came.
  QString waitForNewWindow(qint64 pid, const QStringList& before) const;

 private:
  QProcess xvfb_;
  QProcess wm_;
  QString xdotool_;
  QString name_;
};

}  // namespace zuvtest
