/*
 * Serves a view with a tree of directories that is read from disk one level at a time. Each valid
 * index carries a raw Node pointer and the invalid index stands for root_; nodeOf and indexOf
 * translate between the two. Only list() reads directories: the view reaches it through
 * canFetchMore and fetchMore, while the lookup by path calls it for the levels it crosses. The
 * other queries answer from the nodes already made. setRootPath drops the whole tree, so plain
 * indexes from before it must not be used again.
 */
#include "directorytreemodel.h"

#include "adding/directorylister.h"

#include <QApplication>
#include <QDir>
#include <QStyle>

namespace zuv {

DirectoryTreeModel::DirectoryTreeModel(QObject* parent) : QAbstractItemModel(parent) {
  // The style's folder icon: looking up an icon per directory could read it.
  if (qApp) folderIcon_ = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
  root_ = std::make_unique<Node>();
}

DirectoryTreeModel::~DirectoryTreeModel() = default;

void DirectoryTreeModel::setRootPath(const QString& path) {
  beginResetModel();
  root_ = std::make_unique<Node>();
  root_->path = ScanPath::fromText(path);
  root_->name = path;
  endResetModel();
}

QString DirectoryTreeModel::rootPath() const { return root_->path.text; }

DirectoryTreeModel::Node* DirectoryTreeModel::nodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

QModelIndex DirectoryTreeModel::indexOf(Node* node) const {
  // Null gives the invalid index just as the root does, so asking for the root's own parent is
  // harmless.
  return node == root_.get() || !node ? QModelIndex() : createIndex(node->row, 0, node);
}

void DirectoryTreeModel::list(Node* node, bool announce) {
  if (node->listed) return;
  // Set before reading, so a directory is tried once: canFetchMore turns false even when the
  // listing fails.
  node->listed = true;
  QList<DirectoryName> subdirs;
  if (node->path.native.isEmpty() || !ListSubdirectories(node->path.native, subdirs)) return;
  if (subdirs.isEmpty()) {
    // The expander the view showed goes away.
    if (announce && node != root_.get()) {
      const QModelIndex i = indexOf(node);
      Q_EMIT dataChanged(i, i);
    }
    return;
  }
  // The view must hear of the rows before children changes. The last row is inclusive: three
  // sub-directories announce rows 0 to 2.
  if (announce) beginInsertRows(indexOf(node), 0, int(subdirs.size()) - 1);
  node->children.reserve(size_t(subdirs.size()));
  for (const DirectoryName& d : subdirs) {
    auto child = std::make_unique<Node>();
    // Bytes and text are joined side by side, without doubling the slash of the file system root:
    // "/" and "usr" give "/usr".
    child->path.native = node->path.native.endsWith('/') ? node->path.native + d.native
                                                         : node->path.native + '/' + d.native;
    child->path.text = (node->path.text.endsWith(u'/') ? node->path.text : node->path.text + u'/') + d.text;
    child->name = d.text;
    child->parent = node;
    // The size before the push is the new child's position. Children are not reordered or removed
    // later, so the row stays right.
    child->row = int(node->children.size());
    node->children.push_back(std::move(child));
  }
  if (announce) endInsertRows();
}

QString DirectoryTreeModel::filePath(const QModelIndex& index) const { return nodeOf(index)->path.text; }

ScanPath DirectoryTreeModel::scanPath(const QModelIndex& index) const { return nodeOf(index)->path; }

QModelIndex DirectoryTreeModel::index(const QString& path) {
  const QString rootText = QDir::cleanPath(root_->path.text);
  const QString wanted = QDir::cleanPath(path);
  if (rootText.isEmpty() || wanted == rootText) return QModelIndex();
  const QString prefix = rootText.endsWith(u'/') ? rootText : rootText + u'/';
  // The slash ending the prefix keeps siblings out: with root "/home", "/home/a/b" leaves the
  // parts "a" and "b", while "/homework" is refused.
  if (!wanted.startsWith(prefix)) return QModelIndex();
  Node* node = root_.get();
  for (const QString& part : wanted.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts)) {
    list(node, true);
    Node* next = nullptr;
    for (const auto& c : node->children)
      if (c->name == part) {
        next = c.get();
        break;
      }
    if (!next) return QModelIndex();
    node = next;
  }
  return indexOf(node);
}

QModelIndex DirectoryTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const Node* p = nodeOf(parent);
  if (column != 0 || row < 0 || size_t(row) >= p->children.size()) return QModelIndex();
  return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex DirectoryTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return QModelIndex();
  return indexOf(nodeOf(child)->parent);
}

int DirectoryTreeModel::rowCount(const QModelIndex& parent) const {
  // By Qt's convention only column 0 has children. Before fetchMore the count is 0 even where
  // hasChildren says true.
  if (parent.column() > 0) return 0;
  return int(nodeOf(parent)->children.size());
}

int DirectoryTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant DirectoryTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  const Node* n = nodeOf(index);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return n->name;
    case Qt::DecorationRole:
      return folderIcon_;
    default:
      return QVariant();
  }
}

bool DirectoryTreeModel::hasChildren(const QModelIndex& parent) const {
  const Node* n = nodeOf(parent);
  // Until a directory is opened it may have sub-directories.
  return n->listed ? !n->children.empty() : !n->path.native.isEmpty();
}

bool DirectoryTreeModel::canFetchMore(const QModelIndex& parent) const {
  const Node* n = nodeOf(parent);
  return !n->listed && !n->path.native.isEmpty();
}

void DirectoryTreeModel::fetchMore(const QModelIndex& parent) { list(nodeOf(parent), true); }

}  // namespace zuv
