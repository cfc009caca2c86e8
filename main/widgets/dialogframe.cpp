#include "dialogframe.h"

#include <QWidget>

namespace zuv {

void UseDialogFrame(QWidget* window) {
  if (!window) return;
  // Without the customize hint a window manager draws whatever buttons it
  // likes; with it, only the ones named here.
  window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

}  // namespace zuv
