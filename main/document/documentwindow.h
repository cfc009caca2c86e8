#pragma once
#include "childwindow.h"
#include "search/searchpreparation.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace zuv {

class Core;
class DocumentHost;
class DocumentTable;
class DocumentView;
class DocumentDragDrop;
class EntryCommands;
class EntryEditor;

// The document window ("frmDocument"): one catalog inside the main window,
// shown through its working file. The main window creates it, gives it a slot
// in the document table, its caption and its working file; the window builds the empty working file of a
// new catalog itself, asks to save its changes when it closes, deletes its
// working file and frees its slot.
class DocumentWindow : public QWidget, public ChildWindow {
  Q_OBJECT
 public:
  // Runs the load step: for a new document (table.CreatingNewDocument set)
  // it creates the working file named after table.NewDocumentName.
  DocumentWindow(Core& core, DocumentTable& table, DocumentHost* host, QWidget* parent = nullptr);
  ~DocumentWindow() override;

  // The window's slot in the document table, and its working file.
  int tableSlot = 0;
  void setWorkingFile(const QString& path) { workingFile_ = path; }
  void setCaption(const QString& caption);
  // False when the load step could not create a new document's working file.
  bool loadSucceeded() const { return loadOk_; }
  // Why the new working file could not be made ("" when it was).
  QString loadError() const { return loadError_; }
  // True once the close has run (working file deleted, slot freed).
  bool isUnloaded() const { return unloaded_; }

  DocumentView* view() const { return view_; }
  EntryEditor* editor() const { return editor_; }

  // A tab of the tab strip was chosen: the editor starts or writes its edits.
  void followTab();
  // The dispatcher's "entry_editstart" (selectedOnly < 0), "entry_editsel"
  // (1) and "entry_editall" (0): the editor tab with "Edit selected entries
  // only" set as given.
  void startEditor(int selectedOnly = -1);

  // Closes the window (through its sub-window when it has one). False when
  // the close was refused: the user wanted to save and the save did not
  // happen.
  bool closeWindow();

  // The main window made this window the active one: the selection state is
  // reported again and the extensions are told.
  void onActivated();

  // ActiveWindow
  bool isSearchWindow() const override { return false; }
  QString workingFile() const override { return workingFile_; }
  bool changed() const override { return changed_; }
  void setChanged(bool c) override { changed_ = c; }
  QString caption() const override;
  QString selectedFolderId() const override;
  bool subViewing() const override;
  QList<QByteArray> selectedEntryLines() const override;
  bool flushPendingEdits() override;

  // ChildWindow
  QWidget* widget() override { return this; }
  QString windowName() const override { return QStringLiteral("frmDocument"); }
  void refreshView() override;
  void showEntries() override;
  void updateSelectionState(bool entriesOnly = false, bool keepDocumentItems = false) override;
  int listViewMode() const override;
  bool entriesSelected() const override;
  void setListViewMode(int mode) override;
  int folderCount() const override;
  void setSubViewing(bool on) override;
  void selectAll() override;
  void invertSelection() override;
  void createFolder() override;
  void editFolderProperties() override;
  void moveFolder() override;
  void deleteFolder() override;
  void expandSelectedFolder() override;
  void collapseSelectedFolder() override;
  void expandAllFolders() override;
  void collapseAllFolders() override;
  EntryListView* entryListView() override;
  void prepareSearchCopies() override;
  void openSearch() override;
  void updateFolderLabel() override;
  std::vector<FolderNodeText> folderNodes() const override;
  int selectedFolderNode() const override;
  void selectFolderNode(int node) override;
  int selectEntryRows(const QByteArray& line) override;
  bool editorShown() const override;
  void editSelectedEntries() override;
  const EntryListModel* entryRows() override;
  QList<QPair<int, int>> selectedEntryRowIntervals() override;
  void replaceEntrySelection(const QList<QPair<int, int>>& rows) override;
  void deleteSelectedEntries() override;
  void copySelectedEntries() override;
  void moveSelectedEntries() override;

  // Writes the folder copies searcht.tmp and searchf.tmp the exports of the
  // selected folder and its sub-tree read; false when they could not be made.
  bool prepareExportCopies();
  // The three exports put the whole catalog, the selected folder or its
  // sub-tree into PLUGINS\export.tmp and show the export dialog.
  void exportWholeCatalog();
  void exportSelectedFolder();
  void exportSelectedTree();
  // "document_import": the import dialog.
  void importIntoDocument();
  // "document_select_named": the name selection dialog when the entry list
  // has rows, then the selection state.
  void selectByName();
  // Copies ("copy") or moves ("move") the selected entries into the folder
  // with that 8-digit ID (the menu commands after the picker, an entries drop).
  void CopyMove(const QString& action, const QString& targetFolderId);
  EntryCommands& entryCommands() { return *entries_; }
  DocumentDragDrop& dragDrop() { return *dragDrop_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The rest of the window's start: the flat look, the view items that show
  // the view's settings, and the working file of a new document.
  void finishLoading();
  bool createNewWorkingFile();
  // Asks to save unsaved changes, then deletes the working file and frees the
  // slot; false when the close is to be refused.
  bool closeDocument();
  void status(const QString& text);
  void plugStart(const QString& eventName);
  PreparationFolder preparationFolder() const;
  void showExport(const QString& from);

  Core& core_;
  DocumentTable& table_;
  DocumentHost* host_;
  DocumentView* view_ = nullptr;
  std::unique_ptr<EntryCommands> entries_;
  DocumentDragDrop* dragDrop_ = nullptr;
  EntryEditor* editor_ = nullptr;
  bool loadOk_ = true;
  QString loadError_;
  bool unloaded_ = false;
  QString workingFile_;
  // Changes not yet saved to the catalog.
  bool changed_ = false;
};

}  // namespace zuv
