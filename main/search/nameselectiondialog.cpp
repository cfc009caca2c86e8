/*
 * Lets the user build a set of entries in two side-by-side lists and hands that set to the
 * document as its new selection. Entries are known by position, which is the document row plus
 * one, in the set, the list models and the filter. Changes go into selection_ first;
 * refreshSelectionList then copies its positions into the right-hand model, and the count label is
 * set from it. Both models borrow texts from the document's list model and keep only an order of
 * positions. The document is read when the dialog opens, and its selection is replaced once, when
 * the dialog closes.
 */
#include "nameselectiondialog.h"

#include "childwindow.h"
#include "entrylistmodel.h"
#include "entrylistview.h"
#include "flatlook.h"

#include "catalog/catalog.h"
#include "catalog/entryfields.h"
#include "program/core.h"

#include <QAbstractItemView>
#include <QListView>
#include <QTableView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zuv {

// --- the lists' model ------------------------------------------------------------

NameSelectionListModel::NameSelectionListModel(const NameSelectionRows& rows, const EntryListModel& document,
                                               bool selectionTags, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), document_(document), selectionTags_(selectionTags) {}

// Positions must lie between 1 and the row count of rows_, since rowsOf uses them unchecked as
// array indexes. The model reset drops highlight and current row in the attached views, but the
// sort column stays and is applied to the new positions.
void NameSelectionListModel::setPositions(std::vector<quint32> positions) {
  beginResetModel();
  listOrder_ = std::move(positions);
  applyOrder();
  endResetModel();
}

// Rebuilds shown_ from listOrder_, which is left untouched, so each sort starts from the order
// given to setPositions. It emits no signals itself: callers must wrap it in a model reset or a
// layout change.
void NameSelectionListModel::applyOrder() {
  shown_ = sortColumn_ < 0 ? listOrder_
                           : rows_.sortedPositions(listOrder_, sortColumn_, sortOrder_ == Qt::DescendingOrder);
}

// Builds a reverse table from position to row in one pass, so many lookups cost no repeated
// searching. Slot 0 stays unused because positions start at 1. With 3 rows and shown_ holding 3, 1
// the table is -1, 1, -1, 0, so asking for 1, 2, 3 gives 1, -1, 0.
std::vector<int> NameSelectionListModel::rowsOf(const std::vector<quint32>& positions) const {
  std::vector<int> rowOf(size_t(rows_.rowCount()) + 1, -1);
  for (size_t r = 0; r < shown_.size(); ++r) rowOf[shown_[r]] = int(r);
  std::vector<int> out;
  out.reserve(positions.size());
  for (quint32 p : positions) out.push_back(p < rowOf.size() ? rowOf[p] : -1);
  return out;
}

// A column outside the entry fields is ignored, -1 included, so once a sort column is set this
// method can't return the list to its unsorted order.
void NameSelectionListModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kEntryFieldCount) return;
  if (column == sortColumn_ && order == sortOrder_) return;
  // This has to be emitted before the persistent indexes are read, because views may create some
  // in answer to it.
  Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Persistent indexes (the current row, a highlight) follow their entries.
  const QModelIndexList before = persistentIndexList();
  // The positions behind the persistent indexes are noted while shown_ still has the old order;
  // after applyOrder the old row numbers would point at other entries.
  std::vector<quint32> positions;
  positions.reserve(size_t(before.size()));
  for (const QModelIndex& i : before) positions.push_back(shown_[size_t(i.row())]);
  sortColumn_ = column;
  sortOrder_ = order;
  applyOrder();
  if (!before.isEmpty()) {
    const std::vector<int> rows = rowsOf(positions);
    QModelIndexList after;
    after.reserve(before.size());
    // Entry k of the new list must belong to entry k of the old one, as changePersistentIndexList
    // pairs them by place. Only the row changes, the column is kept.
    for (qsizetype k = 0; k < before.size(); ++k) after.append(index(rows[size_t(k)], before[k].column()));
    changePersistentIndexList(before, after);
  }
  // Besides the views, the handler set up in keepHighlightWhileSorting listens to this signal and
  // restores the highlight from the new order, so shown_ must be final by now.
  Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// A valid parent gets 0 because the model is a flat table whose cells have no children.
int NameSelectionListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(shown_.size());
}

int NameSelectionListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kEntryFieldCount;
}

// Turns the view row into a position through shown_, then asks the document's model for row
// position - 1: position 1 is document row 0. This matches the copied rows only while the
// document's list keeps the order it had when the dialog opened.
QVariant NameSelectionListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(shown_.size())) return QVariant();
  const quint32 p = shown_[size_t(index.row())];
  switch (role) {
    case TagRole: {
      // All files: the folder ID; selected files: the folder ID and the position.
      const QByteArray line = document_.entryLine(int(p) - 1);
      // Only the selection list's tag carries the position as well, chosen by the flag given to
      // the constructor.
      return selectionTags_ ? SelectionRowTag(line, p) : QString::fromLatin1(EntryFolderId(line).toByteArray());
    }
    case PositionRole:
      return p;
    default:
      return document_.data(document_.index(int(p) - 1, index.column()), role);
  }
}

// Captions come from the document's model, so both lists have the same headers as the document's
// entry list.
QVariant NameSelectionListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  return document_.headerData(section, orientation, role);
}

Qt::ItemFlags NameSelectionListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// --- the dialog ---------------------------------------------------------------------

namespace {

QPushButton* FlatButton(const QString& text, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  // Push buttons in a dialog are auto-default unless told otherwise, and would take over the
  // Return key when focused. With this off, Return in the search field reaches the button made
  // default, "Ok".
  b->setAutoDefault(false);
  return b;
}

// Hides a list while its rows change in bulk and shows it again after.
class HiddenWhile {
 public:
  // Remembers whether the widget was visible, so a list that is not on screen, as before the
  // dialog is first shown, is neither hidden here nor shown by the destructor.
  explicit HiddenWhile(QWidget* w) : w_(w), was_(w->isVisible()) {
    if (was_) w_->setVisible(false);
  }
  ~HiddenWhile() {
    if (was_) w_->setVisible(true);
  }

 private:
  QWidget* w_;
  bool was_;
};

// Merges rows into inclusive intervals. Negative rows, which rowsOf gives for positions not shown,
// are skipped, and duplicates are absorbed. Rows 5, 2, 3, -1, 3 are sorted to -1, 2, 3, 3, 5 and
// give 2-3 and 5-5.
QList<QPair<int, int>> Intervals(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  QList<QPair<int, int>> out;
  for (int r : rows) {
    if (r < 0) continue;
    // Sorting makes this one comparison enough: after 2-3, a second 3 or a 4 extends or repeats
    // the interval, while 5 starts a new one.
    if (!out.isEmpty() && out.last().second + 1 >= r)
      out.last().second = std::max(out.last().second, r);
    else
      out.append({r, r});
  }
  return out;
}

}  // namespace

// Builds the widgets, wires them and loads the rows, in that order. The dialog keeps references to
// core and document, so both must outlive it.
NameSelectionDialog::NameSelectionDialog(Core& core, ChildWindow& document, QWidget* parent)
    : QDialog(parent), core_(core), document_(document) {
  setObjectName(QStringLiteral("NameSelection"));
  setWindowTitle(QStringLiteral("Entry Name Selection"));
  setModal(true);
  docModel_ = document_.entryRows();
  // Without a list (not expected: the command checks for rows) the dialog shows nothing.
  const EntryListModel& doc = docModel_ ? *docModel_ : *new EntryListModel(this);
  // The rows are copied before the two list models are created, as these hold a reference to this
  // member. The selection is then reset to the same row count, so both cover positions 1 to
  // rowCount.
  rows_ = NameSelectionRows(doc.snapshot(), doc.rows(), core_.options);
  selection_.reset(rows_.rowCount());

  // The criteria row.
  auto* ifLabel = new QLabel(QStringLiteral("IF"), this);
  ifLabel->setObjectName(QStringLiteral("Label2"));
  fieldList_ = new QComboBox(this);
  fieldList_->setObjectName(QStringLiteral("Combo1"));
  operatorList_ = new QComboBox(this);
  operatorList_->setObjectName(QStringLiteral("Combo2"));
  searchText_ = new QLineEdit(this);
  searchText_->setObjectName(QStringLiteral("Text1"));
  auto* thenLabel = new QLabel(QStringLiteral("THEN"), this);
  thenLabel->setObjectName(QStringLiteral("Label3"));
  caseOption_ = new QCheckBox(QStringLiteral("Case sensitive"), this);
  caseOption_->setObjectName(QStringLiteral("Check3"));
  auto* addButton = FlatButton(QStringLiteral("Add to selection"), QStringLiteral("Command3"), this);
  auto* removeButton = FlatButton(QStringLiteral("Remove from selection"), QStringLiteral("Command4"), this);
  auto* swapButton = FlatButton(QStringLiteral("Swap state"), QStringLiteral("Command13"), this);

  // The two lists.
  auto* allLabel = new QLabel(QStringLiteral("All files:"), this);
  allLabel->setObjectName(QStringLiteral("Label4"));
  auto* selectedLabel = new QLabel(QStringLiteral("Selected files:"), this);
  selectedLabel->setObjectName(QStringLiteral("Label5"));
  allModel_ = new NameSelectionListModel(rows_, doc, false, this);
  selectionModel_ = new NameSelectionListModel(rows_, doc, true, this);
  allList_ = new EntryListView(this);
  allList_->setObjectName(QStringLiteral("ListView1"));
  selectionList_ = new EntryListView(this);
  selectionList_->setObjectName(QStringLiteral("ListView2"));
  // Each list has a report view and an icon view, and both need the mode so that several rows can
  // be highlighted whichever one is showing.
  for (EntryListView* l : {allList_, selectionList_}) {
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(l->reportView()), static_cast<QAbstractItemView*>(l->iconView())})
      v->setSelectionMode(QAbstractItemView::ExtendedSelection);
  }
  allDetails_ = new QCheckBox(QStringLiteral("View details"), this);
  allDetails_->setObjectName(QStringLiteral("Check1"));
  selectionDetails_ = new QCheckBox(QStringLiteral("View details"), this);
  selectionDetails_->setObjectName(QStringLiteral("Check2"));
  // The handlers connected further down listen to clicked, which setChecked does not emit, so
  // setting the boxes from code does not switch a view mode.
  allDetails_->setChecked(true);
  selectionDetails_->setChecked(true);
  auto* allSelectAllButton = FlatButton(QStringLiteral("Select all"), QStringLiteral("Command9"), this);
  auto* allInvertButton = FlatButton(QStringLiteral("Invert"), QStringLiteral("Command10"), this);
  auto* selectionSelectAllButton = FlatButton(QStringLiteral("Select all"), QStringLiteral("Command11"), this);
  auto* selectionInvertButton = FlatButton(QStringLiteral("Invert"), QStringLiteral("Command12"), this);
  auto* addChosenButton = FlatButton(QStringLiteral("->"), QStringLiteral("Command7"), this);
  auto* removeChosenButton = FlatButton(QStringLiteral("<-"), QStringLiteral("Command8"), this);
  auto* addAllButton = FlatButton(QStringLiteral("Add all"), QStringLiteral("Command5"), this);
  auto* removeAllButton = FlatButton(QStringLiteral("Remove all"), QStringLiteral("Command6"), this);
  auto* invertAllButton = FlatButton(QStringLiteral("Invert all"), QStringLiteral("command2"), this);
  countLabel_ = new QLabel(this);
  countLabel_->setObjectName(QStringLiteral("Label1"));
  auto* okButton = FlatButton(QStringLiteral("Ok"), QStringLiteral("Command1"), this);
  okButton->setDefault(true);

  auto* criteria = new QHBoxLayout;
  criteria->addWidget(ifLabel);
  criteria->addWidget(fieldList_);
  criteria->addWidget(operatorList_);
  criteria->addWidget(searchText_, 1);
  criteria->addWidget(thenLabel);
  criteria->addWidget(addButton);
  criteria->addWidget(removeButton);
  criteria->addWidget(swapButton);
  criteria->addWidget(caseOption_);

  auto* middle = new QVBoxLayout;
  middle->addStretch();
  for (QPushButton* b : {addChosenButton, removeChosenButton}) middle->addWidget(b);
  middle->addSpacing(16);
  for (QPushButton* b : {addAllButton, removeAllButton, invertAllButton}) middle->addWidget(b);
  middle->addStretch();

  auto* leftBar = new QHBoxLayout;
  leftBar->addWidget(allSelectAllButton);
  leftBar->addWidget(allInvertButton);
  leftBar->addStretch();
  leftBar->addWidget(allDetails_);
  auto* rightBar = new QHBoxLayout;
  rightBar->addWidget(selectionSelectAllButton);
  rightBar->addWidget(selectionInvertButton);
  rightBar->addStretch();
  rightBar->addWidget(selectionDetails_);

  auto* lists = new QGridLayout;
  lists->addWidget(allLabel, 0, 0);
  lists->addWidget(selectedLabel, 0, 2);
  lists->addWidget(allList_, 1, 0);
  lists->addLayout(middle, 1, 1);
  lists->addWidget(selectionList_, 1, 2);
  lists->addLayout(leftBar, 2, 0);
  lists->addLayout(rightBar, 2, 2);
  lists->setColumnStretch(0, 1);
  lists->setColumnStretch(2, 1);
  lists->setRowStretch(1, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(countLabel_);
  bottom->addStretch();
  bottom->addWidget(okButton);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(criteria);
  layout->addLayout(lists, 1);
  layout->addLayout(bottom);
  resize(1000, 560);

  connect(addButton, &QPushButton::clicked, this, [this] { addMatchesToSelection(); });
  connect(removeButton, &QPushButton::clicked, this, [this] { removeMatchesFromSelection(); });
  connect(swapButton, &QPushButton::clicked, this, [this] { swapMatchesInSelection(); });
  connect(addAllButton, &QPushButton::clicked, this, [this] { addAllToSelection(); });
  connect(removeAllButton, &QPushButton::clicked, this, [this] { removeAllFromSelection(); });
  connect(invertAllButton, &QPushButton::clicked, this, [this] { invertSelection(); });
  connect(addChosenButton, &QPushButton::clicked, this, [this] { addHighlightedFiles(); });
  connect(removeChosenButton, &QPushButton::clicked, this, [this] { removeHighlightedFiles(); });
  connect(allSelectAllButton, &QPushButton::clicked, this, [this] { highlightAllFiles(); });
  connect(allInvertButton, &QPushButton::clicked, this, [this] { invertAllFilesHighlight(); });
  connect(selectionSelectAllButton, &QPushButton::clicked, this, [this] { highlightAllSelectedFiles(); });
  connect(selectionInvertButton, &QPushButton::clicked, this, [this] { invertSelectedFilesHighlight(); });
  connect(allDetails_, &QCheckBox::clicked, this, [this] { applyAllFilesDetailsOption(); });
  connect(selectionDetails_, &QCheckBox::clicked, this, [this] { applySelectedFilesDetailsOption(); });
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

  // Opening: the flat look, the list looks, the choice lists, the rows.
  Flattener(this, FlatWindow::NameSelection, core_.options.FLATTENCONTROLS);
  ApplyListViewOptions(*allList_, core_);
  ApplyListViewOptions(*selectionList_, core_);
  // The extra first item shifts the fields by one: index 0 means any field and index 1 is column
  // 0. SelFiltering passes this index on unchanged, so the item order matters.
  fieldList_->addItem(QStringLiteral("<ANYTHING>"));
  for (int c = 0; c < kEntryFieldCount; ++c) fieldList_->addItem(QLatin1String(kEntryFieldCaptions[c]));
  // The items follow the order of the operator table, because SelFiltering turns the chosen index
  // back into an operator with OperatorAt.
  for (int i = 0; i < kSearchOperatorCount; ++i) operatorList_->addItem(QLatin1String(kSearchOperatorNames[i]));
  fieldList_->setCurrentIndex(0);
  operatorList_->setCurrentIndex(0);
  // The models are set before the selection signals are connected below, since a Qt item view gets
  // a new selection model along with a new model.
  allList_->setModel(allModel_);
  selectionList_->setModel(selectionModel_);
  for (EntryListView* list : {allList_, selectionList_}) FitResultColumns(*list, 0, 1);
  keepHighlightWhileSorting(allList_, allModel_);
  keepHighlightWhileSorting(selectionList_, selectionModel_);
  // "->" and "<-" move the rows highlighted in their list: without any they
  // are greyed.
  auto followHighlight = [this, addChosenButton, removeChosenButton] {
    addChosenButton->setEnabled(allList_->hasSelectedRow());
    removeChosenButton->setEnabled(selectionList_->hasSelectedRow());
  };
  for (EntryListView* list : {allList_, selectionList_})
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, followHighlight);
  // A selection model that is cleared by a model reset emits no selectionChanged, so the reset
  // needs its own connection; otherwise "<-" could stay enabled after its highlighted rows were
  // removed.
  for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(allModel_), static_cast<QAbstractItemModel*>(selectionModel_)})
    connect(model, &QAbstractItemModel::modelReset, this, followHighlight);
  followHighlight();
  loadRows();
  showSelectionCount();
  searchText_->setFocus();
}

QPushButton* NameSelectionDialog::button(const QString& objectName) const {
  // Returns null when no button has that name. The comparison is case-sensitive, which matters for
  // "command2", the "Invert all" button.
  return findChild<QPushButton*>(objectName);
}

// Runs once, at the end of the constructor. It is the one place that fills the left list, which
// afterwards keeps all its rows whatever happens to the selection.
void NameSelectionDialog::loadRows() {
  const quint32 n = rows_.rowCount();
  core_.status(QStringLiteral("Preparing detailled Name Selection for ") + QString::number(n) +
               QStringLiteral(" files..."));
  core_.ProgressMax = n;
  allModel_->setPositions(rows_.allPositions());
  // The rows selected in the document, in its order.
  if (docModel_) {
    // The intervals are inclusive document rows, hence the + 1 to get positions: rows 0-2 add
    // positions 1, 2 and 3.
    for (const auto& iv : document_.selectedEntryRowIntervals())
      for (int r = iv.first; r <= iv.second; ++r) selection_.FileSelAdd(quint32(r) + 1);
  }
  refreshSelectionList();
  core_.status(QString());
  core_.ProgressValue = 0;
}

// The right-hand model holds its own copy of the positions, so this must follow each change to
// selection_ or the list goes on showing the old set. The model reset clears the highlight there
// and keeps the sort column.
void NameSelectionDialog::refreshSelectionList() { selectionModel_->setPositions(selection_.positions()); }

void NameSelectionDialog::showSelectionCount() { countLabel_->setText(SelectionCountText(selection_.count())); }

// Reads the criteria from the widgets on each run, so edits made since the last one count. The
// right-hand list stays hidden until its model is refilled. The count label is left to the
// callers.
void NameSelectionDialog::SelFiltering(int action) {
  HiddenWhile hidden(selectionList_);
  const DisplayRowMatcher matcher(fieldList_->currentIndex(), OperatorAt(operatorList_->currentIndex()),
                                  caseOption_->isChecked(), searchText_->text(), core_.options);
  NameSelectionFiltering(core_, action, selection_, rows_, matcher);
  refreshSelectionList();
}

// Here and in the two methods below, the count is written after SelFiltering returns, when
// selection_ is final and the list is visible again.
void NameSelectionDialog::addMatchesToSelection() {
  SelFiltering(1);
  showSelectionCount();
}

void NameSelectionDialog::removeMatchesFromSelection() {
  SelFiltering(2);
  showSelectionCount();
}

void NameSelectionDialog::swapMatchesInSelection() {
  SelFiltering(3);
  showSelectionCount();
}

// The inner block ends the hiding, so the list is back on screen before the label changes.
// Positions start at 1, so the loop includes rowCount; with no rows it doesn't run and the
// selection stays empty.
void NameSelectionDialog::addAllToSelection() {
  {
    HiddenWhile hidden(selectionList_);
    selection_.clear();
    for (quint32 p = 1; p <= rows_.rowCount(); ++p) selection_.FileSelAdd(p);
    refreshSelectionList();
  }
  showSelectionCount();
}

void NameSelectionDialog::removeAllFromSelection() {
  {
    HiddenWhile hidden(selectionList_);
    selection_.clear();
    refreshSelectionList();
  }
  showSelectionCount();
}

// Works on the whole set regardless of the search criteria or any highlight;
// swapMatchesInSelection is the variant limited to matches.
void NameSelectionDialog::invertSelection() {
  {
    HiddenWhile hidden(selectionList_);
    core_.status(QStringLiteral("Inverting Selection..."));
    selection_.FileSelInvert();
    core_.status(QString());
    refreshSelectionList();
  }
  showSelectionCount();
}

// Translates view rows through the model's current order, so the model must be the one attached to
// that list. If it shows positions 4, 1, 3 and rows 0-1 are highlighted, the result is 1, 4.
std::vector<quint32> NameSelectionDialog::highlighted(EntryListView* list, NameSelectionListModel* model) const {
  std::vector<quint32> out;
  for (const auto& iv : list->selectedRowIntervals())
    for (int r = iv.first; r <= iv.second; ++r) out.push_back(model->position(r));
  std::sort(out.begin(), out.end());
  return out;
}

// Highlighted rows are added to selection_ but also stay in the left list, whose model is not
// touched here.
void NameSelectionDialog::addHighlightedFiles() {
  core_.status(QStringLiteral("Adding Entries to selection..."));
  {
    HiddenWhile hidden(selectionList_);
    for (quint32 p : highlighted(allList_, allModel_)) selection_.FileSelAdd(p);
    refreshSelectionList();
  }
  core_.status(QString());
  showSelectionCount();
}

// The positions are collected once, before the first removal, and the model is refilled only after
// the loop, so removing one entry can't shift the rows of the others.
void NameSelectionDialog::removeHighlightedFiles() {
  {
    HiddenWhile hidden(selectionList_);
    for (quint32 p : highlighted(selectionList_, selectionModel_)) selection_.remove(p);
    refreshSelectionList();
  }
  showSelectionCount();
}

// This and the three methods below change only the highlight. The selection that will be applied
// stays as it is until "->" or "<-" acts on the highlighted rows.
void NameSelectionDialog::highlightAllFiles() {
  {
    HiddenWhile hidden(allList_);
    allList_->selectAllRows();
  }
  showSelectionCount();
}

void NameSelectionDialog::invertAllFilesHighlight() {
  {
    HiddenWhile hidden(allList_);
    allList_->invertRowSelection();
  }
  showSelectionCount();
}

void NameSelectionDialog::highlightAllSelectedFiles() {
  {
    HiddenWhile hidden(selectionList_);
    selectionList_->selectAllRows();
  }
  showSelectionCount();
}

void NameSelectionDialog::invertSelectedFilesHighlight() {
  {
    HiddenWhile hidden(selectionList_);
    selectionList_->invertRowSelection();
  }
  showSelectionCount();
}

// Mode 3 is the report view and mode 2 the list view. The model stays attached, so the rows and
// their order are the same in both.
void NameSelectionDialog::applyAllFilesDetailsOption() { allList_->setViewMode(allDetails_->isChecked() ? 3 : 2); }

void NameSelectionDialog::applySelectedFilesDetailsOption() {
  selectionList_->setViewMode(selectionDetails_->isChecked() ? 3 : 2);
}

// Works in two steps: the highlighted positions are saved when the list's sort state changes and
// highlighted again once the model has its new order. Positions are saved because row numbers lose
// their meaning in a sort. Entries 2 and 5 that land on rows 7 and 8 come back as the single
// interval 7-8.
void NameSelectionDialog::keepHighlightWhileSorting(EntryListView* list, NameSelectionListModel* model) {
  // A highlight of many rows is carried over as intervals of the new order,
  // not as one tracked index per row.
  auto pending = std::make_shared<std::vector<quint32>>();
  // Both handlers share the saved positions through the shared pointer, which keeps them alive
  // after this method returns. This handler needs the model's old order, since highlighted reads
  // it.
  connect(list, &EntryListView::sortStateChanged, this, [this, list, model, pending](int, int) {
    *pending = highlighted(list, model);
    // With the highlight cleared, the selection model has no selected rows left to track one by
    // one through the sort.
    if (list->selectionModel()) list->selectionModel()->clearSelection();
  });
  connect(model, &QAbstractItemModel::layoutChanged, this, [list, model, pending] {
    // With nothing saved, the highlight is left alone, so a sort without highlighted rows costs
    // nothing here.
    if (pending->empty()) return;
    list->selectRowIntervals(Intervals(model->rowsOf(*pending)));
    pending->clear();
  });
}

// Without a document model there is no list to select in, so nothing is replaced.
void NameSelectionDialog::apply() {
  if (!docModel_) return;
  core_.status(QStringLiteral("Applying new selection..."));
  // The count is widened before the addition, so the sum can't wrap at 32 bits.
  core_.ProgressMax = qint64(selection_.count()) + rows_.rowCount();
  // Unselects every row and selects those of the selection list, a run of
  // neighbouring rows at a time.
  QList<QPair<int, int>> rows;
  // Runs are inclusive positions and the document wants inclusive rows, so both ends drop by one:
  // run 3-5 becomes rows 2-4. An empty selection gives an empty list, which leaves the document
  // with nothing selected.
  for (const auto& [first, last] : selection_.runs()) rows.append({int(first) - 1, int(last) - 1});
  document_.replaceEntrySelection(rows);
  core_.ProgressValue = 0;
  core_.status(QString());
}

// QDialog sends accept and reject through here, so Escape applies the selection too and there is
// no way to cancel.
void NameSelectionDialog::done(int result) {
  // Every way of closing applies the selection, "Ok" and the close box alike.
  if (!applied_) {
    // Set before apply runs, so a further call to done, even one made during apply, does not
    // replace the selection again.
    applied_ = true;
    apply();
  }
  QDialog::done(result);
}

// Does nothing when the document has no entry list or an empty one. The result of exec is not
// needed, because done has already applied the selection by the time it returns.
void ShowNameSelection(Core& core, ChildWindow& document, QWidget* owner) {
  const EntryListModel* rows = document.entryRows();
  if (!rows || rows->rowCount() < 1) return;
  NameSelectionDialog dlg(core, document, owner);
  dlg.exec();
}

}  // namespace zuv
