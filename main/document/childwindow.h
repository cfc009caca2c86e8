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
// The main window and the dialogs call the commands below on the active child
// window; a command a window does not have does nothing there.
class ChildWindow : public ActiveWindow {
 public:
  virtual QWidget* widget() = 0;
  virtual QString windowName() const = 0;  // "frmDocument" or "searcher"

  // Rebuilds the folder tree from the working file, then fills the entry list.
  virtual void refreshView() {}
  // Fills the entry list with the entries of the selected folder.
  virtual void showEntries() {}
  // Reports what the window holds and has selected to the main window, which
  // enables its menu items and toolbar buttons from it. entriesOnly: only the
  // entry list changed; keepDocumentItems: the items that act on the whole
  // document are left as they are.
  virtual void updateSelectionState(bool entriesOnly = false, bool keepDocumentItems = false) {
    (void)entriesOnly;
    (void)keepDocumentItems;
  }
  // The list's view style: 0 large icons, 1 small icons, 2 list, 3 report.
  virtual int listViewMode() const { return 3; }
  virtual void setListViewMode(int) {}
  // Whether any row of the entry list (or result list) is selected: the
  // commands that open the selected entries can act.
  virtual bool entriesSelected() const { return false; }
  virtual int folderCount() const { return 0; }
  // Whether the list shows the entries of the selected folder's sub-folders too.
  virtual void setSubViewing(bool) {}
  // Selects every entry of the list, or inverts the selection.
  virtual void selectAll() {}
  virtual void invertSelection() {}
  // Deletes the selected entries, or copies or moves them to a folder the
  // user picks (a document window).
  virtual void deleteSelectedEntries() {}
  virtual void copySelectedEntries() {}
  virtual void moveSelectedEntries() {}
  // The folder commands and the folder tree's expand and collapse commands
  // (a document window's; the search window has no folders).
  virtual void createFolder() {}
  virtual void editFolderProperties() {}
  virtual void moveFolder() {}
  virtual void deleteFolder() {}
  virtual void expandSelectedFolder() {}
  virtual void collapseSelectedFolder() {}
  virtual void expandAllFolders() {}
  virtual void collapseAllFolders() {}
  // The entry list whose columns the layout commands save and apply.
  virtual EntryListView* entryListView() { return nullptr; }

  // What the search window and the folder finder call on a document window.
  // Writes the copies of the working file the search reads.
  virtual void prepareSearchCopies() {}
  // "document_find": the search window, with this document as its source.
  virtual void openSearch() {}
  // The label above the entry list names the selected folder.
  virtual void updateFolderLabel() {}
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
  // Whether the entry editor is in front (the tab strip's second tab).
  virtual bool editorShown() const { return false; }
  // The editor edits the selected entries only and shows them.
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
