/*
 * Supplies the defaults for opening files: the desktop's opener and the mounted drives are used
 * wherever an environment sets none of its own.
 */
#include "fileopener.h"

#include <QDesktopServices>
#include <QUrl>

namespace zuv {

bool DesktopFileOpener::open(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

FileOpener& OpeningEnvironment::fileOpener() const {
  static DesktopFileOpener desktop;
  return opener ? *opener : desktop;
}

QList<Drive> OpeningEnvironment::mountedDrives() const { return drives ? drives() : MountedDrives(); }

// Changes to this shared object do not reach copies already taken, such as an ExecuteWindow's.
OpeningEnvironment& ProgramOpeningEnvironment() {
  static OpeningEnvironment env;
  return env;
}

}  // namespace zuv
