/*
 * Supplies a table view with catalog entries by holding a shared snapshot and a sorted list of
 * entry numbers, from which lines, texts and sizes are looked up by row. Filling or sorting
 * rebuilds the row numbers from the kept file order, while a newer snapshot can be slipped under
 * the same rows. Display texts are cached by row number, so whatever changes the rows or the
 * snapshot must also empty the cache. Bulk reads for commands bypass that cache and go straight to
 * the snapshot.
 */
#include "entrylistmodel.h"
#include "plaintooltip.h"

#include "entryicons.h"
#include "catalog/catalog.h"
#include "text/numeric.h"
#include "memory/largememory.h"
#include "parallel/threadpool.h"

#include <algorithm>
#include <cstring>

namespace zuv {

// Each cached row costs 1 by default, so the cache holds the display texts of at most 2000 rows.
EntryListModel::EntryListModel(QObject* parent) : QAbstractTableModel(parent), cache_(2000) {}

void EntryListModel::setEntries(std::shared_ptr<const CatalogSnapshot> snapshot, std::vector<quint32> entries,
                                const Options& options) {
  beginResetModel();
  cache_.clear();
  totalSize_ = -1;
  snapshot_ = std::move(snapshot);
  options_ = options;
  fileOrder_ = std::move(entries);
  // Needs the snapshot, options and file order set above. The sort column and order carry over
  // from the previous fill.
  applySort();
  endResetModel();
}

void EntryListModel::clear() {
  beginResetModel();
  cache_.clear();
  totalSize_ = -1;
  fileOrder_.clear();
  rows_.clear();
  snapshot_.reset();
  endResetModel();
}

// Row numbers index into the snapshot, so an equal entry count is the condition for keeping them.
// The rows are not sorted again, even if values in the sort column changed.
bool EntryListModel::replaceSnapshot(std::shared_ptr<const CatalogSnapshot> snapshot) {
  if (!snapshot || !snapshot_ || snapshot->entryCount() != snapshot_->entryCount()) return false;
  snapshot_ = std::move(snapshot);
  cache_.clear();
  totalSize_ = -1;
  if (!rows_.empty()) Q_EMIT dataChanged(index(0, 0), index(int(rows_.size()) - 1, kEntryFieldCount - 1));
  return true;
}

void EntryListModel::setSort(int key, int order) {
  if (key < 0 || key >= kEntryFieldCount) return;
  // Any nonzero order counts as descending.
  order = order ? 1 : 0;
  if (key == sortKey_ && order == sortOrder_) return;
  sortKey_ = key;
  sortOrder_ = order;
  // The new key and order are already stored, so an empty list takes them up at its next fill.
  if (rows_.empty()) return;
  Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  std::vector<int> rowOfEntry;
  // Persistent indexes (the selection, the current row) follow their entries.
  std::vector<quint32> beforeEntries;
  beforeEntries.reserve(size_t(before.size()));
  // Entry numbers must be noted before applySort() replaces rows_, because a persistent index
  // knows only its old row.
  for (const QModelIndex& i : before) beforeEntries.push_back(rows_[size_t(i.row())]);
  applySort();
  // The total size stays valid, since sorting changes only the order of the rows.
  cache_.clear();
  if (!before.isEmpty() && snapshot_) {
    rowOfEntry.assign(snapshot_->entryCount(), -1);
    // Inverts rows_: if the order goes from 4, 7, 9 to 9, 7, 4, a selected row 0 held entry 4,
    // rowOfEntry[4] is now 2, and the selection moves to row 2.
    for (size_t r = 0; r < rows_.size(); ++r) rowOfEntry[rows_[r]] = int(r);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k)
      after.append(index(rowOfEntry[beforeEntries[size_t(k)]], before[k].column()));
    changePersistentIndexList(before, after);
  }
  Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void EntryListModel::applySort() {
  if (!snapshot_) {
    rows_.clear();
    return;
  }
  // Sorting starts from the file order rather than the current rows, so earlier sorts do not
  // influence the result.
  rows_ = snapshot_->sorted(fileOrder_, sortKey_, sortOrder_ == 1, options_);
}

QByteArray EntryListModel::entryLine(int row) const {
  if (!snapshot_ || row < 0 || row >= int(rows_.size())) return {};
  return snapshot_->entryLine(rows_[size_t(row)]);
}

// Skipped rows leave no gap, so the result can be shorter than the input and must not be paired
// with it by position.
std::vector<quint32> EntryListModel::entriesOfRows(const std::vector<int>& rows) const {
  std::vector<quint32> entries;
  entries.reserve(rows.size());
  for (int r : rows)
    if (r >= 0 && r < int(rows_.size())) entries.push_back(rows_[size_t(r)]);
  return entries;
}

QList<QByteArray> EntryListModel::entryLines(const std::vector<int>& rows) const {
  if (!snapshot_) return QList<QByteArray>(qsizetype(rows.size()));
  std::vector<quint32> entries;
  entries.reserve(rows.size());
  std::vector<size_t> kept;  // rows outside the list get an empty line
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] < 0 || rows[i] >= int(rows_.size())) continue;
    entries.push_back(rows_[size_t(rows[i])]);
    kept.push_back(i);
  }
  QList<QByteArray> lines = snapshot_->linesOf(entries);
  if (kept.size() == rows.size()) return lines;
  QList<QByteArray> out(qsizetype(rows.size()));
  // For rows 2, -1, 0 kept is 0, 2: the second line read goes to position 2 and position 1 stays
  // empty.
  for (size_t k = 0; k < kept.size(); ++k) out[qsizetype(kept[k])] = std::move(lines[qsizetype(k)]);
  return out;
}

EntryLineBlock::~EntryLineBlock() {
  // The byte arrays point into the blocks, so they go first. A copy of one that shares its data
  // does not keep the block alive.
  lines_.clear();
  for (const Block& b : blocks_) FreeLarge(b.data, b.capacity);
}

EntryLineBlock EntryListModel::entryLineBlock(const std::vector<int>& rows) const {
  EntryLineBlock out;
  const size_t n = rows.size();
  // Where each line's bytes lie: the block and the offset in it.
  struct Place {
    // Counted within the stretch that read the line; firstBlock later turns it into a number in
    // the whole result.
    quint32 block = 0;
    std::size_t offset = 0;
    qsizetype size = -1;  // -1: a row outside the list, an empty line
  };
  // The scratch arrays are as long as the selection: large memory, whose
  // kept pages are touched already.
  LargeVector<Place> places(n);
  // The wanted entries in file order, each with its place in the result.
  LargeVector<std::pair<quint32, quint32>> order;
  order.reserve(n);
  if (snapshot_)
    for (size_t i = 0; i < n; ++i)
      if (rows[i] >= 0 && rows[i] < int(rows_.size())) order.emplace_back(rows_[size_t(rows[i])], quint32(i));
  // Pairs sort by entry number, then by result position, so a row asked for twice gives two
  // neighbouring pairs, each with its own place.
  std::sort(order.begin(), order.end());
  LargeVector<quint32> entries(order.size());
  for (size_t k = 0; k < order.size(); ++k) entries[k] = order[k].first;

  // Stretches of the file order, each read on a pool thread into blocks of
  // its own.
  constexpr qsizetype kStretch = 8192;
  // Rounds up: 20,000 entries give 3 stretches, the last covering 16,384 to 19,999. No entries
  // give none, so the snapshot is not touched then.
  const qsizetype stretches = (qsizetype(entries.size()) + kStretch - 1) / kStretch;
  std::vector<std::vector<EntryLineBlock::Block>> blocks(static_cast<size_t>(stretches));
  const auto readStretches = [&](qsizetype fromStretch, qsizetype toStretch) {
    for (qsizetype s = fromStretch; s < toStretch; ++s) {
      const qsizetype first = s * kStretch;
      const qsizetype last = std::min(qsizetype(entries.size()), first + kStretch);
      std::vector<EntryLineBlock::Block>& own = blocks[size_t(s)];
      qsizetype k = first;
      snapshot_->forEachLine(entries.data() + first, entries.data() + last, [&](quint32, QByteArrayView line) {
        const std::size_t size = std::size_t(line.size());
        // A line never spans two blocks. When it does not fit in the rest of the current one, a
        // new block of at least 2 MiB is opened, or a larger one for a longer line.
        if (own.empty() || own.back().capacity - own.back().used < size) {
          const std::size_t capacity = LargeLength(std::max<std::size_t>(size, std::size_t(1) << 21));
          own.push_back({static_cast<char*>(AllocateLarge(capacity)), capacity, 0});
        }
        EntryLineBlock::Block& b = own.back();
        std::memcpy(b.data + b.used, line.data(), size);
        // Each result position occurs once in order, so threads write different elements of places
        // and need no lock. This relies on k advancing in step with the lines delivered.
        places[order[size_t(k)].second] = Place{quint32(own.size() - 1), b.used, qsizetype(size)};
        b.used += size;
        ++k;
      });
    }
  };
  try {
    ForEachSlice(stretches, 1, readStretches);
  } catch (...) {
    // The blocks are raw pointers that nothing else owns yet, so they are freed here before the
    // exception goes on.
    for (const auto& own : blocks)
      for (const EntryLineBlock::Block& b : own) FreeLarge(b.data, b.capacity);
    throw;
  }
  // The blocks of all stretches in one list; the places name them by number.
  size_t count = 0;
  for (const auto& own : blocks) count += own.size();
  try {
    out.blocks_.reserve(count);
  } catch (...) {
    for (const auto& own : blocks)
      for (const EntryLineBlock::Block& b : own) FreeLarge(b.data, b.capacity);
    throw;
  }
  std::vector<quint32> firstBlock(blocks.size());
  for (size_t s = 0; s < blocks.size(); ++s) {
    firstBlock[s] = quint32(out.blocks_.size());
    for (const EntryLineBlock::Block& b : blocks[s]) out.blocks_.push_back(b);
  }
  // Positions that get no place below keep the empty array made here.
  out.lines_.resize(qsizetype(n));
  for (size_t k = 0; k < order.size(); ++k) {
    const quint32 i = order[k].second;
    const Place& p = places[i];
    if (p.size < 0) continue;
    // Stretches have equal length, so dividing recovers the one that read the line: k = 9000 lies
    // in stretch 1, whose block numbers start at firstBlock[1].
    const EntryLineBlock::Block& b = out.blocks_[firstBlock[size_t(qsizetype(k) / kStretch)] + p.block];
    out.lines_[qsizetype(i)] = QByteArray::fromRawData(b.data + p.offset, p.size);
  }
  return out;
}

// The cache owns the returned object and may delete it on a later insert, so use the reference
// before asking for another row.
const EntryDisplay& EntryListModel::display(int row) const {
  if (EntryDisplay* d = cache_.object(row)) return *d;
  auto* d = new EntryDisplay(DisplayEntry(entryLine(row), options_));
  cache_.insert(row, d);
  return *d;
}

double EntryListModel::sizeOf(int row) const {
  if (!snapshot_ || row < 0 || row >= int(rows_.size())) return 0;
  return snapshot_->entrySize(rows_[size_t(row)]);
}

double EntryListModel::totalSize() const {
  // A negative total means not yet worked out; an empty list stores 0 and is not summed again.
  if (totalSize_ < 0) {
    double sum = 0;
    for (int r = 0; r < int(rows_.size()); ++r) sum += sizeOf(r);
    totalSize_ = sum;
  }
  return totalSize_;
}

// A valid parent has no children, which keeps the table flat.
int EntryListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int EntryListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kEntryFieldCount; }

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size())) return QVariant();
  switch (role) {
    case Qt::DisplayRole:
      return display(index.row()).text[size_t(index.column())];
    case Qt::ToolTipRole:
      return PlainToolTip(display(index.row()).text[size_t(index.column())]);
    case Qt::DecorationRole:
      if (index.column() != 0) return QVariant();
      return ContentIcon(display(index.row()).icon);
    // Read from the snapshot directly, so asking for lines does not push display texts out of the
    // cache.
    case LineRole:
      return entryLine(index.row());
    case IconNumberRole:
      return display(index.row()).icon;
    default:
      return QVariant();
  }
}

QVariant EntryListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kEntryFieldCount) return QVariant();
  if (role == Qt::DisplayRole) return QString::fromLatin1(kEntryFieldCaptions[section]);
  return QVariant();
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

}  // namespace zuv
