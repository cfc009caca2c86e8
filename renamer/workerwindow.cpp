#include "workerwindow.h"

#include "flatlook.h"
#include "windowicon.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace quillset {
namespace {
constexpr qint64 kTickBudgetMs = 8;
void setBold(QLabel* l, bool bold) {
  QFont f = l->font();
  if (f.bold() == bold) return;
  f.setBold(bold);
  l->setFont(f);
}
}  // namespace

WorkerWindow::WorkerWindow(const QString& renamerFolder, const QString& workingFile, RenameEngine& engine,
                           zuv::Prompter& prompter, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Quarnel ZUV Mass-Renamer/ID3-Tagger"));
  setWindowIcon(zuv::ProgramIcon());

  headline_ = new QLabel(QStringLiteral("Preparing ZUV-Update-Buffer-Array..."), this);
  headline_->setObjectName(QStringLiteral("Label3"));
  setBold(headline_, true);
  secondLine_ = new QLabel(QStringLiteral("Preparing Entry-Buffer for Mass-Renaming...Please wait."), this);
  secondLine_->setObjectName(QStringLiteral("Label2"));
  currentLabel_ = new QLabel(this);
  currentLabel_->setObjectName(QStringLiteral("Label1"));
  setBold(currentLabel_, true);
  // A long path must not widen the window.
  currentLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  for (QLabel* l : {currentLabel_, secondLine_, headline_}) l->setTextFormat(Qt::PlainText);

  log_ = new QListWidget(this);
  log_->setObjectName(QStringLiteral("List1"));
  // Long lines scroll sideways instead of losing their ends; a long log is
  // laid out a batch at a time.
  log_->setLayoutMode(QListView::Batched);
  log_->setTextElideMode(Qt::ElideNone);
  log_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("Bar1"));
  progress_->setTextVisible(false);
  progress_->setRange(0, 1);
  progress_->setValue(0);
  button_ = new QPushButton(QStringLiteral("Abort Operation"), this);
  button_->setObjectName(QStringLiteral("FlatBttn1"));
  zuv::MakeFlatButton(button_);
  // While the job runs, Return must not abort it by accident.
  button_->setAutoDefault(false);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(progress_, 1);
  bottom->addWidget(button_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(headline_);
  layout->addWidget(secondLine_);
  layout->addWidget(currentLabel_);
  layout->addWidget(log_, 1);
  layout->addLayout(bottom);
  resize(620, 420);

  job_ = std::make_unique<RenamerJob>(renamerFolder, workingFile, engine, *this, prompter);

  startTimer_ = new QTimer(this);
  startTimer_->setObjectName(QStringLiteral("Timer1"));
  startTimer_->setSingleShot(true);
  startTimer_->setInterval(1);
  entryTimer_ = new QTimer(this);
  entryTimer_->setObjectName(QStringLiteral("Timer2"));
  entryTimer_->setInterval(1);
  connect(startTimer_, &QTimer::timeout, this, &WorkerWindow::startTick);
  connect(entryTimer_, &QTimer::timeout, this, &WorkerWindow::entryTick);
  connect(button_, &QPushButton::clicked, this, &WorkerWindow::buttonClicked);
  startTimer_->start();
}

WorkerWindow::~WorkerWindow() = default;

void WorkerWindow::startTick() {
  repaint();
  if (job_->startTick()) entryTimer_->start();
}

void WorkerWindow::entryTick() {
  // Entries for a few milliseconds per tick: big selections do not wait a
  // tick per file, and the window still paints and takes the button between.
  QElapsedTimer budget;
  budget.start();
  do {
    if (!job_->step()) {
      entryTimer_->stop();
      return;
    }
  } while (budget.elapsed() < kTickBudgetMs);
}

void WorkerWindow::buttonClicked() {
  if (entryTimer_->isActive()) {
    entryTimer_->stop();
    job_->step(true);
  }
  accept();
}

void WorkerWindow::reject() {
  // Closing by the frame or Escape ends a running job properly, too.
  startTimer_->stop();
  if (entryTimer_->isActive()) {
    entryTimer_->stop();
    job_->step(true);
  }
  QDialog::reject();
}

void WorkerWindow::setHeadline(const QString& text, bool bold) {
  headline_->setText(text);
  setBold(headline_, bold);
}

void WorkerWindow::setSecondLine(const QString& text, bool bold) {
  secondLine_->setText(text);
  setBold(secondLine_, bold);
}

void WorkerWindow::setCurrent(const QString& text) { currentLabel_->setText(text); }

void WorkerWindow::setProgress(qint64 value, qint64 max) {
  // The bar holds int values: big files count in larger units.
  barScale_ = 1;
  while (max / barScale_ > std::numeric_limits<int>::max()) barScale_ *= 1024;
  progress_->setRange(0, int(max / barScale_));
  progress_->setValue(int(value / barScale_));
}

void WorkerWindow::logLine(const QString& text) {
  log_->addItem(text);
  log_->setCurrentRow(log_->count() - 1);
}

void WorkerWindow::showFinished() {
  button_->setText(QStringLiteral("OK"));
  button_->setDefault(true);
  button_->setFocus();
}

}  // namespace quillset
