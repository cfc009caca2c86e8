#pragma once
#include "zuv/catalogindex.h"

#include <QAbstractItemModel>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace zuv {

// One folder of the tree, built from one folder record.
struct FolderNode {
  QString name;        // last level of the record's path
  QString key;         // "#" and the folder ID
  QString tag;         // the folder text followed by the folder ID
  QString fullPath;    // names of the node and its ancestors joined by "\"
  QString fullPathLower;
  int image = 0;       // folder kind's image number (type character - 40)
  int parent = -1;     // node number of the parent, -1 for a root node
  int row = 0;         // position among its siblings
  QList<int> children; // node numbers, in the order added
  // The folder ID as the entry list compares it: the last 8 characters of
  // the tag; nothing when they cannot equal an entry's folder ID.
  std::optional<FolderKey> folderKey;
  QString folderId() const { return tag.right(8); }
};

// Builds the nodes of a folder tree from the folder section, in the order
// the tree adds them: the records sorted by their text without regard to
// case (so each folder is followed by the block of its sub-folders), each
// one placed under the folder whose path is its own minus the last level,
// compared without regard to case.
// A record whose parent folder has no record goes under the preceding
// folder of its level (or, at the start of a level, onto that level), so
// that every record gets a node.
std::vector<FolderNode> BuildFolderNodes(const std::vector<CatalogSnapshot::FolderRecord>& records);

// The folder tree's model: one item per folder node, in one column.
class FolderTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  enum Roles { KeyRole = Qt::UserRole + 1, TagRole, FullPathRole, NodeRole };
  using QAbstractItemModel::QAbstractItemModel;

  void rebuild(const std::vector<CatalogSnapshot::FolderRecord>& records);
  void clear();

  int nodeCount() const { return int(nodes_.size()); }
  const FolderNode& node(int n) const { return nodes_[size_t(n)]; }
  const std::vector<FolderNode>& nodes() const { return nodes_; }
  // Node number of an index (-1 for none) and the index of a node.
  int nodeOf(const QModelIndex& index) const;
  QModelIndex indexOfNode(int n) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  std::vector<FolderNode> nodes_;
  QList<int> roots_;
};

}  // namespace zuv
