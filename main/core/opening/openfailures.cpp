/*
 * Turns failed openings into sentences for the user. A web address is first checked for a reason
 * to refuse it, and only an accepted one reaches the opener; a refusal or a failed hand-over
 * becomes the message. File failures are gathered in a list, which words them as one text at the
 * end.
 */
#include "opening/openfailures.h"

#include "program/weblinks.h"

#include <QFileInfo>

namespace zuv {

namespace {
const QString kNoProgram = QStringLiteral("no program of the desktop could be started for it");
}  // namespace

QString WebAddressRefusal(const QString& address) {
  if (WebAddress(address).isValid()) return QString();
  // Why not, for the message.
  const QString text = address.trimmed();
  if (text.isEmpty()) return QStringLiteral("no address is set");
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return QStringLiteral("only http and https addresses are opened");
  // Reached by elimination: the text parsed and has an http or https scheme, yet WebAddress gave
  // no valid URL.
  return QStringLiteral("it names no server");
}

QString LocalFileFailure(const QString& path) {
  const QFileInfo info(path);
  // Asked first, because a missing file is not readable either and would be reported as a matter
  // of permission.
  if (!info.exists()) return QStringLiteral("it is no longer there; its medium may have been removed");
  if (!info.isReadable()) return QStringLiteral("you are not allowed to read it");
  return kNoProgram;
}

QString OpenWebAddressAttempt(const QString& address, const UrlOpener& opener) {
  if (const QString refused = WebAddressRefusal(address); !refused.isEmpty())
    return CannotOpenAddressText(address, refused);
  // An empty opener counts as a failed hand-over; calling it would throw std::bad_function_call.
  if (opener && opener(WebAddress(address))) return QString();
  return CannotOpenAddressText(address, kNoProgram);
}

QString CannotOpenAddressText(const QString& address, const QString& why) {
  // Both values go into one arg call, so a "%2" inside the address stays as typed.
  return QStringLiteral("The address \"%1\" could not be opened: %2.").arg(address.trimmed(), why);
}

QString CannotOpenFileText(const QString& path, const QString& why) {
  return QStringLiteral("The file \"%1\" could not be opened: %2.").arg(path, why);
}

QString OpenFailureList::message() const {
  if (failures_.isEmpty()) return QString();
  if (failures_.size() == 1) return CannotOpenFileText(failures_[0].path, failures_[0].why);
  QString text = QStringLiteral("%1 files could not be opened:").arg(failures_.size());
  const qsizetype named = std::min<qsizetype>(failures_.size(), kNamedLimit);
  for (qsizetype i = 0; i < named; ++i)
    text += QStringLiteral("\r\"%1\": %2.").arg(failures_[i].path, failures_[i].why);
  // With 12 failures ten are named and this adds "... and 2 more."; with exactly ten it adds
  // nothing.
  if (failures_.size() > named) text += QStringLiteral("\r... and %1 more.").arg(failures_.size() - named);
  return text;
}

}  // namespace zuv
