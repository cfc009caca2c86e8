/*
 * Opens checked addresses through a replaceable function or the desktop, and reports both whether
 * the address was taken and, on failure, the reason.
 */
#include "webopen.h"

#include "newslists.h"

#include <QDesktopServices>

namespace ZUVNewsClient {
namespace {
std::function<bool(const QUrl&)>& opener() {
  static std::function<bool(const QUrl&)> f;
  return f;
}
}  // namespace

bool OpenWebAddress(const QString& address, QString* why) {
  const QUrl url = OpenableAddress(address);
  if (!url.isValid()) {
    // A blank address gets its own reason, so an unset address can be told from a refused one.
    if (why) *why = address.trimmed().isEmpty() ? QStringLiteral("no address is set")
                                                : QStringLiteral("only http and https addresses are opened");
    return false;
  }
  const bool taken = opener() ? opener()(url) : QDesktopServices::openUrl(url);
  // On success why keeps its old content, so callers should read it only after false.
  if (!taken && why) *why = QStringLiteral("no program of the desktop could be started for it");
  return taken;
}

void SetWebOpener(std::function<bool(const QUrl&)> f) { opener() = std::move(f); }

}  // namespace ZUVNewsClient
