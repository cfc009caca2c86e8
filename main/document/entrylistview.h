#pragma once
#include "layouts/columnlayouts.h"

#include <QItemSelection>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QAbstractItemModel;
class QAbstractItemView;
class QHeaderView;
class QItemSelectionModel;
class QListView;
class QTimer;
class QTableView;

namespace zuv {

class Core;

// The selected cells of a flat list, taken from a selection's ranges once and
// then asked per cell: a binary search over row intervals, where the
// selection model tests every range it holds (a third of a million ranges
// when every third row of a million is selected) for every cell painted.
// Ranges are kept per column span: the lists select whole rows, but a
// selection handed in by program may span fewer columns.
class SelectedCells {
 public:
  void assign(const QItemSelection& selection);
  bool contains(int row, int column) const;

 private:
  struct Span {
    int left = 0;
    int right = 0;
    // Sorted, disjoint [first, last] row intervals.
    QList<QPair<int, int>> rows;
  };
  std::vector<Span> spans_;
};

// A list of entries in one of the four list-view styles: a report view with
// movable, resizable columns, or a list view showing large icons, small
// icons or a plain list. Both views show the same model and share one
// selection. The sort column and direction are kept here and passed to the
// model's sort().
class EntryListView : public QWidget {
  Q_OBJECT
 public:
  explicit EntryListView(QWidget* parent = nullptr);

  void setModel(QAbstractItemModel* model);
  QAbstractItemModel* model() const { return model_; }
  QItemSelectionModel* selectionModel() const { return selection_; }
  QTableView* reportView() const { return report_; }
  QListView* iconView() const { return icons_; }
  QHeaderView* header() const;
  // The view that is showing.
  QAbstractItemView* currentView() const;

  // 0 large icons, 1 small icons, 2 list, 3 report.
  int viewMode() const { return viewMode_; }
  void setViewMode(int mode);

  // SortKey and SortOrder. A header click sorts by that column, or reverses
  // the direction when it already sorts by it.
  int sortKey() const { return sortKey_; }
  int sortOrder() const { return sortOrder_; }
  void setSortState(int key, int order);
  void headerClicked(int logicalIndex);

  // The look options.
  void setLooks(const ListLooks& looks, const QPixmap& background = QPixmap());
  const ListLooks& looks() const { return looks_; }

  // The column arrangement (visual order, widths with hidden columns as 0,
  // and the sort state) and its application.
  ColumnState columnState() const;
  void setColumnState(const ColumnState& state);

  // Selection over whole rows, as ranges, so that a million rows cost no
  // more than a few.
  int rowCount() const;
  qint64 selectedRowCount() const;
  bool hasSelectedRow() const;
  // Selected rows as sorted, disjoint [first, last] intervals.
  QList<QPair<int, int>> selectedRowIntervals() const;
  void selectRowIntervals(const QList<QPair<int, int>>& intervals);
  void selectAllRows();
  void invertRowSelection();
  // Whether the cell is selected, as the selection model answers it, from
  // the selected cells taken once per change of the selection or the rows.
  bool isCellSelected(const QModelIndex& index) const;

  // A drag of the selected rows is the owner's own (its payload); without a
  // starter the views make none.
  std::function<void()> dragStarter;

 Q_SIGNALS:
  // The sort column or direction changed (before the model resorts).
  void sortStateChanged(int key, int order);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applySort();
  void forgetSelectedCells() { cellsTaken_ = false; }
  QAbstractItemModel* model_ = nullptr;
  QItemSelectionModel* selection_ = nullptr;
  QTableView* report_ = nullptr;
  QListView* icons_ = nullptr;
  QTimer* hoverTimer_ = nullptr;
  QPoint hoverPos_;
  int viewMode_ = 3;
  int sortKey_ = 0;
  int sortOrder_ = 0;
  ListLooks looks_;
  mutable SelectedCells cells_;
  mutable bool cellsTaken_ = false;
  QList<QMetaObject::Connection> watch_;
};

// The list look routines on an entry list.
// ApplyListViewOptions: background picture, full-row selection, grid lines,
// hot tracking and hover selection from the LISTVIEW settings keys.
// ApplyListStyle: the view style from DEFAULTLISTSTYLE.
void ApplyListViewOptions(EntryListView& list, const Core& core);
void ApplyListStyle(EntryListView& list, const Core& core);
// The picture that ApplyListViewOptions puts behind lists when
// LISTVIEWSHOWBACK is "YES" (the main window's background picture).
extern std::function<QPixmap()> ListBackgroundPicture;

// The first widths of a list of results (the search window's, the name
// selection's): the name and size columns are widened where they are
// narrower than a typical file name and a formatted size ("000 001 048 576"),
// the catalog folder and path columns (where the list has them, else -1)
// where they are narrower than a typical folder path; wider ones keep their
// width, hidden ones stay hidden.
void FitResultColumns(EntryListView& list, int nameColumn, int sizeColumn, int folderColumn = -1,
                      int pathColumn = -1);

// The typical texts those first widths are made for.
inline constexpr const char* kTypicalFileName = "01 - Some Artist - A Song Title.mp3";
inline constexpr const char* kTypicalSize = "000 001 048 576";
inline constexpr const char* kTypicalFolderPath = "CD 01\\Music\\Some Artist\\Some Album\\";
inline constexpr const char* kTypicalPath = "/media/cdrom/Music/Some Artist/Some Album";

// Applies the layout file of that name to the list; false (nothing changed)
// when the name is not acceptable or the file is missing or damaged, which is
// told to the user except for a missing file. searchList: the list has the
// extra "ZUV-Folder" column at index 2.
bool LoadColumnLayout(EntryListView& list, const Core& core, const QString& name, bool searchList = false);
// Stores the list's arrangement under the name (asking before replacing an
// existing layout, refusing "Default"); then calls afterSave (the main
// window's layout menu rebuild). True when the file was written.
bool SaveColumnLayout(EntryListView& list, const Core& core, const QString& name, bool searchList = false,
                      const std::function<void()>& afterSave = {});

}  // namespace zuv
