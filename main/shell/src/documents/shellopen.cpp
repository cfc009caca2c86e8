/*
 * Passes a target to the desktop once ShellOpenUrl yields a valid address.
 */
#include "shellopen.h"

#include "text/paths.h"

#include <QDesktopServices>

namespace zuv {

void ShellOpen(const QString& target) {
  const QUrl url = ShellOpenUrl(target);
  if (url.isValid()) QDesktopServices::openUrl(url);
}

}  // namespace zuv
