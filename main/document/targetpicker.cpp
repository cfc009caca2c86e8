/*
 * Asks the user where entries or a folder should go and hands the answer back as text in
 * CopyMoveTarget. prepare() loads the folder tree, selects a node, sets the mode and, in folder
 * mode, prunes the tree and preselects a target; exec() then waits for the user. confirm() writes
 * the answer, and done() wipes it for every result other than Accepted, so an empty string means
 * no target. The steps of prepare() depend on their order, because node numbers from the caller
 * refer to the tree before pruning.
 */
#include "targetpicker.h"

#include "dialogframe.h"
#include "foldertreemodel.h"

#include "catalog/folderops.h"
#include "program/core.h"
#include "settings/options.h"
#include "text/paths.h"
#include "text/text.h"

#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace zuv {

TargetPicker::TargetPicker(Core& core, QWidget* parent) : QDialog(parent), core_(core) {
  setObjectName(QStringLiteral("moving"));
  setWindowTitle(QStringLiteral("Select Target Location"));
  setModal(true);

  targetFrame = new QGroupBox(QStringLiteral("Target-Selection:"), this);
  targetFrame->setObjectName(QStringLiteral("Frame3"));
  rootOption = new QRadioButton(QStringLiteral("Root-Folder"), targetFrame);
  rootOption->setObjectName(QStringLiteral("Option2"));
  subFolderOption = new QRadioButton(QStringLiteral("Sub-Folder of a selected ZUV-folder:"), targetFrame);
  subFolderOption->setObjectName(QStringLiteral("Option1"));
  auto* frame = new QVBoxLayout(targetFrame);
  frame->addWidget(rootOption);
  frame->addWidget(subFolderOption);

  treePanel = new QWidget(this);
  treePanel->setObjectName(QStringLiteral("Picture1"));
  model_ = new FolderTreeModel(this);
  folderTree = new QTreeView(treePanel);
  folderTree->setObjectName(QStringLiteral("List2"));
  folderTree->setHeaderHidden(true);
  folderTree->setUniformRowHeights(true);
  folderTree->setSelectionMode(QAbstractItemView::SingleSelection);
  folderTree->setModel(model_);
  folderTree->setMinimumSize(353, 270);
  folderLabel = new QLabel(QStringLiteral("Status: n/a"), treePanel);
  folderLabel->setObjectName(QStringLiteral("Label1"));
  folderLabel->setTextFormat(Qt::PlainText);
  folderLabel->setMaximumWidth(353);
  okButton = new QPushButton(QStringLiteral("Ok"), treePanel);
  okButton->setObjectName(QStringLiteral("Command1"));
  cancelButton = new QPushButton(QStringLiteral("Cancel"), treePanel);
  cancelButton->setObjectName(QStringLiteral("command2"));
  okButton->setDefault(true);
  for (QPushButton* b : {okButton, cancelButton}) b->setMinimumWidth(73);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancelButton);
  buttons->addWidget(okButton);
  auto* panel = new QVBoxLayout(treePanel);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->addWidget(folderTree);
  panel->addWidget(folderLabel);
  panel->addLayout(buttons);
  auto* top = new QVBoxLayout(this);
  top->addWidget(targetFrame);
  top->addWidget(treePanel);
  // The window follows its layout's size hint, so it shrinks by itself when prepare() hides the
  // target frame in entry mode.
  top->setSizeConstraint(QLayout::SetFixedSize);
  UseFixedDialogFrame(this);

  setTabOrder(rootOption, subFolderOption);
  setTabOrder(subFolderOption, folderTree);
  setTabOrder(folderTree, okButton);
  setTabOrder(okButton, cancelButton);

  connect(okButton, &QPushButton::clicked, this, &TargetPicker::confirm);
  connect(cancelButton, &QPushButton::clicked, this, &TargetPicker::cancel);
  // toggled fires for both buttons when the choice changes, so only the one switched on acts. It
  // also fires for setChecked(), which is how preselectTarget() enables or greys the tree without
  // calling these handlers.
  connect(subFolderOption, &QRadioButton::toggled, this, [this](bool on) {
    if (on) subFolderTargetChosen();
  });
  connect(rootOption, &QRadioButton::toggled, this, [this](bool on) {
    if (on) topLevelTargetChosen();
  });
  connect(folderTree, &QTreeView::clicked, this, [this] { updateFolderLabel(); });
  // setModel() gives the view a new selection model, so this connection has to be made after it.
  // It covers keyboard moves and selections made by selectNode().
  connect(folderTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateFolderLabel(); });
  CopyMoveTarget.clear();
}

QString TargetPicker::pick(Core& core, QWidget* parent, const QString& filename, const QString& faction,
                           int selectedNode, const std::function<void(const QString&)>& plugStart) {
  TargetPicker dialog(core, parent);
  // Set before showing(), since the tree is rebuilt inside it and raises the event through this
  // function.
  dialog.plugStart = plugStart;
  return dialog.showing(filename, faction, selectedNode);
}

QString TargetPicker::showing(const QString& filename, const QString& faction, int selectedNode) {
  prepare(filename, faction, selectedNode);
  exec();
  return CopyMoveTarget;
}

// The order matters: the tree is loaded, then the caller's node is selected, and only then are
// nodes removed. A selectedNode of -1 or one past the end is ignored, and the node chosen by
// reloadFolderTree() stays selected.
void TargetPicker::prepare(const QString& filename, const QString& faction, int selectedNode) {
  core_.status(QStringLiteral("Building Tree-View..."));
  CopyMoveTarget.clear();
  // Lets done() store the option again when the same dialog object is prepared a second time.
  unloaded_ = false;
  model_->clear();
  reloadFolderTree(filename);
  if (selectedNode >= 0 && selectedNode < model_->nodeCount()) selectNode(selectedNode);
  updateFolderLabel();
  folderMode_ = faction == QLatin1String("folder");
  targetFrame->setVisible(folderMode_);
  if (folderMode_) {
    const IniValue last = core_.ReadIni(QString::fromLatin1(keys::LASTCMTARGET), defaults::LASTCMTARGET);
    // Only a stored number equal to 1 asks for a sub-folder; text or another number means the
    // root.
    const bool subFolder = last.isNumber() && last.number() == 1;
    // The folder being moved stays in the tree, nothing below it.
    const int moving = this->selectedNode();
    // preselectTarget() uses the same number on the pruned tree, so pruning must leave the number
    // of the moving folder itself valid.
    if (moving >= 0) model_->pruneChildren(moving);
    preselectTarget(moving, subFolder);
  }
  core_.status(QString());
}

QString TargetPicker::LastFolderTarget;

// Tests candidate targets with FolderMoveRefusal(), where an empty refusal means the move is
// possible. Must run after the tree is loaded and pruned, because the candidates are the nodes
// still in the model.
void TargetPicker::preselectTarget(int moving, bool subFolder) {
  if (moving < 0) {
    (subFolder ? subFolderOption : rootOption)->setChecked(true);
    return;
  }
  // The folders by their record paths, letter case aside, as the move
  // compares them.
  QHash<QString, int> nodeOfPath;
  // pathOf goes from node number to path and nodeOfPath goes back from case-folded path to node
  // number. If two nodes fold to the same path, the later one wins in the hash.
  std::vector<QString> pathOf(size_t(model_->nodeCount()));
  for (int n = 0; n < model_->nodeCount(); ++n) {
    pathOf[size_t(n)] = DecodeLine(model_->node(n).pathLine);
    nodeOfPath.insert(pathOf[size_t(n)].toCaseFolded(), n);
  }
  const QString source = pathOf[size_t(moving)];
  const auto inUse = [&nodeOfPath](const QString& path) { return nodeOfPath.contains(path.toCaseFolded()); };
  const auto takes = [&](const QString& target) { return FolderMoveRefusal(source, target, inUse).isEmpty(); };
  // Gives the node number for a path, or -1 when the path is empty, is not in this tree or refuses
  // the folder. A remembered path from another catalog therefore just falls through to the next
  // candidate.
  const auto folderTaking = [&](const QString& path) {
    const int n = path.isEmpty() ? -1 : nodeOfPath.value(FolderPathWithSlash(path).toCaseFolded(), -1);
    return n >= 0 && takes(pathOf[size_t(n)]) ? n : -1;
  };
  const bool rootTakes = takes(QStringLiteral("\\"));
  // The parent's parent: "" when the folder or its parent is at the top level.
  const QString parent = source.left(source.size() - LastPathPart(source).size() - 1);
  // Each step cuts the last name and its slash. For "Music\Rock\Live\" the parent is 16 - 4 - 1 =
  // 11 characters, "Music\Rock\", and the grandparent 11 - 4 - 1 = 6 characters, "Music\".
  const QString grandParent =
      parent.isEmpty() ? QString() : parent.left(parent.size() - LastPathPart(parent).size() - 1);

  // The option as stored where the move takes it. The folder in the tree:
  // the last one chosen, the parent's parent, else the first that takes it.
  bool root = !subFolder && rootTakes;
  // Tried even when the root is going to be chosen, so that a usable folder is already selected if
  // the user switches to the sub-folder option.
  int target = folderTaking(LastFolderTarget);
  if (target < 0) target = folderTaking(grandParent);
  // The search through all nodes is needed only when a folder must be found: one was asked for, or
  // the root refuses the move.
  if (target < 0 && !root)
    for (int n = 0; n < model_->nodeCount() && target < 0; ++n)
      if (n != moving && takes(pathOf[size_t(n)])) target = n;
  if (target < 0 && rootTakes) root = true;
  // With no place at all the folder itself stays chosen: Ok then says why.
  if (target >= 0) selectNode(target);
  (root ? rootOption : subFolderOption)->setChecked(true);
  // Needed when the selected node did not change, as the selection model then sends no signal to
  // refresh the label.
  updateFolderLabel();
}

// Raises the extension event, then fills the model while the tree is hidden. An unreadable file
// leaves an empty tree and a message, and the dialog still opens.
void TargetPicker::reloadFolderTree(const QString& filename) {
  if (plugStart) plugStart(QStringLiteral("ZUVREFRESHF"));
  core_.status(QStringLiteral("Refreshing Folder View..."));
  folderTree->hide();
  core_.ProgressValue = 0;
  // Only the folder section is read: the picker needs no entry.
  CatalogHead head;
  QString why;
  if (head.open(filename, &why)) {
    // The extra 1 keeps the maximum above zero for a catalog without records.
    core_.ProgressMax = qint64(head.records().size()) + 1;
    model_->rebuild(head.folderRecords(), head.bytes());
  } else {
    model_->clear();
    core_.prompter().tell(QStringLiteral("ZUV-Error"), QStringLiteral("Unable to read \"%1\": %2").arg(filename, why),
                          MsgIcon::Critical);
  }
  if (model_->nodeCount() > 0) selectNode(0);
  folderTree->show();
  core_.ProgressValue = 0;
  updateFolderLabel();
  core_.status(QString());
}

// Returns -1 when nothing is selected, which callers must test before asking the model for a node.
int TargetPicker::selectedNode() const {
  const QModelIndexList sel = folderTree->selectionModel()->selectedIndexes();
  return sel.isEmpty() ? -1 : model_->nodeOf(sel.first());
}

// Makes the node both current and selected, since selectedNode() reads the selection. Callers
// check that n lies within the model.
void TargetPicker::selectNode(int n) {
  const QModelIndex i = model_->indexOfNode(n);
  folderTree->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
  folderTree->scrollTo(i);
}

void TargetPicker::setFolderLabel(const QString& status) { folderLabel->setText(QStringLiteral("Folder: ") + status); }

void TargetPicker::updateFolderLabel() {
  const int n = selectedNode();
  if (model_->nodeCount() == 0 || n < 0) {
    setFolderLabel(QStringLiteral("None"));
    return;
  }
  const QString tag = model_->node(n).tag();
  QString text = model_->fullPath(n);
  // The last 8 characters of the tag are the folder ID and are not displayed. A tag of 11
  // characters shows its first 3 in brackets; one of 8 or fewer adds nothing.
  if (tag.size() > 8) text += QStringLiteral(" (") + tag.left(tag.size() - 8) + u')';
  setFolderLabel(text);
}

void TargetPicker::subFolderTargetChosen() {
  folderTree->setEnabled(true);
  folderLabel->setEnabled(true);
}

// Greys the tree but keeps its selection, so switching back to the sub-folder option finds the
// same folder.
void TargetPicker::topLevelTargetChosen() {
  folderTree->setEnabled(false);
  folderLabel->setEnabled(false);
}

// The root option is tested first because a folder usually remains selected in the greyed tree and
// would otherwise be taken as the answer.
void TargetPicker::confirm() {
  const int n = selectedNode();
  if (folderMode_ && rootOption->isChecked()) {
    CopyMoveTarget = QStringLiteral("\\");
  } else if (n < 0) {
    // No folder to choose (a catalog without folders): as a cancel.
    CopyMoveTarget.clear();
  } else if (!folderMode_) {
    CopyMoveTarget = model_->node(n).tag().right(8);
  } else {
    // The record's own path: for a folder whose parent has no record it
    // differs from the path the tree shows, and only it names the folder.
    CopyMoveTarget = DecodeLine(model_->node(n).pathLine);
    // Stored before the closing slash is ensured below; folderTaking() adds the slash itself when
    // it looks the path up.
    LastFolderTarget = CopyMoveTarget;
  }
  // An empty answer must stay empty because it stands for no target, and the root's "\" is not
  // doubled.
  if (!CopyMoveTarget.isEmpty() && !CopyMoveTarget.endsWith(u'\\')) CopyMoveTarget += u'\\';
  accept();
}

void TargetPicker::cancel() {
  CopyMoveTarget.clear();
  reject();
}

// accept() and reject() both end here, so this is the one place that stores the option. unloaded_
// limits that to one write per prepare(), and entry mode writes nothing because its options are
// hidden.
void TargetPicker::done(int result) {
  if (result != QDialog::Accepted) CopyMoveTarget.clear();
  if (!unloaded_ && folderMode_)
    core_.WriteIni(QString::fromLatin1(keys::LASTCMTARGET), subFolderOption->isChecked() ? 1 : 0);
  unloaded_ = true;
  QDialog::done(result);
}

}  // namespace zuv
