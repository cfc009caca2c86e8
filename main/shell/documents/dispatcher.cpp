/*
 * Turns a command string into a call: dispatch looks for an exact match in the table, then for a
 * prefix, and runs what it finds inside RunCommand. Handlers that act on a window ask for the
 * active child at the moment they run and keep no pointer to it between commands. Those meant for
 * documents alone go through activeDocument or test isSearchWindow, so they do nothing while the
 * search window is active. The work itself is done by the child window, the main window, Documents
 * or a dialog; the state kept here is the input box hook and CopyMoveChoice.
 */
#include "dispatcher.h"

#include "addingcommands.h"
#include "childwindow.h"
#include "commandguard.h"
#include "documents.h"
#include "documentwindow.h"
#include "entrylistview.h"
#include "executewindow.h"
#include "mainwindow.h"
#include "optionsdialog.h"
#include "windowplacement.h"
#include "searchcommands.h"
#include "textquestion.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace zuv {

// The table is built on the first call and lives until the program ends, so a Row pointer from
// find stays valid. Two rows may share a handler: "foldermnu10" and "exemnu01" both lead to
// entryExecute, each with its own command name.
const std::vector<Dispatcher::Row>& Dispatcher::rows() {
  static const std::vector<Row> table = {
      {nullptr, "entry_editstart", &Dispatcher::editStart},
      {"mbarstandard", "zuv_toolbars_standard", &Dispatcher::toolbarStandard},
      {"mbarprogress", "zuv_toolbars_progress", &Dispatcher::toolbarProgress},
      {"newsclientbar", "zuv_toolbars_newsclient", &Dispatcher::toolbarNews},
      {"mnuwin0", "zuv_windows_cascase", &Dispatcher::windowsCascade},
      {"mnuwin1", "zuv_windows_tile", &Dispatcher::windowsTileHorizontally},
      {"mnuwin2", "zuv_windows_split", &Dispatcher::windowsTileVertically},
      {"mnuwin3", "zuv_windows_arrange_icons", &Dispatcher::windowsArrangeIcons},
      {"mnuhelpabout", "zuv_about", &Dispatcher::about},
      {"mnufile0", "document_new", &Dispatcher::documentNew},
      {"mnufile1", "document_open", &Dispatcher::documentOpen},
      {"mnufile2", "document_save", &Dispatcher::documentSave},
      {"mnufile3", "document_saveas", &Dispatcher::documentSaveAs},
      {"mnufile4", "document_close", &Dispatcher::documentClose},
      {"mnufile5", "document_export", &Dispatcher::documentExport},
      {"mnufile6", "zuv_quit", &Dispatcher::quit},
      {"addmnu0", "entry_add_wizard", &Dispatcher::addWizard},
      {"addmnu1", "entry_add_audiocd", &Dispatcher::addAudioCd},
      {"addmnu2", "entry_add_manually", &Dispatcher::addManually},
      {"pathmnu0", "folder_create", &Dispatcher::folderCreate},
      {"pathmnu1", "folder_properties", &Dispatcher::folderProperties},
      {"pathmnu3", "folder_move", &Dispatcher::folderMove},
      {"pathmnu10", "folder_find", &Dispatcher::folderFind},
      {"pathmnu4", "folder_delete", &Dispatcher::folderDelete},
      {"pathmnu6", "document_import", &Dispatcher::documentImport},
      {"expmnu0", "export_selection", &Dispatcher::exportSelection},
      {"expmnu1", "export_selsub", &Dispatcher::exportSelSub},
      {"expandmnu0", "folder_expandsel", &Dispatcher::folderExpandSelected},
      {"expandmnu1", "folder_collapsesel", &Dispatcher::folderCollapseSelected},
      {"expandmnu2", "folder_expandall", &Dispatcher::folderExpandAll},
      {"expandmnu3", "folder_collapseall", &Dispatcher::folderCollapseAll},
      {"foldermnu0", "document_find", &Dispatcher::documentFind},
      {"selectmnu0", "document_select_all", &Dispatcher::selectAll},
      {"selectmnu1", "document_select_named", &Dispatcher::selectNamed},
      {"selectmnu2", "document_select_invert", &Dispatcher::selectInvert},
      {"viewmnu0", "document_view_subview", &Dispatcher::viewSubView},
      {"viewmnu4", "document_view_list", &Dispatcher::viewList},
      {"viewmnu2", "document_view_smallicon", &Dispatcher::viewSmallIcons},
      {"viewmnu3", "document_view_icon", &Dispatcher::viewLargeIcons},
      {"viewmnu5", nullptr, &Dispatcher::viewReport},
      {"foldermnu7", "entry_delete", &Dispatcher::entryDelete},
      {"copymovemnu0", "entry_copy", &Dispatcher::entryCopy},
      {"copymovemnu1", "entry_move", &Dispatcher::entryMove},
      {"foldermnu10", "entry_execute", &Dispatcher::entryExecute},
      {"exemnu01", "search_results_execute", &Dispatcher::entryExecute},
      {"editmnu0", "entry_editsel", &Dispatcher::editSelected},
      {"editmnu1", "entry_editall", &Dispatcher::editAll},
      {"reportstylemnu0", "document_view_savecols", &Dispatcher::saveColumnLayout},
      {"mnuviewoptions", "document_options", &Dispatcher::showOptions},
  };
  return table;
}

Dispatcher::Dispatcher(Documents& documents) : documents_(documents) {
  // The hook takes the prompt before the title, while AskForText is given the title first; the
  // lambda swaps them. It captures this, as does the hook set on documents_ below, so the
  // dispatcher must stay at its address and outlive their use.
  inputBox = [this](const QString& prompt, const QString& title, const QString& def) {
    return AskForText(&main(), title, prompt, def);
  };
  // Dropped files that are not catalogs go to the file-adding list.
  documents_.fileAddingHook = [this](const QStringList& paths) {
    AddDroppedFilesToList(documents_.core(), addingHost(), paths);
  };
}

// What the adding windows need of the main window.
AddingHost Dispatcher::addingHost() {
  AddingHost h;
  h.owner = &main();
  h.showAddDialog = [this] { return documents_.dialogs().expshowing(QStringLiteral("add")); };
  // Creating a folder from an adding window goes through dispatch, so it runs under the same guard
  // as the menu command and acts on the window active at that time.
  h.createFolder = [this] { dispatch(QStringLiteral("folder_create")); };
  return h;
}

void Dispatcher::addWizard() { ShowTreeAddingWizard(documents_.core(), addingHost()); }

void Dispatcher::addAudioCd() { ShowAudioCdWizard(documents_.core(), addingHost()); }

void Dispatcher::addManually() { ShowFileAddingList(documents_.core(), addingHost()); }

void Dispatcher::folderFind() { ShowFolderFinder(documents_.core(), active(), &main()); }

void Dispatcher::documentFind() {
  ChildWindow* w = active();
  if (w && !w->isSearchWindow()) w->openSearch();
}

MainWindow& Dispatcher::main() const { return documents_.mainWindow(); }

ChildWindow* Dispatcher::active() const { return main().activeChildWindow(); }

// Gives null in three cases: no child is active, the search window is active, or the child is of
// some other class. Callers therefore need just one test.
DocumentWindow* Dispatcher::activeDocument() const {
  ChildWindow* w = active();
  return w && !w->isSearchWindow() ? dynamic_cast<DocumentWindow*>(w) : nullptr;
}

// Both columns of a row are compared, case-sensitively, so "mnufile1" and "document_open" give the
// same row. The null tests come first because some rows lack a key or a name: "viewmnu5" has no
// command name and "entry_editstart" no menu key.
const Dispatcher::Row* Dispatcher::find(const QString& command) {
  if (command.isEmpty()) return nullptr;
  for (const Row& r : rows()) {
    if ((r.menuKey && command == QLatin1String(r.menuKey)) || (r.name && command == QLatin1String(r.name)))
      return &r;
  }
  return nullptr;
}

QString Dispatcher::prefixOf(const QString& command) {
  // The lengths 12, 10 and 5 are those of the literals and must change with them. What follows the
  // prefix is not examined, so "recentfile3" gives "recentfile"; a command shorter than the prefix
  // cannot match.
  if (command.left(12) == QLatin1String("entryaddons(")) return QStringLiteral("entryaddons(");
  if (command.left(10) == QLatin1String("recentfile")) return QStringLiteral("recentfile");
  if (command.left(5) == QLatin1String("chset")) return QStringLiteral("chset");
  return QString();
}

void Dispatcher::dispatch(const QString& command) {
  // What the core throws ends the command, with a word to the user; the
  // program goes on.
  if (const Row* r = find(command)) {
    // The caption is worked out before the handler runs, so a message still names the command as
    // it was when the user chose it.
    RunCommand(documents_.core(), describe(command), [this, r] { (this->*(r->handler))(); });
    return;
  }
  const QString prefix = prefixOf(command);
  // An unknown command ends here without entering the guard, so it causes no message.
  if (prefix.isEmpty()) return;
  // prefix and command are captured by reference, which holds only while RunCommand calls the
  // lambda before it returns. Deferring the call would need copies.
  RunCommand(documents_.core(), describe(command), [this, &prefix, &command] {
    if (prefix == QLatin1String("entryaddons(")) startAddOn(command);
    else if (prefix == QLatin1String("recentfile")) openRecent(command);
    else if (prefix == QLatin1String("chset")) applyColumnLayout(command);
  });
}

QString Dispatcher::describe(const QString& command) const {
  // The menu item's caption as the user chose it, else the command's name.
  QString key = command;
  // A command given by name is first turned into its row's menu key, since menu items are looked
  // up by key. An item captioned "&Open..." thus gives "Open" in quotes for "document_open" as
  // well as for "mnufile1".
  if (const Row* r = find(command); r && r->menuKey) key = QLatin1String(r->menuKey);
  QString caption;
  if (QAction* a = main().menuAction(key)) caption = a->text();
  // A command without a menu item, or whose item has no text, is shown under its own name.
  if (caption.isEmpty()) caption = command;
  caption.remove(QLatin1Char('&'));
  if (caption.endsWith(QLatin1String("..."))) caption.chop(3);
  return QLatin1Char('"') + caption.trimmed() + QLatin1Char('"');
}

// --- bars and windows ---------------------------------------------------------

void Dispatcher::toolbarStandard() { main().toggleStandardBar(); }
void Dispatcher::toolbarProgress() { main().toggleProgressBar(); }
void Dispatcher::toolbarNews() { main().toggleNewsStrip(); }

// Qt's own cascade sizes each window to its size hint, which leaves a
// document window a title-bar stub: ours keeps usable sizes.
void Dispatcher::windowsCascade() { CascadeChildren(main().mdiArea()); }

namespace {

// The open (not minimised) child windows, in the area's order.
QList<QMdiSubWindow*> Arrangeable(QMdiArea* area) {
  QList<QMdiSubWindow*> out;
  // Hidden windows are left out along with minimised ones, so they take no share of the tiled
  // area.
  for (QMdiSubWindow* s : area->subWindowList())
    if (s->isVisible() && !s->isMinimized()) out.append(s);
  return out;
}

// Tiles the child windows one above the other (horizontal) or side by side.
void Tile(QMdiArea* area, bool horizontal) {
  const QList<QMdiSubWindow*> subs = Arrangeable(area);
  if (subs.isEmpty()) return;
  const QRect r = area->viewport()->rect();
  const int n = int(subs.size());
  for (int i = 0; i < n; ++i) {
    QMdiSubWindow* s = subs[i];
    // A maximised window has to return to its normal state first, so that the geometry set next is
    // the one it shows.
    if (s->isMaximized()) s->showNormal();
    if (horizontal) {
      // Both edges are computed from the full height, not by adding up a rounded share, so
      // neighbours meet without gaps and the last one reaches the edge. With height 100 and 3
      // windows the edges are 0, 33, 66 and 100, giving heights of 33, 33 and 34.
      const int top = r.height() * i / n, bottom = r.height() * (i + 1) / n;
      s->setGeometry(0, top, r.width(), bottom - top);
    } else {
      const int left = r.width() * i / n, right = r.width() * (i + 1) / n;
      s->setGeometry(left, 0, right - left, r.height());
    }
  }
}

}  // namespace

void Dispatcher::windowsTileHorizontally() { Tile(main().mdiArea(), true); }
void Dispatcher::windowsTileVertically() { Tile(main().mdiArea(), false); }

void Dispatcher::windowsArrangeIcons() {
  // Minimised child windows line up along the bottom edge, left to right.
  QMdiArea* area = main().mdiArea();
  const QRect r = area->viewport()->rect();
  int x = 0, y = r.height();
  for (QMdiSubWindow* s : area->subWindowList()) {
    if (!s->isMinimized()) continue;
    const QSize size = s->size();
    // A window that would cross the right edge starts a new row above. In an area 400 wide and 300
    // high with windows of 160 by 30, the first two stand at x 0 and 160, y 270; the third would
    // end at 480, so it goes to x 0, y 240. The test x > 0 keeps a window wider than the area from
    // opening another row when it is already first in its own.
    if (x > 0 && x + size.width() > r.width()) {
      x = 0;
      y -= size.height();
    }
    s->move(x, y - size.height());
    x += size.width();
  }
}

void Dispatcher::about() { main().showAbout(); }

// --- documents ------------------------------------------------------------------

void Dispatcher::documentNew() { documents_.LoadNewDoc(); }
void Dispatcher::documentOpen() { documents_.LoadDoc(); }

void Dispatcher::documentSave() {
  if (ChildWindow* w = active()) documents_.SaveDoc(w);
}

void Dispatcher::documentSaveAs() {
  if (ChildWindow* w = active()) documents_.SaveAsDoc(w);
}

void Dispatcher::documentClose() {
  // A document window asks its save question while it closes.
  if (QMdiSubWindow* sub = main().mdiArea()->activeSubWindow())
    sub->close();
  else if (ChildWindow* w = active())
    if (auto* s = qobject_cast<QMdiSubWindow*>(w->widget()->parentWidget())) s->close();
}

void Dispatcher::quit() { main().ConfirmQuit(); }

// --- exchange -------------------------------------------------------------------------

void Dispatcher::documentExport() {
  // Export and import work on a document's catalog, so they go through activeDocument and do
  // nothing in the search window.
  if (DocumentWindow* w = activeDocument()) w->exportWholeCatalog();
}

void Dispatcher::documentImport() {
  if (DocumentWindow* w = activeDocument()) w->importIntoDocument();
}

void Dispatcher::exportSelection() {
  if (DocumentWindow* w = activeDocument()) w->exportSelectedFolder();
}

void Dispatcher::exportSelSub() {
  if (DocumentWindow* w = activeDocument()) w->exportSelectedTree();
}

void Dispatcher::startAddOn(const QString& key) {
  // The item's tag is the add-on's AddOnTag.
  main().AddOnStart(main().menuTag(key));
}

void Dispatcher::openRecent(const QString& key) {
  // The item's tag holds the path.
  main().PendingDocument = main().menuTag(key);
  documents_.LoadDoc();
}

// --- the active window's list -------------------------------------------------------

void Dispatcher::selectAll() {
  // Select all and invert go to any active child, since the search window has a result list of its
  // own; selecting by name is for documents only.
  if (ChildWindow* w = active()) w->selectAll();
}

void Dispatcher::selectNamed() {
  if (DocumentWindow* w = activeDocument()) w->selectByName();
}

void Dispatcher::selectInvert() {
  if (ChildWindow* w = active()) w->invertSelection();
}

// --- the active window's folders ----------------------------------------------------

void Dispatcher::folderCreate() {
  // The folder commands call the child window's own method without asking its kind, so what they
  // do in a given window is decided by that class.
  if (ChildWindow* w = active()) w->createFolder();
}
void Dispatcher::folderProperties() {
  if (ChildWindow* w = active()) w->editFolderProperties();
}
void Dispatcher::folderMove() {
  if (ChildWindow* w = active()) w->moveFolder();
}
void Dispatcher::folderDelete() {
  if (ChildWindow* w = active()) w->deleteFolder();
}
void Dispatcher::folderExpandSelected() {
  if (ChildWindow* w = active()) w->expandSelectedFolder();
}
void Dispatcher::folderCollapseSelected() {
  if (ChildWindow* w = active()) w->collapseSelectedFolder();
}
void Dispatcher::folderExpandAll() {
  if (ChildWindow* w = active()) w->expandAllFolders();
}
void Dispatcher::folderCollapseAll() {
  if (ChildWindow* w = active()) w->collapseAllFolders();
}

void Dispatcher::viewSubView() {
  ChildWindow* w = active();
  if (!w || w->isSearchWindow()) return;  // the search window has no sub-view
  // The new state is taken from the window, not from the menu's check mark, which is then set to
  // match. The entries are shown last, once the window holds the new state.
  const bool on = !w->subViewing();
  w->setSubViewing(on);
  if (QAction* a = main().menuAction(QStringLiteral("viewmnu0"))) {
    a->setCheckable(true);
    a->setChecked(on);
  }
  w->showEntries();
}

// --- the entry editor -----------------------------------------------------------------

void Dispatcher::startEditor(int selectedOnly) {
  // The cast is made on the widget, so a child that is not a document window, such as the search
  // window, gives null and no editor starts.
  ChildWindow* w = active();
  if (auto* doc = w ? qobject_cast<DocumentWindow*>(w->widget()) : nullptr) doc->startEditor(selectedOnly);
}

// The three ways into the editor differ only in the number passed on: 1 for the selected entries,
// 0 for all, and -1 for the plain start command, which has no menu key.
void Dispatcher::editStart() { startEditor(-1); }
void Dispatcher::editSelected() { startEditor(1); }
void Dispatcher::editAll() { startEditor(0); }

// Takes the list modes used at the end of the file: 0 large icons, 1 small icons, 2 list, 3
// report. The search window has these modes too, so it is not turned away. The menus are updated
// after the mode has changed.
void Dispatcher::setView(int mode) {
  ChildWindow* w = active();
  if (!w) return;
  w->setListViewMode(mode);
  main().enableMenusForSelection();
}

// --- entries -------------------------------------------------------------------------

void Dispatcher::entryDelete() {
  if (ChildWindow* w = active()) w->deleteSelectedEntries();
}

void Dispatcher::entryCopy() {
  // While the pop-up of an entries drop is open, the item only tells the
  // choice to the window that dropped.
  if (CopyMoveChoice == QLatin1String("init")) {
    CopyMoveChoice = QStringLiteral("copy");
    return;
  }
  if (ChildWindow* w = active()) w->copySelectedEntries();
}

void Dispatcher::entryMove() {
  if (CopyMoveChoice == QLatin1String("init")) {
    CopyMoveChoice = QStringLiteral("move");
    return;
  }
  if (ChildWindow* w = active()) w->moveSelectedEntries();
}

void Dispatcher::entryExecute() {
  // The files of the selected rows of the active child: a document window or
  // the search window.
  ExecuteWindow window(documents_.core(), active(), ProgramOpeningEnvironment(), &main());
  window.exec();
}

// --- column layouts ------------------------------------------------------------------

void Dispatcher::saveColumnLayout() {
  ChildWindow* w = active();
  EntryListView* list = w ? w->entryListView() : nullptr;
  if (!list) return;
  // Search results and documents keep their layouts apart, and this flag says which kind is saved.
  // applyColumnLayout makes the same test when it loads one.
  const bool search = w->windowName() == QLatin1String("searcher");
  // A blank name brings the box back with a word on why; Cancel, Esc and
  // the close box save nothing. The name is kept as typed.
  QString prefix;
  QString name;
  // Loops until there is a usable name or the user gives up. An answer of two spaces is blank once
  // trimmed, so the question returns with "Invalid Name!" above it, while " wide " is accepted and
  // saved with its spaces.
  for (;;) {
    if (!inputBox) return;
    const std::optional<QString> answer = inputBox(prefix + QStringLiteral("Please enter a name for the setting."),
                                                   QStringLiteral("Save Current Listview-Setting"),
                                                   QStringLiteral("<no name>"));
    if (!answer) return;
    name = *answer;
    if (!name.trimmed().isEmpty()) break;
    prefix = QStringLiteral("Invalid Name!\r");
  }
  // The callback lets the saving code have the documents refreshed without knowing the Documents
  // class.
  SaveColumnLayout(*list, documents_.core(), name, search, [this] { documents_.CheadRefresh(); });
}

void Dispatcher::applyColumnLayout(const QString& key) {
  ChildWindow* w = active();
  EntryListView* list = w ? w->entryListView() : nullptr;
  if (!list) return;
  // The item's tag says which layout to load; the key itself serves only to find the item.
  LoadColumnLayout(*list, documents_.core(), main().menuTag(key), w->windowName() == QLatin1String("searcher"));
}

void Dispatcher::showOptions() {
  // The dialog gets a function instead of a finished list, so each call collects the lists of the
  // documents open at that moment. Windows without a list are skipped, and the search window's
  // list is not among them.
  OptionsDialog options(documents_.core(), main(), [this] {
    QList<EntryListView*> lists;
    for (DocumentWindow* w : documents_.documentWindows())
      if (EntryListView* list = w->entryListView()) lists << list;
    return lists;
  });
  options.exec();
}

void Dispatcher::viewList() { setView(2); }
void Dispatcher::viewSmallIcons() { setView(1); }
void Dispatcher::viewLargeIcons() { setView(0); }
void Dispatcher::viewReport() { setView(3); }

}  // namespace zuv
