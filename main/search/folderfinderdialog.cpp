/*
 * Searches the folders of one document and lets the user jump to a match. findFolders() turns the
 * controls into a query, runs it on the document's current folder list and fills the result rows.
 * jumpToSelectedFolder() takes the path from the selected row, looks it up again in the document
 * and selects that folder there. The chosen sort column and order are kept in the dialog and
 * applied again after each search.
 */
#include "folderfinderdialog.h"

#include "childwindow.h"
#include "entryicons.h"
#include "flatlook.h"
#include "program/core.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zuv {

namespace {
// Rows sort by their texts without regard to case, as list controls do.
class FolderRow : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // Compares the column being sorted, or column 0 for an item that is not in a tree. "rock" and
  // "Rock" compare as equal, so neither sorts before the other.
  bool operator<(const QTreeWidgetItem& other) const override {
    const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
    return text(c).compare(other.text(c), Qt::CaseInsensitive) < 0;
  }
};
}  // namespace

FolderFinderDialog::FolderFinderDialog(Core& core, ChildWindow& document, QWidget* parent)
    : QDialog(parent), core_(core), document_(document) {
  setObjectName(QStringLiteral("findfolder"));
  setWindowTitle(QStringLiteral("Find ZUV-Folder"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  searchText_ = new QLineEdit(this);
  searchText_->setObjectName(QStringLiteral("Text1"));
  fieldList_ = new QComboBox(this);
  fieldList_->setObjectName(QStringLiteral("Combo1"));
  comparisonList_ = new QComboBox(this);
  comparisonList_->setObjectName(QStringLiteral("Combo2"));
  caseOption_ = new QCheckBox(QStringLiteral("Case-sensitive"), this);
  caseOption_->setObjectName(QStringLiteral("Check1"));
  subPathOption_ = new QCheckBox(QStringLiteral("Search in selected sub-path only"), this);
  subPathOption_->setObjectName(QStringLiteral("Check2"));
  findButton_ = new QPushButton(QStringLiteral("Find."), this);
  findButton_->setObjectName(QStringLiteral("FlatBttn1"));
  findButton_->setDefault(true);
  grid->addWidget(searchText_, 0, 0, 1, 3);
  grid->addWidget(findButton_, 0, 3);
  grid->addWidget(fieldList_, 1, 0);
  grid->addWidget(comparisonList_, 1, 1);
  grid->addWidget(caseOption_, 1, 2);
  grid->addWidget(subPathOption_, 2, 0, 1, 3);
  grid->setColumnStretch(2, 1);
  layout->addLayout(grid);

  results_ = new QTreeWidget(this);
  results_->setObjectName(QStringLiteral("ListView1"));
  results_->setRootIsDecorated(false);
  results_->setUniformRowHeights(true);
  results_->setSelectionMode(QAbstractItemView::SingleSelection);
  results_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Path"), QStringLiteral("Description")});
  // The tree's own sorting is not switched on; header clicks go to the handler below. Until
  // sortColumn_ is set, the rows keep the order in which FindFolders() returned them.
  results_->header()->setSectionsClickable(true);
  results_->header()->setSortIndicatorShown(false);
  results_->setColumnWidth(0, 150);
  results_->setColumnWidth(1, 220);
  layout->addWidget(results_, 1);
  countLabel_ = new QLabel(FolderCountText(0), this);
  countLabel_->setObjectName(QStringLiteral("Label1"));
  layout->addWidget(countLabel_);
  jumpButton_ = new QPushButton(QStringLiteral("Click here to jump to the selected ZUV-Folder."), this);
  jumpButton_->setObjectName(QStringLiteral("FlatBttn2"));
  MakeFlatButton(jumpButton_);
  layout->addWidget(jumpButton_);
  resize(560, 420);

  // This dialog has the flat look whatever the options say.
  Flattener(this, FlatWindow::FolderFinder);
  // findFolders() reads this list by position: 0 is the name, 1 the description, and the remaining
  // entry both. New or moved entries need a matching change there.
  fieldList_->addItems({QStringLiteral("Name"), QStringLiteral("Description"), QStringLiteral("Name or Description")});
  fieldList_->setCurrentIndex(0);
  // findFolders() recognizes the exact comparison by the text "Is", so rewording that entry would
  // turn it into a contains search.
  comparisonList_->addItems({QStringLiteral("Is"), QStringLiteral("Contains")});
  comparisonList_->setCurrentIndex(1);

  connect(findButton_, &QPushButton::clicked, this, &FolderFinderDialog::findFolders);
  connect(jumpButton_, &QPushButton::clicked, this, &FolderFinderDialog::jumpToSelectedFolder);
  connect(searchText_, &QLineEdit::returnPressed, this, &FolderFinderDialog::findFolders);
  connect(results_, &QTreeWidget::itemDoubleClicked, this, [this] { jumpToSelectedFolder(); });
  // A jump needs one found folder: without one the button is greyed.
  jumpButton_->setEnabled(false);
  connect(results_, &QTreeWidget::itemSelectionChanged, this,
          [this] { jumpButton_->setEnabled(results_->selectedItems().size() == 1); });
  // The same column again reverses the order; another column keeps it.
  connect(results_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    // For example, clicking Name, Name and then Path leaves the rows sorted by Path in the order
    // the second click set.
    if (column == sortColumn_)
      sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
      sortColumn_ = column;
    applySort();
  });
}

// Does nothing while no column has been chosen, marked by a negative sortColumn_. Called after a
// header click and after each search.
void FolderFinderDialog::applySort() {
  if (sortColumn_ < 0) return;
  results_->sortItems(sortColumn_, sortOrder_);
  results_->header()->setSortIndicator(sortColumn_, sortOrder_);
}

QString FolderFinderDialog::countText() const { return countLabel_->text(); }

// Puts the cursor in the search field each time the dialog is shown, so typing can start at once.
void FolderFinderDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  searchText_->setFocus();
}

void FolderFinderDialog::findFolders() {
  core_.status(QStringLiteral("Folder-Search in Progress..."));
  results_->clear();
  FolderQuery q;
  q.text = searchText_->text();
  q.field = fieldList_->currentIndex() == 0   ? FolderField::Name
            : fieldList_->currentIndex() == 1 ? FolderField::Description
                                           : FolderField::NameOrDescription;
  q.is = comparisonList_->currentText() == QLatin1String("Is");
  q.caseSensitive = caseOption_->isChecked();
  q.subPathOnly = subPathOption_->isChecked();
  // The selected node number passed to the search is an index into this list, so both are read
  // from the document one after the other, with no change to the tree between them.
  const std::vector<FolderNodeText> nodes = document_.folderNodes();
  const std::vector<FolderFinding> found = FindFolders(nodes, q, document_.selectedFolderNode());
  QList<QTreeWidgetItem*> items;
  items.reserve(qsizetype(found.size()));
  for (const FolderFinding& f : found) {
    // The items are created without a parent and belong to the tree once addTopLevelItems() takes
    // them. The texts must follow the header's order, as the jump reads the path from column 1.
    auto* item = new FolderRow(QStringList{f.name, f.path, f.description});
    item->setIcon(0, FolderTypeIcon(f.image));
    items.append(item);
  }
  results_->addTopLevelItems(items);
  applySort();
  // Clearing the list drops the selection without a dependable selection signal, so the button's
  // state is worked out again here.
  jumpButton_->setEnabled(results_->selectedItems().size() == 1);
  core_.status(QString());
  countLabel_->setText(FolderCountText(results_->topLevelItemCount()));
}

// With no results or no selected row it returns and leaves the dialog open.
void FolderFinderDialog::jumpToSelectedFolder() {
  if (results_->topLevelItemCount() == 0) return;
  const QList<QTreeWidgetItem*> selected = results_->selectedItems();
  if (selected.size() != 1) return;
  const QString path = selected.front()->text(1);
  // Searched in a fresh folder list rather than by a stored node number, which could point to a
  // different folder if the tree had changed since the search.
  const int node = FolderNodeByPath(document_.folderNodes(), path);
  if (node >= 0) {
    // The folder is selected first because the label and the entry list that follow are refreshed
    // for the selected folder.
    document_.selectFolderNode(node);
    document_.updateFolderLabel();
    document_.showEntries();
  }
  // Closes the dialog even when the path was not found; the document's selection is then left as
  // it was.
  accept();
}

}  // namespace zuv
