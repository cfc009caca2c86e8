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

// The tree-adding wizard ("cdwizard"): the device or directory to add, where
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

  // The icon lists, with every folder kind.
  void fillIconLists();
  // The choices kept in zuv.ini; saved on closing ("Save settings on exit"
  // decides whether the choices are written; the box itself always is).
  void LoadWizardSettings();
  void SaveWizardSettings();
  // Proposes the new parental folder's name from the device or directory,
  // while "Auto-retrieve from device/dir" is ticked.
  void AutoFolderName();
  // Sets the file walker's pattern from the pattern box; a pattern it cannot
  // use is reported and replaced by "*.*".
  void ApplyFilePattern();
  // Shows the page of the chosen tab.
  void ShowTabPage();

  // The drive list's drive text and the directory list's current path.
  QString driveText() const;
  QString dirPath() const;
  ScanPath dirScanPath() const;
  bool setDirPath(const QString& path);
  const FilePattern& walkerPattern() const { return pattern_; }

  // The controls' handlers (tests call them too).
  void addToCatalog();  // "Add to ZUV": the run, then the wizard closes
  void cancelWizard();  // "Cancel"
  // Another device was chosen: its directories are listed; a device that
  // cannot be read is reported and the previous one stays.
  void onDriveChosen();
  void onSubDirsOnlyToggled();     // the directory list shows only while ticked
  void onAutoNameToggled();        // ticked: the name is proposed at once
  void onParentalFolderToggled();  // the name and its options follow the box
  void onPatternOnlyToggled();     // the pattern and its button follow the box
  void onOwnDescriptionChosen();   // the description text can be edited
  void onDirectoryNameChosen();    // the description text is greyed
  void setAudioPattern();          // "Set pattern to audio-files only."
  // A name typed by the user is kept: the automatic name is switched off.
  void onParentalNameEdited();
  // Leaving the name box: a name no folder can have (one with "\") is
  // reported and cleared.
  void validateParentalName();

  // The controls.
  QTabBar* tabs = nullptr;                       // "General Options", "Enhanced Options"
  QWidget* generalPage = nullptr;                // the page of "General Options"
  QWidget* enhancedPage = nullptr;               // the page of "Enhanced Options"
  QCheckBox* subDirsOnly = nullptr;              // "Add selected sub-directories only:"
  QCheckBox* autoDetag = nullptr;                // "Auto-detag audio-files"
  QCheckBox* realFolders = nullptr;              // "Create real ZUV-folders for each directory scanned"
  QCheckBox* saveSettings = nullptr;             // "Save settings on exit"
  QCheckBox* autoName = nullptr;                 // "Auto-retrieve from device/dir"
  QCheckBox* parentalFolder = nullptr;           // "Create a new-parental-folder"
  QCheckBox* patternOnly = nullptr;              // "Only add files that match this pattern:"
  QLineEdit* parentalName = nullptr;             // the parental folder's name
  QLineEdit* patternEdit = nullptr;              // the pattern
  QLineEdit* descriptionEdit = nullptr;          // the own description
  QLabel* parentalNameLabel = nullptr;           // "Root-folder name:"
  QPushButton* audioPatternButton = nullptr;     // "Set pattern to audio-files only."
  QRadioButton* subDataOption = nullptr;         // "Add as sub-data of the selected ZUV-folder"
  QRadioButton* rootOption = nullptr;            // "Add as root-folder"
  QRadioButton* ownDescriptionOption = nullptr;  // "Set folder-description to the following text:"
  QRadioButton* directoryNameOption = nullptr;   // "Set folder-description to real directory-name"
  QComboBox* topIconBox = nullptr;               // the top-level folder's icon
  QComboBox* subIconBox = nullptr;               // the sub-folders' icon
  QComboBox* driveBox = nullptr;                 // the devices
  QTreeView* directoryTree = nullptr;            // the chosen device's directories
  QPushButton* addButton = nullptr;              // "Add to ZUV"
  QPushButton* cancelButton = nullptr;           // "Cancel"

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
