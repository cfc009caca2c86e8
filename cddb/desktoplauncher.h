#pragma once
#include "tunefetch_export.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tunefetch {

// Hands web addresses and folders to the desktop and starts programs. Only
// http and https addresses and existing local folders are opened; programs
// start with an argument list, never through a shell. The launching members
// return -1 on success, else an error number of 32 or below.
class TUNEFETCH_EXPORT DesktopLauncher {
 public:
  // Results below 33.
  static constexpr qint32 kFileNotFound = 2;
  static constexpr qint32 kPathNotFound = 3;
  static constexpr qint32 kAccessDenied = 5;
  static constexpr qint32 kNoAssociation = 31;

  DesktopLauncher() = default;

  // Opens a folder in the desktop's file manager.
  qint32 Explore(const QString& folder);
  qint32 LaunchFolder(const QString& folder);
  // Starts a program with its arguments, in a working folder ("" keeps ours).
  qint32 LaunchProgram(const QString& programName, const QStringList& arguments = {},
                       const QString& workingFolder = QString());
  // Opens an http or https address in the browser.
  qint32 LaunchURL(const QString& address);
  // True while the program of the last LaunchProgram runs.
  bool StillExecuting() const;
  // Why the last LaunchURL did not open its address ("" after a success).
  QString lastUrlFailure() const { return urlFailure_; }

  // How addresses and folders reach the desktop; tests catch them here.
  std::function<bool(const QString& url)> openUrl;

 private:
  qint32 open(const QString& url);
  qint32 openFolder(const QString& folder);
  void forget() {
    launchResult_ = 0;
    processId_ = 0;
  }
  qint32 launchResult_ = 0;
  qint64 processId_ = 0;
  QString urlFailure_;
};

}  // namespace tunefetch
