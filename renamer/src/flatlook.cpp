/*
 * Puts one style sheet on a window, which Qt also applies to the flat push buttons inside it.
 */
#include "flatlook.h"

#include <QWidget>

namespace quillset {

void Flattener(QWidget* window) {
  // The focus rule trades padding for border so that a button keeps its size: 1+4 equals 2+3
  // vertically, and 1+16 equals 2+15 horizontally.
  window->setStyleSheet(QStringLiteral(
      "QPushButton[flat=\"true\"] { border: 1px solid #9aa3ad; border-radius: 2px; padding: 4px 16px;"
      " background: transparent; }"
      "QPushButton[flat=\"true\"]:hover { background: #e6edf5; }"
      "QPushButton[flat=\"true\"]:pressed { background: #cfdbe8; }"
      "QPushButton[flat=\"true\"]:focus { border: 2px solid #3a7bd5; padding: 3px 15px; }"
      "QPushButton[flat=\"true\"]:disabled { color: #a0a0a0; border-color: #d0d0d0; }"));
}

}  // namespace quillset
