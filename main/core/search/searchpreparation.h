#pragma once
#include "catalog/filestamp.h"
#include "search/searchengine.h"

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
  // The working file a search of the whole catalog reads (see
  // SearchSourceFile); empty until PrepareSearchFiles names one.
  QString wholeCatalog;
  struct Limited {
    QString workingFile;
    FileStamp working;
    QString fullPath, folderId;
    bool treeHasNodes = false, selected = false;
    FileStamp tree, folder;  // searcht.tmp, searchf.tmp
  };
  std::optional<Limited> limited;
};

// PrepareSearchFiles: the whole catalog is searched in the working file itself from
// now on (no byte copy searchr.tmp: a search of 200 MB waited 100 ms for
// it; one left by an earlier run is removed); with SearchSplitMode set,
// searcht.tmp and searchf.tmp are written (the header, the whole folder
// section, and the entries of the selected folder's sub-tree or of the
// folder alone), else they are deleted. Limited copies that are still what
// the working file holds are kept as they are. plugStart raises the
// extension event "ZUVREFRESHS" while the limited copies hold their header
// and folder section only. False (the user was told) when the working file
// cannot be seen or a copy failed.
bool PrepareSearchFiles(Core& core, const QString& workingFile, const PreparationFolder& folder,
                const std::function<void(const QString&)>& plugStart);

// The file a search of 'source' reads: for the whole catalog the working file
// PrepareSearchFiles named, read in place (every writer of a working file replaces
// it whole by a rename or appends to it on the program's own thread, so it is
// never half-written while a search reads it; the engine reads it again when
// it was replaced during the run), or searchr.tmp while none is named; for
// the others their copy.
QString SearchSourceFile(Core& core, SearchSource source);

// ExportInit: writes searcht.tmp and searchf.tmp whatever SearchSplitMode holds.
bool ExportInit(Core& core, const QString& workingFile, const PreparationFolder& folder,
                const std::function<void(const QString&)>& plugStart);

// The part of a catalog the export dialog is to export: PLUGINS\export.tmp
// becomes a copy of 'from' (the working file, searchf.tmp or searchtmp).
bool CopyToExportFile(Core& core, const QString& from, QString* error = nullptr);

}  // namespace zuv
