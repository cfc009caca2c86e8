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

  // The controls; their object names are the window's control names.
  QTabWidget* tabs_;                      // TabStrip1
  QWidget* pages_[4] = {};
  ElidedLabel* catalogLabel_;             // Label4 "Current ZUV:"
  QLabel* selectedLabel_;                 // Label5 "# Of Entries Selected:"
  QCheckBox* renameFilesBox_;             // Check10
  QCheckBox* renameNonAudioBox_;          // Check1
  QCheckBox* tagMp3sBox_;                 // Check9
  QCheckBox* removeEmptyBracketsBox_;     // Check6
  QCheckBox* removeSpacesBox_;            // Check5
  QCheckBox* removeDashesBox_;            // Check2
  QCheckBox* underscoreAsSpaceBox_;       // Check7
  QCheckBox* trackRenumberingBox_;        // Check8
  QCheckBox* noUnderscoreBox_;            // Check11
  QCheckBox* keepOldTagBox_;              // Check19
  QCheckBox* overwriteWithEmptyBox_;      // Check17
  QCheckBox* tagCommentBox_;              // Check16
  QCheckBox* tagYearBox_;                 // Check15
  QCheckBox* tagGenreBox_;                // Check14
  QCheckBox* tagTitleBox_;                // Check13
  QCheckBox* tagAlbumBox_;                // Check12
  QCheckBox* tagArtistBox_;               // Check4
  QCheckBox* saveSettingsBox_;            // Check3
  QButtonGroup* capitalsGroup_;
  QRadioButton* lowerCaseButton_;         // Option7
  QRadioButton* upperCaseButton_;         // Option6
  QRadioButton* wordCapitalsButton_;      // Option4
  QRadioButton* nameCapitalButton_;       // Option5
  QRadioButton* capitalsFromCatalogButton_;  // Option3
  QLineEdit* schemeEdit_;                 // Text2
  QPushButton* startButton_;              // FlatBttn1 "START !"
  QPushButton* cancelButton_;             // FlatBttn2 "Cancel"
  QPushButton* stepVariableButton_;       // FlatBttn3 "$C = Step Variable..."
};

}  // namespace quillset
