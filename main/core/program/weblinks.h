#pragma once
#include <QString>
#include <QUrl>

namespace zuv {

class Core;

// The maker's pages are settings (empty by default: the links then do
// nothing). The support page lies under /support/ of the home page's server
// unless a page of its own is set.
inline constexpr const char* kHomePageKey = "HOMEPAGE";
inline constexpr const char* kSupportPageKey = "SUPPORTPAGE";
// The page that lists extensions for download (the settings dialog's link):
// its own setting, else /extensions/ on the home page's server.
inline constexpr const char* kExtensionsPageKey = "EXTENSIONSPAGE";

QString HomePageAddress(const Core& core);
QString SupportPageAddress(const Core& core);
QString ExtensionsPageAddress(const Core& core);

// An address from the settings as something to open: only http and https
// addresses with a host; anything else (file:, javascript:, a program path)
// gives an invalid URL and is not opened.
QUrl WebAddress(const QString& address);

}  // namespace zuv
