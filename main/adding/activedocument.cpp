/*
 * Picks the active child window if it is a document with a working file; the folder count and the
 * refresh both go through that choice, giving 0 and doing nothing when there is none.
 */
#include "activedocument.h"

#include "childwindow.h"
#include "catalog/foldersection.h"
#include "program/core.h"

namespace zuv {

ActiveWindow* ActiveDocument(Core& core) {
  ActiveWindow* w = core.activeChild();
  if (!w || w->isSearchWindow() || w->workingFile().isEmpty()) return nullptr;
  return w;
}

int ActiveFolderCount(Core& core) {
  ActiveWindow* w = ActiveDocument(core);
  if (!w) return 0;
  if (auto* child = dynamic_cast<ChildWindow*>(w)) return child->folderCount();
  // A window that only knows its working file: count the folder records.
  FolderSection s;
  // A folder section that cannot be read counts as no folders.
  if (!ReadFolderSection(w->workingFile(), s)) return 0;
  return int(s.folders.size());
}

void RefreshActiveDocument(Core& core) {
  if (auto* child = dynamic_cast<ChildWindow*>(ActiveDocument(core))) child->refreshView();
}

}  // namespace zuv
