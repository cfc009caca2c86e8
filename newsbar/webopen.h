#pragma once
#include "zuvnews_global.h"

#include <QString>
#include <QUrl>

#include <functional>

namespace ZUVNewsClient {

// Opens an address from a list or a setting in the web browser, only when it
// is an http or https address. False when it was not handed on: refused, or
// the desktop could not take it; why (when given) then says which, for the
// host to tell the user.
ZUVNEWS_EXPORT bool OpenWebAddress(const QString& address, QString* why = nullptr);

// Replaces the browser call (QDesktopServices) for every address that passes
// the check; it answers whether the address was taken. An empty function
// restores it. Tests record the addresses.
ZUVNEWS_EXPORT void SetWebOpener(std::function<bool(const QUrl&)> opener);

}  // namespace ZUVNewsClient
