#include "documentview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>
#include <QTreeView>

namespace zuv {

DocumentView::DocumentView(Core& core, QWidget* parent) : QWidget(parent), core_(core) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  splitter_ = new QSplitter(Qt::Horizontal, this);
  tree_ = new QTreeView(splitter_);
  tree_->setObjectName(QStringLiteral("tree"));
  tree_->setHeaderHidden(true);
  list_ = new QTableView(splitter_);
  list_->setObjectName(QStringLiteral("lstEntries"));
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->verticalHeader()->hide();
  layout->addWidget(splitter_);
}

DocumentView::~DocumentView() = default;

void DocumentView::refreshFromFile(const QString& workingFile) {
  workingFile_ = workingFile;
  ShowEntries();
}

void DocumentView::ShowEntries() {}

QString DocumentView::selectedFolderId() const { return QString(); }
QString DocumentView::selectedFolderPath() const { return QString(); }
int DocumentView::folderCount() const { return 0; }

bool DocumentView::subViewing() const { return subViewing_; }
void DocumentView::setSubViewing(bool on) { subViewing_ = on; }

QList<QByteArray> DocumentView::selectedEntryLines() const { return {}; }
int DocumentView::selectedEntryCount() const { return 0; }

int DocumentView::listViewMode() const { return listViewMode_; }
void DocumentView::setListViewMode(int mode) { listViewMode_ = mode; }

void DocumentView::selectAll() {}
void DocumentView::invertSelection() {}

}  // namespace zuv
