/*
 * Holds the decisions around running an extension; the only outside state it consults is the file
 * system, when a program path is resolved. ParseWaitMode turns the declared mode into the WaitMode
 * an ExtensionWait is built with, and poll is then called repeatedly until it returns something
 * other than Waiting. MakeAddOnTag and SplitAddOnTag pack and unpack an add-on's mode, events and
 * program, and the pieces PostRunCallTexts cuts from an event list are meant for
 * ClassifyPostRunCall. Starting the process and handling the lock file are left to the caller.
 */
#include "extensions/runrules.h"

#include "extensions/declaration.h"
#include "text/numeric.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

namespace zuv {

// The names stand without the "#" that ends them in an event list; EventListHas adds it.
const char* const kExtensionEvents[15] = {
    "ZUVSTART",    "ZUVNEW",       "ZUVLOAD",      "ZUVCLOSE",      "ZUVQUIT",
    "ZUVDOCUMENTFOCUS", "ZUVREFRESHL", "ZUVREFRESHS", "ZUVREFRESHF", "FOLDERCREATE",
    "ZUVFOLDERDEL", "ZUVFOLDERMOVE", "ENTRYDEL",    "ENTRYCOPY",     "ENTRYMOVE",
};

QString MakeAddOnTag(const QString& mode, const QString& events, const QString& program) {
  // The last argument cuts a longer mode, so the events begin at index 8 whatever the mode is.
  return mode.leftJustified(kAddOnModeWidth, u' ', true) + events + u'-' + program;
}

bool SplitAddOnTag(const QString& tag, AddOnTagParts* parts) {
  if (tag.size() <= kAddOnModeWidth) return false;
  const QString rest = tag.mid(kAddOnModeWidth);
  // The first dash ends the events, so dashes in the program or its arguments survive. This relies
  // on an event list without any.
  const qsizetype dash = rest.indexOf(u'-');
  if (dash < 0) return false;
  QString mode = tag.left(kAddOnModeWidth);
  while (mode.endsWith(u' ')) mode.chop(1);
  parts->mode = mode;
  parts->events = rest.left(dash);
  parts->program = rest.mid(dash + 1);
  return true;
}

WaitMode ParseWaitMode(const QString& mode) {
  WaitMode w;
  if (mode.isEmpty() || mode.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) {
    w.kind = WaitMode::Kind::Lock;
  } else if (mode.compare(QLatin1String("fast"), Qt::CaseInsensitive) == 0) {
    w.kind = WaitMode::Kind::Fast;
  } else if (mode.startsWith(u't', Qt::CaseInsensitive)) {
    const double n = NumericValue(QStringView(mode).mid(1));
    // The range is tested before rounding, so an n just above 10 is accepted and can become 10
    // milliseconds.
    if (n > 10 && n <= 10000) {
      w.kind = WaitMode::Kind::Timed;
      w.milliseconds = int(RoundHalfEven(n));
    } else {
      w.kind = WaitMode::Kind::BadTimeout;
    }
  } else {
    w.kind = WaitMode::Kind::NoWait;
  }
  return w;
}

bool EventListHas(const QString& events, const QString& eventName) {
  // The "#" keeps "ZUVREFRESH" from matching "ZUVREFRESHL#". The front is not anchored, which
  // works because no name in kExtensionEvents is the tail of another.
  return events.toUpper().contains(eventName.toUpper() + u'#');
}

QStringList PostRunCallTexts(QString befehl) {
  QStringList calls;
  if (!befehl.contains(u'#')) return calls;
  // The length is tested only after the first call: "REFRESH#A#" gives "REFRESH", and the
  // remaining "A#", two characters long, ends the loop.
  do {
    const qsizetype hash = befehl.indexOf(u'#');
    calls << befehl.left(hash);
    befehl.remove(0, hash + 1);
  } while (befehl.contains(u'#') && befehl.size() > 2);
  return calls;
}

QString NormalizedPostRunCall(const QString& call) { return TrimBlanks(call.toUpper()); }

PostRunCall ClassifyPostRunCall(const QString& call) {
  const QString c = NormalizedPostRunCall(call);
  // Two "#" in a row produce such an empty call.
  if (c.isEmpty()) return PostRunCall::Skip;
  if (c == QLatin1String("HARDREFRESH")) return PostRunCall::HardRefresh;
  if (c == QLatin1String("REFRESH")) return PostRunCall::Refresh;
  if (c == QLatin1String("LISTREFRESH")) return PostRunCall::ListRefresh;
  if (c == QLatin1String("FOLDERREFRESH")) return PostRunCall::FolderRefresh;
  if (c == QLatin1String("TOCRESET")) return PostRunCall::TocReset;
  return PostRunCall::Unknown;
}

QString ResolveCaseInsensitive(const QString& base, const QString& relative) {
  QString current = base;
  if (current.size() > 1 && current.endsWith(u'/')) current.chop(1);
  const auto join = [](const QString& dir, const QString& name) {
    return dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
  };
  const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
  bool lost = false;  // once a part matches nothing, the rest stays as written
  for (const QString& part : parts) {
    const QString exact = join(current, part);
    // An exact match wins over one in another case and saves listing the folder.
    if (lost || part == QLatin1String(".") || part == QLatin1String("..") || QFileInfo::exists(exact)) {
      current = exact;
      continue;
    }
    QStringList names = QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                QDir::Name);
    // The listing is sorted, so the choice between names that differ only in case does not depend
    // on the order the file system returns.
    const auto it = std::find_if(names.cbegin(), names.cend(),
                                 [&part](const QString& n) { return n.compare(part, Qt::CaseInsensitive) == 0; });
    if (it == names.cend()) {
      lost = true;
      current = exact;
    } else {
      current = join(current, *it);
    }
  }
  return current;
}

ExtensionCommand ResolveExtensionCommand(const QString& pluginsFolder, const QString& declared) {
  ExtensionCommand c;
  QStringList words = QProcess::splitCommand(declared);
  // A blank command line gives an empty program, which the caller has to expect.
  if (words.isEmpty()) return c;
  QString program = words.takeFirst();
  c.arguments = words;
  // Has to be read before the backslashes are replaced: "\TOOLS\A" would otherwise look like a
  // path from the root instead of one in the plug-ins folder.
  const bool fromRoot = program.startsWith(u'/');
  program.replace(u'\\', u'/');
  if (program.size() > 1 && program.at(1) == u':') {
    // A drive ("C:/..."): no such thing here; left for the start to fail.
    c.program = program;
  } else if (fromRoot) {
    c.program = ResolveCaseInsensitive(QStringLiteral("/"), program);
  } else {
    c.program = ResolveCaseInsensitive(pluginsFolder, program);
  }
  return c;
}

ExtensionWait::ExtensionWait(WaitMode mode, bool lockSeen) : mode_(mode), lockSeen_(lockSeen) {}

WaitEnd ExtensionWait::poll(qint64 elapsedMs, bool lockExists, ProcessState state) {
  switch (mode_.kind) {
    case WaitMode::Kind::Timed:
      // A timed wait ignores the lock; the end of the program cuts it short.
      if (state == ProcessState::Crashed) return WaitEnd::Crashed;
      if (state == ProcessState::Finished) return WaitEnd::ProcessEnded;
      return elapsedMs >= mode_.milliseconds ? WaitEnd::TimeElapsed : WaitEnd::Waiting;
    case WaitMode::Kind::Lock:
    case WaitMode::Kind::Fast:
      break;
    case WaitMode::Kind::BadTimeout:
    case WaitMode::Kind::NoWait:
      // These modes do not wait: the first poll ends them, even while the program is still
      // running.
      return WaitEnd::ProcessEnded;
  }
  if (lockExists) lockSeen_ = true;
  if (!lockExists && lockSeen_) {
    // This comes before the crash test, so once the lock has gone, any end of the program counts
    // as LockGone.
    if (state != ProcessState::Running) return WaitEnd::LockGone;
    if (lockGoneAt_ < 0) lockGoneAt_ = elapsedMs;
    // If the lock is first missed at 1200 ms and the program runs on, the wait ends at the first
    // poll from 4200 ms.
    return elapsedMs - lockGoneAt_ >= kExitGrace ? WaitEnd::LockGone : WaitEnd::Waiting;
  }
  // A lock that came back cancels the grace period; the next disappearance starts a new one.
  lockGoneAt_ = -1;
  if (state == ProcessState::Crashed) return WaitEnd::Crashed;
  if (state == ProcessState::Finished) {
    if (!lockExists) return WaitEnd::ProcessEnded;
    return elapsedMs >= kStartupTimeout ? WaitEnd::TimedOut : WaitEnd::Waiting;
  }
  // The start-up bound applies only until the lock is seen. After that, a running program that
  // holds its lock is waited for without limit.
  if (!lockSeen_ && elapsedMs >= kStartupTimeout) return WaitEnd::TimedOut;
  return WaitEnd::Waiting;
}

namespace runmsg {

QString HardError() { return QStringLiteral("There was an error during the start/execution of a Plug-In!"); }
QString Timeout() { return QStringLiteral("Execution Of External Application Reached Timeout!"); }
QString Crashed(const QString& program) {
  return QStringLiteral("The ZUV-Extension \"") + program + QStringLiteral("\" ended abnormally.");
}
// "\r" is the line break inside these messages, as in the text OutputTail gives.
QString CallsSkipped(const QString& program) {
  return QStringLiteral("The ZUV-Extension \"") + program +
         QStringLiteral("\" is still running.\rIts calls after the execution are skipped.");
}
QString LockNotReleased(const QString& lockPath, const QString& reason) {
  return QStringLiteral("Unable to remove the extension lock \"") + lockPath + QStringLiteral("\"!\r") + reason;
}
QString IllegalAddOnTimeout() { return QStringLiteral("Illegal Add-On-Timeout-Declaration!"); }
QString IllegalPlugInTimeout() { return QStringLiteral("Illegal Plug-In-Timeout-Declaration!"); }
QString UnknownCall(const QString& program, const QString& call) {
  return QStringLiteral("Unknown Event-Call in Add-On \"") + program + QStringLiteral("\":\r\"") + call + u'"';
}
QString ExecutingStatus(const QString& program) {
  return QStringLiteral("Executing Plug-In (") + program.toUpper() + QStringLiteral(")...");
}

}  // namespace runmsg

}  // namespace zuv
