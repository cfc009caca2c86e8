#pragma once
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace zuv {

// A label that reacts to a left click, for link areas and the splash picture.
class LinkLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

  // Makes it a link: the hand cursor, reached with Tab and taken with Enter
  // or Space like a button, with a dotted frame while it has the focus. A
  // text link is blue and underlined as well.
  void actAsLink(bool text) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QStringLiteral("QLabel { border: 1px solid transparent; %1 }"
                                 "QLabel:focus { border: 1px dotted palette(text); }")
                      .arg(text ? QStringLiteral("color: #1d5fb4; text-decoration: underline;") : QString()));
  }

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    if ((focusPolicy() & Qt::TabFocus) && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
      event->accept();
      Q_EMIT clicked();
      return;
    }
    QLabel::keyPressEvent(event);
  }
};

class Prompter;

// Opens an address from the settings in the web browser, only when it is an
// http or https address. When it is refused or the desktop cannot take it,
// the user is told which address and why, once. False when nothing was opened.
bool OpenWebAddress(const QString& address, Prompter& prompter);

}  // namespace zuv
