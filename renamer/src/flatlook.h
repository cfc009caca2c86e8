#pragma once

class QWidget;

namespace quillset {

// The flat look of the renamer's windows: flat buttons keep a thin frame, so
// they read as buttons, and show clearly which one has the keyboard focus.
void Flattener(QWidget* window);

}  // namespace quillset
