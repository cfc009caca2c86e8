#pragma once
#include "catalog/catalogindex.h"
#include "catalog/entrydisplay.h"
#include "settings/options.h"

#include <QAbstractTableModel>
#include <QCache>

#include <memory>
#include <vector>

namespace zuv {

// Entry lines copied out of the file into large blocks of memory (kept for
// reuse from command to command) instead of one allocation each, and the list
// of them: each QByteArray of lines() shows its bytes in those blocks, so the
// list is good while this object lives. A command on 100,000 selected rows
// otherwise made 100,000 allocations from memory the program had never
// touched (a page fault every 4 KiB, the first command after opening a
// catalog waited for 6,000 of them).
class EntryLineBlock {
 public:
  EntryLineBlock() = default;
  EntryLineBlock(EntryLineBlock&&) noexcept = default;
  EntryLineBlock& operator=(EntryLineBlock&&) noexcept = default;
  EntryLineBlock(const EntryLineBlock&) = delete;
  EntryLineBlock& operator=(const EntryLineBlock&) = delete;
  ~EntryLineBlock();
  const QList<QByteArray>& lines() const { return lines_; }

 private:
  friend class EntryListModel;
  struct Block {
    char* data = nullptr;
    std::size_t capacity = 0, used = 0;
  };
  std::vector<Block> blocks_;
  QList<QByteArray> lines_;
};

// The entry list's model: one row per shown entry line, 22 columns with the
// display rules. Rows refer to entry lines of a catalog snapshot by number;
// nothing is copied out of the file, and texts are made only for the rows a
// view asks for. Sorting reorders the row numbers.
class EntryListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Roles { LineRole = Qt::UserRole + 1, IconNumberRole };
  explicit EntryListModel(QObject* parent = nullptr);

  // Shows the entries (numbers of the snapshot's entry lines, in file order)
  // sorted by the current sort column and order.
  void setEntries(std::shared_ptr<const CatalogSnapshot> snapshot, std::vector<quint32> entries,
                  const Options& options);
  void clear();
  // The same entries read from a newer snapshot of the file whose lines were
  // rewritten in place (same number of lines, same order): rows, order and
  // selection stay. False (nothing changed) when the entry counts differ.
  bool replaceSnapshot(std::shared_ptr<const CatalogSnapshot> snapshot);

  // SortKey (0-based column) and SortOrder (0 ascending, 1 descending).
  int sortKey() const { return sortKey_; }
  int sortOrder() const { return sortOrder_; }
  void setSort(int key, int order);
  void sort(int column, Qt::SortOrder order) override { setSort(column, order == Qt::DescendingOrder ? 1 : 0); }

  const std::shared_ptr<const CatalogSnapshot>& snapshot() const { return snapshot_; }
  // The entry line of a row (its tag: the whole line as stored).
  QByteArray entryLine(int row) const;
  // The lines of the given rows, in that order, read in file order.
  QList<QByteArray> entryLines(const std::vector<int>& rows) const;
  // The same lines, held in large blocks (see EntryLineBlock).
  EntryLineBlock entryLineBlock(const std::vector<int>& rows) const;
  // The entry numbers of the rows in the snapshot (rows outside the list
  // left out).
  std::vector<quint32> entriesOfRows(const std::vector<int>& rows) const;
  quint32 entryOf(int row) const { return rows_[size_t(row)]; }
  const std::vector<quint32>& rows() const { return rows_; }
  // The display texts and icon of a row.
  const EntryDisplay& display(int row) const;
  // The number the size column holds for a row (0 when none).
  double sizeOf(int row) const;
  // The sum of all rows' sizes, worked out once per fill.
  double totalSize() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void applySort();
  std::shared_ptr<const CatalogSnapshot> snapshot_;
  std::vector<quint32> fileOrder_;
  std::vector<quint32> rows_;
  Options options_;
  int sortKey_ = 0;
  int sortOrder_ = 0;
  mutable QCache<int, EntryDisplay> cache_;
  mutable double totalSize_ = -1;
};

}  // namespace zuv
