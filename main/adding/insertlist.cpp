#include "insertlist.h"

#include "activedocument.h"
#include "flatlook.h"

#include "program/core.h"
#include "program/prompter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace zuv {

InsertList::InsertList(Core& core, Host host, QWidget* parent) : QDialog(parent), core_(core), host_(std::move(host)) {
  if (!host_.scanner) host_.scanner = DefaultFileScanner();
  setObjectName(QStringLiteral("insertlist"));
  setWindowTitle(QStringLiteral("ZUV-File-Adding"));

  ListView1 = new QTreeWidget;
  ListView1->setColumnCount(2);
  ListView1->setHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Path")});
  ListView1->setRootIsDecorated(false);
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setUniformRowHeights(true);
  ListView1->setAcceptDrops(true);
  ListView1->viewport()->setAcceptDrops(true);
  ListView1->setDropIndicatorShown(false);
  ListView1->header()->setSectionsClickable(true);
  ListView1->header()->resizeSection(0, 220);
  ListView1->installEventFilter(this);
  ListView1->viewport()->installEventFilter(this);
  connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int c) { ListView1_ColumnClick(c); });

  Label1 = new QLabel(QStringLiteral("Currently are XXX files selected for inserting."));
  Check1 = new QCheckBox(QStringLiteral("Auto-detag audio-files"));
  Check1->setChecked(true);
  command2 = new QPushButton(QStringLiteral("Remove file(s)"));
  FlatBttn1 = new QPushButton(QStringLiteral("Add file(s)..."));
  Command3 = new QPushButton(QStringLiteral("Add to ZUV"));
  Command4 = new QPushButton(QStringLiteral("Cancel"));
  for (QPushButton* b : {command2, FlatBttn1, Command3, Command4}) {
    MakeFlatButton(b);
    b->setAutoDefault(false);
  }

  auto* options = new QGroupBox(QStringLiteral("Options"));
  (new QVBoxLayout(options))->addWidget(Check1);
  auto* upper = new QVBoxLayout;  // Picture1
  upper->addWidget(options);
  upper->addWidget(command2);
  upper->addWidget(FlatBttn1);
  upper->addStretch();
  upper->addWidget(Command3);  // Picture2
  upper->addWidget(Command4);

  auto* left = new QVBoxLayout;
  left->addWidget(ListView1);
  left->addWidget(Label1);
  auto* all = new QHBoxLayout(this);
  all->addLayout(left, 1);
  all->addLayout(upper);
  resize(640, 360);

  connect(command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(FlatBttn1, &QPushButton::clicked, this, [this] { FlatBttn1_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  Flattener(this, FlatWindow::FileAddingList);
}

InsertList::~InsertList() = default;

bool InsertList::Form_Load() {
  hide();
  dataact();
  if (ActiveFolderCount(core_) <= 0) {
    // Files always go into a folder: offer to create one first.
    if (host_.createFolder) host_.createFolder();
    if (ActiveFolderCount(core_) <= 0) {
      Command4_Click();
      return false;
    }
  }
  show();
  return true;
}

QList<FileRow> InsertList::rows() const {
  QList<FileRow> out;
  out.reserve(ListView1->topLevelItemCount());
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* it = ListView1->topLevelItem(i);
    out.append({it->text(0), it->text(1)});
  }
  return out;
}

void InsertList::listmore(const QString& name, const QString& directory) {
  new QTreeWidgetItem(ListView1, QStringList{name, directory});
}

void InsertList::dataact() {
  for (int i = ListView1->topLevelItemCount() - 1; i >= 0; --i)
    if (ListView1->topLevelItem(i)->text(0).endsWith(u'.')) delete ListView1->takeTopLevelItem(i);
  Label1->setText(CountText(ListView1->topLevelItemCount()));
}

void InsertList::FlatBttn1_Click() {
  // Pressed inside the list while it is shown modally: the list stays up and
  // takes the new rows. Hiding it would end its modal loop, and a second
  // exec() cannot run inside the first one.
  const bool nested = inModalLoop_;
  if (!nested) hide();
  core_.status(QStringLiteral("Showing \"File Adding\" Dialogue..."));
  const QString answer = host_.showAddDialog ? host_.showAddDialog() : QString();
  core_.status(QString());
  if (!answer.isEmpty()) {
    for (const FileRow& r : AddDialogSelection(answer)) listmore(r.name, r.directory);
    resortRows();
    dataact();
  }
  if (nested) return;
  // Shown again modally, with the new rows below the old ones.
  QPointer<InsertList> self(this);
  inModalLoop_ = true;
  exec();
  if (self) inModalLoop_ = false;  // a list closed by its close box may be gone
}

void InsertList::addDroppedFiles(const QStringList& paths) {
  for (const QString& p : paths) {
    // A directory is never a file to add, whatever its name looks like.
    if (QFileInfo(p).isDir()) continue;
    const FileRow r = RowFromPath(p);
    listmore(r.name, r.directory);
  }
  resortRows();
  dataact();
}

void InsertList::Command2_Click() {
  const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
  for (QTreeWidgetItem* it : selected) delete it;
  dataact();
}

void InsertList::clearRows() {
  ListView1->clear();
  dataact();
}

void InsertList::unload() {
  unloading_ = true;
  done(QDialog::Accepted);
  unloading_ = false;
}

void InsertList::Command4_Click() {
  clearRows();
  unload();
}

void InsertList::Command3_Click() {
  const QList<FileRow> list = rows();
  QString folderId;
  if (!list.isEmpty()) {
    ActiveWindow* doc = ActiveDocument(core_);
    folderId = doc ? doc->selectedFolderId() : QString();
    if (folderId.isEmpty()) {
      core_.prompter().tell(QStringLiteral("Error."),
                            QStringLiteral("Please select the ZUV-folder that the files are to be added to."),
                            MsgIcon::Exclamation);
      return;
    }
  }
  // The entry editor's pending edits go in before the files; when they
  // cannot (the user has been told) the list stays as it is.
  if (ActiveWindow* doc = list.isEmpty() ? nullptr : ActiveDocument(core_); doc && !doc->flushPendingEdits()) return;
  hide();
  if (!list.isEmpty()) {
    AddFileRows(core_, list, folderId, Check1->isChecked(), host_.scanner);
    RefreshActiveDocument(core_);
  }
  clearRows();
  unload();
}

void InsertList::ListView1_ColumnClick(int column) {
  if (column != sortKey_) sortKey_ = column;
  else sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  sorted_ = true;
  resortRows();
}

void InsertList::resortRows() {
  if (!sorted_) return;
  ListView1->sortItems(sortKey_, sortOrder_);
  ListView1->header()->setSortIndicatorShown(true);
  ListView1->header()->setSortIndicator(sortKey_, sortOrder_);
}

bool InsertList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListView1 && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (k->key() == Qt::Key_Delete) {
      if (mods == Qt::NoModifier && command2->isEnabled()) Command2_Click();
      return true;
    }
    if (k->key() == Qt::Key_A && (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
      if (mods == Qt::ControlModifier && ListView1->topLevelItemCount() > 0) ListView1->selectAll();
      return true;
    }
  }
  if (watched == ListView1->viewport()) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* e = static_cast<QDragMoveEvent*>(event);
      if (e->mimeData()->hasUrls()) {
        e->acceptProposedAction();
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto* e = static_cast<QDropEvent*>(event);
      QStringList paths;
      for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile()) paths << u.toLocalFile();
      if (!paths.isEmpty()) {
        addDroppedFiles(paths);
        e->acceptProposedAction();
      }
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void InsertList::closeEvent(QCloseEvent* event) {
  // Closed from outside (its close box): the list is emptied.
  if (!unloading_) clearRows();
  QDialog::closeEvent(event);
}

}  // namespace zuv
