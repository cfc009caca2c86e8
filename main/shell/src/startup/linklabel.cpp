/*
 * Opens an address in the desktop's browser, provided WebAddress yields a valid URL.
 */
#include "linklabel.h"

#include "program/weblinks.h"

#include <QDesktopServices>

namespace zuv {

bool OpenWebAddress(const QString& address) {
  const QUrl url = WebAddress(address);
  if (!url.isValid()) return false;
  QDesktopServices::openUrl(url);
  return true;
}

}  // namespace zuv
