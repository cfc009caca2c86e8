#include "documentwindow.h"

#include "commandguard.h"
#include "documenthost.h"
#include "documentview.h"
#include "dragdrop.h"
#include "entrycommands.h"
#include "entryeditor.h"
#include "entrylistview.h"
#include "flatlook.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "program/core.h"
#include "session/documenttable.h"
#include "files/atomicfile.h"
#include "foldertreemodel.h"
#include "search/searchengine.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCloseEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace zuv {

DocumentWindow::DocumentWindow(Core& core, DocumentTable& table, DocumentHost* host, QWidget* parent)
    : QWidget(parent), core_(core), table_(table), host_(host) {
  setObjectName(QStringLiteral("frmDocument"));
  setAttribute(Qt::WA_DeleteOnClose, false);  // the sub-window owns and deletes it
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new DocumentView(core_, this);
  layout->addWidget(view_);
  // The view reports its selection to the main window itself.
  view_->hooks.plugStart = [this](const QString& e) { plugStart(e); };
  view_->hooks.setMenuEnabled = [this](const QString& k, bool on) {
    if (host_) host_->setMenuEnabled(k, on);
  };
  view_->hooks.isMenuEnabled = [this](const QString& k) { return host_ && host_->isMenuEnabled(k); };
  view_->hooks.summarize = [this](qint64 rows, qint64 sel, double total, double selSize) {
    if (host_) host_->summarizeCounts(rows, sel, total, selSize);
  };
  view_->hooks.applySelectionStates = [this](QChar d, QChar e, QChar f, QChar x, bool quick) {
    if (host_ && !unloaded_) host_->enableForSelection(d, e, f, x, quick);
  };
  // The main window's menus and toolbar serve the active child window only.
  view_->hooks.isActiveChild = [this] {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    return !sub || (sub->mdiArea() && sub->mdiArea()->currentSubWindow() == sub);
  };
  view_->hooks.popupMenu = [this](const QString& key) {
    if (host_) host_->popupMenu(key);
  };
  view_->hooks.nameSelection = [this] {
    if (host_) host_->showNameSelection(*this);
  };
  // The entry editor on the second tab; its controls exist before the flat
  // look is applied at load.
  editor_ = new EntryEditor(core_, *view_, this);
  editor_->markChanged = [this] { changed_ = true; };
  view_->hooks.applyEditorChanges = [this] { editor_->Editor_Final_Apply_Changes(); };
  view_->hooks.editorRefresh = [this] { editor_->EditorRefresh(); };
  view_->hooks.listFilled = [this] { editor_->ClearEditorDirty(); };
  view_->hooks.editSelected = [this] {
    editor_->setCheck15(true);
    editor_->EditorRefresh();
  };
  connect(view_, &DocumentView::tabClicked, this,
          GuardedSlot(core_, QStringLiteral("the change of tab"), [this] { followTab(); }));
  connect(view_, &DocumentView::entryActivated, this, [this] {
    if (host_) host_->dispatch(QStringLiteral("entry_execute"));
  });
  connect(view_, &DocumentView::commandRequested, this, [this](const QString& c) {
    if (host_) host_->dispatch(c);
  });
  EntryCommands::Hooks entryHooks;
  entryHooks.workingFile = [this] { return workingFile_; };
  entryHooks.plugStart = [this](const QString& e) { plugStart(e); };
  entryHooks.pickTarget = [this](const QString&) { return view_->askTarget(QStringLiteral("entry")); };
  entries_ = std::make_unique<EntryCommands>(core_, *view_, std::move(entryHooks));
  DocumentDragDrop::Hooks drops;
  drops.workingFile = [this] { return workingFile_; };
  drops.caption = [this] { return caption(); };
  drops.chooseCopyOrMove = [this](const QPoint& at) { return host_ ? host_->popupCopyMoveMenu(at) : QString(); };
  drops.copyMove = [this](const QString& action, const QString& id) {
    RunCommand(core_, QStringLiteral("the drop of entries"), [&] { CopyMove(action, id); });
  };
  // A folder dropped on a folder moves below it, as Folder > Move does.
  drops.moveFolder = [this](const QString& source, const QString& name, const QString& target) {
    if (!flushPendingEdits()) return QString();
    view_->MoveSourcePath = source;
    view_->MoveFolderName = name;
    view_->CopyMoveTarget = target;
    if (!RunCommand(core_, QStringLiteral("the drop of a folder"), [this] { view_->moveDraggedFolder(); }))
      return QString();
    return view_->MovedFolderPath;
  };
  drops.addFiles = [this](const QStringList& paths) {
    if (host_) host_->addDroppedFiles(paths);
  };
  drops.activate = [this] {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
      if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    setFocus();
    repaint();
  };
  dragDrop_ = new DocumentDragDrop(core_, *view_, std::move(drops), this);
  finishLoading();
}

DocumentWindow::~DocumentWindow() = default;

void DocumentWindow::status(const QString& text) {
  if (host_) host_->status(text);
}

void DocumentWindow::plugStart(const QString& eventName) {
  if (host_) host_->PLUGSTART(eventName);
}

void DocumentWindow::setCaption(const QString& caption) { setWindowTitle(caption); }

QString DocumentWindow::caption() const { return windowTitle(); }

QString DocumentWindow::selectedFolderId() const { return view_->selectedFolderId(); }

bool DocumentWindow::subViewing() const { return view_->subViewing(); }

QList<QByteArray> DocumentWindow::selectedEntryLines() const { return view_->selectedEntryLines(); }

bool DocumentWindow::flushPendingEdits() { return unloaded_ || editor_->flushPendingEdits(); }

void DocumentWindow::followTab() { editor_->followTab(); }

void DocumentWindow::startEditor(int selectedOnly) {
  view_->setCurrentTab(1);
  if (selectedOnly >= 0) editor_->setCheck15(selectedOnly == 1);
  followTab();
  view_->listView()->hide();
}

int DocumentWindow::listViewMode() const { return view_->listViewMode(); }

bool DocumentWindow::entriesSelected() const { return view_->selectionFacts().rowSelected; }

void DocumentWindow::setListViewMode(int mode) { view_->setListViewMode(mode); }

int DocumentWindow::folderCount() const { return view_->folderCount(); }

void DocumentWindow::setSubViewing(bool on) { view_->setSubViewing(on); }

void DocumentWindow::finishLoading() {
  Flattener(this, FlatWindow::Document);
  status(QStringLiteral("Loading ZUV-Document-Window..."));

  // The view has taken the sub-view and the list style from the options;
  // the main window's view items show them.
  if (host_) {
    host_->setMenuChecked(QStringLiteral("viewmnu0"), view_->subViewing());
    static const char* const viewItems[4] = {"viewmnu3", "viewmnu2", "viewmnu4", "viewmnu5"};
    const int style = view_->listViewMode();
    for (int v = 0; v < 4; ++v) host_->setMenuChecked(QString::fromLatin1(viewItems[v]), v == style);
  }

  if (table_.CreatingNewDocument) {
    loadOk_ = createNewWorkingFile();
    table_.CreatingNewDocument = false;
  }
  status(QString());
}

bool DocumentWindow::createNewWorkingFile() {
  const QString name = table_.NewDocumentName;
  status(QStringLiteral("Generating temporary file \"") + name + QStringLiteral("\"..."));
  const QString path = core_.file(name + QStringLiteral(".tmp"));
  status(QStringLiteral("Generating TOC..."));
  core_.ProgressMax = kHeaderSize;
  core_.ProgressValue = kHeaderSize;
  if (host_) host_->showProgress();
  // The header of an empty catalog already carries the entry offset 8, so the
  // offset needs no second pass (which would also mark whichever other window
  // is active as changed).
  QString error;
  const bool ok = WriteFileAtomically(path, NewCatalogBytes(), &error);
  core_.ProgressValue = 0;
  if (!ok) {
    loadError_ = error;
    return false;
  }
  workingFile_ = path;
  view_->refreshFromFile(workingFile_);
  updateSelectionState(false, false);
  return true;
}

void DocumentWindow::refreshView() {
  table_.ClosedByRefresh = false;
  if (table_.CloseWithoutPrompt) {
    // The window is to go away unseen (a failed load): close it without the
    // save question and tell the caller.
    table_.ClosedByRefresh = true;
    closeWindow();
    table_.CloseWithoutPrompt = false;
    return;
  }
  view_->refreshFromFile(workingFile_);
}

void DocumentWindow::showEntries() {
  view_->showEntries();
}

void DocumentWindow::selectAll() {
  view_->selectAll();
}

EntryListView* DocumentWindow::entryListView() { return view_->listView(); }

// Commands that rewrite the working file write the editor's pending edits
// first: the rewrite would otherwise leave them pointing at lines that moved.
void DocumentWindow::deleteSelectedEntries() {
  if (flushPendingEdits()) entries_->deleteSelectedEntries();
}

void DocumentWindow::copySelectedEntries() {
  if (flushPendingEdits()) entries_->copySelectedEntries();
}

void DocumentWindow::moveSelectedEntries() {
  if (flushPendingEdits()) entries_->moveSelectedEntries();
}

void DocumentWindow::CopyMove(const QString& action, const QString& targetFolderId) {
  if (flushPendingEdits()) entries_->CopyMove(action, targetFolderId);
}

void DocumentWindow::invertSelection() {
  view_->invertSelection();
}

void DocumentWindow::createFolder() {
  if (flushPendingEdits()) view_->createFolder();
}
void DocumentWindow::editFolderProperties() {
  if (flushPendingEdits()) view_->editFolderProperties();
}
void DocumentWindow::moveFolder() {
  if (flushPendingEdits()) view_->moveFolder();
}
void DocumentWindow::deleteFolder() {
  if (flushPendingEdits()) view_->deleteFolder();
}
void DocumentWindow::expandSelectedFolder() { view_->expandSelectedFolder(); }
void DocumentWindow::collapseSelectedFolder() { view_->collapseSelectedFolder(); }
void DocumentWindow::expandAllFolders() { view_->expandAllFolders(); }
void DocumentWindow::collapseAllFolders() { view_->collapseAllFolders(); }

// --- search and export preparation ---------------------------------------

PreparationFolder DocumentWindow::preparationFolder() const {
  PreparationFolder f;
  f.treeHasNodes = view_->folderCount() > 0;
  f.selected = view_->selectedFolderNode() >= 0;
  if (f.selected) {
    f.fullPath = view_->selectedFolderPath();
    f.folderId = view_->selectedFolderId();
  }
  return f;
}

void DocumentWindow::prepareSearchCopies() {
  // The copies are made from the working file: the editor's edits go in first.
  if (!flushPendingEdits()) return;
  zuv::PrepareSearchFiles(core_, workingFile_, preparationFolder(), [this](const QString& e) { plugStart(e); });
}

bool DocumentWindow::prepareExportCopies() {
  if (!flushPendingEdits()) return false;
  return zuv::ExportInit(core_, workingFile_, preparationFolder(), [this](const QString& e) { plugStart(e); });
}

void DocumentWindow::openSearch() {
  core_.SearchSplitMode = false;
  prepareSearchCopies();
  if (host_) host_->openSearchWindow(caption());
}

void DocumentWindow::showExport(const QString& from) {
  QString why;
  if (!CopyToExportFile(core_, from, &why)) {
    core_.prompter().tell(QStringLiteral("Error"), QStringLiteral("Unable to prepare the export: %1").arg(why),
                          MsgIcon::Critical);
    return;
  }
  status(QString());
  if (host_) host_->showExportDialog();
  setFocus();
}

void DocumentWindow::exportWholeCatalog() {
  if (flushPendingEdits()) showExport(workingFile_);
}

void DocumentWindow::importIntoDocument() {
  if (host_) host_->showImportDialog();
}

void DocumentWindow::selectByName() { view_->selectByName(); }

void DocumentWindow::exportSelectedFolder() {
  // The user was told why the copy could not be made; no export of an old one.
  if (!prepareExportCopies()) return;
  showExport(SearchSourcePath(core_, SearchSource::SelectedFolder));
}

void DocumentWindow::exportSelectedTree() {
  if (!prepareExportCopies()) return;
  showExport(SearchSourcePath(core_, SearchSource::SelectedTree));
}

// --- what the search window and the folder finder call -------------------

void DocumentWindow::updateFolderLabel() { view_->updateFolderLabel(); }

std::vector<FolderNodeText> DocumentWindow::folderNodes() const {
  const FolderTreeModel* m = view_->folderModel();
  std::vector<FolderNodeText> out;
  out.reserve(size_t(m->nodeCount()));
  for (int n = 0; n < m->nodeCount(); ++n) {
    const FolderNode& node = m->node(n);
    out.push_back(FolderNodeText{node.name(), m->fullPath(n), node.tag(), node.image});
  }
  return out;
}

int DocumentWindow::selectedFolderNode() const { return view_->selectedFolderNode(); }

void DocumentWindow::selectFolderNode(int node) { view_->selectFolderNode(node); }

int DocumentWindow::selectEntryRows(const QByteArray& line) { return view_->selectEntryRows(line); }

bool DocumentWindow::editorShown() const { return view_->currentTab() == 1; }

const EntryListModel* DocumentWindow::entryRows() { return view_->entryModel(); }

QList<QPair<int, int>> DocumentWindow::selectedEntryRowIntervals() { return view_->listView()->selectedRowIntervals(); }

void DocumentWindow::replaceEntrySelection(const QList<QPair<int, int>>& rows) {
  EntryListView* list = view_->listView();
  list->setEnabled(false);
  list->selectRowIntervals(rows);
  list->setEnabled(true);
  // Behind the entry editor the list cannot take the focus; that is all right.
  if (!editorShown() && list->currentView()) list->currentView()->setFocus();
}

void DocumentWindow::editSelectedEntries() {
  if (view_->hooks.editSelected)
    view_->hooks.editSelected();
  else if (view_->hooks.editorRefresh)
    view_->hooks.editorRefresh();
}

void DocumentWindow::updateSelectionState(bool entriesOnly, bool keepDocumentItems) {
  if (unloaded_) return;
  view_->updateSelectionState(entriesOnly, keepDocumentItems);
}

void DocumentWindow::onActivated() {
  updateSelectionState(false, false);
  plugStart(QStringLiteral("ZUVDOCUMENTFOCUS"));
}

bool DocumentWindow::closeWindow() {
  if (unloaded_) return true;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
  return unloaded_;
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
  if (unloaded_ || closeDocument()) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool DocumentWindow::closeDocument() {
  status(QStringLiteral("Closing ZUV-Document-Window..."));
  // The editor's pending edits go into the working file before the save
  // question; edits that cannot be written keep the window open.
  if (!editor_->flushPendingEdits()) {
    status(QString());
    return false;
  }
  bool keepWork = false;
  if (table_.CloseWithoutPrompt) {
    table_.CloseWithoutPrompt = false;
  } else if (changed_ && core_.KeepChangedWork) {
    // Closing on a signal: nobody would answer the question. The work stays
    // in the working file, which the next start recovers.
    keepWork = !workingFile_.isEmpty();
  } else if (changed_) {
    if (core_.prompter().askYesNo(QStringLiteral("ZUV"), docmsg::SaveQuestion(caption()), MsgIcon::None)) {
      // Unsaved work is never thrown away: when the save did not happen
      // (Save As cancelled, the write failed) the window stays open with its
      // working file.
      if (!host_ || !host_->SaveDoc(*this)) {
        status(QString());
        return false;
      }
    }
  }
  if (keepWork) core_.KeptWorkingFiles << workingFile_;
  else if (!workingFile_.isEmpty()) QFile::remove(workingFile_);
  plugStart(QStringLiteral("ZUVCLOSE"));
  table_.release(tableSlot);
  unloaded_ = true;
  status(QString());
  core_.ProgressValue = 0;
  if (host_) host_->documentClosed(*this);
  return true;
}

}  // namespace zuv
