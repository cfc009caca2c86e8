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

// frmDocument: one catalog inside the main window, shown through its working
// file (cfn). The main window creates it, gives it a slot (mynumber), its
// caption and its working file; the window builds the empty working file of a
// new catalog itself, asks to save its changes when it closes, deletes its
// working file and frees its slot.
class DocumentWindow : public QWidget, public ChildWindow {
  Q_OBJECT
 public:
  // Runs the load step: for a new document (table.CreatingNewDocument set)
  // it creates the working file named after table.NewDocumentName.
  DocumentWindow(Core& core, DocumentTable& table, DocumentHost* host, QWidget* parent = nullptr);
  ~DocumentWindow() override;

  // Public state of the window.
  int mynumber = 0;
  QString cfn;
  bool aender = false;
  void setCaption(const QString& caption);
  // False when the load step could not create a new document's working file.
  bool loadSucceeded() const { return loadOk_; }
  // Why the new working file could not be made ("" when it was).
  QString loadError() const { return loadError_; }
  // True once the close has run (working file deleted, slot freed).
  bool isUnloaded() const { return unloaded_; }

  DocumentView* view() const { return view_; }
  EntryEditor* editor() const { return editor_; }

  // The tab strip's procedure, after a tab was chosen.
  void Tabthing_Click();
  // The dispatcher's "entry_editstart" (check15 < 0), "entry_editsel" (1)
  // and "entry_editall" (0): the editor tab with "Edit selected entries
  // only" set as given.
  void editorStart(int check15 = -1);

  // Closes the window (through its sub-window when it has one). False when
  // the close was refused: the user wanted to save and the save did not
  // happen.
  bool Unload();

  // Activation by the main window: Form_Activate and Form_GotFocus.
  void Form_Activate();

  // ActiveWindow
  bool isSearchWindow() const override { return false; }
  QString workingFile() const override { return cfn; }
  bool changed() const override { return aender; }
  void setChanged(bool c) override { aender = c; }
  QString caption() const override;
  QString selectedFolderId() const override;
  bool subViewing() const override;
  QList<QByteArray> selectedEntryLines() const override;
  bool flushPendingEdits() override;

  // ChildWindow
  QWidget* widget() override { return this; }
  QString windowName() const override { return QStringLiteral("frmDocument"); }
  void refresh_Click() override;
  void ShowEntries() override;
  void selecTionIzer(bool quicklist = false, bool quickfolder = false) override;
  int listViewMode() const override;
  bool entriesSelected() const override;
  void setListViewMode(int mode) override;
  int folderCount() const override;
  void setSubViewing(bool on) override;
  void InitMenu() override {}
  void selallmnumnu_Click() override;
  void invselmnumnu_Click() override;
  void crefolder_Click() override;
  void Folderprefs_Click() override;
  void movfolder_Click() override;
  void delFolder_Click() override;
  void expselmnu_Click() override;
  void incselmnu_Click() override;
  void expandmnu_Click() override;
  void increasemnu_Click() override;
  EntryListView* entryListView() override;
  void SearchInit() override;
  void searchmnu_Click() override;
  void folderstats() override;
  std::vector<FolderNodeText> folderNodes() const override;
  int selectedFolderNode() const override;
  void selectFolderNode(int node) override;
  int selectEntryRows(const QByteArray& line) override;
  bool editorShown() const override;
  void editSelectedEntries() override;
  const EntryListModel* entryRows() override;
  QList<QPair<int, int>> selectedEntryRowIntervals() override;
  void replaceEntrySelection(const QList<QPair<int, int>>& rows) override;

  // Search and export preparation: ExportInit writes the folder copies
  // searcht.tmp and searchf.tmp; the three export commands put the whole
  // catalog, the selected folder or its sub-tree into PLUGINS\export.tmp and
  // show the export dialog.
  bool ExportInit();
  void exportall_Click();
  // "document_import": the import dialog; "document_select_named": the name
  // selection dialog when the entry list has rows, then the selection state.
  void impfromfile_Click();
  void selmnumnu_Click();
  void exportsel_Click();
  void exportsub_Click();
  void remdelmnumnu_Click() override;
  void copymnumnu_Click() override;
  void movemnumnu_Click() override;
  // action "copy" or "move" of the selected entries into the folder with
  // that 8-digit ID (the menu commands after the picker, an entries drop).
  void CopyMove(const QString& action, const QString& NEWiDsTriNg);
  EntryCommands& entryCommands() { return *entries_; }
  DocumentDragDrop& dragDrop() { return *dragDrop_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form_Load();
  bool createNewWorkingFile();
  // Form_Unload; false when the close is to be refused.
  bool Form_Unload();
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
};

}  // namespace zuv
