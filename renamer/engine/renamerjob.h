#pragma once
#include "renameengine.h"

#include "files/linereader.h"

#include <QFile>
#include <QString>

namespace zuv {
class Prompter;
}

namespace quillset {

// What the worker window shows; the job tells it what changed.
class WorkerView {
 public:
  virtual ~WorkerView() = default;
  virtual void setHeadline(const QString& text, bool bold) = 0;    // the top line
  virtual void setSecondLine(const QString& text, bool bold) = 0;  // the line below it
  virtual void setCurrent(const QString& text) = 0;                // the file at work
  virtual void setProgress(qint64 value, qint64 max) = 0;          // the progress bar
  virtual void logLine(const QString& text) = 0;                   // one more line of the log
  virtual void showFinished() = 0;                                 // the button reads "OK"
};

// One mass-renaming and tagging job over the selected entries: a start, one
// entry per step (the window's timer calls step), and the end with the
// catalog update and the summary.
class RenamerJob {
 public:
  RenamerJob(QString renamerFolder, QString workingFile, RenameEngine& engine, WorkerView& view,
             zuv::Prompter& prompter);

  // The start tick: the headline, the counters cleared, then openSelection.
  // True when entry steps are to follow.
  bool startTick();
  // selected.zui opened and its two header lines skipped.
  bool openSelection();
  // One entry step; with stopNow the job ends at once. False once the job has
  // finished (the step after the last entry finishes it): the catalog update
  // for what was renamed, the summary and the finished look, once only.
  bool step(bool stopNow = false);

  bool running() const { return running_; }
  bool finished() const { return finished_; }
  int updated() const { return updated_; }
  QString scratchPath() const;

 private:
  void processLine(const QByteArray& line);
  void finish();
  void updateCatalog();
  // The finished look: "COMPLETED!", "Ready..." and the "OK" button.
  void showCompleted();
  void log(const QString& text) { view_.logLine(text); }

  QString folder_;
  QString workingFile_;
  RenameEngine& engine_;
  WorkerView& view_;
  zuv::Prompter& prompter_;
  QFile selected_;
  zuv::LineReader reader_;
  qint64 lineNumber_ = 0;
  qint64 max_ = 1;
  int updated_ = 0;
  bool running_ = false;
  bool finished_ = false;
  bool firstStep_ = true;
};

}  // namespace quillset
