#include "dialogframe.h"

#include <QApplication>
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

// Brings a window back when the window manager minimised it: always (a
// fixed dialog), or only a modal one that belongs to another window.
class KeepInSight : public QObject {
 public:
  explicit KeepInSight(QObject* parent, bool modalOnly) : QObject(parent), modalOnly_(modalOnly) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow() && w->isMinimized() && (!modalOnly_ || ownedModal(w))) {
        QPointer<QWidget> guard(w);
        // After the window manager's change has run its course.
        QTimer::singleShot(0, w, [guard] {
          if (guard && guard->isMinimized() && guard->isVisible()) BringBackMinimised(guard);
        });
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static bool ownedModal(const QWidget* w) {
    return w->windowModality() != Qt::NonModal && w->parentWidget() != nullptr;
  }
  bool modalOnly_;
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
    dialog->installEventFilter(new KeepInSight(dialog, false));
  }
  // Changing the flags hides a window.
  if (shown) dialog->show();
}

void KeepModalWindowsInSight(QApplication* app) {
  if (!app || app->property("zuvKeepModalInSight").toBool()) return;
  app->setProperty("zuvKeepModalInSight", true);
  app->installEventFilter(new KeepInSight(app, true));
}

void BringBackMinimised(QWidget* window) {
  if (!window) return;
  // Owners first: the window then comes up over them.
  QList<QWidget*> owners;
  for (QWidget* o = window->parentWidget(); o; o = o->parentWidget())
    if (o->isWindow() && !owners.contains(o)) owners.prepend(o);
  for (QWidget* o : owners)
    if (o->isMinimized()) o->setWindowState(o->windowState() & ~Qt::WindowMinimized);
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->raise();
  window->activateWindow();
}

int TitleBarWidth(const QString& title, const QFont& font) {
  QFont bold(font);
  bold.setBold(true);
  const QFontMetrics fm(bold);
  const int button = fm.height() + 8;
  return fm.horizontalAdvance(title) + 4 * button + 2 * 8;
}

}  // namespace zuv
