#include "cleanupwindow.h"

#include "dialogframe.h"
#include "mainwindow.h"

#include "program/core.h"
#include "session/startup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zuv {

CleanupWindow::CleanupWindow(Core& core, MainWindow* main, QWidget* parent)
    : QDialog(parent ? parent : main), core_(core), main_(main) {
  setObjectName(QStringLiteral("cleanup"));
  setWindowTitle(QStringLiteral("Closing ZUV - Cleanup"));
  statusLabel_ = new QLabel(QStringLiteral("Removing temporary files..."), this);
  statusLabel_->setObjectName(QStringLiteral("Label1"));
  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName(QStringLiteral("ProgressBar1"));
  progressBar_->setRange(0, 0);
  progressBar_->setValue(0);
  progressBar_->setTextVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(statusLabel_);
  layout->addWidget(progressBar_);
  // As wide as the longest of its texts needs.
  layout->addStrut(300);
  UseFixedDialogFrame(this);

  // The work starts once the window is on the screen and painted (armed by
  // showEvent, brought forward by the first paint): a window that comes up
  // only after its work stays blank while it deletes.
  startTimer_ = new QTimer(this);
  startTimer_->setObjectName(QStringLiteral("Timer1"));
  startTimer_->setSingleShot(true);
  connect(startTimer_, &QTimer::timeout, this, [this]() { startup(); });
}

void CleanupWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Without a paint (a window manager that does not show it) the work still
  // starts, a little later: the program must end.
  if (!done_ && !painted_) startTimer_->start(kUnpaintedStartMs);
}

void CleanupWindow::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (painted_ || done_) return;
  painted_ = true;
  // After this paint has reached the screen.
  startTimer_->start(1);
}

void CleanupWindow::startup() {
  if (done_) return;
  done_ = true;
  startTimer_->stop();
  // Nothing may start a command while the window keeps itself painted.
  if (main_) main_->stopTimers();
  core_.ProgressValue = 0;
  progressBar_->setValue(0);
  QElapsedTimer sinceRepaint;
  sinceRepaint.start();
  const CleanupResult r = CleanupScratchFiles(core_.programFolder(), [this, &sinceRepaint](int done, int max) {
    core_.ProgressMax = max;
    core_.ProgressValue = done;
    progressBar_->setMaximum(qMax(max, 1));
    progressBar_->setValue(done);
    // Many files take a while: the window repaints (its progress, and what
    // another window uncovers) now and then; the user's input waits.
    if (sinceRepaint.elapsed() >= repaintIntervalMs) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      sinceRepaint.restart();
    }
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
  if (!QFile::remove(path) && QFile::exists(path)) failed_ << path;
  ++core_.ProgressValue;
  progressBar_->setValue(progressBar_->value() + 1);
}

}  // namespace zuv
