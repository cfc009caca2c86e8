#pragma once
#include "zuvnews_global.h"

#include <QString>
#include <QUrl>

#include <functional>

namespace ZUVNewsClient {

// Opens an address from a list or a setting in the web browser, only when it
// is an http or https address; anything else is ignored. Nothing is reported
// either way. False when the address was not handed on.
ZUVNEWS_EXPORT bool OpenWebAddress(const QString& address);

// Replaces the browser call (QDesktopServices) for every address that passes
// the check; an empty function restores it. Tests record the addresses.
ZUVNEWS_EXPORT void SetWebOpener(std::function<void(const QUrl&)> opener);

}  // namespace ZUVNewsClient
