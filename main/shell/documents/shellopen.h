#pragma once
#include "opening/openfailures.h"

#include <QString>

namespace zuv {

class Prompter;

// Opens a file, folder or web address with the desktop's associated program.
// Only local paths and http/https addresses are opened. When the target is
// refused or the desktop cannot take it, the user is told which and why, once.
// False when nothing was opened.
bool ShellOpen(const QString& target, Prompter& prompter);

// Hands a URL to the desktop (QDesktopServices, or the opener tests put in
// DesktopUrlOpener): false when it could not be handed on.
bool HandToDesktop(const QUrl& url);
// The opener behind HandToDesktop; empty: the desktop's own.
UrlOpener& DesktopUrlOpener();

}  // namespace zuv
