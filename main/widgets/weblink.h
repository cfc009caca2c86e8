#pragma once
#include <QLabel>

class QFocusEvent;

namespace zuv {

// A line of the program's own text that opens a web address: a link (by the
// mouse, or by Enter once the Tab key has reached it) while there is an
// address to open, grey plain text that does nothing otherwise. The owner
// connects QLabel::linkActivated and opens the address itself.
class WebLink : public QLabel {
 public:
  explicit WebLink(const QString& caption, QWidget* parent = nullptr);

  void setActive(bool active);
  bool isActive() const { return active_; }
  QString caption() const { return caption_; }

 protected:
  // A plain QLabel takes the focus first and highlights its link only at the
  // next Tab: the Tab key that reaches it highlights the link at once.
  void focusInEvent(QFocusEvent* event) override;

 private:
  QString caption_;
  bool active_ = false;
};

}  // namespace zuv
