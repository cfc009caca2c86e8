#pragma once
#include <QLabel>
#include <QMouseEvent>

namespace zuv {

// A label that reacts to a left click, for link areas and the splash picture.
class LinkLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
  }
};

class Prompter;

// Opens an address from the settings in the web browser, only when it is an
// http or https address. When it is refused or the desktop cannot take it,
// the user is told which address and why, once. False when nothing was opened.
bool OpenWebAddress(const QString& address, Prompter& prompter);

}  // namespace zuv
