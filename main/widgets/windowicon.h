#pragma once
#include <QIcon>

namespace zuv {

// The program's window icon, drawn in code (no image plug-in needed): every
// top-level window of zuv and of Quillset carries it; dialogs take it from
// the window that owns them.
QIcon ProgramIcon();

}  // namespace zuv
