/*
 * Turns a target into a URL, hands it to the desktop or a replacement opener, and tells the user
 * when that fails.
 */
#include "shellopen.h"

#include "program/prompter.h"
#include "text/paths.h"

#include <QDesktopServices>

namespace zuv {

UrlOpener& DesktopUrlOpener() {
  // Starts empty; assigning through the returned reference redirects every later HandToDesktop
  // call.
  static UrlOpener opener;
  return opener;
}

bool HandToDesktop(const QUrl& url) {
  const UrlOpener& opener = DesktopUrlOpener();
  return opener ? opener(url) : QDesktopServices::openUrl(url);
}

bool ShellOpen(const QString& target, Prompter& prompter) {
  const QUrl url = ShellOpenUrl(target);
  QString message;
  if (url.isLocalFile()) {
    if (HandToDesktop(url)) return true;
    message = CannotOpenFileText(url.toLocalFile(), LocalFileFailure(url.toLocalFile()));
  } else {
    // Whatever is not a local file URL, even an empty one, lands here; an empty message means
    // success.
    message = OpenWebAddressAttempt(target, HandToDesktop);
    if (message.isEmpty()) return true;
  }
  prompter.tell(QLatin1String(kCannotOpenTitle), message, MsgIcon::Exclamation);
  return false;
}

}  // namespace zuv
