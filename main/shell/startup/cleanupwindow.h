#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;

namespace zuv {

class Core;
class MainWindow;

// cleanup: the last window of a run. It deletes the program folder's *.zui
// and *.tmp files (not those of its sub-folders), stops the main window's
// timers and closes itself.
class CleanupWindow : public QDialog {
  Q_OBJECT
 public:
  CleanupWindow(Core& core, MainWindow* main, QWidget* parent = nullptr);
  explicit CleanupWindow(Core& core, QWidget* parent = nullptr) : CleanupWindow(core, nullptr, parent) {}

  // The whole cleanup; runs 1 ms after the window was first painted (or
  // kUnpaintedStartMs after it was shown, when no paint comes).
  void startup();
  // Deletes one file of the program folder and counts it.
  void entfernen(const QString& fileName);

  QLabel* label() const { return statusLabel_; }
  QProgressBar* progressBar() const { return progressBar_; }
  QStringList failures() const { return failed_; }

  // How often the window repaints while it deletes (milliseconds).
  int repaintIntervalMs = 50;
  static constexpr int kUnpaintedStartMs = 500;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Core& core_;
  MainWindow* main_;
  QLabel* statusLabel_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QTimer* startTimer_ = nullptr;
  QStringList failed_;
  bool done_ = false;
  bool painted_ = false;
};

}  // namespace zuv
