/*
 * Opens the files behind the selected rows of a child window's list one at a time, driven by
 * timers instead of a loop so that events are handled between files. The start timer fires once
 * and calls yo, which takes the selected lines and starts the step timer. Each tick runs fileme,
 * which takes one line, looks for its file and passes it to Executa. When the lines are used up,
 * on Cancel, or when AbortOpening is found set after a file, finishRun closes the window and tells
 * the failures gathered on the way.
 */
#include "executewindow.h"

#include "childwindow.h"
#include "dialogframe.h"
#include "entrylistview.h"
#include "missingfiledialog.h"

#include "opening/catalogedfiles.h"
#include "program/core.h"
#include "program/prompter.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace zuv {

// One string shared by all execute windows, handed out by reference so that it can be set from
// outside; while it is empty, fileme tries no redirection.
QString& ExecuteWindow::RedirectDrive() {
  static QString drive;
  return drive;
}

ExecuteWindow::ExecuteWindow(Core& core, ChildWindow* active, OpeningEnvironment env, QWidget* parent)
    : QDialog(parent), core_(core), active_(active), env_(std::move(env)) {
  setObjectName(QStringLiteral("ZUVPlay01"));
  setWindowTitle(QStringLiteral("ZUV-Executer: Trying to open file for execution..."));
  setModal(true);
  // The QPointer turns null when the child's widget is destroyed, which the plain pointer active_
  // cannot do, so yo and enableList test it before they use active_.
  if (active_) activeWidget_ = active_->widget();

  fileLabel = new QLabel(QStringLiteral("File:"), this);
  fileLabel->setObjectName(QStringLiteral("Label1"));
  fileLabel->setTextFormat(Qt::PlainText);
  fileLabel->setMinimumWidth(420);
  searchingLabel = new QLabel(QStringLiteral("Searching File..."), this);
  searchingLabel->setObjectName(QStringLiteral("Label2"));
  executingLabel = new QLabel(QStringLiteral("Executing file..."), this);
  executingLabel->setObjectName(QStringLiteral("Label3"));
  progressBar = new QProgressBar(this);
  progressBar->setObjectName(QStringLiteral("Bar1"));
  progressBar->setTextVisible(false);
  cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("FlatBttn1"));
  cancelButton->setDefault(true);

  state_ = new QStackedLayout;
  state_->addWidget(searchingLabel);
  state_->addWidget(executingLabel);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(progressBar, 1);
  bottom->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fileLabel);
  layout->addLayout(state_);
  layout->addLayout(bottom);

  startTimer_ = new QTimer(this);
  startTimer_->setSingleShot(true);
  startTimer_->setInterval(1);
  stepTimer_ = new QTimer(this);
  stepTimer_->setInterval(1);
  connect(startTimer_, &QTimer::timeout, this, [this] {
    // Paints at once instead of queueing it, so the window has its contents before the first file
    // is looked for.
    repaint();
    yo();
  });
  connect(stepTimer_, &QTimer::timeout, this, &ExecuteWindow::fileme);
  connect(cancelButton, &QPushButton::clicked, this, &ExecuteWindow::cancelRun);
  // Its size never changes: the dialog frame, as every fixed window has.
  UseFixedDialogFrame(this);
  startTimer_->start();
}

ExecuteWindow::~ExecuteWindow() = default;

MissingFileDialog* ExecuteWindow::missingFileDialog() const { return missing_; }

// A run is waiting to start, between two steps, or inside one; the last needs inStep_, because
// fileme stops the step timer while it works.
bool ExecuteWindow::running() const { return !finished_ && (startTimer_->isActive() || stepTimer_->isActive() || inStep_); }

void ExecuteWindow::enableList() {
  if (activeWidget_ && active_)
    if (EntryListView* list = active_->entryListView()) list->setEnabled(true);
}

void ExecuteWindow::setFileLabel(const QString& path) {
  // Long paths are shortened in the middle, so both ends stay readable.
  const QString text = QStringLiteral("File: ") + path;
  fileLabel->setToolTip(text);
  // The lower bound of 420 matches the label's minimum width and serves while the layout has not
  // yet given the label its size.
  fileLabel->setText(fileLabel->fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(fileLabel->width(), 420)));
}

void ExecuteWindow::yo() {
  AbortOpening = false;
  SkipMissing = false;
  // Taken once: selecting other rows later does not change what this run opens.
  lines_ = activeWidget_ && active_ ? active_->selectedEntryLines() : QList<QByteArray>();
  const int n = int(lines_.size());
  ExecuteCount = 0;
  // One more than the files: with 3 files the bar runs to 4 and stands at 3 during the last one,
  // so it is not full before the run ends. With none the maximum is 1, since a range of 0 to 0
  // would show Qt's busy indicator.
  progressBar->setMaximum(n + 1);
  progressBar->setValue(0);
  if (n == 0) {
    // Nothing to open: the next step ends the run.
    enableList();
  } else {
    ExecuteIndex = 1;
  }
  finished_ = false;
  stepTimer_->start();
  progressBar->setValue(0);
}

void ExecuteWindow::fileme() {
  if (inStep_) return;
  // Steps never overlap, also while a question or the missing-file dialog is
  // open inside one.
  inStep_ = true;
  // Questions and dialogs opened in a step run their own event loop, in which the timer would go
  // on ticking.
  stepTimer_->stop();
  state_->setCurrentWidget(searchingLabel);
  read.clear();
  // With 3 lines, steps at index 1 to 3 take a line and the fourth, at 4, ends the run. With no
  // lines every index is out of range.
  if (ExecuteIndex < 1 || ExecuteIndex > lines_.size()) {
    inStep_ = false;
    finishRun();
    return;
  }
  read = lines_[ExecuteIndex - 1];
  // Moved on before the file is handled, so the next step takes the next line whatever happens to
  // this one.
  ++ExecuteIndex;
  ++ExecuteCount;
  progressBar->setValue(ExecuteCount);

  const CatalogedFile f = CatalogedFileOf(read);
  if (!f.fullPath.isEmpty()) {
    fullfilename = f.fullPath;
    setFileLabel(fullfilename);
    bool handled = false;
    // The catalogued place comes first, then the redirected one, then the dialog. A file that was
    // found counts as handled even if Executa does not open it: the dialog is for missing files.
    if (CatalogedFileExists(fullfilename)) {
      Executa(fullfilename);
      handled = true;
    } else if (SkipMissing) {
      handled = true;  // passed over, RedirectDrive is not tried either
    } else if (!RedirectDrive().isEmpty()) {
      const QString p = replaceme(fullfilename, RedirectDrive(), f.mediumId);
      if (CatalogedFileExists(p)) {
        Executa(p);
        handled = true;
      }
    }
    if (!handled) {
      // Lives on the stack for this one question; missing_ points to it just as long and must be
      // cleared before the block ends.
      MissingFileDialog dialog(*this, nullptr);
      missing_ = &dialog;
      dialog.showing(fullfilename, f.mediumId, f.mediumDescription);
      missing_ = nullptr;
    }
    if (AbortOpening) {
      inStep_ = false;
      finishRun();
      return;
    }
  }
  inStep_ = false;
  // The run may have been finished while the step was waiting in a dialog; starting the timer
  // again would revive it.
  if (!finished_) stepTimer_->start();
}

void ExecuteWindow::Executa(const QString& file) {
  state_->setCurrentWidget(executingLabel);
  // A medium may be gone since it was looked at (a question was open).
  if (!CatalogedFileExists(file)) {
    core_.prompter().tell(QStringLiteral("No File!"),
                          QStringLiteral("The file \"%1\" is no longer there; its medium may have been removed.")
                              .arg(file),
                          MsgIcon::Information);
    return;
  }
  // A catalog can name any file, also one from someone else: a program is
  // started only when the user says so.
  QString kind;
  // Declining is not a failure: nothing is added to failures_ and the run goes on with the next
  // file.
  if (MayStartProgram(file, &kind) &&
      !core_.prompter().askYesNoDefaultNo(
          QStringLiteral("Start Program?"),
          QStringLiteral("The file \"%1\" is a program or a script (%2): opening it would start it.\r\r"
                         "Start it only when you trust the catalog it comes from. Do you want to start it?")
              .arg(file, kind),
          MsgIcon::Exclamation))
    return;
  if (!env_.fileOpener().open(file)) failures_.add(file, LocalFileFailure(file));
}

// Can be reached from a step and from Cancel; finished_ is set before anything else, so a second
// call, even one made while the window closes, does nothing.
void ExecuteWindow::finishRun() {
  if (finished_) return;
  finished_ = true;
  startTimer_->stop();
  stepTimer_->stop();
  enableList();
  if (isVisible()) accept();
  // One message for the whole run, not one per file.
  if (!failures_.isEmpty()) {
    const QString text = failures_.message();
    // Emptied before the message is shown, so the same failures are not told again by a later run.
    failures_.clear();
    core_.prompter().tell(QLatin1String(kCannotOpenTitle), text, MsgIcon::Exclamation);
  }
}

// Ends as a completed run does: files already handed on stay open, failures so far are told, and
// the dialog's result is Accepted here too.
void ExecuteWindow::cancelRun() { finishRun(); }

}  // namespace zuv
