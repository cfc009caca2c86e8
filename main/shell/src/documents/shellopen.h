#pragma once
#include <QString>

namespace zuv {

// Opens a file, folder or web address with the desktop's associated program.
// Only local paths and http/https addresses are opened; the outcome is not
// reported (a target that cannot be opened passes silently).
void ShellOpen(const QString& target);

}  // namespace zuv
