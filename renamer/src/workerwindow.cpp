#include "workerwindow.h"

#include "flatlook.h"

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

  Label3 = new QLabel(QStringLiteral("Preparing ZUV-Update-Buffer-Array..."), this);
  Label3->setObjectName(QStringLiteral("Label3"));
  setBold(Label3, true);
  Label2 = new QLabel(QStringLiteral("Preparing Entry-Buffer for Mass-Renaming...Please wait."), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  setBold(Label1, true);
  // A long path must not widen the window.
  Label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  for (QLabel* l : {Label1, Label2, Label3}) l->setTextFormat(Qt::PlainText);

  List1 = new QListWidget(this);
  List1->setObjectName(QStringLiteral("List1"));
  // Long lines scroll sideways instead of losing their ends; a long log is
  // laid out a batch at a time.
  List1->setLayoutMode(QListView::Batched);
  List1->setTextElideMode(Qt::ElideNone);
  List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Bar1 = new QProgressBar(this);
  Bar1->setObjectName(QStringLiteral("Bar1"));
  Bar1->setTextVisible(false);
  Bar1->setRange(0, 1);
  Bar1->setValue(0);
  FlatBttn1 = new QPushButton(QStringLiteral("Abort Operation"), this);
  FlatBttn1->setObjectName(QStringLiteral("FlatBttn1"));
  zuv::MakeFlatButton(FlatBttn1);
  // While the job runs, Return must not abort it by accident.
  FlatBttn1->setAutoDefault(false);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Bar1, 1);
  bottom->addWidget(FlatBttn1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label3);
  layout->addWidget(Label2);
  layout->addWidget(Label1);
  layout->addWidget(List1, 1);
  layout->addLayout(bottom);
  resize(620, 420);

  job_ = std::make_unique<RenamerJob>(renamerFolder, workingFile, engine, *this, prompter);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setSingleShot(true);
  Timer1->setInterval(1);
  Timer2 = new QTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setInterval(1);
  connect(Timer1, &QTimer::timeout, this, &WorkerWindow::startTick);
  connect(Timer2, &QTimer::timeout, this, &WorkerWindow::entryTick);
  connect(FlatBttn1, &QPushButton::clicked, this, &WorkerWindow::buttonClicked);
  Timer1->start();
}

WorkerWindow::~WorkerWindow() = default;

void WorkerWindow::startTick() {
  repaint();
  if (job_->startTick()) Timer2->start();
}

void WorkerWindow::entryTick() {
  // Entries for a few milliseconds per tick: big selections do not wait a
  // tick per file, and the window still paints and takes the button between.
  QElapsedTimer budget;
  budget.start();
  do {
    if (!job_->fileme()) {
      Timer2->stop();
      return;
    }
  } while (budget.elapsed() < kTickBudgetMs);
}

void WorkerWindow::buttonClicked() {
  if (Timer2->isActive()) {
    Timer2->stop();
    job_->fileme(true);
  }
  accept();
}

void WorkerWindow::reject() {
  // Closing by the frame or Escape ends a running job properly, too.
  Timer1->stop();
  if (Timer2->isActive()) {
    Timer2->stop();
    job_->fileme(true);
  }
  QDialog::reject();
}

void WorkerWindow::setHeadline(const QString& text, bool bold) {
  Label3->setText(text);
  setBold(Label3, bold);
}

void WorkerWindow::setSecondLine(const QString& text, bool bold) {
  Label2->setText(text);
  setBold(Label2, bold);
}

void WorkerWindow::setCurrent(const QString& text) { Label1->setText(text); }

void WorkerWindow::setProgress(qint64 value, qint64 max) {
  // The bar holds int values: big files count in larger units.
  barScale_ = 1;
  while (max / barScale_ > std::numeric_limits<int>::max()) barScale_ *= 1024;
  Bar1->setRange(0, int(max / barScale_));
  Bar1->setValue(int(value / barScale_));
}

void WorkerWindow::logLine(const QString& text) {
  List1->addItem(text);
  List1->setCurrentRow(List1->count() - 1);
}

void WorkerWindow::showFinished() {
  FlatBttn1->setText(QStringLiteral("OK"));
  FlatBttn1->setDefault(true);
  FlatBttn1->setFocus();
}

}  // namespace quillset
