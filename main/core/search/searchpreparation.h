#pragma once
#include "catalog/filestamp.h"

#include <QString>

#include <functional>
#include <optional>

namespace zuv {

class Core;

// The folder a document's tree has selected, as the preparation needs it.
struct PreparationFolder {
  bool treeHasNodes = false;
  bool selected = false;
  QString fullPath;  // node names joined by "\", no closing "\"
  QString folderId;  // the last 8 characters of the node's tag
};

// What the preparation knows of the copies it made, so that copies of a
// working file that has not changed since are not made again. The copies'
// own stamps are kept as well: a copy changed by someone else is made anew.
struct SearchCopyState {
  struct Copy {
    QString workingFile;
    FileStamp working;
    FileStamp copy;
  };
  std::optional<Copy> full;  // searchr.tmp
  struct Limited {
    QString workingFile;
    FileStamp working;
    QString fullPath, folderId;
    bool treeHasNodes = false, selected = false;
    FileStamp tree, folder;  // searcht.tmp, searchf.tmp
  };
  std::optional<Limited> limited;
};

// SearchInit: searchr.tmp becomes a byte copy of the working file; with
// SearchSplitMode set, searcht.tmp and searchf.tmp are written as well (the
// header, the whole folder section, and the entries of the selected folder's
// sub-tree or of the folder alone), else they are deleted. A copy that is
// still what the working file holds is kept as it is. plugStart raises the
// extension event "ZUVREFRESHS" while the limited copies hold their header
// and folder section only. False (the user was told) when a copy failed.
bool SearchInit(Core& core, const QString& workingFile, const PreparationFolder& folder,
                const std::function<void(const QString&)>& plugStart);

// ExportInit: writes searcht.tmp and searchf.tmp whatever SearchSplitMode holds.
bool ExportInit(Core& core, const QString& workingFile, const PreparationFolder& folder,
                const std::function<void(const QString&)>& plugStart);

// The part of a catalog the export dialog is to export: PLUGINS\export.tmp
// becomes a copy of 'from' (the working file, searchf.tmp or searchtmp).
bool CopyToExportFile(Core& core, const QString& from, QString* error = nullptr);

}  // namespace zuv
