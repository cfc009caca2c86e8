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

  // The whole cleanup; runs 1 ms after the window is shown.
  void startup();
  // Deletes one file of the program folder and counts it.
  void entfernen(const QString& fileName);

  QLabel* label() const { return statusLabel_; }
  QProgressBar* progressBar() const { return progressBar_; }
  QStringList failures() const { return failed_; }

 private:
  Core& core_;
  MainWindow* main_;
  QLabel* statusLabel_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QTimer* startTimer_ = nullptr;
  QStringList failed_;
  bool done_ = false;
};

}  // namespace zuv
