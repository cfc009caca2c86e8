/*
 * Removes the scratch files at the end of a run while showing progress. The constructor only arms
 * a timer; startup then does the work in one blocking call, stops the main window's timers and
 * accepts the dialog.
 */
#include "cleanupwindow.h"

#include "dialogframe.h"
#include "mainwindow.h"

#include "program/core.h"
#include "program/startup.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zuv {

CleanupWindow::CleanupWindow(Core& core, MainWindow* main, QWidget* parent)
    : QDialog(parent ? parent : main), core_(core), main_(main) {
  // ProgramHost::requestQuit looks for this object name to leave the window open, so renaming it
  // would let a quit request cut the cleanup short.
  setObjectName(QStringLiteral("cleanup"));
  setWindowTitle(QStringLiteral("Closing ZUV - Cleanup"));
  statusLabel_ = new QLabel(QStringLiteral("Removing temporary files..."), this);
  statusLabel_->setObjectName(QStringLiteral("Label1"));
  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName(QStringLiteral("ProgressBar1"));
  // An empty range shows a busy indicator until the first progress report sets a real maximum.
  progressBar_->setRange(0, 0);
  progressBar_->setValue(0);
  progressBar_->setTextVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(statusLabel_);
  layout->addWidget(progressBar_);
  // As wide as the longest of its texts needs.
  layout->addStrut(300);
  UseFixedDialogFrame(this);

  startTimer_ = new QTimer(this);
  startTimer_->setObjectName(QStringLiteral("Timer1"));
  startTimer_->setInterval(1);
  connect(startTimer_, &QTimer::timeout, this, [this]() {
    // A QTimer repeats by default, so it is stopped before the work begins.
    startTimer_->stop();
    startup();
  });
  startTimer_->start();
}

void CleanupWindow::startup() {
  // Makes a second call do nothing, whether it comes from the timer or from a direct caller.
  if (done_) return;
  done_ = true;
  repaint();
  core_.ProgressValue = 0;
  progressBar_->setValue(0);
  const CleanupResult r = CleanupScratchFiles(core_.programFolder(), [this](int done, int max) {
    core_.ProgressMax = max;
    core_.ProgressValue = done;
    // Set before the value, since the bar ignores values outside its range; at least 1, as a
    // maximum of 0 would bring back the busy indicator.
    progressBar_->setMaximum(qMax(max, 1));
    progressBar_->setValue(done);
  }, core_.KeptWorkingFiles);
  // Nothing is reported: a file another program keeps open simply stays.
  failed_ = r.failed;
  progressBar_->hide();
  statusLabel_->setText(QStringLiteral("Unloading Objects..."));
  statusLabel_->repaint();
  statusLabel_->setText(QStringLiteral("Unloading Internet-Components..."));
  statusLabel_->repaint();
  if (main_) main_->stopTimers();
  accept();
}

void CleanupWindow::entfernen(const QString& fileName) {
  const QString path = core_.file(fileName);
  // A file that was already missing is no failure; only one that still exists is listed. It is
  // counted either way.
  if (!QFile::remove(path) && QFile::exists(path)) failed_ << path;
  ++core_.ProgressValue;
  progressBar_->setValue(progressBar_->value() + 1);
}

}  // namespace zuv
