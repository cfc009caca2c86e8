#pragma once
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace zuv {

// plugrun: the modal window shown while the program waits for an extension.
// It polls every 50 ms and closes when the poll says the wait is over; a
// timed wait also closes after its time. The user can close
// it at any time (close box or Escape): the wait then ends without waiting
// for the extension.
class PlugRun : public QDialog {
  Q_OBJECT
 public:
  // poll: PLUGHALT, true while the wait must go on. toForeground: the
  // button "Refresh / Set to foreground".
  PlugRun(std::function<bool()> poll, std::function<void()> toForeground, QWidget* parent = nullptr);
  ~PlugRun() override;

  // Shows the window modally until the wait ends. ModalMode is "yes" (poll
  // the lock) or "t" and a number of milliseconds. True when the user
  // closed the window.
  bool showing(const QString& filename, const QString& ModalMode);

  QLabel* label() const { return label_; }
  QPushButton* button() const { return button_; }

 private:
  void checkWaitOver();
  void timeLimitReached();

  std::function<bool()> poll_;
  std::function<void()> toForeground_;
  QLabel* label_ = nullptr;
  QPushButton* button_ = nullptr;
  QTimer* pollTimer_ = nullptr;
  QTimer* timeLimitTimer_ = nullptr;
  bool finishedByWait_ = false;
};

}  // namespace zuv
