#pragma once
class QWidget;

namespace zuv {

// A window of fixed size gets the frame of a dialog: a title and a close box,
// no minimise or maximise button. Call before the window is shown.
void UseDialogFrame(QWidget* window);

}  // namespace zuv
