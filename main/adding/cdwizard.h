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

  // The controls, by their names in the window.
  QTabBar* TabStrip1 = nullptr;
  QWidget* Picture1 = nullptr;
  QWidget* Picture2 = nullptr;
  QCheckBox* Check1 = nullptr;  // "Add selected sub-directories only:"
  QCheckBox* Check2 = nullptr;  // "Auto-detag audio-files"
  QCheckBox* Check3 = nullptr;  // "Create real ZUV-folders for each directory scanned"
  QCheckBox* Check4 = nullptr;  // "Save settings on exit"
  QCheckBox* Check5 = nullptr;  // "Auto-retrieve from device/dir"
  QCheckBox* Check6 = nullptr;  // "Create a new-parental-folder"
  QCheckBox* Check7 = nullptr;  // "Only add files that match this pattern:"
  QLineEdit* Text1 = nullptr;   // the parental folder's name
  QLineEdit* Text2 = nullptr;   // the pattern
  QLineEdit* Text3 = nullptr;   // the own description
  QLabel* Label2 = nullptr;
  QPushButton* FlatBttn1 = nullptr;  // "Set pattern to audio-files only."
  QRadioButton* Option1 = nullptr;   // "Add as sub-data of the selected ZUV-folder"
  QRadioButton* Option2 = nullptr;   // "Add as root-folder"
  QRadioButton* Option3 = nullptr;   // "Set folder-description to the following text:"
  QRadioButton* Option4 = nullptr;   // "Set folder-description to real directory-name"
  QComboBox* ImageCombo1 = nullptr;  // top-level icon
  QComboBox* ImageCombo2 = nullptr;  // sub-level icon
  QComboBox* Drive1 = nullptr;
  QTreeView* Dir1 = nullptr;
  QPushButton* command2 = nullptr;  // "Add to ZUV"
  QPushButton* command1 = nullptr;  // "Cancel"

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
