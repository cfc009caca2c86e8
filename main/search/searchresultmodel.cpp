/*
 * Serves a search result as a table whose row order is separate from the result itself. order_
 * maps a list row to a result row, and while it is empty the two are the same; accessors that take
 * a list row go through resultRow(). Sorting only rebuilds order_, so the result and the cached
 * display texts, which are keyed by result row, stay valid. setResult() and clear() replace the
 * rows under a model reset, while sorting is announced as a layout change so that selections
 * survive.
 */
#include "searchresultmodel.h"

#include "entryicons.h"
#include "plaintooltip.h"
#include "catalog/catalog.h"

#include <algorithm>
#include <numeric>

namespace zuv {

SearchResultModel::SearchResultModel(QObject* parent) : QAbstractTableModel(parent), cache_(2000) {}

// The folder column is put in at position 1, so later columns sit one above their field: column 0
// is field 0, column 2 is field 1. Out of range gives an empty string, which headerData() turns
// into no header.
QString SearchResultModel::columnCaption(int column) {
  if (column == 0) return QString::fromLatin1(kEntryFieldCaptions[0]);
  if (column == kFolderColumn) return QStringLiteral("ZUV-Folder");
  if (column > 0 && column < kColumns) return QString::fromLatin1(kEntryFieldCaptions[column - 1]);
  return QString();
}

void SearchResultModel::setResult(SearchResult result, const Options& options) {
  beginResetModel();
  // The keys are result row numbers, which will mean other entries in the new result.
  cache_.clear();
  result_ = std::move(result);
  options_ = options;
  order_.clear();
  if (sorted_) order_ = sortedOrder();
  endResetModel();
}

void SearchResultModel::clear() {
  beginResetModel();
  cache_.clear();
  result_ = SearchResult();
  order_.clear();
  endResetModel();
}

// Returns the result rows in list order for the current key and direction, without touching
// order_. An empty result gives an empty vector.
std::vector<quint32> SearchResultModel::sortedOrder() const {
  const quint32 n = result_.count();
  std::vector<quint32> all(n);
  std::iota(all.begin(), all.end(), 0u);
  if (n == 0) return all;
  const bool descending = sortOrder_ == 1;
  if (sortKey_ != kFolderColumn)
    return result_.snapshot()->sorted(all, sortKey_ == 0 ? 0 : sortKey_ - 1, descending, options_);
  // The folder column: the folders' texts ranked once, the rows by rank;
  // equal texts keep their order.
  const QStringList& paths = result_.folderPaths();
  std::vector<quint32> byText(size_t(paths.size()));
  std::iota(byText.begin(), byText.end(), 0u);
  std::stable_sort(byText.begin(), byText.end(), [&](quint32 a, quint32 b) {
    return paths[qsizetype(a)].compare(paths[qsizetype(b)], Qt::CaseInsensitive) < 0;
  });
  std::vector<quint32> rank(byText.size());
  // Paths "b", "A", "a" sort to indexes 1, 2, 0 and get ranks 2, 0, 0: the two equal texts share
  // rank 0, so their rows keep the read order between them.
  for (size_t i = 0; i < byText.size(); ++i) {
    // Texts that compare equal share a rank.
    rank[byText[i]] = (i > 0 && paths[qsizetype(byText[i])].compare(paths[qsizetype(byText[i - 1])],
                                                                     Qt::CaseInsensitive) == 0)
                          ? rank[byText[i - 1]]
                          : quint32(i);
  }
  // With unresolved folders every rank becomes equal, and the stable sort below then leaves the
  // rows in read order.
  if (!result_.resolved()) rank.assign(rank.size(), 0);
  // Descending flips the comparison instead of reversing the list, so rows of equal rank keep
  // their read order in both directions.
  std::stable_sort(all.begin(), all.end(), [&](quint32 a, quint32 b) {
    const quint32 ra = rank[result_.folderOf(a)], rb = rank[result_.folderOf(b)];
    return descending ? ra > rb : ra < rb;
  });
  return all;
}

void SearchResultModel::applySort() {
  Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Persistent indexes (the selection, the current row) follow their rows.
  const QModelIndexList before = persistentIndexList();
  // The result rows must be noted through the old order_, before it is replaced below.
  std::vector<quint32> rowsBefore;
  rowsBefore.reserve(size_t(before.size()));
  for (const QModelIndex& i : before) rowsBefore.push_back(resultRow(i.row()));
  order_ = sortedOrder();
  if (!before.isEmpty()) {
    // The inverse of order_: with order_ 2, 0, 1 the result rows 0, 1, 2 are found at list rows 1,
    // 2, 0.
    std::vector<int> listRow(result_.count());
    for (size_t r = 0; r < order_.size(); ++r) listRow[order_[r]] = int(r);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k) after.append(index(listRow[rowsBefore[size_t(k)]], before[k].column()));
    changePersistentIndexList(before, after);
  }
  Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void SearchResultModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kColumns) return;
  const int o = order == Qt::DescendingOrder ? 1 : 0;
  // Key and direction are remembered even while the list is unsorted; setSorted(true) or a later
  // setResult() then uses them.
  const bool changed = column != sortKey_ || o != sortOrder_;
  sortKey_ = column;
  sortOrder_ = o;
  if (sorted_ && changed && result_.count() > 0) applySort();
}

void SearchResultModel::setSorted(bool sorted) {
  if (sorted == sorted_) return;
  sorted_ = sorted;
  if (result_.count() == 0) return;
  if (sorted_) {
    applySort();
  } else {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    order_.clear();
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }
}

QByteArray SearchResultModel::line(int row) const {
  if (row < 0 || row >= rowCount()) return QByteArray();
  return result_.line(resultRow(row)).toByteArray();
}

QString SearchResultModel::folderText(int row) const {
  if (row < 0 || row >= rowCount()) return QString();
  return result_.folderText(resultRow(row));
}

double SearchResultModel::sizeOf(int row) const {
  if (row < 0 || row >= rowCount()) return 0;
  return result_.size(resultRow(row));
}

double SearchResultModel::totalSize() const { return result_.totalSize(); }

// The cache owns the returned object, so the reference holds only until the entry is evicted or
// the cache cleared; use it before asking for other rows. The row must be in range, as it is not
// checked here.
const EntryDisplay& SearchResultModel::display(int row) const {
  const quint32 r = resultRow(row);
  if (EntryDisplay* d = cache_.object(r)) return *d;
  auto* d = new EntryDisplay(DisplayEntry(result_.line(r), options_));
  cache_.insert(r, d);
  return *d;
}

int SearchResultModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(result_.count());
}

int SearchResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant SearchResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return QVariant();
  const int c = index.column();
  switch (role) {
    case Qt::DisplayRole:
      if (c == kFolderColumn) return folderText(index.row());
      return display(index.row()).text[size_t(c == 0 ? 0 : c - 1)];
    case Qt::ToolTipRole:
      // Catalog text, never read as markup.
      return PlainToolTip(data(index, Qt::DisplayRole).toString());
    case Qt::DecorationRole:
      if (c != 0) return QVariant();
      return ContentIcon(display(index.row()).icon);
    case LineRole:
      return line(index.row());
    case IconNumberRole:
      return display(index.row()).icon;
    default:
      return QVariant();
  }
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  const QString c = columnCaption(section);
  return c.isEmpty() ? QVariant() : QVariant(c);
}

Qt::ItemFlags SearchResultModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace zuv
