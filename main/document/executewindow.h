#pragma once
#include "fileopener.h"

#include "opening/openfailures.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QTimer;

namespace zuv {

class ChildWindow;
class Core;
class MissingFileDialog;

// ZUVPlay01, the execute window: opens the catalogued file of each selected
// row of the active child's entry list (a document window or the search
// window), one per step, through the desktop's default program; asks for the
// medium when a file is not where it was catalogued (MissingFileDialog).
// Shown modally by the commands "entry_execute" and "search_results_execute".
class ExecuteWindow : public QDialog {
  Q_OBJECT
 public:
  ExecuteWindow(Core& core, ChildWindow* active, OpeningEnvironment env = ProgramOpeningEnvironment(),
                QWidget* parent = nullptr);
  ~ExecuteWindow() override;

  // The mount point later missing files are looked for on first; set when the
  // user accepts the auto-redirection, kept until the program ends.
  static QString& RedirectDrive();

  // Public values.
  QString fullfilename;  // the file of the current step
  QByteArray read;       // the entry line of the current step

  // The run: yo starts it, fileme is one step, Executa hands a file on.
  void yo();
  void fileme();
  void Executa(const QString& file);
  void cancelRun();  // Cancel

  // State of the run.
  int ExecuteIndex = 0;  // 1-based: the next selected row a step takes
  int ExecuteCount = 0;  // selected rows taken so far
  bool SkipMissing = false;
  bool AbortOpening = false;
  bool running() const;

  // Controls.
  QLabel* fileLabel = nullptr;          // "File: " and the path
  QLabel* searchingLabel = nullptr;     // "Searching File..."
  QLabel* executingLabel = nullptr;     // "Executing file..."
  QProgressBar* progressBar = nullptr;  // Bar1
  QPushButton* cancelButton = nullptr;  // "Cancel"

  Core& core() const { return core_; }
  const OpeningEnvironment& environment() const { return env_; }
  // The missing-file dialog while it is shown (for tests), else null.
  MissingFileDialog* missingFileDialog() const;
  // Ends the run: no step follows, the active child's list is usable again.
  void finishRun();

 private:
  void enableList();
  void setFileLabel(const QString& path);
  Core& core_;
  QPointer<QWidget> activeWidget_;
  ChildWindow* active_;
  OpeningEnvironment env_;
  QList<QByteArray> lines_;  // the selected rows' entry lines, in row order
  QTimer* startTimer_ = nullptr;  // starts the run once the window shows
  QTimer* stepTimer_ = nullptr;   // one step per tick
  QStackedLayout* state_ = nullptr;  // "Searching File..." or "Executing file..."
  QPointer<MissingFileDialog> missing_;
  bool inStep_ = false;
  bool finished_ = false;
  // Files the desktop could not open in this run: told once, at its end.
  OpenFailureList failures_;
};

}  // namespace zuv
