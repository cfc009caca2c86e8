#pragma once
// The frame of a dialog whose size does not change: a title and a close
// button, no minimise or maximise button, and the size its layout gives it.
//
//   auto* box = new QDialog(owner);
//   ...controls and layout...
//   zuv::UseFixedDialogFrame(box);
//
// Window managers that follow the standard window hints then draw only the
// close button. One that draws a minimise button anyway (openbox does) cannot
// hide the dialog with it: a minimised dialog of this kind comes back at once,
// since a modal dialog out of sight would leave the program blocked.

class QDialog;
class QFont;
class QString;

namespace zuv {

// A dialog that has a fixed size already (a message box, one given its size)
// keeps it; any other is fixed to the size its layout asks for.
void UseFixedDialogFrame(QDialog* dialog);

// The least width at which a window manager's title bar shows the title
// whole beside the window's icon and its buttons: the title in the bold face
// of the font title bars use (the window's own font stands in for it), and
// room for an icon and three buttons the size of a title line.
int TitleBarWidth(const QString& title, const QFont& font);

}  // namespace zuv
