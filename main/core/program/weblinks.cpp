#include "program/weblinks.h"

#include "program/core.h"

namespace zuv {

QString HomePageAddress(const Core& core) {
  return core.ReadIni(QLatin1String(kHomePageKey), QString()).toString().trimmed();
}

QString SupportPageAddress(const Core& core) {
  const QString own = core.ReadIni(QLatin1String(kSupportPageKey), QString()).toString().trimmed();
  if (!own.isEmpty()) return own;
  const QUrl home = WebAddress(HomePageAddress(core));
  if (!home.isValid()) return QString();
  QUrl support = home.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
  support.setPath(QStringLiteral("/support/"));
  return support.toString();
}

QUrl WebAddress(const QString& address) {
  const QString t = address.trimmed();
  if (t.isEmpty()) return QUrl();
  const QUrl u(t, QUrl::StrictMode);
  const QString scheme = u.scheme().toLower();
  if (!u.isValid() || u.host().isEmpty()) return QUrl();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return QUrl();
  return u;
}

}  // namespace zuv
