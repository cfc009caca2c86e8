#pragma once
#include "adding/drives.h"
#include "adding/filepattern.h"
#include "adding/treeadding.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class QTreeView;

namespace zuv {

class Core;
class DirectoryTreeModel;

// The tree-adding wizard (cdwizard): the device or directory to add, where
// its folders go, how they are named, described and drawn, and which files
// are taken. "Add to ZUV" runs the tree-adding run on the active document.
// The options are kept in zuv.ini between uses.
class CdWizard : public QDialog {
  Q_OBJECT
 public:
  // What the wizard reaches outside itself; tests give their own.
  struct Environment {
    FileScanner scanner;                      // empty: the program's scanner
    std::function<QList<Drive>()> drives;     // empty: the mounted volumes
    QString currentDrive;                     // "": the drive of the working folder
  };

  explicit CdWizard(Core& core, QWidget* parent = nullptr, Environment env = {});
  ~CdWizard() override;

  // Public procedures.
  void iconloading();
  void LoadWizardSettings();
  void SaveWizardSettings();
  void AutoFolderName();
  // Sets the file walker's pattern from the pattern box; a pattern it cannot
  // use is reported and replaced by "*.*".
  void ApplyFilePattern();
  void ShowTabPage();

  // The drive list's drive text and the directory list's current path.
  QString driveText() const;
  QString dirPath() const;
  ScanPath dirScanPath() const;
  bool setDirPath(const QString& path);
  const FilePattern& walkerPattern() const { return pattern_; }

  // Event handlers that tests and the controls call.
  void command2_Click();  // "Add to ZUV"
  void command1_Click();  // "Cancel"
  void Drive1_Change();
  void Dir1_Change();
  void Check1_Click();
  void Check5_Click();
  void Check6_Click();
  void Check7_Click();
  void Option3_Click();
  void Option4_Click();
  void FlatBttn1_Click();
  void Text1_Change();
  void Text1_LostFocus();
  void Text2_LostFocus();

  // The controls, with their names in the window.
  QTabBar* tabs = nullptr;                       // TabStrip1: "General Options", "Enhanced Options"
  QWidget* generalPage = nullptr;                // Picture1
  QWidget* enhancedPage = nullptr;               // Picture2
  QCheckBox* subDirsOnly = nullptr;              // Check1: "Add selected sub-directories only:"
  QCheckBox* autoDetag = nullptr;                // Check2: "Auto-detag audio-files"
  QCheckBox* realFolders = nullptr;              // Check3: "Create real ZUV-folders for each directory scanned"
  QCheckBox* saveSettings = nullptr;             // Check4: "Save settings on exit"
  QCheckBox* autoName = nullptr;                 // Check5: "Auto-retrieve from device/dir"
  QCheckBox* parentalFolder = nullptr;           // Check6: "Create a new-parental-folder"
  QCheckBox* patternOnly = nullptr;              // Check7: "Only add files that match this pattern:"
  QLineEdit* parentalName = nullptr;             // Text1: the parental folder's name
  QLineEdit* patternEdit = nullptr;              // Text2: the pattern
  QLineEdit* descriptionEdit = nullptr;          // Text3: the own description
  QLabel* parentalNameLabel = nullptr;           // Label2: "Root-folder name:"
  QPushButton* audioPatternButton = nullptr;     // FlatBttn1: "Set pattern to audio-files only."
  QRadioButton* subDataOption = nullptr;         // Option1: "Add as sub-data of the selected ZUV-folder"
  QRadioButton* rootOption = nullptr;            // Option2: "Add as root-folder"
  QRadioButton* ownDescriptionOption = nullptr;  // Option3: "Set folder-description to the following text:"
  QRadioButton* directoryNameOption = nullptr;   // Option4: "Set folder-description to real directory-name"
  QComboBox* topIconBox = nullptr;               // ImageCombo1: top-level icon
  QComboBox* subIconBox = nullptr;               // ImageCombo2: sub-level icon
  QComboBox* driveBox = nullptr;                 // Drive1
  QTreeView* directoryTree = nullptr;            // Dir1
  QPushButton* addButton = nullptr;              // command2: "Add to ZUV"
  QPushButton* cancelButton = nullptr;           // command1: "Cancel"

 protected:
  void done(int result) override;

 private:
  void build();
  void setDriveRoot(const QString& root);
  bool selectDrive(const QString& root);
  TreeAddOptions runOptions() const;

  Core& core_;
  Environment env_;
  QList<Drive> drives_;
  QString driveRoot_;
  DirectoryTreeModel* dirModel_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  FilePattern pattern_;
  bool saved_ = false;
  bool loading_ = false;
};

// "Set pattern to audio-files only." writes this (with the blank as it stands).
extern const char* const kAudioFilePattern;

}  // namespace zuv
