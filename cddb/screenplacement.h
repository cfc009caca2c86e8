#pragma once
#include "tunefetch_export.h"

class QWidget;

namespace tunefetch {

// Moves a window to the middle of its screen, keeping its size.
TUNEFETCH_EXPORT void CenterOnScreen(QWidget* window);
// Keeps a window above all others (flag nonzero) or lets it go back among
// them; only its stacking changes.
TUNEFETCH_EXPORT void KeepOnTop(QWidget* window, int flag);

}  // namespace tunefetch
