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
  text1_ = new QLineEdit(this);
  text1_->setObjectName(QStringLiteral("Text1"));
  combo1_ = new QComboBox(this);
  combo1_->setObjectName(QStringLiteral("Combo1"));
  combo2_ = new QComboBox(this);
  combo2_->setObjectName(QStringLiteral("Combo2"));
  check1_ = new QCheckBox(QStringLiteral("Case-sensitive"), this);
  check1_->setObjectName(QStringLiteral("Check1"));
  check2_ = new QCheckBox(QStringLiteral("Search in selected sub-path only"), this);
  check2_->setObjectName(QStringLiteral("Check2"));
  flatBttn1_ = new QPushButton(QStringLiteral("Find."), this);
  flatBttn1_->setObjectName(QStringLiteral("FlatBttn1"));
  flatBttn1_->setDefault(true);
  grid->addWidget(text1_, 0, 0, 1, 3);
  grid->addWidget(flatBttn1_, 0, 3);
  grid->addWidget(combo1_, 1, 0);
  grid->addWidget(combo2_, 1, 1);
  grid->addWidget(check1_, 1, 2);
  grid->addWidget(check2_, 2, 0, 1, 3);
  grid->setColumnStretch(2, 1);
  layout->addLayout(grid);

  listView1_ = new QTreeWidget(this);
  listView1_->setObjectName(QStringLiteral("ListView1"));
  listView1_->setRootIsDecorated(false);
  listView1_->setUniformRowHeights(true);
  listView1_->setSelectionMode(QAbstractItemView::SingleSelection);
  listView1_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Path"), QStringLiteral("Description")});
  listView1_->header()->setSectionsClickable(true);
  listView1_->header()->setSortIndicatorShown(false);
  listView1_->setColumnWidth(0, 150);
  listView1_->setColumnWidth(1, 220);
  layout->addWidget(listView1_, 1);
  label1_ = new QLabel(FolderCountText(0), this);
  label1_->setObjectName(QStringLiteral("Label1"));
  layout->addWidget(label1_);
  flatBttn2_ = new QPushButton(QStringLiteral("Click here to jump to the selected ZUV-Folder."), this);
  flatBttn2_->setObjectName(QStringLiteral("FlatBttn2"));
  MakeFlatButton(flatBttn2_);
  layout->addWidget(flatBttn2_);
  resize(560, 420);

  // Form_Load: the flat look always.
  Flattener(this, FlatWindow::FolderFinder);
  combo1_->addItems({QStringLiteral("Name"), QStringLiteral("Description"), QStringLiteral("Name or Description")});
  combo1_->setCurrentIndex(0);
  combo2_->addItems({QStringLiteral("Is"), QStringLiteral("Contains")});
  combo2_->setCurrentIndex(1);

  connect(flatBttn1_, &QPushButton::clicked, this, &FolderFinderDialog::FlatBttn1_Click);
  connect(flatBttn2_, &QPushButton::clicked, this, &FolderFinderDialog::FlatBttn2_Click);
  connect(text1_, &QLineEdit::returnPressed, this, &FolderFinderDialog::FlatBttn1_Click);
  connect(listView1_, &QTreeWidget::itemDoubleClicked, this, [this] { FlatBttn2_Click(); });
  // The same column again reverses the order; another column keeps it.
  connect(listView1_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (column == sortColumn_)
      sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
      sortColumn_ = column;
    applySort();
  });
}

void FolderFinderDialog::applySort() {
  if (sortColumn_ < 0) return;
  listView1_->sortItems(sortColumn_, sortOrder_);
  listView1_->header()->setSortIndicator(sortColumn_, sortOrder_);
}

QString FolderFinderDialog::countText() const { return label1_->text(); }

void FolderFinderDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  text1_->setFocus();
}

void FolderFinderDialog::FlatBttn1_Click() {
  core_.status(QStringLiteral("Folder-Search in Progress..."));
  listView1_->clear();
  FolderQuery q;
  q.text = text1_->text();
  q.field = combo1_->currentIndex() == 0   ? FolderField::Name
            : combo1_->currentIndex() == 1 ? FolderField::Description
                                           : FolderField::NameOrDescription;
  q.is = combo2_->currentText() == QLatin1String("Is");
  q.caseSensitive = check1_->isChecked();
  q.subPathOnly = check2_->isChecked();
  const std::vector<FolderNodeText> nodes = document_.folderNodes();
  const std::vector<FolderFinding> found = FindFolders(nodes, q, document_.selectedFolderNode());
  QList<QTreeWidgetItem*> items;
  items.reserve(qsizetype(found.size()));
  for (const FolderFinding& f : found) {
    auto* item = new FolderRow(QStringList{f.name, f.path, f.description});
    item->setIcon(0, FolderTypeIcon(f.image));
    items.append(item);
  }
  listView1_->addTopLevelItems(items);
  applySort();
  core_.status(QString());
  label1_->setText(FolderCountText(listView1_->topLevelItemCount()));
}

void FolderFinderDialog::FlatBttn2_Click() {
  if (listView1_->topLevelItemCount() == 0) return;
  const QList<QTreeWidgetItem*> selected = listView1_->selectedItems();
  if (selected.size() != 1) return;
  const QString path = selected.front()->text(1);
  const int node = FolderNodeByPath(document_.folderNodes(), path);
  if (node >= 0) {
    document_.selectFolderNode(node);
    document_.folderstats();
    document_.ShowEntries();
  }
  accept();
}

}  // namespace zuv
