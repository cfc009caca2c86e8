#pragma once
#include "folderpropsdialog.h"
#include "selectionstate.h"
#include "entrylistmodel.h"
#include "foldertreemodel.h"
#include "catalog/catalogindex.h"
#include "catalog/orderahead.h"
#include "parallel/threadpool.h"
#include "program/core.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QAbstractItemView;
class QPushButton;
class QScrollBar;
class QTabBar;
class QTimer;
class QTreeView;

namespace zuv {

class EntryListModel;
class EntryListView;
class FolderTreeModel;
struct FolderCommandResult;

// What the view needs of the main window and of the entry editor. Every hook
// may be left empty.
struct DocumentViewHooks {
  // PLUGSTART: an extension event ("ZUVREFRESHF", "ZUVREFRESHL").
  std::function<void(const QString& eventName)> plugStart;
  // A main-window menu item by its lower-cased key.
  std::function<void(const QString& key, bool enabled)> setMenuEnabled;
  std::function<bool(const QString& key)> isMenuEnabled;
  // Status-bar panel 1 from the list's figures.
  std::function<void(qint64 rows, qint64 selectedRows, double totalSize, double selectedSize)> summarize;
  std::function<void(QChar d, QChar e, QChar f, QChar x, bool entriesOnly)> applySelectionStates;
  // Whether this window is the main window's active child window; left
  // empty, it is.
  std::function<bool()> isActiveChild;
  // Pops up a main-window menu ("foldermnutop", "pathmnutop") at the pointer.
  std::function<void(const QString& menuKey)> popupMenu;
  // The entry editor: Editor_Final_Apply_Changes (called before a rebuild
  // while the editor tab shows), EditorRefresh (updateSelectionState with the editor
  // tab showing), the end of every list fill (EditorDirty = false), and the
  // one-shot timer after row clicks and mouse moves over the list.
  std::function<void()> applyEditorChanges;
  std::function<void()> editorRefresh;
  std::function<void()> listFilled;
  std::function<void()> listTimerTick;
  // The name selection dialog (select by name) on this window's list.
  std::function<void()> nameSelection;
  // The jump of the search window with the editor tab in front: the editor
  // edits the selected entries only (its "Edit selected entries only" ticked) and shows them.
  std::function<void()> editSelected;
  // The folder properties dialog and the target folder picker; left empty,
  // the real dialogs are shown. folderProperties(neu, name, text, icon,
  // treeHasNodes) answers with an empty name for Cancel; pickTarget(file,
  // faction) answers CopyMoveTarget.
  std::function<FolderProperties(bool neu, const QString& name, const QString& text, int icon, bool treeHasNodes)>
      folderProperties;
  std::function<QString(const QString& file, const QString& faction)> pickTarget;
};

// The folder tree, the entry list and their frame of a document window: the
// header row, the splitter bar, the vertical tab strip and the editor panel
// with its scroll bars. Everything is placed in pixels by the window's own
// layout rules; the split keeps its ratio when the window is resized.
class DocumentView : public QWidget {
  Q_OBJECT
 public:
  explicit DocumentView(Core& core, QWidget* parent = nullptr);
  ~DocumentView() override;

  DocumentViewHooks hooks;

  // --- contents
  // refresh: rebuilds the tree from the working file (keeping the selection
  // by its position), then fills the list.
  void refreshFromFile(const QString& workingFile);
  // Opening a catalog: makes its working copy while indexing the same bytes
  // (CatalogSnapshot::loadWhileCopying), so that the refresh that follows
  // finds the index ready. Null (error and *copyFailed saying why) when the
  // copy or the catalog failed.
  std::shared_ptr<const CatalogSnapshot> openCatalog(const QString& catalog, const QString& workingFile,
                                                     QString* error = nullptr, bool* copyFailed = nullptr);
  void reloadFolderTree(const QString& workingFile);
  void showEntries();
  // After entry lines were rewritten in place (the editor's changes): the
  // list shows them from the file, keeping its rows, order and selection.
  void reloadEntryLines();
  // The label above the list: the selected folder, and its path as the tag.
  void updateFolderLabel();
  void setFolderLabel(const QString& text);
  QString folderLabelText() const;
  QString shownFolderPath() const { return shownFolderPath_; }
  QString workingFile() const { return workingFile_; }

  QString selectedFolderId() const;    // last 8 characters of the node's tag
  QString selectedFolderPath() const;  // the node's full path
  int selectedFolderNode() const;      // node number, -1 for none
  void selectFolderNode(int node);     // by program: no reload
  int folderCount() const;
  // Folders can be dragged from the tree; the starter makes the drag.
  void setTreeDragStarter(std::function<void()> starter);
  // The next rebuild expands the reselected folder (set after creating a
  // sub-folder of the selected folder).
  bool expandSelectedAfterRefresh = false;

  bool subViewing() const { return subViewing_; }
  void setSubViewing(bool on) { subViewing_ = on; }

  QList<QByteArray> selectedEntryLines() const;
  // The same lines in large blocks, for a command on many rows (see
  // EntryLineBlock).
  EntryLineBlock selectedEntryLineBlock() const;
  int selectedEntryCount() const;
  // Selects every row whose entry line is 'line' and no other, and scrolls
  // the first into view; returns how many rows were selected.
  int selectEntryRows(const QByteArray& line);
  // The same for every row whose line is one of these.
  int selectEntryRows(const QList<QByteArray>& lines);

  // 0 large icons, 1 small icons, 2 list, 3 report
  int listViewMode() const;
  void setListViewMode(int mode);

  // --- selection and commands
  void updateSelectionState(bool entriesOnly = false, bool keepDocumentItems = false);
  // The entry part of updateSelectionState after any change of the list's selection
  // (a click, a key, a rubber band, a command): the summary, the entry items
  // and the toolbar follow at once, while the window is the active one.
  void followSelection();
  SelectionFacts selectionFacts() const;
  void selectAll();
  void invertSelection();
  void selectByName();
  void activateEntries();
  // Folder tree: expand or collapse all nodes or the selected sub-tree, and
  // select a folder by its path ("Music\Rock\") without reloading the list.
  void expandAllFolders();
  void collapseAllFolders();
  void expandSelectedFolder();
  void collapseSelectedFolder();
  void selectFolderByPath(const QString& folderPath);

  // Runs a command that rewrites the working file's folder section. When it
  // leaves the entry lines as they were (entriesKept: create, edit, move) and
  // the index described the file it read, the index keeps its entries, so
  // that the rebuild after it reads only the new folder section.
  FolderCommandResult rewriteFolders(const std::function<FolderCommandResult()>& command, bool entriesKept);

  // --- folder commands: each rewrites the working file and rebuilds the tree
  void createFolder();          // create below the selected folder or at the top
  void deleteFolder();          // the selected folder with everything below it
  void editFolderProperties();  // name, text and kind of the selected folder
  void moveFolder();            // the selected folder to a target from the picker
  // The folder move of a drop on the tree: MoveSourcePath (the dragged
  // folder's full path, no closing "\"), MoveFolderName (its last level) and
  // CopyMoveTarget (the target's path and "\") are set by the drop. In every
  // outcome the tree is left rebuilt; after a move MovedFolderPath names the
  // target, which is selected, and its entries are shown.
  void moveDraggedFolder();
  // The target folder picker (or the hook standing in for it) in the given
  // mode ("entry" or "folder"); answers CopyMoveTarget, "" for Cancel.
  QString askTarget(const QString& faction);
  QString MoveSourcePath, MoveFolderName, MovedFolderPath, CopyMoveTarget;
  // The path as the folder's record has it ("Music\Rock\"): the name of the
  // folder for the commands, also where the tree shows it elsewhere (a folder
  // whose parent has no record).
  QString recordPathOfNode(int node) const;
  // The node whose full path is the given one (any letter case), -1 for none.
  int nodeOfFullPath(const QString& fullPath) const;
  // The first node of the folder with that ID, -1 for none.
  int nodeOfFolderId(const QString& id) const;

  // --- layout
  void layoutPanels();
  void layoutAroundSplitter(double& x);
  void SizeEditorPanel();
  void toggleTree();
  bool treeHidden() const { return treeHidden_; }
  double splitRatio() const { return treeShare_; }
  // Tab 0 shows the entry list, tab 1 the editor panel.
  int currentTab() const;
  void setCurrentTab(int tab);

  // --- parts, for the window, the editor and tests
  Core& core() const { return core_; }
  QTreeView* treeView() const { return tree_; }
  EntryListView* listView() const { return list_; }
  FolderTreeModel* folderModel() const { return treeModel_; }
  EntryListModel* entryModel() const { return listModel_; }
  QAbstractItemView* currentListView() const;
  QPushButton* headerButton() const { return treeHeader_; }
  QPushButton* treeToggle() const { return treeToggle_; }
  QPushButton* folderLabel() const { return folderLabel_; }
  QWidget* splitterBar() const { return splitterBar_; }
  QWidget* splitterShadow() const { return splitterShadow_; }
  QTabBar* tabStrip() const { return tabStrip_; }
  QWidget* editorNavigation() const { return editorNavigation_; }
  QWidget* editorPanel() const { return editorPanel_; }
  QWidget* editorContent() const { return editorContent_; }        // 514 x 415
  QWidget* editorClip() const { return editorClip_; }
  QScrollBar* editorHScroll() const { return editorHScroll_; }
  QScrollBar* editorVScroll() const { return editorVScroll_; }
  // The view buffer's bookkeeping (option ALLOWVIEWBUFFERING).
  bool viewBuffered() const { return buffered_; }
  int viewBufferLength() const { return bufferLength_; }
  // The working file's index; callers that rewrote the file may drop it.
  CatalogIndex& index() { return index_; }
  // Whether the order of all entries is being made ahead in the background,
  // and waiting until it is made (benchmarks, tests).
  bool preparingOrder() const { return orderAhead_.running(); }
  void waitForPreparedOrder();

 Q_SIGNALS:
  // updateSelectionState ran.
  void selectionStateChanged();
  // An entry was double-clicked or Enter pressed: the window sends "entry_execute".
  void entryActivated();
  // A command for the main window's dispatcher ("document_select_all", "entry_delete", "folder_delete").
  void commandRequested(const QString& command);
  // A tab of the tab strip was chosen.
  void tabClicked(int tab);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<int> selectedRows() const;
  void status(const QString& text);
  void plugStart(const QString& eventName);
  void summary();
  // The summary, the switches and the state letters of updateSelectionState.
  void reportSelection(bool entriesOnly, bool keepDocumentItems);
  void nodeClicked();
  void nodeCollapsed(const QModelIndex& index);
  void listKeyPress(QKeyEvent* event);
  void splitterPress();
  void splitterMove(int x);
  void splitterRelease();
  void applyLoadSettings();
  // The working file's snapshot, read again when it changed; forTree: the
  // tree is about to be shown from it, so it is made while the entries are
  // indexed.
  std::shared_ptr<const CatalogSnapshot> currentSnapshot(QString* error = nullptr, bool forTree = false);
  // Makes the folder tree of a snapshot while its entries are indexed (from
  // the tree shown where the folders are its own less some, see
  // FolderTreeModel::treeOf).
  CatalogSnapshot::HeadRead treeBuilder();
  void prepareOrderAhead(const std::shared_ptr<const CatalogSnapshot>& snapshot);
  void stopPreparing();
  void setExpandedWhere(const QString& lowerPrefix, bool expanded);
  // The IDs of the folders whose branches are open, and opening them again
  // after a rebuild.
  QSet<QString> openFolderIds() const;
  void reopenFolders(const QSet<QString>& ids);
  FolderProperties askFolderProperties(bool neu, const QString& name, const QString& text, int icon);
  // The tree rebuilt after a command that left every entry line as it was:
  // the list keeps its rows, order and selection, read from the new file,
  // and the tree selects the folder they belong to again.
  void refreshFoldersKeepingList();
  // Tells a refused or failed folder command; true when it was done.
  bool folderCommandDone(const FolderCommandResult& result);
  // Moves the folder with that record path to CopyMoveTarget ("\\" for the
  // top level, cleared then) and raises ZUVFOLDERMOVE; false when it did not.
  bool moveFolderTo(const QString& source);
  // The node the tree selects once a node and its sub-tree are removed.
  int nodeAfterRemoval(int node) const;

  Core& core_;
  CatalogIndex index_;
  // Works out the list's sort order of all entries of a large catalog while
  // the user looks at the first folder, so that listing many entries later
  // only filters it.
  OrderAhead orderAhead_;
  // The snapshot whose order is made ahead once the next list is shown
  // (null: none waits).
  std::shared_ptr<const CatalogSnapshot> preparePending_;
  FolderTreeModel* treeModel_ = nullptr;
  EntryListModel* listModel_ = nullptr;
  // The tree built while the snapshot it belongs to was read.
  FolderTree prebuiltTree_;
  std::weak_ptr<const CatalogSnapshot> prebuiltFor_;

  QPushButton* treeHeader_ = nullptr;
  QPushButton* treeToggle_ = nullptr;
  QPushButton* folderLabel_ = nullptr;
  QTreeView* tree_ = nullptr;
  QWidget* splitterBar_ = nullptr;
  QWidget* splitterShadow_ = nullptr;
  QTabBar* tabStrip_ = nullptr;
  EntryListView* list_ = nullptr;
  QWidget* editorNavigation_ = nullptr;
  QWidget* editorPanel_ = nullptr;
  QWidget* editorClip_ = nullptr;
  QWidget* editorContent_ = nullptr;
  QScrollBar* editorHScroll_ = nullptr;
  QScrollBar* editorVScroll_ = nullptr;
  QTimer* summaryTimer_ = nullptr;
  // Collects the changes of one event (a select all is two) into one report.
  QTimer* selectionFollow_ = nullptr;

  QString workingFile_;
  QString shownFolderPath_;
  bool subViewing_ = false;
  bool selectingByProgram_ = false;
  bool keepListRows_ = false;
  // layout
  double panelWidth_ = 0, panelHeight_ = 0, treeShare_ = 0;
  bool treeHidden_ = false;
  bool splitterDragging_ = false;
  int splitterGrab_ = 0;
  // view buffer
  bool buffered_ = false;
  int bufferLength_ = 0;
  QString lastFileDate_;
  // summary figures of the last selection, so key presses in a large list
  // do not add up the same sizes again
  mutable QList<QPair<int, int>> summaryIntervals_;
  mutable double summarySelectedSize_ = 0;
  mutable const void* summaryRows_ = nullptr;
};

}  // namespace zuv
