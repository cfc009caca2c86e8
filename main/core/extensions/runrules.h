#pragma once
#include <QString>
#include <QStringList>

namespace zuv {

// The rules of starting extensions and waiting for them, apart from any
// window: the AddOnTag, the wait modes, the event lists, the post-run calls,
// the program's command line and the wait itself.

// The extension events, in the order of their table.
extern const char* const kExtensionEvents[15];

// AddOnTag: the wait mode padded with blanks and cut to 8 characters, the
// event list, "-", the program (which may carry arguments).
inline constexpr int kAddOnModeWidth = 8;
QString MakeAddOnTag(const QString& mode, const QString& events, const QString& program);
struct AddOnTagParts {
  QString mode;     // the mode field without trailing blanks
  QString events;   // up to the first "-" after the mode field
  QString program;  // everything after that "-"
};
// False when the tag is shorter than 9 characters or has no "-" after the
// mode field.
bool SplitAddOnTag(const QString& tag, AddOnTagParts* parts);

// The wait mode of a declaration, compared without regard to case.
struct WaitMode {
  enum class Kind {
    Lock,        // "yes" or empty: the extension makes the lock and removes it
    Fast,        // "fast": the program makes the lock, the extension removes it
    Timed,       // "t" and 10 < n <= 10000 milliseconds
    BadTimeout,  // "t" and any other number: refused after the start
    NoWait,      // anything else
  };
  Kind kind = Kind::Lock;
  int milliseconds = 0;
};
WaitMode ParseWaitMode(const QString& mode);

// True when the event list names the event ("ZUVLOAD#" in "ZUVLOAD#ZUVCLOSE#").
bool EventListHas(const QString& events, const QString& eventName);

// The calls EventStart carries out from an add-on's event list, in order and
// as they stand: the text before each "#", going on while the rest still holds
// a "#" and is longer than 2 characters.
QStringList PostRunCallTexts(QString befehl);
enum class PostRunCall { Skip, HardRefresh, Refresh, ListRefresh, FolderRefresh, TocReset, Unknown };
// A call upper-cased and trimmed of blanks; an empty one is skipped.
PostRunCall ClassifyPostRunCall(const QString& call);
QString NormalizedPostRunCall(const QString& call);

// The program to start and its arguments, from the declared command line
// (QProcess::splitCommand; quotes group words, nothing is given to a shell).
// "\" in the program path becomes "/". A path that begins with "/" is taken
// from the root, one that begins with "\" or has no leading separator lies in
// the PLUGINS folder. The program part of a declaration arrives upper-cased,
// so every part of its path that does not exist as written is matched without
// regard to case; the arguments keep the case they were declared in.
struct ExtensionCommand {
  QString program;
  QStringList arguments;
};
ExtensionCommand ResolveExtensionCommand(const QString& pluginsFolder, const QString& declared);
// base/relative, each part matched without regard to case where the exact
// name does not exist; parts that match nothing stay as written.
QString ResolveCaseInsensitive(const QString& base, const QString& relative);

// The state of the started program, as the wait sees it.
enum class ProcessState { Running, Finished, Crashed };

// How a wait ended.
enum class WaitEnd {
  Waiting,       // not yet
  LockGone,      // the lock was seen and is gone again
  ProcessEnded,  // the program ended without a lock left behind (or early in a timed wait)
  TimeElapsed,   // a timed wait ran its time
  TimedOut,      // 10 s without the lock, or a lock left by a program that has ended
  Crashed,       // the program crashed
  Closed,        // the user closed the wait window
};

// The wait of the modal wait window: polled every 50 ms with the time since
// the first poll, whether the lock exists and the program's state. Besides
// the lock rules every wait ends when the program has ended: at once when no
// lock is left (or it crashed); a lock left behind by an ended program is
// given the 10 s start-up bound, counted from the first poll.
class ExtensionWait {
 public:
  static constexpr int kPollInterval = 50;
  static constexpr int kStartupTimeout = 10000;
  // After the lock is gone the program usually ends within moments; the
  // wait gives it that long, so the calls after it see its finished work.
  static constexpr int kExitGrace = 3000;

  // lockSeen: the program made the lock itself (mode "fast").
  ExtensionWait(WaitMode mode, bool lockSeen);
  WaitEnd poll(qint64 elapsedMs, bool lockExists, ProcessState state);
  bool lockSeen() const { return lockSeen_; }

 private:
  WaitMode mode_;
  bool lockSeen_;
  qint64 lockGoneAt_ = -1;
};

// How the start of an extension ended, for callers that go on with its
// result (the import and export filters).
enum class AddOnOutcome {
  NotStarted,    // the program could not be started (the runner has said why)
  Busy,          // another extension is being waited for; nothing was started
  Finished,      // the program has ended
  Crashed,       // the program ended abnormally (the runner has said so)
  StillRunning,  // the wait ended (closed, timed out) while the program runs on
};

// Messages of the runner.
namespace runmsg {
inline constexpr const char* kHardErrorTitle = "Hard Error";
QString HardError();
inline constexpr const char* kExtensionErrorTitle = "Extension-Error!";
QString Timeout();
QString Crashed(const QString& program);
QString CallsSkipped(const QString& program);
QString LockNotReleased(const QString& lockPath, const QString& reason);
inline constexpr const char* kAddOnErrorTitle = "Add-On Error!";
QString IllegalAddOnTimeout();
inline constexpr const char* kPlugInErrorTitle = "Plug-In Error!";
QString IllegalPlugInTimeout();
QString UnknownCall(const QString& program, const QString& call);
QString ExecutingStatus(const QString& program);
}  // namespace runmsg

}  // namespace zuv
