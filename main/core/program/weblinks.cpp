/*
 * Turns the address settings into page addresses. The support and extensions pages go through
 * PageAddress(), which prefers the page's own setting and else builds on the home page's server.
 * WebAddress() decides which texts count as openable.
 */
#include "program/weblinks.h"

#include "program/core.h"

namespace zuv {

QString HomePageAddress(const Core& core) {
  return core.ReadIni(QLatin1String(kHomePageKey), QString()).toString().trimmed();
}

namespace {

// A page of its own from the settings, else the path on the home page's server.
QString PageAddress(const Core& core, const char* key, const QString& path) {
  const QString own = core.ReadIni(QLatin1String(key), QString()).toString().trimmed();
  // Returned as typed, so whoever opens it has to pass it through WebAddress() first.
  if (!own.isEmpty()) return own;
  const QUrl home = WebAddress(HomePageAddress(core));
  if (!home.isValid()) return QString();
  // Scheme, host and port stay, so a home page in a subfolder still leads to a path at the
  // server's root.
  QUrl page = home.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
  page.setPath(path);
  return page.toString();
}

}  // namespace

QString SupportPageAddress(const Core& core) {
  return PageAddress(core, kSupportPageKey, QStringLiteral("/support/"));
}

QString ExtensionsPageAddress(const Core& core) {
  return PageAddress(core, kExtensionsPageKey, QStringLiteral("/extensions/"));
}

QUrl WebAddress(const QString& address) {
  const QString t = address.trimmed();
  if (t.isEmpty()) return QUrl();
  // StrictMode makes a malformed address invalid, where the tolerant default would try to repair
  // it.
  const QUrl u(t, QUrl::StrictMode);
  const QString scheme = u.scheme().toLower();
  if (!u.isValid() || u.host().isEmpty()) return QUrl();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return QUrl();
  return u;
}

}  // namespace zuv
