#include "documents.h"

#include "dispatcher.h"
#include "documentwindow.h"
#include "icons.h"
#include "mainwindow.h"
#include "windowplacement.h"
#include "searchcommands.h"
#include "nameselectiondialog.h"
#include "shellopen.h"

#include "program/core.h"
#include "catalog/entriesoffset.h"
#include "catalog/catalogindex.h"
#include "files/atomicfile.h"
#include "files/symboliclinks.h"
#include "files/leftovercopies.h"
#include "files/pathcheck.h"
#include "documentview.h"
#include "text/paths.h"
#include "program/writeprotection.h"

#include <QAction>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace zuv {

namespace {
const QString kTitleZuv = QStringLiteral("ZUV");
const QString kTitleError = QStringLiteral("Error");
const QString kTitleSaveError = QStringLiteral("ZUV-Error");
const QString kTitleVersion = QStringLiteral("ZUV-File-Version-Error");
constexpr int kRecentIcon = 25;
constexpr int kLayoutIcon = 74;
}  // namespace

Documents::Documents(MainWindow& main)
    : QObject(&main), main_(main), core_(main.core()) {
  dialogs_ = std::make_unique<FileDialogHost>(core_, &main_, &main_.LastLoadFolder, &main_.LastSaveFolder,
                                              &main_.LastAddFolder);
  dialogs_->newestCatalog = [this] { return main_.Recentlist.value(0); };
  dispatcher_ = std::make_unique<Dispatcher>(*this);

  connect(&main_, &MainWindow::commandRequested, this, [this](const QString& key) { dispatcher_->dispatch(key); });
  // Execute in the View menu only where a command stands behind it.
  main_.commandAvailable = [this](const QString& key) { return Dispatcher::find(key) != nullptr; };

  SearchHost search;
  search.owner = &main_;
  search.documents = [this] {
    std::vector<ChildWindow*> out;
    for (ActiveWindow* w : table_.usedWindows())
      if (auto* c = dynamic_cast<ChildWindow*>(w)) out.push_back(c);
    return out;
  };
  search.activate = [this](ChildWindow* w) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->widget()->parentWidget())) main_.mdiArea()->setActiveSubWindow(sub);
  };
  search.setMenuEnabled = [this](const QString& key, bool on) { setMenuEnabled(key, on); };
  search.applySelectionStates = [this](QChar d, QChar e, QChar f, QChar x, bool quick) {
    main_.enableForSelection(d, e, f, x, quick);
  };
  search.menuSelectionizer = [this] { main_.enableMenusForSelection(); };
  search.summarizeCounts = [this](qint64 rows, qint64 sel, double total, double selSize) {
    main_.summarize(rows, sel, total, selSize);
  };
  search.popupMenu = [this](const QString& key) { popupMenu(key); };
  search.dispatch = [this](const QString& command) { dispatcher_->dispatch(command); };
  search.showExportDialog = [this] { showExportDialog(); };
  search_ = new SearchWindows(core_, main_.mdiArea(), std::move(search), this);
  search_->placeChild = [this](QMdiSubWindow* sub) { PlaceNewChild(main_.mdiArea(), sub); };
  // The hooks outlive neither side: the main window may go first (it owns
  // this object) or this object may be deleted early.
  QPointer<Documents> self(this);
  main_.openDocumentHook = [self](const QString& path) {
    if (self) self->openPath(path);
  };
  main_.closeAllDocumentsHook = [self] { return self ? self->closeAll() : true; };
  main_.recentRefreshHook = [self] {
    if (self) self->RecentRefresh();
  };
  main_.layoutRefreshHook = [self] {
    if (self) self->CheadRefresh();
  };
  main_.dropFilesHook = [self](const QStringList& paths) {
    if (self) self->dropFiles(paths);
  };

  connect(main_.mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
    if (!sub) return;
    if (auto* w = qobject_cast<DocumentWindow*>(sub->widget()); w && !w->isUnloaded()) w->onActivated();
  });
}

Documents::~Documents() = default;

QList<DocumentWindow*> Documents::documentWindows() const {
  QList<DocumentWindow*> out;
  for (const auto& w : windows_)
    if (w && !w->isUnloaded()) out.append(w.data());
  return out;
}

DocumentWindow* Documents::documentOf(ChildWindow* window) const {
  if (!window) window = main_.activeChildWindow();
  if (!window || window->isSearchWindow()) return nullptr;
  return dynamic_cast<DocumentWindow*>(window);
}

// --- creating windows --------------------------------------------------------

DocumentWindow* Documents::createWindow(int slot, const QString& caption) {
  // The window's load step runs here, before it is shown.
  auto* w = new DocumentWindow(core_, table_, this);
  w->tableSlot = slot;
  table_.take(slot, w);
  w->setCaption(caption);
  windows_.append(w);
  QMdiSubWindow* sub = main_.mdiArea()->addSubWindow(w);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  // The window lays its controls out itself and has no size of its own to
  // offer: a new child gets three quarters of the work area, as child windows
  // of a multiple-document frame usually do, at the next cascade place, and
  // always fully inside the area (also a small, unmaximised frame).
  PlaceNewChild(main_.mdiArea(), sub);
  sub->show();
  main_.mdiArea()->setActiveSubWindow(sub);
  return w;
}

void Documents::closeUnprompted(DocumentWindow* w) {
  table_.CloseWithoutPrompt = true;
  w->closeWindow();
  table_.CloseWithoutPrompt = false;
  status(QString());
  core_.ProgressValue = 0;
}

void Documents::loadFailed(DocumentWindow* w, const QString& catalog, const QString& error) {
  // A working copy that cannot be made is the program folder's fault far more
  // often than the catalog's: say which.
  const qint64 needed = catalog.isEmpty() ? 0 : QFileInfo(catalog).size();
  QString text = ProgramFolderProblem(core_.programFolder(), needed, error);
  if (text.isEmpty()) {
    text = docmsg::LoadFailed();
    if (!error.isEmpty()) text += QStringLiteral("\r(") + error + QLatin1Char(')');
  }
  core_.prompter().tell(kTitleError, text, MsgIcon::Critical);
  closeUnprompted(w);
}

DocumentWindow* Documents::LoadNewDoc() {
  status(QStringLiteral("Creating new ZUV-Document..."));
  const int slot = table_.LowestFreeSlot();
  if (slot == 0) {
    core_.prompter().tell(kTitleZuv, docmsg::TooManyDocuments(), MsgIcon::Critical);
    status(QString());
    return nullptr;
  }
  table_.CreatingNewDocument = true;
  const int n = table_.nextDocument();
  DocumentWindow* w = createWindow(slot, DocumentName(n));
  table_.CreatingNewDocument = false;
  if (!w->loadSucceeded()) {
    // The working file could not be made: the window would have nothing to
    // work on.
    loadFailed(w, QString(), w->loadError());
    return nullptr;
  }
  // A new catalog counts as changed, so closing it asks whether to save.
  w->setChanged(true);
  // Raised once the window is the active one, so that a listening extension
  // sees the new document.
  PLUGSTART(QStringLiteral("ZUVNEW"));
  status(QString());
  return w;
}

DocumentWindow* Documents::openPath(const QString& path) {
  main_.PendingDocument = path;
  return LoadDoc();
}

DocumentWindow* Documents::LoadDoc() {
  QString path;
  bool fromDialog = false;
  if (main_.PendingDocument.isEmpty()) {
    dialogs_->setInitialFolder(FileDialogHost::Dialog::Main, main_.LastLoadFolder);
    status(QStringLiteral("Showing \"Load ZUV\"-Dialogue..."));
    path = dialogs_->expshowing(QStringLiteral("load"));
    fromDialog = true;
  } else {
    path = main_.PendingDocument;
    main_.PendingDocument.clear();
  }

  switch (CheckOpenRequest(path, table_)) {
    case OpenCheck::Cancelled:
      status(QString());
      return nullptr;
    case OpenCheck::WrongExtension:
      status(QString());
      core_.prompter().tell(kTitleError, docmsg::WrongExtension(), MsgIcon::Critical);
      return nullptr;
    case OpenCheck::TooManyDocuments:
      core_.prompter().tell(kTitleZuv, docmsg::TooManyDocuments(), MsgIcon::Critical);
      status(QString());
      return nullptr;
    case OpenCheck::AlreadyOpen:
      core_.prompter().tell(kTitleZuv, docmsg::AlreadyOpen(path), MsgIcon::Information);
      status(QString());
      return nullptr;
    case OpenCheck::Ok:
      break;
  }

  const int slot = table_.LowestFreeSlot();
  const int n = table_.nextDocument();
  DocumentWindow* w = createWindow(slot, path);
  w->setWorkingFile(WorkingFilePath(core_.programFolder(), n));
  w->setChanged(false);
  QFile::remove(w->workingFile());

  switch (CheckCatalogVersion(path, Core::CatalogFormatVersion)) {
    case VersionCheck::TooNew:
      core_.prompter().tell(kTitleVersion, docmsg::VersionTooNew(), MsgIcon::Critical);
      closeUnprompted(w);
      return nullptr;
    case VersionCheck::Unreadable:
      core_.prompter().tell(kTitleError, docmsg::LoadFailed(), MsgIcon::Critical);
      closeUnprompted(w);
      return nullptr;
    case VersionCheck::Ok:
      break;
  }

  status(QStringLiteral("Buffering ZUV-Document..."));
  // The working file is a scratch copy (no need to wait for the disk) with
  // the catalog's permissions, so a private catalog stays private. It is
  // made while the catalog's bytes are indexed for the window.
  QString why;
  bool copyFailed = false;
  const auto snapshot = w->view()->openCatalog(path, w->workingFile(), &why, &copyFailed);
  if (!snapshot) {
    if (copyFailed) {
      loadFailed(w, path, why);
    } else {
      core_.prompter().tell(kTitleError, QStringLiteral("The catalog \"%1\" cannot be opened: %2").arg(path, why),
                            MsgIcon::Critical);
      closeUnprompted(w);
    }
    return nullptr;
  }
  qint64 offset = -1;
  const QStringList problems = CatalogProblems(*snapshot, &offset);
  if (!problems.isEmpty()) {
    // Opened as far as it can be read, with one warning. A wrong entry offset
    // is mended in the working copy, so that every reader finds the entries;
    // the catalog itself stays as it is until it is saved.
    if (offset > 0) WriteEntriesOffset(w->workingFile(), offset);
    core_.prompter().tell(kTitleZuv,
                          QStringLiteral("The catalog \"%1\" is damaged:\n- %2\nIt is shown as far as it can be read.")
                              .arg(path, problems.join(QStringLiteral("\n- "))),
                          MsgIcon::Exclamation);
  }
  RecentAdd(path);
  if (fromDialog && dialogs_->readOnlyTicked()) {
    // The catalog itself becomes read-only; saving it later asks first.
    QFile::setPermissions(path, QFile::permissions(path) &
                                    ~(QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup |
                                      QFileDevice::WriteOther));
  }
  PLUGSTART(QStringLiteral("ZUVLOAD"));
  table_.ClosedByRefresh = false;
  w->refreshView();
  const bool closed = table_.ClosedByRefresh;
  table_.CloseWithoutPrompt = false;
  table_.ClosedByRefresh = false;
  return closed ? nullptr : w;
}

// --- saving ------------------------------------------------------------------

bool Documents::SaveDoc(DocumentWindow& window) { return SaveDoc(static_cast<ChildWindow*>(&window)); }

bool Documents::SaveDoc(ChildWindow* window) {
  DocumentWindow* w = documentOf(window);
  if (!w) return false;
  // The catalog gets the editor's pending edits too.
  if (!w->flushPendingEdits()) return false;
  status(QStringLiteral("Saving ZUV..."));
  const QString target = w->caption();
  bool ok;
  if (!HasCatalogExtension(target) || EnsureWritable(target, core_.prompter())) {
    // A new document, a catalog under another extension, or a write-protected
    // one the user does not want to overwrite: ask for a name.
    ok = SaveAsDoc(w);
  } else {
    // The catalog is replaced in one step; a failed write leaves it intact.
    ok = saveCopy(*w, target);
    if (ok) w->setChanged(false);
  }
  status(QString());
  return ok;
}

bool Documents::SaveAsDoc(ChildWindow* window) {
  DocumentWindow* w = documentOf(window);
  if (!w || !w->flushPendingEdits()) return false;
  using D = FileDialogHost::Dialog;
  for (;;) {
    const QString caption = w->caption();
    const PathParts parts = SplitNativePath(caption);
    QString folder, name;
    if (parts.Directory.size() > 1) {
      folder = main_.LastSaveFolder == core_.programFolder() ? parts.Directory : main_.LastSaveFolder;
      name = parts.BaseName;
    } else {
      folder = main_.LastSaveFolder;
      name = caption;
    }
    dialogs_->setInitialFolder(D::Controls, folder);
    dialogs_->setFileName(D::Controls, name + (name.endsWith(QLatin1Char('.')) ? QStringLiteral("zuv")
                                                                               : QStringLiteral(".zuv")));
    status(QStringLiteral("Showing \"Save As\" Dialogue..."));
    bool failed = false;
    const QString chosen = dialogs_->expshowingControls(QStringLiteral("save"), &failed);
    status(QString());
    if (failed || chosen.isEmpty()) return false;
    main_.activateWindow();

    // The extension is added before anything is asked, so the overwrite
    // question names the file that will really be written.
    const QString path = WithCatalogExtension(chosen);
    if (!HasCatalogExtension(path)) {
      core_.prompter().tell(kTitleError, docmsg::WrongExtension(), MsgIcon::Critical);
      continue;
    }
    if (!dialogs_->confirmReplace(path, QStringLiteral("ZUV-Explorer - Save ZUV..."))) continue;
    if (EnsureWritable(path, core_.prompter())) continue;
    if (!saveCopy(*w, path)) return false;
    RecentAdd(path);
    w->setChanged(false);
    w->setCaption(path);
    return true;
  }
}

bool Documents::saveCopy(DocumentWindow& w, const QString& target) {
  // Leftovers of saves that were killed on the way lie beside the catalog.
  const QString real = ResolveSymbolicLinks(target);
  RemoveLeftoverCopies(QFileInfo(real).absolutePath(), QFileInfo(real).fileName());
  QString why;
  if (CopyFileAtomically(w.workingFile(), target, &why)) return true;
  core_.prompter().tell(kTitleSaveError, docmsg::SaveFailed() + QStringLiteral("\n\"%1\": %2").arg(target, why),
                        MsgIcon::Critical);
  return false;
}

// --- drops and closing ------------------------------------------------------

void Documents::dropFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  bool allCatalogs = true;
  for (const QString& p : paths) allCatalogs = allCatalogs && HasCatalogExtension(p);
  if (allCatalogs) {
    // Dropped catalogs are opened like any other: the version and
    // already-open checks apply and each window takes a table slot.
    for (const QString& p : paths) openPath(p);
    return;
  }
  if (main_.activeChildWindow() && fileAddingHook) fileAddingHook(paths);
}

bool Documents::closeAll() {
  bool all = true;
  const auto subs = main_.mdiArea()->subWindowList();
  for (QMdiSubWindow* s : subs) {
    QPointer<QMdiSubWindow> sub(s);
    if (sub && !sub->close()) all = false;
  }
  return all;
}

// --- recent files and layouts ---------------------------------------------------

void Documents::RecentAdd(const QString& path) {
  recent::Add(main_.Recentlist, path);
  RecentRefresh();
}

void Documents::RecentRefresh() {
  QMenu* top = main_.menu(QStringLiteral("recentTOP"));
  for (int i = 0; i < recent::kMax; ++i) {
    const QString key = recent::ItemKey(i);
    if (QAction* a = main_.menuAction(key)) {
      main_.unregisterMenuAction(key);
      if (top) top->removeAction(a);
      a->deleteLater();
    }
  }
  if (!top || main_.Recentlist.isEmpty()) return;
  const int n = qMin<int>(main_.Recentlist.size(), recent::kMax);
  for (int i = 0; i < n; ++i) {
    const QString& path = main_.Recentlist[i];
    const QString key = recent::ItemKey(i);
    auto* a = new QAction(MenuIcon(kRecentIcon), recent::ItemCaption(i, path), top);
    a->setObjectName(key);
    a->setData(path);
    top->addAction(a);
    main_.registerMenuAction(key, a);
  }
  top->menuAction()->setVisible(true);
  top->menuAction()->setEnabled(true);
  top->setEnabled(true);
}

void Documents::CheadRefresh() {
  QMenu* parent = main_.menu(QStringLiteral("viewmnu7"));
  for (int i = 0; i <= 999; ++i) {
    const QString key = ColumnLayoutItemKey(i);
    QAction* a = main_.menuAction(key);
    if (!a) break;
    main_.unregisterMenuAction(key);
    if (parent) parent->removeAction(a);
    a->deleteLater();
  }
  if (!parent) return;
  const QStringList names = ColumnLayoutNames(core_.configFolder());
  for (int i = 0; i < names.size(); ++i) {
    const QString key = ColumnLayoutItemKey(i);
    auto* a = new QAction(MenuIcon(kLayoutIcon), ColumnLayoutItemCaption(names[i]), parent);
    a->setObjectName(key);
    a->setData(names[i]);
    parent->addAction(a);
    main_.registerMenuAction(key, a);
  }
}

// --- DocumentHost ---------------------------------------------------------------

void Documents::status(const QString& text) { main_.status(text); }

void Documents::showProgress() { main_.showProgress(); }

void Documents::PLUGSTART(const QString& eventName) { main_.PLUGSTART(eventName); }

void Documents::dispatch(const QString& command) { dispatcher_->dispatch(command); }

void Documents::enableForSelection(QChar d, QChar e, QChar f, QChar x, bool quicklist) {
  main_.enableForSelection(d, e, f, x, quicklist);
}

void Documents::summarizeCounts(qint64 rows, qint64 selectedRows, double totalSize, double selectedSize) {
  main_.summarize(rows, selectedRows, totalSize, selectedSize);
}

static QAction* ItemAction(const MainWindow& main, const QString& key) {
  if (QAction* a = main.menuAction(key)) return a;
  if (QMenu* m = main.menu(key)) return m->menuAction();
  return nullptr;
}

bool Documents::isMenuEnabled(const QString& key) const {
  const QAction* a = ItemAction(main_, key);
  return a && a->isEnabled();
}

void Documents::popupMenu(const QString& key) {
  if (QMenu* m = main_.menu(key)) m->popup(QCursor::pos());
}

QString Documents::popupCopyMoveMenu(const QPoint& globalPos) {
  QMenu* menu = main_.menu(QStringLiteral("foldermnu6"));
  if (!menu) return QString();
  // While the choice is "init" the two items only name it (the dispatcher's
  // rows "entry_copy" and "entry_move"); "&Move Entries..." is the default.
  dispatcher_->CopyMoveChoice = QStringLiteral("init");
  QAction* move = main_.menuAction(QStringLiteral("copymovemnu1"));
  QAction* copy = main_.menuAction(QStringLiteral("copymovemnu0"));
  // The entries to drop are selected, whatever the menu state last said.
  for (QAction* a : {copy, move})
    if (a) a->setEnabled(true);
  menu->setDefaultAction(move);
  menu->exec(globalPos);
  menu->setDefaultAction(nullptr);
  QString choice = dispatcher_->CopyMoveChoice;
  dispatcher_->CopyMoveChoice.clear();
  if (choice != QLatin1String("copy") && choice != QLatin1String("move")) choice.clear();
  return choice;
}

void Documents::addDroppedFiles(const QStringList& paths) {
  if (fileAddingHook) fileAddingHook(paths);
}

void Documents::setMenuEnabled(const QString& key, bool enabled) {
  if (QAction* a = ItemAction(main_, key)) a->setEnabled(enabled);
  if (QMenu* m = main_.menu(key)) m->setEnabled(enabled);
}

void Documents::setMenuChecked(const QString& key, bool checked) {
  if (QAction* a = ItemAction(main_, key)) {
    a->setCheckable(true);
    a->setChecked(checked);
  }
}

void Documents::openSearchWindow(const QString& caption) { search_->open(caption); }

ExchangeHost Documents::exchangeHost() {
  ExchangeHost h;
  h.owner = &main_;
  h.fileDialog = [this](const QString& mode, const QString& proposal) {
    if (!proposal.isEmpty()) dialogs_->setFileName(FileDialogHost::Dialog::Main, proposal);
    return dialogs_->expshowing(mode);
  };
  h.confirmReplace = [this](const QString& path, const QString& title) { return dialogs_->confirmReplace(path, title); };
  h.startFilter = [this](const QString& tag, const QString& reason) { return main_.FilterStart(tag, reason); };
  h.openAddress = [this](const QUrl& address) { ShellOpen(address.toString(), core_.prompter()); };
  h.activeWindow = [this] { return main_.activeChildWindow(); };
  // An import rewrites the working file: the editor's pending edits go in first.
  h.flushEdits = [this] {
    if (ChildWindow* w = main_.activeChildWindow()) w->flushPendingEdits();
  };
  return h;
}

void Documents::showExportDialog() { ShowExportDialog(core_, exchangeHost()); }

void Documents::showImportDialog() { ShowImportDialog(core_, exchangeHost()); }

void Documents::showNameSelection(DocumentWindow& window) { ShowNameSelection(core_, window, &main_); }

void Documents::documentClosed(DocumentWindow& window) {
  windows_.removeAll(QPointer<DocumentWindow>(&window));
  // Another child window still open keeps the main window as it is.
  for (QMdiSubWindow* sub : main_.mdiArea()->subWindowList()) {
    QWidget* w = sub->widget();
    if (w && w != &window) {
      auto* doc = qobject_cast<DocumentWindow*>(w);
      if (!doc || !doc->isUnloaded()) return;
    }
  }
  main_.enableForSelection(u'0', u'0', u'0', u'0', false);
  for (const char* key : {"foldermnuTOP", "pathmnuTOP", "mnuFile2", "mnuFile4", "mnuFile3", "mnuFile5"})
    setMenuEnabled(QString::fromLatin1(key), false);
  // The summary of the closed list would linger in panel 1.
  main_.showVersionText();
}

}  // namespace zuv
