/*
 * Passes checked folders and web addresses to the desktop and starts programs as detached
 * processes. The public calls return -1 for success or an error constant, and LaunchURL also
 * leaves a reason in urlFailure_. launchResult_ and processId_ describe the last started program;
 * every launching call clears them before its own checks, so even a rejected call ends what
 * StillExecuting can report.
 */
#include "shellexecute.h"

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

qint32 CShellExecute::open(const QString& url) {
  // A hook in openUrl replaces the desktop service completely, and its return value decides the
  // result.
  const bool ok = openUrl ? openUrl(url) : QDesktopServices::openUrl(QUrl(url));
  return ok ? -1 : kNoAssociation;
}

qint32 CShellExecute::openFolder(const QString& folder) {
  forget();
  const QFileInfo info(folder);
  if (folder.isEmpty() || !info.exists()) return kPathNotFound;
  if (!info.isDir()) return kNoAssociation;
  // fromLocalFile also takes care of characters in the path that have a meaning in URLs, such as
  // "#".
  return open(QUrl::fromLocalFile(info.absoluteFilePath()).toString());
}

qint32 CShellExecute::Explore(const QString& strFolder) { return openFolder(strFolder); }

qint32 CShellExecute::LaunchFolder(const QString& strFolder) { return openFolder(strFolder); }

qint32 CShellExecute::LaunchURL(const QString& strURL) {
  forget();
  urlFailure_.clear();
  const QUrl url(strURL.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // Tested before validity, so a blank address gets its own reason instead of the one about
  // schemes.
  if (strURL.trimmed().isEmpty()) {
    urlFailure_ = QStringLiteral("no address is set");
    return kNoAssociation;
  }
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    urlFailure_ = QStringLiteral("only http and https addresses are opened");
    return kNoAssociation;
  }
  // An address can have the right scheme and still lack a host.
  if (url.host().isEmpty()) {
    urlFailure_ = QStringLiteral("it names no server");
    return kNoAssociation;
  }
  const qint32 result = open(url.toString());
  if (result != -1) urlFailure_ = QStringLiteral("no program of the desktop could be started for it");
  return result;
}

qint32 CShellExecute::LaunchProgram(const QString& strProgram, const QStringList& strParameters,
                                    const QString& strStartIn) {
  forget();
  if (strProgram.isEmpty()) return kFileNotFound;
  // A bare name is looked up on the path, as a shell would, without one.
  const QString program = strProgram.contains(u'/') ? strProgram : QStandardPaths::findExecutable(strProgram);
  if (program.isEmpty() || !QFileInfo(program).isFile()) return kFileNotFound;
  if (!QFileInfo(program).isExecutable()) return kAccessDenied;
  // Checked beforehand, so a missing working folder has its own error number and is not mixed up
  // with a failed start.
  if (!strStartIn.isEmpty() && !QFileInfo(strStartIn).isDir()) return kPathNotFound;
  qint64 pid = 0;
  if (!QProcess::startDetached(program, strParameters, strStartIn, &pid) || pid <= 0) return kAccessDenied;
  launchResult_ = 42;  // any result above 32: a launch
  processId_ = pid;
  return -1;
}

bool CShellExecute::StillExecuting() const {
  // No program was started since the last forget, so there is nothing to ask the system.
  if (launchResult_ == 0 || processId_ <= 0) return false;
  // A detached program belongs to init, which reaps it when it ends; its
  // process entry says whether it still runs.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(processId_));
  // Without a readable process entry, signal 0 tests for the process without disturbing it.
  if (!stat.open(QIODevice::ReadOnly)) return ::kill(pid_t(processId_), 0) == 0;
  const QByteArray s = stat.readAll();
  const qsizetype close = s.lastIndexOf(')');
  // The state letter follows the closing parenthesis and one blank. An ended process that has not
  // been reaped still has an entry, marked Z, and must not count as running.
  return close < 0 || close + 2 >= s.size() || (s.at(close + 2) != 'Z' && s.at(close + 2) != 'X');
}

}  // namespace tunefetch
