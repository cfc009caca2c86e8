#pragma once
#include "search/nameselection.h"
#include "search/selfiltering.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zuv {

class ChildWindow;
class Core;
class EntryListModel;
class EntryListView;

// The rows of one of the name selection's lists by entry position, shown in
// the order of its sort column: texts and icons are those of the document's
// entry list row at that position.
class NameSelectionListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Roles { TagRole = Qt::UserRole + 1, PositionRole };
  // selectionTags: the tags carry the entry position (the selection list).
  NameSelectionListModel(const NameSelectionRows& rows, const EntryListModel& document, bool selectionTags,
                         QObject* parent = nullptr);

  // The positions to show, in their list order; they are shown sorted while
  // a sort column is set.
  void setPositions(std::vector<quint32> positions);
  quint32 position(int row) const { return shown_[size_t(row)]; }
  // Rows of a set of positions (-1 for those not shown).
  std::vector<int> rowsOf(const std::vector<quint32>& positions) const;
  int sortColumn() const { return sortColumn_; }
  Qt::SortOrder sortOrder() const { return sortOrder_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  void sort(int column, Qt::SortOrder order) override;

 private:
  void applyOrder();
  const NameSelectionRows& rows_;
  const EntryListModel& document_;
  bool selectionTags_;
  std::vector<quint32> listOrder_;  // as given
  std::vector<quint32> shown_;      // as shown
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

// The modal "Entry Name Selection" dialog ("NameSelection") over a document
// window's entry list. It copies the list's rows and selection when it
// opens and, however it is closed, replaces the list's selection with the
// entries of its selection list.
class NameSelectionDialog : public QDialog {
  Q_OBJECT
 public:
  NameSelectionDialog(Core& core, ChildWindow& document, QWidget* parent = nullptr);

  // The criteria's buttons: the filter adds the matching entries to the
  // selection, removes them from it, or swaps their state.
  void addMatchesToSelection();       // "Add to selection"
  void removeMatchesFromSelection();  // "Remove from selection"
  void swapMatchesInSelection();      // "Swap state"
  // The whole selection: every entry in, none, or each one's state swapped.
  void addAllToSelection();       // "Add all"
  void removeAllFromSelection();  // "Remove all"
  void invertSelection();         // "Invert all"
  // The rows highlighted in one list move to the other.
  void addHighlightedFiles();     // "->"
  void removeHighlightedFiles();  // "<-"
  // The highlight under each list.
  void highlightAllFiles();             // "Select all" under "All files:"
  void invertAllFilesHighlight();       // "Invert" under "All files:"
  void highlightAllSelectedFiles();     // "Select all" under "Selected files:"
  void invertSelectedFilesHighlight();  // "Invert" under "Selected files:"
  // "View details" under each list: the report view or the list view.
  void applyAllFilesDetailsOption();
  void applySelectedFilesDetailsOption();
  // "Currently selected: N files" below the lists.
  void showSelectionCount();
  // The filter run with action 1, 2 or anything else (swap).
  void SelFiltering(int action);

  // For tests and the window's own use.
  const SelectionSet& selection() const { return selection_; }
  EntryListView* allList() const { return allList_; }
  EntryListView* selectionList() const { return selectionList_; }
  NameSelectionListModel* allModel() const { return allModel_; }
  NameSelectionListModel* selectionModel() const { return selectionModel_; }
  QComboBox* fieldList() const { return fieldList_; }
  QComboBox* operatorList() const { return operatorList_; }
  QLineEdit* searchText() const { return searchText_; }
  QCheckBox* caseOption() const { return caseOption_; }
  QLabel* countLabel() const { return countLabel_; }
  QPushButton* button(const QString& objectName) const;
  bool applied() const { return applied_; }

  void done(int result) override;

 private:
  // Fills the left list with every row and the right one with the rows
  // selected in the document.
  void loadRows();
  void refreshSelectionList();
  // The highlighted rows of a list as entry positions, ascending.
  std::vector<quint32> highlighted(EntryListView* list, NameSelectionListModel* model) const;
  void keepHighlightWhileSorting(EntryListView* list, NameSelectionListModel* model);
  void apply();

  Core& core_;
  ChildWindow& document_;
  const EntryListModel* docModel_ = nullptr;
  NameSelectionRows rows_;
  SelectionSet selection_;
  NameSelectionListModel* allModel_ = nullptr;
  NameSelectionListModel* selectionModel_ = nullptr;
  EntryListView* allList_ = nullptr;
  EntryListView* selectionList_ = nullptr;
  QComboBox* fieldList_ = nullptr;
  QComboBox* operatorList_ = nullptr;
  QLineEdit* searchText_ = nullptr;
  QCheckBox* allDetails_ = nullptr;
  QCheckBox* selectionDetails_ = nullptr;
  QCheckBox* caseOption_ = nullptr;
  QLabel* countLabel_ = nullptr;
  bool applied_ = false;
};

// The name selection command: the dialog shown modally over the owner when
// the document's entry list has at least one row.
void ShowNameSelection(Core& core, ChildWindow& document, QWidget* owner);

}  // namespace zuv
