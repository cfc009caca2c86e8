#pragma once
#include <QIcon>
#include <QString>

namespace zuv {

// The program's own pictures, drawn in code so they need no image plug-in.
// Menu items use the numbers of the menu's image list; toolbar buttons use
// their command names.
QIcon MenuIcon(int number);
QIcon ToolbarIcon(const QString& command);
// The program's window icon and the picture of the splash window.
QIcon ProgramIcon();
QPixmap SplashPicture(const QSize& size);

}  // namespace zuv
