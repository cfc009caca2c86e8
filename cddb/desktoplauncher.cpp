/*
 * Opens folders and web addresses through the desktop, starts programs detached, and tells whether
 * the last one still runs. Folders and addresses are checked first and then meet in open, which
 * uses the openUrl hook if one is set. Each launching call first forgets the earlier program, so
 * StillExecuting speaks only of a LaunchProgram that was the latest launch and succeeded.
 */
#include "desktoplauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <csignal>
#include <sys/types.h>

namespace tunefetch {

qint32 DesktopLauncher::open(const QString& url) {
  const bool ok = openUrl ? openUrl(url) : QDesktopServices::openUrl(QUrl(url));
  return ok ? -1 : kNoAssociation;
}

qint32 DesktopLauncher::openFolder(const QString& folder) {
  forget();
  const QFileInfo info(folder);
  // An empty or missing path and an existing path that is no folder give different error numbers.
  if (folder.isEmpty() || !info.exists()) return kPathNotFound;
  if (!info.isDir()) return kNoAssociation;
  // The absolute path makes a relative folder usable as a file URL.
  return open(QUrl::fromLocalFile(info.absoluteFilePath()).toString());
}

qint32 DesktopLauncher::Explore(const QString& folder) { return openFolder(folder); }

qint32 DesktopLauncher::LaunchFolder(const QString& folder) { return openFolder(folder); }

qint32 DesktopLauncher::LaunchURL(const QString& address) {
  forget();
  urlFailure_.clear();
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (address.trimmed().isEmpty()) {
    urlFailure_ = QStringLiteral("no address is set");
    return kNoAssociation;
  }
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    urlFailure_ = QStringLiteral("only http and https addresses are opened");
    return kNoAssociation;
  }
  if (url.host().isEmpty()) {
    urlFailure_ = QStringLiteral("it names no server");
    return kNoAssociation;
  }
  const qint32 result = open(url.toString());
  if (result != -1) urlFailure_ = QStringLiteral("no program of the desktop could be started for it");
  return result;
}

qint32 DesktopLauncher::LaunchProgram(const QString& programName, const QStringList& arguments,
                                    const QString& workingFolder) {
  forget();
  if (programName.isEmpty()) return kFileNotFound;
  // A bare name is looked up on the path, as a shell would, without one.
  const QString program = programName.contains(u'/') ? programName : QStandardPaths::findExecutable(programName);
  // findExecutable returns an empty string when the name is not on the path.
  if (program.isEmpty() || !QFileInfo(program).isFile()) return kFileNotFound;
  if (!QFileInfo(program).isExecutable()) return kAccessDenied;
  if (!workingFolder.isEmpty() && !QFileInfo(workingFolder).isDir()) return kPathNotFound;
  qint64 pid = 0;
  // The process ID is stored only after a successful start, so a failed one leaves the state
  // cleared by forget.
  if (!QProcess::startDetached(program, arguments, workingFolder, &pid) || pid <= 0) return kAccessDenied;
  launchResult_ = 42;  // any result above 32: a launch
  processId_ = pid;
  return -1;
}

bool DesktopLauncher::StillExecuting() const {
  if (launchResult_ == 0 || processId_ <= 0) return false;
  // A detached program belongs to init, which reaps it when it ends; its
  // process entry says whether it still runs.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(processId_));
  // Signal 0 delivers nothing; it only asks whether the process exists and may be signalled.
  if (!stat.open(QIODevice::ReadOnly)) return ::kill(pid_t(processId_), 0) == 0;
  const QByteArray s = stat.readAll();
  // The program name stands in parentheses and may contain ")" itself, so the last one is
  // searched. In "812 (a) b) S 1" the state letter S is two places behind it. Z is a zombie and X
  // a dead process; text too short to hold a state counts as running.
  const qsizetype close = s.lastIndexOf(')');
  return close < 0 || close + 2 >= s.size() || (s.at(close + 2) != 'Z' && s.at(close + 2) != 'X');
}

}  // namespace tunefetch
