#pragma once
#include <QString>

namespace zuv {

class Core;

// Merges the catalog 'imported' into the catalog 'target' below the folder
// path 'targetFolder' ("" or "\" for the top level; normalised in place to ""
// or a path ending in "\"). The merged catalog is built in tmpadd.tmp in the
// program folder and then put in place of the target, and UpdateEntriesOffset
// marks the active document changed.
//
// Imported folders get new IDs above every ID of the target; an imported
// top-level folder whose name is taken at the target place gets the first
// " (n)" (n = 2, 3, ...) that is free there and among the folders merged in
// this run, and its sub-folders follow it. Imported entries whose folder ID
// names no imported folder are left out and reported.
//
// The imported catalog is a scratch copy: it is removed whatever happens
// (unless it is the target itself). On any failure (unreadable or damaged
// catalog, new folder IDs past 99999999, write errors) the user is told, the
// target stays as it was and false comes back; a full disk's message counts
// the space of the removed copy as free.
bool ImportCatalog(Core& core, const QString& target, const QString& imported, QString& targetFolder);

}  // namespace zuv
