/*
 * Checks an address and passes it to the installed function, or to the desktop if none is set.
 * True means handed on, not that a browser opened.
 */
#include "webopen.h"

#include "newslists.h"

#include <QDesktopServices>

namespace ZUVNewsClient {
namespace {
std::function<void(const QUrl&)>& opener() {
  static std::function<void(const QUrl&)> f;
  return f;
}
}  // namespace

bool OpenWebAddress(const QString& address) {
  const QUrl url = OpenableAddress(address);
  if (!url.isValid()) return false;
  if (opener()) opener()(url);
  else QDesktopServices::openUrl(url);
  return true;
}

void SetWebOpener(std::function<void(const QUrl&)> f) { opener() = std::move(f); }

}  // namespace ZUVNewsClient
