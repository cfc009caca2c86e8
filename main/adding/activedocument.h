#pragma once

namespace zuv {

class ActiveWindow;
class ChildWindow;
class Core;

// The main window's active child when it is a document window (not the
// search window), else null.
ActiveWindow* ActiveDocument(Core& core);
// The number of folders of the active document (its tree's nodes), 0 without one.
int ActiveFolderCount(Core& core);
// Refreshes the active document's views, when there is one.
void RefreshActiveDocument(Core& core);

}  // namespace zuv
