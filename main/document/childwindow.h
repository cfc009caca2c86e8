#pragma once
#include "program/activewindow.h"
#include "search/folderfinder.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <vector>

class QWidget;

namespace zuv {

class EntryListModel;
class EntryListView;

// A child window of the main window: a document window or the search window.
// The main window and the dialogs call the child's public procedures through
// this interface rather than by name at run time.
class ChildWindow : public ActiveWindow {
 public:
  virtual QWidget* widget() = 0;
  virtual QString windowName() const = 0;  // "frmDocument" or "searcher"
  // the public procedures the main window and dialogs call
  virtual void refresh_Click() {}
  virtual void ShowEntries() {}
  virtual void selecTionIzer(bool quicklist = false, bool quickfolder = false) {
    (void)quicklist;
    (void)quickfolder;
  }
  virtual int listViewMode() const { return 3; }
  // Whether any row of the entry list (or result list) is selected: the
  // commands that open the selected entries can act.
  virtual bool entriesSelected() const { return false; }
  virtual void setListViewMode(int) {}
  virtual int folderCount() const { return 0; }
  virtual void setSubViewing(bool) {}
  virtual void InitMenu() {}
  // Select every entry of the list, or invert the selection.
  virtual void selallmnumnu_Click() {}
  virtual void invselmnumnu_Click() {}
  // Delete, copy and move the selected entries (a document window).
  virtual void remdelmnumnu_Click() {}
  virtual void copymnumnu_Click() {}
  virtual void movemnumnu_Click() {}
  // The folder commands and the folder tree's expand and collapse commands
  // (a document window's; the search window has no folders).
  virtual void crefolder_Click() {}
  virtual void Folderprefs_Click() {}
  virtual void movfolder_Click() {}
  virtual void delFolder_Click() {}
  virtual void expselmnu_Click() {}
  virtual void incselmnu_Click() {}
  virtual void expandmnu_Click() {}
  virtual void increasemnu_Click() {}
  // ListView1: the list whose columns the layout commands save and apply.
  virtual EntryListView* entryListView() { return nullptr; }

  // What the search window and the folder finder call on a document window.
  // SearchInit: writes the search copies of the working file.
  virtual void SearchInit() {}
  // searchmnu_Click: the "document_find" command.
  virtual void searchmnu_Click() {}
  virtual void folderstats() {}
  // The folder tree's nodes in the order of its node collection, the
  // selected one (-1 for none) and selecting one (the list is not refilled).
  virtual std::vector<FolderNodeText> folderNodes() const { return {}; }
  virtual int selectedFolderNode() const { return -1; }
  virtual void selectFolderNode(int node) { (void)node; }
  // Selects every row of the entry list whose entry line is 'line' and no
  // other, and scrolls the first of them into view; returns how many.
  virtual int selectEntryRows(const QByteArray& line) {
    (void)line;
    return 0;
  }
  // Tabthing shows the entry editor (its second tab).
  virtual bool editorShown() const { return false; }
  // Check15 = 1 (edit the selected entries only), then EditorRefresh.
  virtual void editSelectedEntries() {}

  // What the name selection needs of a document window's entry list: its
  // rows with their texts and pictures (nullptr without entry rows), the
  // selected rows as sorted, disjoint [first, last] intervals, and replacing
  // the selection with other rows in one change (the list then takes the
  // focus unless the entry editor is in front).
  virtual const EntryListModel* entryRows() { return nullptr; }
  virtual QList<QPair<int, int>> selectedEntryRowIntervals() { return {}; }
  virtual void replaceEntrySelection(const QList<QPair<int, int>>& rows) { (void)rows; }
};

}  // namespace zuv
