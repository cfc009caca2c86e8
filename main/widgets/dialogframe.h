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
// hide the dialog with it: a minimised dialog of this kind comes back at
// once, with the windows it belongs to. Openbox minimises a dialog together
// with its owner, and in a session without a task bar nothing would bring
// the two back; a question out of sight would leave the program blocked.

class QApplication;
class QDialog;
class QWidget;
class QFont;
class QString;

namespace zuv {

// A dialog that has a fixed size already (a message box, one given its size)
// keeps it; any other is fixed to the size its layout asks for.
void UseFixedDialogFrame(QDialog* dialog);

// The same for every modal window of the application that belongs to another
// window (wizards, the options, file dialogs): minimised, it comes back at
// once with its owners, so a modal window is never minimised apart from the
// window it blocks. Installed once, on the application.
void KeepModalWindowsInSight(QApplication* app);

// Brings the window back from the minimised state, the windows it belongs
// to first (a window manager may have minimised them with it).
void BringBackMinimised(QWidget* window);

// The least width at which a window manager's title bar shows the title
// whole beside the window's icon and its buttons: the title in the bold face
// of the font title bars use (the window's own font stands in for it), and
// room for an icon and three buttons the size of a title line.
int TitleBarWidth(const QString& title, const QFont& font);

}  // namespace zuv
