#pragma once
#include "catalog/entrydisplay.h"
#include "search/searchresult.h"
#include "settings/options.h"

#include <QAbstractTableModel>
#include <QCache>

#include <vector>

namespace zuv {

// The search window's result list: one row per result entry, 23 columns (the
// entry list's 22 with "ZUV-Folder" second). Texts are made only for the rows
// a view shows, so a result of 300,000 rows costs no more than its lines.
// Rows stay in the order they were read until the list is sorted (a click on
// a column header); from then on every new result is shown sorted too.
class SearchResultModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Roles { LineRole = Qt::UserRole + 1, IconNumberRole };
  static constexpr int kColumns = kEntryFieldCount + 1;
  static constexpr int kFolderColumn = 1;

  explicit SearchResultModel(QObject* parent = nullptr);

  void setResult(SearchResult result, const Options& options);
  void clear();
  const SearchResult& result() const { return result_; }

  // The sort column (0-based, of the 23) and direction; the rows follow them
  // once the list is sorted.
  void sort(int column, Qt::SortOrder order) override;
  bool isSorted() const { return sorted_; }
  void setSorted(bool sorted);

  // Row r of the list: its result row, whole entry line (its tag), folder
  // text and size.
  quint32 resultRow(int row) const { return order_.empty() ? quint32(row) : order_[size_t(row)]; }
  QByteArray line(int row) const;
  QString folderText(int row) const;
  double sizeOf(int row) const;
  double totalSize() const;
  const EntryDisplay& display(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  static QString columnCaption(int column);

 private:
  std::vector<quint32> sortedOrder() const;
  void applySort();

  SearchResult result_;
  Options options_;
  std::vector<quint32> order_;  // result rows in list order; empty: read order
  int sortKey_ = 0;
  int sortOrder_ = 0;
  bool sorted_ = false;
  mutable QCache<quint32, EntryDisplay> cache_;
};

}  // namespace zuv
