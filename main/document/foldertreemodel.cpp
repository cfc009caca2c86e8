#include "foldertreemodel.h"

#include "entryicons.h"
#include "catalog/catalog.h"
#include "parallel/threadpool.h"
#include "text/paths.h"
#include "text/text.h"

#include <algorithm>
#include <cstring>

namespace zuv {

namespace {

inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

bool IsAscii(QByteArrayView b) {
  const char* p = b.data();
  const qsizetype n = b.size();
  qsizetype i = 0;
  quint64 high = 0;
  for (; i + 8 <= n; i += 8) {
    quint64 w;
    std::memcpy(&w, p + i, 8);
    high |= w;
  }
  for (; i < n; ++i) high |= static_cast<unsigned char>(p[i]);
  return (high & 0x8080808080808080ULL) == 0;
}

// A record's text for the tree's order: its three lines joined by LF and
// folded to lower case. ASCII records are read in place (their folded text is
// their bytes with A-Z lowered); the others keep their decoded, case-folded
// text. Either way the order is that of the folded texts' UTF-16 units.
struct FoldedText {
  QByteArrayView parts[3];        // path, text, ID
  const QString* wide = nullptr;  // set for a record that is not ASCII
};

// Walks a folded text unit by unit: -1 past its end.
class FoldedCursor {
 public:
  FoldedCursor(const FoldedText& t, qsizetype skip) : t_(t), i_(skip) {}
  int next() {
    if (t_.wide) return i_ < t_.wide->size() ? t_.wide->at(i_++).unicode() : -1;
    while (s_ < 3) {
      if (i_ < t_.parts[s_].size()) return static_cast<unsigned char>(Lower(t_.parts[s_][i_++]));
      i_ = 0;
      if (s_++ < 2) return '\n';
    }
    return -1;
  }

 private:
  const FoldedText& t_;
  int s_ = 0;
  qsizetype i_;
};

// How many bytes two texts share at their start, eight at a time.
qsizetype CommonPrefix(const char* x, const char* y, qsizetype n) {
  qsizetype i = 0;
  for (; i + 8 <= n; i += 8) {
    quint64 a, b;
    std::memcpy(&a, x + i, 8);
    std::memcpy(&b, y + i, 8);
    if (a != b) return i + (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? qCountTrailingZeroBits(a ^ b) : qCountLeadingZeroBits(a ^ b)) / 8;
  }
  while (i < n && x[i] == y[i]) ++i;
  return i;
}

int CompareFolded(const FoldedText& a, const FoldedText& b) {
  // Two ASCII paths usually differ early or one is the other's beginning:
  // the bytes they share unchanged are passed over at once.
  qsizetype same = 0;
  if (!a.wide && !b.wide) {
    const QByteArrayView x = a.parts[0], y = b.parts[0];
    const qsizetype n = std::min(x.size(), y.size());
    same = CommonPrefix(x.data(), y.data(), n);
    if (same < n) {
      const char cx = Lower(x[same]), cy = Lower(y[same]);
      if (cx != cy) return static_cast<unsigned char>(cx) < static_cast<unsigned char>(cy) ? -1 : 1;
    }
  }
  FoldedCursor ca(a, same), cb(b, same);
  for (;;) {
    const int ua = ca.next();
    const int ub = cb.next();
    if (ua != ub) return ua < ub ? -1 : 1;
    if (ua < 0) return 0;
  }
}

// Case-insensitive prefix test on paths (ASCII letters folded; other
// characters compare exactly).
bool StartsWithNoCase(QByteArrayView path, QByteArrayView prefix) {
  if (prefix.size() > path.size()) return false;
  // Mostly the same bytes: those are passed over a word at a time.
  for (qsizetype i = 0; i < prefix.size(); ++i) {
    i += CommonPrefix(path.data() + i, prefix.data() + i, prefix.size() - i);
    if (i < prefix.size() && Lower(path[i]) != Lower(prefix[i])) return false;
  }
  return true;
}


}  // namespace

QString FolderNode::name() const { return LastPathPart(DecodeLine(pathLine)); }

QString FolderNode::id() const {
  const QString idText = DecodeLine(idLine);
  if (idText.size() >= 8) return idText.right(8);
  return (DecodeLine(pathLine) + u'\n' + DecodeLine(textLine) + u'\n' + idText).right(8);
}

QString FolderNode::tag() const {
  const QString text = DecodeLine(textLine);
  return text.left(std::max<qsizetype>(text.size() - 1, 0)) + id();
}

QString FolderTree::fullPath(int n) const {
  QStringList parts;
  for (int k = n; k >= 0; k = nodes[size_t(k)].parent) parts.prepend(nodes[size_t(k)].name());
  return parts.join(u'\\');
}

namespace {

// The records sorted by their text without regard to case (equal texts in
// their order).
std::vector<int> FolderOrder(const std::vector<CatalogSnapshot::FolderRecord>& records) {
  std::vector<int> order(records.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  std::vector<QString> wide;  // only for records that are not ASCII
  LargeVector<FoldedText> texts(records.size());
  std::vector<size_t> notAscii;
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& r = records[i];
    texts[i].parts[0] = r.path;
    texts[i].parts[1] = r.text;
    texts[i].parts[2] = r.id;
    if (!(IsAscii(r.path) && IsAscii(r.text) && IsAscii(r.id))) notAscii.push_back(i);
  }
  wide.reserve(notAscii.size());  // never moves: the texts point into it
  for (size_t i : notAscii) {
    const auto& r = records[i];
    wide.push_back((DecodeLine(r.path) + u'\n' + DecodeLine(r.text) + u'\n' + DecodeLine(r.id)).toCaseFolded());
    texts[i].wide = &wide.back();
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return CompareFolded(texts[size_t(a)], texts[size_t(b)]) < 0; });
  return order;
}

// The nodes of the records in the tree's order.
FolderTree PlaceFolderNodes(const std::vector<CatalogSnapshot::FolderRecord>& records, std::vector<int> order) {
  FolderTree tree;
  tree.nodes.reserve(records.size());
  std::vector<int> childCount(records.size(), 0);

  auto addNode = [&](const CatalogSnapshot::FolderRecord& r, int parent) {
    FolderNode n;
    n.pathLine = r.path;
    n.textLine = r.text;
    n.idLine = r.id;
    // The kind is the text's last character (its last byte when that is ASCII).
    if (r.text.isEmpty())
      n.image = 0;
    else if (static_cast<unsigned char>(r.text.back()) < 0x80)
      n.image = int(r.text.back()) - kFolderIconBase;
    else
      n.image = int(DecodeLine(r.text).back().unicode()) - kFolderIconBase;
    n.parent = parent;
    // The folder ID the entry list compares with: the last 8 bytes of the ID
    // line when it has them (the tag ends with them), else from the tag.
    if (r.id.size() >= 8 && IsAscii(r.id.last(8)))
      n.folderKey = FolderKeyOf(r.id.last(8));
    else {
      const QString last8 = n.tag().right(8);
      if (last8.size() == 8 && IsAscii(last8.toUtf8())) n.folderKey = FolderKeyOf(last8.toLatin1());
    }
    const int number = int(tree.nodes.size());
    if (parent < 0) {
      n.row = int(tree.roots.size());
      tree.roots.push_back(number);
    } else {
      n.row = childCount[size_t(parent)]++;
    }
    tree.nodes.push_back(n);
    return number;
  };

  // One level of the tree: its parent's path prefix and node, the path and
  // node processed last on it, and the path of the record that opened the
  // level below it. Kept on an explicit stack: malformed sections can nest
  // as deep as their longest path.
  struct Level {
    QByteArrayView parentPath;
    int parentNode;
    QByteArrayView prevPath;
    int prevNode;
    QByteArrayView pendingPath;
  };
  std::vector<Level> stack;
  stack.push_back(Level{QByteArrayView(""), -1, QByteArrayView(""), -1, {}});
  size_t pos = 0;
  while (!stack.empty()) {
    Level& level = stack.back();
    const auto& r = pos < order.size() ? records[size_t(order[pos])] : CatalogSnapshot::FolderRecord{};
    // Paths compare without regard to case, as folder paths do everywhere:
    // a case variant sorts among its relatives and must stay with them.
    if (pos >= order.size() || !StartsWithNoCase(r.path, level.parentPath)) {
      // The end, or a record of another level.
      stack.pop_back();
      if (!stack.empty()) stack.back().prevPath = stack.back().pendingPath;
      continue;
    }
    const QByteArrayView rest = r.path.sliced(level.parentPath.size());
    const bool deeper = !rest.isEmpty() && rest.first(rest.size() - 1).contains('\\');
    if (deeper && !(level.prevPath.size() == level.parentPath.size() &&
                    StartsWithNoCase(level.prevPath, level.parentPath))) {
      // Two or more levels down: the folder processed last on this level
      // opens the next level.
      level.pendingPath = r.path;
      const Level below{level.prevPath, level.prevNode, level.prevPath, level.prevNode, {}};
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

  // Children lists, in the order the nodes were added.
  tree.childStart.assign(tree.nodes.size() + 1, 0);
  for (size_t i = 0; i < tree.nodes.size(); ++i) tree.childStart[i + 1] = tree.childStart[i] + childCount[i];
  tree.children.resize(tree.nodes.size() - tree.roots.size());
  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    const FolderNode& n = tree.nodes[i];
    if (n.parent >= 0) tree.children[size_t(tree.childStart[size_t(n.parent)] + n.row)] = int(i);
  }
  tree.recordOf = std::move(order);
  return tree;
}

bool SameRecord(const FolderNode& n, const CatalogSnapshot::FolderRecord& r) {
  return n.pathLine == r.path && n.textLine == r.text && n.idLine == r.id;
}

}  // namespace

FolderTree BuildFolderNodes(const std::vector<CatalogSnapshot::FolderRecord>& records) {
  return PlaceFolderNodes(records, FolderOrder(records));
}

std::optional<FolderTree> FolderTreeAfterRemoval(const FolderTree& tree,
                                                 const std::vector<CatalogSnapshot::FolderRecord>& records) {
  const size_t was = tree.nodes.size();
  if (tree.recordOf.size() != was || records.size() > was) return std::nullopt;
  // The old records in their own order, each by its node.
  std::vector<int> nodeOfRecord(was, -1);
  for (size_t n = 0; n < was; ++n) {
    const int r = tree.recordOf[n];
    if (r < 0 || size_t(r) >= was || nodeOfRecord[size_t(r)] >= 0) return std::nullopt;
    nodeOfRecord[size_t(r)] = int(n);
  }
  // Each new record is the first old one after the last taken that has its
  // bytes. Records with the same bytes sort next to each other, so which of
  // them stands for a new one does not change the tree.
  std::vector<int> now(was, -1);  // old record -> new record, -1: gone
  size_t j = 0;
  for (size_t i = 0; i < was && j < records.size(); ++i)
    if (SameRecord(tree.nodes[size_t(nodeOfRecord[i])], records[j])) now[i] = int(j++);
  if (j != records.size()) return std::nullopt;
  // The old order without the records that went: the order the sort would
  // give the rest.
  std::vector<int> order;
  order.reserve(records.size());
  for (size_t n = 0; n < was; ++n)
    if (const int r = now[size_t(tree.recordOf[n])]; r >= 0) order.push_back(r);
  return PlaceFolderNodes(records, std::move(order));
}

void FolderTreeModel::rebuild(const std::vector<CatalogSnapshot::FolderRecord>& records, const QByteArray& bytes,
                              std::shared_ptr<const void> owner) {
  beginResetModel();
  FolderTree tree = treeOf(records);
  bytes_ = bytes;
  tree_ = std::move(tree);
  std::swap(owner_, owner);
  ReleaseInBackground(std::move(owner));  // the window need not wait for its memory to go
  pruned_ = -1;
  endResetModel();
}

void FolderTreeModel::rebuild(FolderTree tree, const QByteArray& bytes, std::shared_ptr<const void> owner) {
  beginResetModel();
  bytes_ = bytes;
  tree_ = std::move(tree);
  std::swap(owner_, owner);
  ReleaseInBackground(std::move(owner));  // the window need not wait for its memory to go
  pruned_ = -1;
  endResetModel();
}

FolderTree FolderTreeModel::treeOf(const std::vector<CatalogSnapshot::FolderRecord>& records) const {
  if (tree_.nodes.size() > 0)
    if (auto kept = FolderTreeAfterRemoval(tree_, records)) return std::move(*kept);
  return BuildFolderNodes(records);
}

void FolderTreeModel::clear() {
  beginResetModel();
  tree_ = FolderTree();
  tree_.childStart.assign(1, 0);
  bytes_.clear();
  ReleaseInBackground(std::move(owner_));
  owner_.reset();
  pruned_ = -1;
  endResetModel();
}

void FolderTreeModel::pruneChildren(int n) {
  if (n < 0 || n >= nodeCount() || n == pruned_) return;
  if (pruned_ >= 0) {
    // One pruned node at a time: show the other's children again.
    beginResetModel();
    pruned_ = n;
    endResetModel();
    return;
  }
  const int count = tree_.childCount(n);
  if (count == 0) {
    pruned_ = n;
    return;
  }
  beginRemoveRows(indexOfNode(n), 0, count - 1);
  pruned_ = n;
  endRemoveRows();
}

int FolderTreeModel::nodeOf(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return -1;
  return int(index.internalId());
}

QModelIndex FolderTreeModel::indexOfNode(int n) const {
  if (n < 0 || n >= nodeCount()) return QModelIndex();
  return createIndex(tree_.nodes[size_t(n)].row, 0, quintptr(n));
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return QModelIndex();
  if (!parent.isValid()) {
    if (row >= int(tree_.roots.size())) return QModelIndex();
    return createIndex(row, 0, quintptr(tree_.roots[size_t(row)]));
  }
  const int p = int(parent.internalId());
  if (p == pruned_ || row >= tree_.childCount(p)) return QModelIndex();
  return createIndex(row, 0, quintptr(tree_.child(p, row)));
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return QModelIndex();
  return indexOfNode(tree_.nodes[size_t(child.internalId())].parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  if (!parent.isValid()) return int(tree_.roots.size());
  const int p = int(parent.internalId());
  return p == pruned_ ? 0 : tree_.childCount(p);
}

int FolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
  const Qt::ItemFlags f = QAbstractItemModel::flags(index);
  return index.isValid() ? f | Qt::ItemIsDragEnabled : f;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  const int n = int(index.internalId());
  const FolderNode& node = tree_.nodes[size_t(n)];
  switch (role) {
    case Qt::DisplayRole:
      return node.name();
    case Qt::DecorationRole:
      return FolderTypeIcon(node.image);
    case KeyRole:
      return node.key();
    case TagRole:
      return node.tag();
    case FullPathRole:
      return tree_.fullPath(n);
    case NodeRole:
      return n;
    default:
      return QVariant();
  }
}

}  // namespace zuv
