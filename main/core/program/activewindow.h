#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

namespace zuv {

// What the core reads from and sets on the main window's active child window:
// a document window or the search window. The windows implement it.
class ActiveWindow {
 public:
  virtual ~ActiveWindow() = default;
  // The search window has no working file, caption or folder of its own.
  virtual bool isSearchWindow() const = 0;
  // The full path of the working file ("" for the search window).
  virtual QString workingFile() const = 0;
  // Whether the window holds changes not yet saved to its catalog.
  virtual bool changed() const = 0;
  virtual void setChanged(bool changed) = 0;
  virtual QString caption() const = 0;
  // The selected folder's 8-digit ID, "" when none is selected.
  virtual QString selectedFolderId() const { return QString(); }
  // SubViewIng: the list shows the selected folder with all its sub-folders.
  virtual bool subViewing() const { return false; }
  // The whole entry lines of the selected rows of the entry list.
  virtual QList<QByteArray> selectedEntryLines() const { return {}; }
  // Writes what the window still holds back (the entry editor's pending
  // edits) into its working file. Every command that reads, copies or
  // rewrites the working file calls it first. False when the edits could not
  // be written (the user has been told): the command should then leave the
  // file alone.
  virtual bool flushPendingEdits() { return true; }
};

}  // namespace zuv
