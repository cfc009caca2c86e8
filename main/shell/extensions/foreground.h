#pragma once
#include <QtGlobal>

namespace zuv {

// Asks the window manager to bring the top-level windows of the process with
// that id to the front. Only on X11 (through _NET_ACTIVE_WINDOW); elsewhere,
// and when the process has no window, nothing happens. True when a window was
// asked for.
bool BringProcessToForeground(qint64 pid);

}  // namespace zuv
