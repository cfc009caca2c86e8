#pragma once
#include "extensions/outputtail.h"
#include "extensions/runrules.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QProcess;

namespace zuv {

class ChildWindow;
class Core;
class MainWindow;
class PlugRun;

// The main window's side of plug-ins and add-ons: the add-on menu items, the
// start of an extension with its context files, the wait for it by its wait
// mode, the extension events and the calls an add-on asks for afterwards.
// Made once per main window (it connects itself to the frame's seams):
//   new zuv::ExtensionRunner(mainWindow);
// Extensions are started as programs with an argument list, never through a
// shell. While one is being waited for, events and starts that arrive are
// kept and carried out when the wait is over, in order.
class ExtensionRunner : public QObject {
  Q_OBJECT
 public:
  explicit ExtensionRunner(MainWindow& main);
  ~ExtensionRunner() override;

  // Builds the "entryaddons(k)" items (and their separators) from addlist.tmp.
  void AddOnsShow();
  // The hidden extension-shortcut items (noplan 1, 2, ...).
  void MenuMakerYo(const std::function<void(const QString&)>& splashStatus = {});
  // Starts an add-on (or a configuration, information or filter program)
  // from its AddOnTag, waits for it and carries out its calls.
  void AddOnStart(const QString& eXecUtive);
  // Starts an import or export filter from its AddOnTag with the context
  // written for the reason ("import", "export"), and waits for it by its
  // wait mode; besides the lock rules the wait ends as soon as the filter
  // program has ended, and a lock it left behind is removed. Returns how the
  // start ended; a start while another extension is waited for does nothing
  // (Busy).
  AddOnOutcome FilterStart(const QString& eXecUtive, const QString& reason);
  // Raises an extension event: every plug-in that declares it runs, one
  // after the other.
  void PLUGSTART(const QString& eVENTnAME);
  // The calls after an add-on has run, on the active child window.
  void EventStart(const QString& befehl, const QString& eXecUtive2);
  // One poll of the wait: true while it must go on.
  bool PLUGHALT();

  // The lock was seen (or made by the program) during the current start.
  bool LockSeen = false;
  // Process id of the last program started.
  qint64 ExtensionTaskId = 0;

  // True while an extension is being waited for.
  bool busy() const { return busy_; }
  // Extensions still running after their wait (their calls may follow).
  int runningCount() const;
  // How the last wait ended.
  WaitEnd lastWaitEnd() const { return lastEnd_; }
  // The wait window of the current wait, for tests and screenshots.
  PlugRun* waitWindow() const { return waitWindow_; }
  // Called right after the wait window is shown (tests close it).
  std::function<void(PlugRun&)> waitShown;

 private:
  enum class Kind { AddOn, PlugIn };
  struct Run {
    bool started = false;
    bool lockFailed = false;
    bool badTimeout = false;
    WaitEnd end = WaitEnd::ProcessEnded;
    QPointer<QProcess> process;
    QString startError;  // why it did not start, for the message
  };
  Run startAndWait(const QString& program, const QString& mode, Kind kind);
  // While a filter is waited for: its end ends the wait.
  bool endWithProcess_ = false;
  // The started program, or null and why not.
  QProcess* startProcess(const QString& program, QString* why);
  void wait(const WaitMode& mode, const QString& program, const QString& modalMode);
  ProcessState processState() const;
  // detail is shown after the text but is no part of what makes a
  // plug-in's message new.
  void report(Kind kind, const QString& program, const QString& title, const QString& text,
              const QString& detail = QString());
  // The last lines the program wrote, read up to now.
  QString lastOutput(QProcess* p);
  // How an ended program ended (an exit status other than 0) and its last
  // output, for the message.
  QString abnormalEndDetail(QProcess* p);
  // Tells of an abnormal end of the program: at once when it has ended,
  // else when it ends.
  void reportAbnormalEnd(Kind kind, const QString& program, QProcess* p);
  bool releaseLock(Kind kind);
  void afterAddOn(const Run& run, const QString& events, const QString& program);
  void runCalls(const QString& events, const QString& program);
  void later(std::function<void()> action);
  void runPending();
  void repaintActive();
  void status(const QString& text);
  ChildWindow* active() const;

  MainWindow& main_;
  Core& core_;
  bool busy_ = false;
  QList<std::function<void()>> pending_;
  QSet<QString> pendingEvents_;
  bool runningPending_ = false;
  // The current wait.
  QPointer<QProcess> current_;
  PlugRun* waitWindow_ = nullptr;
  ExtensionWait* currentWait_ = nullptr;
  QElapsedTimer sinceFirstPoll_;
  WaitEnd lastEnd_ = WaitEnd::Waiting;
  // Plug-ins run on every event: each one's start failure or crash is told once.
  QSet<QString> reported_;
  QList<QPointer<QProcess>> processes_;
  // Each running program's output is read (never passed on); its tail is kept.
  QHash<QProcess*, std::shared_ptr<OutputTail>> tails_;
};

}  // namespace zuv
