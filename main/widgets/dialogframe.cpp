#include "dialogframe.h"

#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace zuv {

namespace {

constexpr Qt::WindowFlags kFrame =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
constexpr Qt::WindowFlags kNotWanted =
    Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint;

// Brings the dialog back when the window manager minimised it.
class KeepShown : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange) {
      auto* w = static_cast<QWidget*>(watched);
      // Not when the whole program went down to the task bar with its owner.
      const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
      if (w->isMinimized() && !(owner && owner->isMinimized())) {
        QPointer<QWidget> guard(w);
        QTimer::singleShot(0, w, [guard] {
          if (guard && guard->isMinimized()) guard->setWindowState(guard->windowState() & ~Qt::WindowMinimized);
        });
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void UseFixedDialogFrame(QDialog* dialog) {
  if (!dialog) return;
  const bool shown = dialog->isVisible();
  dialog->setWindowFlags((dialog->windowFlags() & ~kNotWanted) | kFrame);
  if (dialog->minimumSize() == dialog->maximumSize() || qobject_cast<QMessageBox*>(dialog)) {
    // Fixed already (a message box fixes its size itself when it shows).
  } else if (QLayout* layout = dialog->layout()) {
    layout->setSizeConstraint(QLayout::SetFixedSize);
  } else {
    dialog->setFixedSize(dialog->sizeHint().expandedTo(dialog->minimumSize()));
  }
  if (!dialog->property("zuvKeepShown").toBool()) {
    dialog->setProperty("zuvKeepShown", true);
    dialog->installEventFilter(new KeepShown(dialog));
  }
  // Changing the flags hides a window.
  if (shown) dialog->show();
}

int TitleBarWidth(const QString& title, const QFont& font) {
  QFont bold(font);
  bold.setBold(true);
  const QFontMetrics fm(bold);
  const int button = fm.height() + 8;
  return fm.horizontalAdvance(title) + 4 * button + 2 * 8;
}

}  // namespace zuv
