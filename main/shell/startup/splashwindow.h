#pragma once
#include <QWidget>

class QLabel;
class QTimer;

namespace zuv {

class LinkLabel;

// frmSplash: the picture and a status line while the program comes up. It
// closes itself 800 ms after start-up ended with "All done."; a click closes
// it sooner, but only then. It stays on top of the main window, so it goes
// away the moment any dialog or message box appears: nothing that asks or
// tells the user may ever be behind it.
class SplashWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SplashWindow(QWidget* parent = nullptr);

  // The status line, repainted at once: the thread is busy between start-up
  // steps.
  void setStatus(const QString& text);
  QString statusText() const;
  // Keeps the window in front of the main window.
  void setOwner(QWidget* owner);
  // Starts the close timer (800 ms, once).
  void startCloseTimer();
  bool closeTimerActive() const;
  // Closes the window when its status line reads exactly "All done.".
  void clicko();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  LinkLabel* picture_ = nullptr;
  QLabel* statusLine_ = nullptr;
  QTimer* closeTimer_ = nullptr;
};

}  // namespace zuv
