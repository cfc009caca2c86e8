#pragma once
#include "catalog/catalogindex.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace zuv {

// One folder of the tree, built from one folder record. The record's lines
// are kept as they are read; the texts are made when they are shown.
struct FolderNode {
  QByteArrayView pathLine, textLine, idLine;
  int image = 0;    // folder kind's image number (type character - 40)
  int parent = -1;  // node number of the parent, -1 for a root node
  int row = 0;      // position among its siblings
  // The folder ID as the entry list compares it (the last 8 characters of
  // the tag); nothing when they cannot equal an entry's folder ID.
  std::optional<FolderKey> folderKey;

  QString name() const;      // last level of the record's path
  QString id() const;        // last 8 characters of the record
  QString key() const { return QLatin1Char('#') + id(); }
  QString tag() const;       // the folder text followed by the ID
  QString folderId() const { return tag().right(8); }
};

// The nodes in the order the tree adds them, with each node's children.
struct FolderTree {
  LargeVector<FolderNode> nodes;
  // The record each node was made from (its index in the records the tree
  // was built from): the records in the tree's order.
  std::vector<int> recordOf;
  std::vector<int> roots;
  std::vector<int> childStart;  // children of n: children[childStart[n] .. childStart[n + 1])
  std::vector<int> children;
  int childCount(int n) const { return childStart[size_t(n) + 1] - childStart[size_t(n)]; }
  int child(int n, int row) const { return children[size_t(childStart[size_t(n)] + row)]; }
  // The names of the node and its ancestors joined by "\".
  QString fullPath(int n) const;
};

// Builds the folder tree from the folder section, in the order the tree adds
// the folders: the records sorted by their text without regard to case (so
// each folder is followed by the block of its sub-folders), each one placed
// under the folder whose path is its own minus the last level, compared
// without regard to case. A record whose parent folder has no record goes
// under the preceding folder of its level (or, at the start of a level, onto
// that level), so that every record gets a node.
FolderTree BuildFolderNodes(const std::vector<CatalogSnapshot::FolderRecord>& records);

// The tree of records that are those of 'tree' with some of them gone, the
// others unchanged in their bytes and their order (a folder deleted with
// everything below it, or nothing changed): the same tree BuildFolderNodes
// makes of them, without sorting them again. Nothing when the records are
// not such (then BuildFolderNodes it is). 'tree' must still be readable (the
// bytes its nodes point into alive).
std::optional<FolderTree> FolderTreeAfterRemoval(const FolderTree& tree,
                                                 const std::vector<CatalogSnapshot::FolderRecord>& records);

// The folder tree's model: one item per folder node, in one column.
class FolderTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  enum Roles { KeyRole = Qt::UserRole + 1, TagRole, FullPathRole, NodeRole };
  using QAbstractItemModel::QAbstractItemModel;

  // The records are views into 'bytes', which the model keeps, together
  // with their owner when they belong to one (a snapshot's headBytes()).
  void rebuild(const std::vector<CatalogSnapshot::FolderRecord>& records, const QByteArray& bytes,
               std::shared_ptr<const void> owner = {});
  // The same with the tree already built from such records.
  void rebuild(FolderTree tree, const QByteArray& bytes, std::shared_ptr<const void> owner = {});
  // The tree of the records, taken from the one shown where the records are
  // its own with some of them gone (see FolderTreeAfterRemoval), else built.
  FolderTree treeOf(const std::vector<CatalogSnapshot::FolderRecord>& records) const;
  void clear();
  // Hides every folder below a node from the views; the nodes keep their
  // numbers. The next rebuild or clear shows all again.
  void pruneChildren(int n);
  int prunedNode() const { return pruned_; }

  int nodeCount() const { return int(tree_.nodes.size()); }
  const FolderNode& node(int n) const { return tree_.nodes[size_t(n)]; }
  const FolderTree& tree() const { return tree_; }
  QString fullPath(int n) const { return tree_.fullPath(n); }
  // Node number of an index (-1 for none) and the index of a node.
  int nodeOf(const QModelIndex& index) const;
  QModelIndex indexOfNode(int n) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Folders can be dragged (the views decide whether they let them).
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QByteArray bytes_;
  std::shared_ptr<const void> owner_;
  FolderTree tree_;
  int pruned_ = -1;
};

}  // namespace zuv
