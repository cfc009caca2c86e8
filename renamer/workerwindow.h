#pragma once
#include "renamerjob.h"

#include <QDialog>

#include <memory>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

namespace quillset {

// The worker window: runs one job, one entry per timer tick, and
// shows its log. The button aborts a running job (the catalog is still
// updated for what was renamed) and closes the window.
class WorkerWindow : public QDialog, public WorkerView {
  Q_OBJECT
 public:
  WorkerWindow(const QString& renamerFolder, const QString& workingFile, RenameEngine& engine,
               zuv::Prompter& prompter, QWidget* parent = nullptr);
  ~WorkerWindow() override;

  const RenamerJob& job() const { return *job_; }

  void setHeadline(const QString& text, bool bold) override;
  void setSecondLine(const QString& text, bool bold) override;
  void setCurrent(const QString& text) override;
  void setProgress(qint64 value, qint64 max) override;
  void logLine(const QString& text) override;
  void showFinished() override;

 public Q_SLOTS:
  void reject() override;

 private:
  void startTick();
  void entryTick();
  void buttonClicked();

  std::unique_ptr<RenamerJob> job_;
  QLabel* currentLabel_;
  QLabel* secondLine_;
  QLabel* headline_;
  QListWidget* log_;
  QProgressBar* progress_;
  QPushButton* button_;
  QTimer* startTimer_;
  QTimer* entryTimer_;
  int barScale_ = 1;  // the bar counts in units of this many bytes
};

}  // namespace quillset
