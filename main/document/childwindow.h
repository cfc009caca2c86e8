#pragma once
#include "program/activewindow.h"

#include <QString>

class QWidget;

namespace zuv {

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
  virtual void setListViewMode(int) {}
  virtual int folderCount() const { return 0; }
  virtual void setSubViewing(bool) {}
  virtual void InitMenu() {}
  // Select every entry of the list, or invert the selection.
  virtual void selallmnumnu_Click() {}
  virtual void invselmnumnu_Click() {}
  // ListView1: the list whose columns the layout commands save and apply.
  virtual EntryListView* entryListView() { return nullptr; }
};

}  // namespace zuv
