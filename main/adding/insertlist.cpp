/*
 * Builds and runs a dialog that collects files in a two-column list and hands them to the active
 * document's selected folder. Rows come from the host's add dialog or from a drop on the list, and
 * both ways end in resortRows and updateRowsAndCount, which keep order, count and the remove
 * button in step. addToCatalog takes a copy of the rows, checks folder and pending edits, and only
 * then hides the list and adds. Cancelling and adding both finish through clearRows and unload.
 * The flags inModalLoop_ and unloading_ tell nested calls and the dialog's own closing apart from
 * outside ones.
 */
#include "insertlist.h"

#include "commandguard.h"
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
  // From here on the scanner is set, so addToCatalog can pass it on without a test.
  if (!host_.scanner) host_.scanner = DefaultFileScanner();
  setObjectName(QStringLiteral("insertlist"));
  setWindowTitle(QStringLiteral("ZUV-File-Adding"));

  fileList = new QTreeWidget;
  fileList->setColumnCount(2);
  fileList->setHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Path")});
  fileList->setRootIsDecorated(false);
  fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  fileList->setSelectionBehavior(QAbstractItemView::SelectRows);
  fileList->setUniformRowHeights(true);
  // Drag and drop events arrive at the viewport and key presses at the list itself, so both accept
  // drops and both get the event filter below.
  fileList->setAcceptDrops(true);
  fileList->viewport()->setAcceptDrops(true);
  fileList->setDropIndicatorShown(false);
  fileList->header()->setSectionsClickable(true);
  fileList->header()->resizeSection(0, 220);
  fileList->installEventFilter(this);
  fileList->viewport()->installEventFilter(this);
  connect(fileList->header(), &QHeaderView::sectionClicked, this, [this](int c) { onHeaderClicked(c); });

  // Placeholder text; updateRowsAndCount puts the real count in.
  countLabel = new QLabel(QStringLiteral("Currently are XXX files selected for inserting."));
  autoDetag = new QCheckBox(QStringLiteral("Auto-detag audio-files"));
  autoDetag->setChecked(true);
  removeButton = new QPushButton(QStringLiteral("Remove file(s)"));
  addFilesButton = new QPushButton(QStringLiteral("Add file(s)..."));
  addButton = new QPushButton(QStringLiteral("Add to ZUV"));
  cancelButton = new QPushButton(QStringLiteral("Cancel"));
  for (QPushButton* b : {removeButton, addFilesButton, addButton, cancelButton}) {
    MakeFlatButton(b);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the list would
    // then press one of them.
    b->setAutoDefault(false);
  }
  // Object names, by which tests find the controls.
  const std::pair<QWidget*, const char*> names[] = {{fileList, "ListView1"},     {countLabel, "Label1"},
                                                    {autoDetag, "Check1"},       {removeButton, "command2"},
                                                    {addFilesButton, "FlatBttn1"}, {addButton, "Command3"},
                                                    {cancelButton, "Command4"}};
  for (const auto& [control, name] : names) control->setObjectName(QLatin1String(name));
  // Removing needs chosen files.
  removeButton->setEnabled(false);
  connect(fileList, &QTreeWidget::itemSelectionChanged, this,
          [this] { removeButton->setEnabled(!fileList->selectedItems().isEmpty()); });

  auto* options = new QGroupBox(QStringLiteral("Options"));
  (new QVBoxLayout(options))->addWidget(autoDetag);
  auto* upper = new QVBoxLayout;
  upper->addWidget(options);
  upper->addWidget(removeButton);
  upper->addWidget(addFilesButton);
  upper->addStretch();
  upper->addWidget(addButton);
  upper->addWidget(cancelButton);

  auto* left = new QVBoxLayout;
  left->addWidget(fileList);
  left->addWidget(countLabel);
  auto* all = new QHBoxLayout(this);
  all->addLayout(left, 1);
  all->addLayout(upper);
  resize(640, 360);

  connect(removeButton, &QPushButton::clicked, this, [this] { removeSelectedFiles(); });
  connect(addFilesButton, &QPushButton::clicked, this,
          GuardedSlot(core_, QStringLiteral("\"Add file(s)\""), [this] { addFilesFromDialog(); }));
  connect(addButton, &QPushButton::clicked, this,
          GuardedSlot(core_, QStringLiteral("\"Add to ZUV\""), [this] { addToCatalog(); }));
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancelAdding(); });
  Flattener(this, FlatWindow::FileAddingList);
}

InsertList::~InsertList() = default;

bool InsertList::showForActiveFolder() {
  hide();
  updateRowsAndCount();
  if (ActiveFolderCount(core_) <= 0) {
    // Files always go into a folder: offer to create one first.
    if (host_.createFolder) host_.createFolder();
    // Counted again, because createFolder may have ended without a new folder. The rows are then
    // dropped too, as cancelAdding empties the list.
    if (ActiveFolderCount(core_) <= 0) {
      cancelAdding();
      return false;
    }
  }
  show();
  return true;
}

QList<FileRow> InsertList::rows() const {
  QList<FileRow> out;
  out.reserve(fileList->topLevelItemCount());
  // Rows are read from top to bottom as displayed, so a sorted list is also added in its sorted
  // order.
  for (int i = 0; i < fileList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* it = fileList->topLevelItem(i);
    out.append({it->text(0), it->text(1)});
  }
  return out;
}

void InsertList::appendRow(const QString& name, const QString& directory) {
  // The tree given as parent appends the item and owns it, so nothing needs to keep the pointer.
  new QTreeWidgetItem(fileList, QStringList{name, directory});
}

void InsertList::updateRowsAndCount() {
  // Runs from the end, because taking a row moves the later ones up: when row 2 of 0 to 3 goes,
  // the old row 3 becomes row 2, which was already checked. takeTopLevelItem hands the item over,
  // so it is deleted here.
  for (int i = fileList->topLevelItemCount() - 1; i >= 0; --i)
    if (fileList->topLevelItem(i)->text(0).endsWith(u'.')) delete fileList->takeTopLevelItem(i);
  countLabel->setText(CountText(fileList->topLevelItemCount()));
  removeButton->setEnabled(!fileList->selectedItems().isEmpty());
}

void InsertList::addFilesFromDialog() {
  // Pressed inside the list while it is shown modally: the list stays up and
  // takes the new rows. Hiding it would end its modal loop, and a second
  // exec() cannot run inside the first one.
  const bool nested = inModalLoop_;
  // In the first call the list gives way to the add dialog and comes back through exec() at the
  // end.
  if (!nested) hide();
  core_.status(QStringLiteral("Showing \"File Adding\" Dialogue..."));
  const QString answer = host_.showAddDialog ? host_.showAddDialog() : QString();
  core_.status(QString());
  // An empty answer means cancelled. The old rows stay, and a list that was hidden is still shown
  // again below.
  if (!answer.isEmpty()) {
    for (const FileRow& r : AddDialogSelection(answer)) appendRow(r.name, r.directory);
    resortRows();
    updateRowsAndCount();
  }
  if (nested) return;
  // Shown again modally, with the new rows below the old ones.
  QPointer<InsertList> self(this);
  // Set before exec(), so that a press of the button inside the loop takes the nested path.
  inModalLoop_ = true;
  exec();
  if (self) inModalLoop_ = false;  // a list closed by its close box may be gone
}

void InsertList::addDroppedFiles(const QStringList& paths) {
  // Rows are appended one by one, but sorting and counting wait until the last path is in.
  for (const QString& p : paths) {
    // A directory is never a file to add, whatever its name looks like.
    if (QFileInfo(p).isDir()) continue;
    const FileRow r = RowFromPath(p);
    appendRow(r.name, r.directory);
  }
  resortRows();
  updateRowsAndCount();
}

void InsertList::removeSelectedFiles() {
  // The returned list is a copy, so it stays usable while each deleted item takes itself out of
  // the tree. Rows have no children, so no item is deleted along with another.
  const QList<QTreeWidgetItem*> selected = fileList->selectedItems();
  for (QTreeWidgetItem* it : selected) delete it;
  updateRowsAndCount();
}

void InsertList::clearRows() {
  fileList->clear();
  updateRowsAndCount();
}

void InsertList::unload() {
  // done() may send a close event. With the flag set, closeEvent leaves the rows alone, so what
  // happens to them is up to the caller.
  unloading_ = true;
  done(QDialog::Accepted);
  unloading_ = false;
}

void InsertList::cancelAdding() {
  clearRows();
  unload();
}

void InsertList::addToCatalog() {
  // A copy of the rows, which stays valid whatever happens to the widget. An empty list skips the
  // folder and edit checks and simply closes.
  const QList<FileRow> list = rows();
  QString folderId;
  if (!list.isEmpty()) {
    ActiveWindow* doc = ActiveDocument(core_);
    folderId = doc ? doc->selectedFolderId() : QString();
    if (folderId.isEmpty()) {
      core_.prompter().tell(QStringLiteral("Error."),
                            QStringLiteral("Please select the ZUV-folder that the files are to be added to."),
                            MsgIcon::Exclamation);
      // The list stays open with its rows, so the user can select a folder and press the button
      // again.
      return;
    }
  }
  // The entry editor's pending edits go in before the files; when they
  // cannot (the user has been told) the list stays as it is.
  if (ActiveWindow* doc = list.isEmpty() ? nullptr : ActiveDocument(core_); doc && !doc->flushPendingEdits()) return;
  // Both ways to refuse lie above this line; from here on the rows are used up and the list
  // closes.
  hide();
  if (!list.isEmpty()) {
    AddFileRows(core_, list, folderId, autoDetag->isChecked(), host_.scanner);
    RefreshActiveDocument(core_);
  }
  clearRows();
  unload();
}

void InsertList::onHeaderClicked(int column) {
  // Another column keeps the current direction: after Filename descending, a click on Path sorts
  // Path descending.
  if (column != sortKey_) sortKey_ = column;
  else sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  sorted_ = true;
  resortRows();
}

void InsertList::resortRows() {
  // Until a header is clicked the rows keep the order they were added in. Afterwards new rows are
  // sorted in with the old ones.
  if (!sorted_) return;
  fileList->sortItems(sortKey_, sortOrder_);
  fileList->header()->setSortIndicatorShown(true);
  fileList->header()->setSortIndicator(sortKey_, sortOrder_);
}

bool InsertList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == fileList && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // Only these three modifiers count. The keypad's Delete key carries a keypad modifier as well,
    // and the mask lets it act like the plain key.
    const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (k->key() == Qt::Key_Delete) {
      if (mods == Qt::NoModifier && removeButton->isEnabled()) removeSelectedFiles();
      // Taken even when nothing is removed, so Shift+Delete or Delete without a selection does not
      // reach the tree.
      return true;
    }
    // A plain "a" is let through to the tree, whose keyboard search uses letters. With a modifier
    // the key stops here, and only Ctrl+A alone selects.
    if (k->key() == Qt::Key_A && (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
      if (mods == Qt::ControlModifier && fileList->topLevelItemCount() > 0) fileList->selectAll();
      return true;
    }
  }
  if (watched == fileList->viewport()) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      // QDragEnterEvent derives from QDragMoveEvent, so the one cast fits both event types.
      auto* e = static_cast<QDragMoveEvent*>(event);
      if (e->mimeData()->hasUrls()) {
        e->acceptProposedAction();
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto* e = static_cast<QDropEvent*>(event);
      QStringList paths;
      // While dragging, any URL is accepted; only here are those that are no local files left out.
      // A drop of web links alone adds nothing.
      for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile()) paths << u.toLocalFile();
      if (!paths.isEmpty()) {
        addDroppedFiles(paths);
        e->acceptProposedAction();
      }
      // The drop ends here in either case, so the tree does not try to decode it as items of its
      // own.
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
