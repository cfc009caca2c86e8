#pragma once
#include "context.h"
#include "quillsetsettings.h"
#include "renameengine.h"

#include <QDialog>

#include <array>
#include <vector>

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

// The options window: the catalog context, what the run does, and
// START. The settings are loaded when it opens and saved when it closes
// (while "Save Settings" is ticked); closing also lets the lock go.
class OptionsWindow : public QDialog {
  Q_OBJECT
 public:
  OptionsWindow(QString renamerFolder, zuv::Prompter& prompter, ExtensionLockFile* lock = nullptr,
                QWidget* parent = nullptr);
  ~OptionsWindow() override;

  // Opening: settings into the controls, the first page, the catalog
  // context. False when there is no usable catalog: the message has been
  // shown and the window closed (settings saved, lock let go).
  bool load();

  // quilcfg.ini into the controls, and the controls back into it.
  void loadSettings();
  void saveSettings();
  // Shows the page of the chosen tab.
  void showCurrentPage();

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
  // Each check box with the setting it holds; the capital-letter buttons in
  // the order of their mode numbers.
  struct CheckSetting {
    QCheckBox* OptionsWindow::*box;
    int QuillsetSettings::*value;
  };
  static const std::vector<CheckSetting>& checkSettings();
  std::array<QRadioButton*, 5> capitalButtons() const;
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

  // The controls (tests find them by their object names).
  QTabWidget* tabs_;
  QWidget* pages_[4] = {};
  ElidedLabel* catalogLabel_;             // "Current ZUV:"
  QLabel* selectedLabel_;                 // "# Of Entries Selected:"
  QCheckBox* renameFilesBox_;
  QCheckBox* renameNonAudioBox_;
  QCheckBox* tagMp3sBox_;
  QCheckBox* removeEmptyBracketsBox_;
  QCheckBox* removeSpacesBox_;
  QCheckBox* removeDashesBox_;
  QCheckBox* underscoreAsSpaceBox_;
  QCheckBox* trackRenumberingBox_;
  QCheckBox* noUnderscoreBox_;
  QCheckBox* keepOldTagBox_;
  QCheckBox* overwriteWithEmptyBox_;
  QCheckBox* tagCommentBox_;
  QCheckBox* tagYearBox_;
  QCheckBox* tagGenreBox_;
  QCheckBox* tagTitleBox_;
  QCheckBox* tagAlbumBox_;
  QCheckBox* tagArtistBox_;
  QCheckBox* saveSettingsBox_;
  QButtonGroup* capitalsGroup_;
  QRadioButton* lowerCaseButton_;
  QRadioButton* upperCaseButton_;
  QRadioButton* wordCapitalsButton_;
  QRadioButton* nameCapitalButton_;
  QRadioButton* capitalsFromCatalogButton_;
  QLineEdit* schemeEdit_;                 // the renaming scheme
  QPushButton* startButton_;              // "START !"
  QPushButton* cancelButton_;             // "Cancel"
  QPushButton* stepVariableButton_;       // "$C = Step Variable..."
};

}  // namespace quillset
