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

namespace zuv {

// A dialog that has a fixed size already (a message box, one given its size)
// keeps it; any other is fixed to the size its layout asks for.
void UseFixedDialogFrame(QDialog* dialog);

}  // namespace zuv
