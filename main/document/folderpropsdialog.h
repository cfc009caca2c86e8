#pragma once
#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zuv {

class Core;

// The answer of the folder properties dialog: the name ("" when cancelled),
// the folder text, the folder kind's image number and, when creating, whether
// the folder goes below the selected folder.
struct FolderProperties {
  QString name;
  QString text;
  int image = 10;
  bool subFolder = false;
};

// folderprops: names a folder, gives it a text and a kind (icon) and, when
// creating, chooses between the top level and a sub-folder of the selected
// folder. It never touches a catalog. One instance is kept loaded between
// uses (instance()); showing() prepares it completely, except that the
// target choice keeps its last state in properties mode.
class FolderPropsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit FolderPropsDialog(Core& core, QWidget* parent = nullptr);

  // The dialog of the program, made on first use with the given parent.
  static FolderPropsDialog& instance(Core& core, QWidget* parent);

  // Prepares the dialog and shows it modally; returns the answer once it is
  // hidden. treeHasNodes: the active document's folder tree has a folder (a
  // sub-folder can be chosen only then). multiselect is not used.
  FolderProperties showing(bool neu, const QString& foldername, const QString& description, int icon,
                           bool multiselect, bool treeHasNodes);
  // showing() without the modal part, for callers that show it themselves.
  void prepare(bool neu, const QString& foldername, const QString& description, int icon, bool treeHasNodes);
  // listnew: the 16 folder kinds, none selected.
  void listnew();

  // The answer values; showing() resets only FolderPropSubFolder, the others
  // keep their contents until Ok or Cancel sets them.
  QString FolderPropName;
  QString FolderPropText;
  int FolderPropImage = 0;
  bool FolderPropSubFolder = false;
  bool firsttime = false;

  FolderProperties answer() const { return {FolderPropName, FolderPropText, FolderPropImage, FolderPropSubFolder}; }

  // The "Ok" and "Cancel" buttons.
  void confirm();
  void cancel();

  // Controls.
  QLineEdit* nameEdit = nullptr;
  QLineEdit* descriptionEdit = nullptr;
  QComboBox* iconBox = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;
  QLabel* nameLabel = nullptr;
  QLabel* descriptionLabel = nullptr;
  QLabel* iconLabel = nullptr;
  QGroupBox* targetFrame = nullptr;
  QRadioButton* subFolderOption = nullptr;
  QRadioButton* rootOption = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void reject() override;  // Escape and the close box count as Cancel

 private:
  void dropLeadingBlanks();
  Core& core_;
};

}  // namespace zuv
