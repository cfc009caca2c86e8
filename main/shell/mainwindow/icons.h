#pragma once
#include "windowicon.h"

#include <QIcon>
#include <QString>

namespace zuv {

// The program's own pictures, drawn in code so they need no image plug-in.
// Menu items use the numbers of the menu's image list; toolbar buttons use
// their command names.
QIcon MenuIcon(int number);
QIcon ToolbarIcon(const QString& command);
// The picture of the splash window (the window icon, ProgramIcon, is shared
// with Quillset: windowicon.h).
QPixmap SplashPicture(const QSize& size);

}  // namespace zuv
