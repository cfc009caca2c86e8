#pragma once
#include "context.h"
#include "quillsetsettings.h"
#include "renameengine.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace zuv {
class Prompter;
}

namespace quillset {

class ElidedLabel;

// The options window (Form1): the catalog context, what the run does, and
// START. The settings are loaded when it opens and saved when it closes
// (while "Save Settings" is ticked); closing also lets the lock go.
class OptionsWindow : public QDialog {
  Q_OBJECT
 public:
  OptionsWindow(QString renamerFolder, zuv::Prompter& prompter, ExtensionLockFile* lock = nullptr,
                QWidget* parent = nullptr);
  ~OptionsWindow() override;

  // The Load steps: settings into the controls, the first page, the catalog
  // context. False when there is no usable catalog: the message has been
  // shown and the window closed (settings saved, lock let go).
  bool load();

  void settingsloader();
  void settingssaver();
  void tabsetter();

  // The settings as the controls (and the step values) hold them.
  QuillsetSettings currentSettings() const;
  const QString& WorkingFilePath() const { return workingFile_; }
  qint64 selectedCount() const { return selectedCount_; }
  // Set by START: the engine of the run (for the caller to inspect).
  const RenameEngine& engine() const { return engine_; }

  // START: the check, then the worker window; the window closes after it.
  void start();

 public Q_SLOTS:
  void done(int result) override;

 private:
  QWidget* generalPage();
  QWidget* enhancedPage();
  QWidget* renamingPage();
  QWidget* taggingPage();
  QCheckBox* check(const char* name, const QString& caption, QWidget* parent);
  void unload();
  void updateStartButton();

  QString folder_;
  zuv::Prompter& prompter_;
  ExtensionLockFile* lock_;
  RenameEngine engine_;
  QString workingFile_;
  qint64 selectedCount_ = 0;
  qint64 stepStart_ = 0, stepSize_ = 1;
  int zeroRenumberLevel_ = 2;
  bool unloaded_ = false;
  bool running_ = false;

  QTabWidget* TabStrip1;
  QWidget* pages_[4] = {};
  ElidedLabel* Label4;
  QLabel* Label5;
  QCheckBox *Check1, *Check2, *Check3, *Check4, *Check5, *Check6, *Check7, *Check8, *Check9, *Check10, *Check11;
  QCheckBox *Check12, *Check13, *Check14, *Check15, *Check16, *Check17, *Check19;
  QButtonGroup* capitalsGroup_;
  QRadioButton *Option3, *Option4, *Option5, *Option6, *Option7;
  QLineEdit* Text2;
  QPushButton* FlatBttn1;
  QPushButton* FlatBttn2;
  QPushButton* FlatBttn3;
};

}  // namespace quillset
