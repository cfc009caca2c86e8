#pragma once
#include <QDialog>
#include <QString>

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace zuv {

class Core;
class FolderTreeModel;

// moving, "Select Target Location": where selected entries go ("entry" mode)
// or below which folder a folder goes ("folder" mode). It shows its own tree,
// read from the working file's folder section, with the folder selected that
// the calling document window has selected.
//
// The answer (CopyMoveTarget), "" when cancelled or closed:
//   entry mode:  the chosen folder's 8-digit ID and "\"    ("00000012\")
//   folder mode: "\" for the top level, else the chosen folder's path and "\"
//                ("Music\Rock\"); the moving folder's own sub-folders are not
//                offered. The kind of target chosen is kept in LASTCMTARGET,
//                however the dialog is closed. It opens on a target the
//                folder can move to, of the kind last chosen where the move
//                takes it: the top level, or the last folder chosen, the
//                folder's parent's parent or the first folder that takes it.
//
//   QString target = TargetPicker::pick(core, this, cfn, "folder", view->selectedFolderNode(), plugStart);
class TargetPicker : public QDialog {
  Q_OBJECT
 public:
  explicit TargetPicker(Core& core, QWidget* parent = nullptr);

  // showing(filename, faction) in one call: a fresh dialog, shown modally.
  // selectedNode: the node number (position in the tree's order) selected in
  // the calling document window's tree, -1 for none. plugStart raises the
  // extension event of the tree rebuild ("ZUVREFRESHF").
  static QString pick(Core& core, QWidget* parent, const QString& filename, const QString& faction, int selectedNode,
                      const std::function<void(const QString&)>& plugStart = {});

  // Prepares the dialog (its tree, the preselection, the mode) and shows it
  // modally; returns CopyMoveTarget once it is closed.
  QString showing(const QString& filename, const QString& faction, int selectedNode);
  // showing() without the modal part.
  void prepare(const QString& filename, const QString& faction, int selectedNode);

  std::function<void(const QString&)> plugStart;
  QString CopyMoveTarget;
  // The folder last chosen in folder mode (its record path), for the whole
  // run: the next folder move offers it first.
  static QString LastFolderTarget;
  bool folderMode() const { return folderMode_; }

  void updateFolderLabel();
  void setFolderLabel(const QString& status);
  // Ok, Cancel and the two options.
  void confirm();
  void cancel();
  void subFolderTargetChosen();
  void topLevelTargetChosen();

  // Controls.
  QGroupBox* targetFrame = nullptr;
  QRadioButton* subFolderOption = nullptr;
  QRadioButton* rootOption = nullptr;
  QWidget* treePanel = nullptr;
  QTreeView* folderTree = nullptr;
  QLabel* folderLabel = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;
  FolderTreeModel* model() const { return model_; }

 protected:
  // Clears the target unless Ok chose it and, in folder mode, remembers
  // the option chosen, however the dialog closes.
  void done(int result) override;

 private:
  void reloadFolderTree(const QString& filename);
  // Folder mode: chooses a target that the folder with the node 'moving' can
  // be moved to (the option subFolder asks for a folder, else the top
  // level), so that Ok does not refuse at once.
  void preselectTarget(int moving, bool subFolder);
  int selectedNode() const;
  void selectNode(int n);
  Core& core_;
  FolderTreeModel* model_ = nullptr;
  bool folderMode_ = false;
  bool unloaded_ = false;
};

}  // namespace zuv
