#include "foldertreemodel.h"

#include "entryicons.h"
#include "zuv/catalog.h"
#include "zuv/paths.h"
#include "zuv/text.h"

#include <algorithm>

namespace zuv {

namespace {

struct Record {
  QString path, textLine, idLine, sortKey;
};

}  // namespace

std::vector<FolderNode> BuildFolderNodes(const std::vector<CatalogSnapshot::FolderRecord>& records) {
  // The records as one text each (path, LF, text line, LF, ID line), sorted
  // without regard to case.
  std::vector<Record> items;
  items.reserve(records.size());
  for (const auto& r : records) {
    Record it{DecodeLine(r.path), DecodeLine(r.text), DecodeLine(r.id), QString()};
    it.sortKey = (it.path + u'\n' + it.textLine + u'\n' + it.idLine).toCaseFolded();
    items.push_back(std::move(it));
  }
  std::stable_sort(items.begin(), items.end(), [](const Record& a, const Record& b) { return a.sortKey < b.sortKey; });

  std::vector<FolderNode> nodes;
  nodes.reserve(items.size());
  QList<int> roots;

  auto addNode = [&](const Record& r, int parent) {
    FolderNode n;
    const QString whole = r.path + u'\n' + r.textLine + u'\n' + r.idLine;
    const QString id = whole.right(8);
    const QString text = r.textLine.left(r.textLine.size() - 1);
    n.name = LastPathPart(r.path);
    n.key = QStringLiteral("#") + id;
    n.tag = text + id;
    n.image = r.textLine.isEmpty() ? 0 : int(r.textLine.back().unicode()) - kFolderIconBase;
    n.parent = parent;
    n.fullPath = parent < 0 ? n.name : nodes[size_t(parent)].fullPath + u'\\' + n.name;
    n.fullPathLower = n.fullPath.toLower();
    const QByteArray idBytes = EncodeLine(n.tag.right(8));
    n.folderKey = FolderKeyOf(idBytes);
    const int number = int(nodes.size());
    if (parent < 0) {
      n.row = int(roots.size());
      roots.append(number);
    } else {
      n.row = int(nodes[size_t(parent)].children.size());
      nodes[size_t(parent)].children.append(number);
    }
    nodes.push_back(std::move(n));
    return number;
  };

  // One level of the tree: its parent's path prefix and node, the path and
  // node processed last on it, and the path of the record that opened the
  // level below it. Kept on an explicit stack: malformed sections can nest
  // as deep as their longest path.
  struct Level {
    QString parentPath;
    int parentNode;
    QString prevPath;
    int prevNode;
    QString pendingPath;
  };
  std::vector<Level> stack;
  stack.push_back(Level{QString(), -1, QString(), -1, QString()});
  size_t pos = 0;
  while (!stack.empty()) {
    Level& level = stack.back();
    if (pos >= items.size()) {
      stack.pop_back();
      if (!stack.empty()) stack.back().prevPath = stack.back().pendingPath;
      continue;
    }
    const Record& r = items[pos];
    // Paths compare without regard to case, as folder paths do everywhere:
    // a case variant sorts among its relatives and must stay with them.
    if (!r.path.startsWith(level.parentPath, Qt::CaseInsensitive)) {
      // The record belongs to another level.
      stack.pop_back();
      if (!stack.empty()) stack.back().prevPath = stack.back().pendingPath;
      continue;
    }
    const QString rest = r.path.mid(level.parentPath.size());
    const bool deeper = !rest.isEmpty() && rest.left(rest.size() - 1).contains(u'\\');
    if (deeper && level.prevPath != level.parentPath) {
      // Two or more levels down: the folder processed last on this level
      // opens the next level.
      level.pendingPath = r.path;
      const Level below{level.prevPath, level.prevNode, level.prevPath, level.prevNode, QString()};
      stack.push_back(below);
      continue;
    }
    // One level down (or the same path): a node of this level. A deeper
    // record with nothing before it on its level (its parent folder has no
    // record) is placed here too.
    const int n = addNode(r, level.parentPath.isEmpty() ? -1 : level.parentNode);
    level.prevNode = n;
    level.prevPath = r.path;
    ++pos;
  }
  return nodes;
}

void FolderTreeModel::rebuild(const std::vector<CatalogSnapshot::FolderRecord>& records) {
  beginResetModel();
  nodes_ = BuildFolderNodes(records);
  roots_.clear();
  for (int i = 0; i < int(nodes_.size()); ++i)
    if (nodes_[size_t(i)].parent < 0) roots_.append(i);
  endResetModel();
}

void FolderTreeModel::clear() {
  beginResetModel();
  nodes_.clear();
  roots_.clear();
  endResetModel();
}

int FolderTreeModel::nodeOf(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return -1;
  return int(index.internalId());
}

QModelIndex FolderTreeModel::indexOfNode(int n) const {
  if (n < 0 || n >= int(nodes_.size())) return QModelIndex();
  return createIndex(nodes_[size_t(n)].row, 0, quintptr(n));
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return QModelIndex();
  const QList<int>& list = parent.isValid() ? nodes_[size_t(parent.internalId())].children : roots_;
  if (row >= list.size()) return QModelIndex();
  return createIndex(row, 0, quintptr(list[row]));
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return QModelIndex();
  return indexOfNode(nodes_[size_t(child.internalId())].parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  return parent.isValid() ? int(nodes_[size_t(parent.internalId())].children.size()) : int(roots_.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  const FolderNode& n = nodes_[size_t(index.internalId())];
  switch (role) {
    case Qt::DisplayRole:
      return n.name;
    case Qt::DecorationRole:
      return FolderTypeIcon(n.image);
    case KeyRole:
      return n.key;
    case TagRole:
      return n.tag;
    case FullPathRole:
      return n.fullPath;
    case NodeRole:
      return int(index.internalId());
    default:
      return QVariant();
  }
}

}  // namespace zuv
