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
  setObjectName(QStringLiteral("cleanup"));
  setWindowTitle(QStringLiteral("Closing ZUV - Cleanup"));
  label1_ = new QLabel(QStringLiteral("Removing temporary files..."), this);
  label1_->setObjectName(QStringLiteral("Label1"));
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("ProgressBar1"));
  bar_->setRange(0, 0);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label1_);
  layout->addWidget(bar_);
  // As wide as the longest of its texts needs.
  layout->addStrut(300);
  UseFixedDialogFrame(this);

  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setInterval(1);
  connect(timer1_, &QTimer::timeout, this, [this]() {
    timer1_->stop();
    startup();
  });
  timer1_->start();
}

void CleanupWindow::startup() {
  if (done_) return;
  done_ = true;
  repaint();
  core_.ProgressValue = 0;
  bar_->setValue(0);
  const CleanupResult r = CleanupScratchFiles(core_.programFolder(), [this](int done, int max) {
    core_.ProgressMax = max;
    core_.ProgressValue = done;
    bar_->setMaximum(qMax(max, 1));
    bar_->setValue(done);
  });
  // Nothing is reported: a file another program keeps open simply stays.
  failed_ = r.failed;
  bar_->hide();
  label1_->setText(QStringLiteral("Unloading Objects..."));
  label1_->repaint();
  label1_->setText(QStringLiteral("Unloading Internet-Components..."));
  label1_->repaint();
  if (main_) main_->stopTimers();
  accept();
}

void CleanupWindow::entfernen(const QString& fileName) {
  const QString path = core_.file(fileName);
  if (!QFile::remove(path) && QFile::exists(path)) failed_ << path;
  ++core_.ProgressValue;
  bar_->setValue(bar_->value() + 1);
}

}  // namespace zuv
