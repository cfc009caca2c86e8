#pragma once
#include <QString>

namespace ZUVNewsClient {
class ZUVNews;
}

namespace zuv {

class Core;
class MainWindow;

// The settings that name where the news bar fetches its lists from. Both are
// empty by default: the bar then shows its welcome text and fetches nothing.
inline constexpr const char* kNewsServerKey = "NEWSSERVER";
inline constexpr const char* kBuildServerKey = "BUILDSERVER";

// Puts a news bar into the main window's strip, sized with it,
// and starts it with NEWSCLIENT_Init. The bar's minimised state goes back to
// the main window, which saves it at close.
ZUVNewsClient::ZUVNews* StartNewsBar(MainWindow& main, bool minimized, const QString& major, const QString& minor,
                                     const QString& release);

}  // namespace zuv
