#include "documentview.h"

#include "foldertreemodel.h"
#include "targetpicker.h"
#include "catalog/folderops.h"
#include "text/text.h"

// The folder commands of a document window: create, delete, edit and move a
// folder, each a rewrite of the working file's folder section followed by a
// rebuild of the tree.

namespace zuv {

FolderProperties DocumentView::askFolderProperties(bool neu, const QString& name, const QString& text, int icon) {
  const bool nodes = treeModel_->nodeCount() > 0;
  if (hooks.folderProperties) return hooks.folderProperties(neu, name, text, icon, nodes);
  return FolderPropsDialog::instance(core_, window()).showing(neu, name, text, icon, false, nodes);
}

QString DocumentView::askTarget(const QString& faction) {
  if (hooks.pickTarget) return hooks.pickTarget(workingFile_, faction);
  return TargetPicker::pick(core_, window(), workingFile_, faction, selectedFolderNode(),
                            [this](const QString& e) { plugStart(e); });
}

FolderCommandResult DocumentView::rewriteFolders(const std::function<FolderCommandResult()>& command,
                                                 bool entriesKept) {
  const auto before = entriesKept && index_.isCurrent(workingFile_) ? index_.last() : nullptr;
  FolderCommandResult r = command();
  if (r.done() && before) {
    if (auto after = before->withRewrittenFolders(workingFile_)) {
      index_.adopt(after);
      // The rows stand where they stood, read from the rewritten file.
      if (listModel_->snapshot() == before) listModel_->replaceSnapshot(after);
      preparePending_ = std::move(after);
    }
  }
  return r;
}

bool DocumentView::folderCommandDone(const FolderCommandResult& r) {
  if (r.outcome == FolderCommandResult::Refused && !r.message.isEmpty())
    core_.prompter().tell(QStringLiteral("Error"), r.message, MsgIcon::Critical);
  else if (r.outcome == FolderCommandResult::Failed)
    core_.prompter().tell(QStringLiteral("ZUV-Error"),
                          QStringLiteral("The folders of \"%1\" could not be changed: %2. The file is as it was.")
                              .arg(workingFile_, r.message),
                          MsgIcon::Critical);
  return r.done();
}

QString DocumentView::recordPathOfNode(int node) const {
  if (node < 0 || node >= treeModel_->nodeCount()) return QString();
  return FolderPathWithSlash(DecodeLine(treeModel_->node(node).pathLine));
}

int DocumentView::nodeOfFolderId(const QString& id) const {
  for (int n = 0; n < treeModel_->nodeCount(); ++n)
    if (treeModel_->node(n).folderId() == id) return n;
  return -1;
}

int DocumentView::nodeOfFullPath(const QString& fullPath) const {
  for (int n = 0; n < treeModel_->nodeCount(); ++n)
    if (treeModel_->fullPath(n).compare(fullPath, Qt::CaseInsensitive) == 0) return n;
  return -1;
}

void DocumentView::createFolder() {
  const FolderProperties a = askFolderProperties(true, QStringLiteral("New Empty Folder"), QString(), 1);
  if (a.name.isEmpty()) return;
  QString parent;
  const int sel = selectedFolderNode();
  if (treeModel_->nodeCount() > 0 && a.subFolder && sel >= 0) {
    parent = recordPathOfNode(sel);
    expandSelectedAfterRefresh = true;
  }
  if (!folderCommandDone(rewriteFolders(
          [&] { return CreateFolder(core_, workingFile_, parent, a.name, a.text, a.image); }, true)))
    return;
  plugStart(QStringLiteral("FOLDERCREATE"));
  // The entries are untouched: the list keeps its rows.
  refreshFoldersKeepingList();
}

int DocumentView::nodeAfterRemoval(int node) const {
  // As a tree control does: the next sibling (which then takes the removed
  // node's place in the order), else the one before, else the parent.
  const FolderTree& t = treeModel_->tree();
  const int parent = t.nodes[size_t(node)].parent;
  const int row = t.nodes[size_t(node)].row;
  const int siblings = parent < 0 ? int(t.roots.size()) : t.childCount(parent);
  if (row + 1 < siblings) return node;
  if (row > 0) return parent < 0 ? t.roots[size_t(row - 1)] : t.child(parent, row - 1);
  return parent;
}

void DocumentView::deleteFolder() {
  const int sel = selectedFolderNode();
  if (treeModel_->nodeCount() == 0 || sel < 0) return;
  if (!core_.prompter().askYesNo(QStringLiteral("ZUV"),
                                 QStringLiteral("Are you sure that you want delete the selected Folder,\r"
                                                "all its Sub-Folders and ALL contained entries?"),
                                 MsgIcon::None))
    return;
  status(QStringLiteral("Deleting selected folder(s)..."));
  status(QStringLiteral("Searching and deleting contained files..."));
  const FolderCommandResult r =
      DeleteFolder(core_, workingFile_, recordPathOfNode(sel), [this](qint64 done, qint64 total) {
        core_.ProgressMax = total + 1;
        core_.ProgressValue = done;
        core_.reportProgress();
      });
  core_.ProgressValue = 0;
  if (!folderCommandDone(r)) {
    status(QString());
    return;
  }
  // The rebuild keeps the selection by its place in the tree's order.
  const int next = nodeAfterRemoval(sel);
  if (next >= 0) selectFolderNode(next);
  else treeModel_->clear();
  plugStart(QStringLiteral("ZUVFOLDERDEL"));
  reloadFolderTree(workingFile_);
  showEntries();
}

void DocumentView::editFolderProperties() {
  const int sel = selectedFolderNode();
  if (treeModel_->nodeCount() == 0 || sel < 0) return;
  const FolderNode& node = treeModel_->node(sel);
  const QString tag = node.tag();
  const QString id = tag.right(8);
  const QString path = recordPathOfNode(sel);
  const FolderProperties a =
      askFolderProperties(false, node.name(), tag.left(std::max<qsizetype>(tag.size() - 8, 0)), node.image);
  if (a.name.isEmpty()) return;
  if (!folderCommandDone(
          rewriteFolders([&] { return EditFolder(core_, workingFile_, path, id, a.name, a.text, a.image); }, true)))
    return;
  refreshFoldersKeepingList();
}

void DocumentView::refreshFoldersKeepingList() {
  keepListRows_ = true;
  reloadFolderTree(workingFile_);
  keepListRows_ = false;
}

void DocumentView::moveFolder() {
  status(QStringLiteral("Preparing the \"Move Folder\"-Dialogue."));
  const int sel = selectedFolderNode();
  if (treeModel_->nodeCount() == 0 || sel < 0) {
    status(QString());
    return;
  }
  const QString source = recordPathOfNode(sel);
  CopyMoveTarget = askTarget(QStringLiteral("folder"));
  if (CopyMoveTarget.isEmpty()) {
    status(QString());
    return;
  }
  if (!moveFolderTo(source)) return;
  // Rebuilt from nothing: the first folder, then the target, is selected.
  treeModel_->clear();
  reloadFolderTree(workingFile_);
  selectFolderByPath(CopyMoveTarget);
  // The label follows the folder the tree now selects, whose entries follow.
  updateFolderLabel();
  showEntries();
}

bool DocumentView::moveFolderTo(const QString& source) {
  status(QStringLiteral("Moving Folder..."));
  const FolderCommandResult r =
      rewriteFolders([&] { return MoveFolder(core_, workingFile_, source, CopyMoveTarget); }, true);
  status(QString());
  if (!folderCommandDone(r)) return false;
  if (CopyMoveTarget == QLatin1String("\\")) CopyMoveTarget.clear();
  plugStart(QStringLiteral("ZUVFOLDERMOVE"));
  return true;
}

void DocumentView::moveDraggedFolder() {
  // The dragged folder by its record: the tree may show it elsewhere.
  const int node = nodeOfFullPath(MoveSourcePath);
  const QString source = node >= 0 ? recordPathOfNode(node) : FolderPathWithSlash(MoveSourcePath);
  if (CopyMoveTarget.isEmpty() || !moveFolderTo(source)) return;
  MovedFolderPath = CopyMoveTarget;
  // The tree is never left empty for the end of the drag to refill: it is
  // rebuilt here, with the target selected.
  treeModel_->clear();
  reloadFolderTree(workingFile_);
  selectFolderByPath(MovedFolderPath);
  updateFolderLabel();
  showEntries();
}

}  // namespace zuv
