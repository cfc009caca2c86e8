#pragma once
#include "exchange/exportpart.h"
#include "exchange/filterlist.h"
#include "extensions/runrules.h"

#include <QString>

#include <functional>

namespace zuv {

class Core;

// The runs of the import and export dialogs ("Open filter"), apart from the
// windows: the dialogs collect the filter row and the options and hand in
// what they need of the main window and the active document.

// A filter program is started like an add-on through the extension runner
// (program and argument list, never a shell), with the extension context
// written for the given reason ("import", "export"); the call returns when
// the wait for it has ended.
using FilterStarter = std::function<AddOnOutcome(const QString& addOnTag, const QString& reason)>;

inline constexpr const char* kImportedFileName = "imported.tmp";
QString ImportedCatalogPath(const Core& core);  // PLUGINS/imported.tmp

struct ImportHooks {
  // expshowing("import"): the chosen catalog, "" when cancelled.
  std::function<QString()> chooseFile;
  FilterStarter startFilter;
  // The active document: its working file ("" without one), the full path
  // of its selected folder ("" when none is selected), a rebuild of its views, and
  // the entry editor's pending changes written before its file is touched.
  std::function<QString()> workingFile;
  std::function<QString()> selectedFolderPath;
  std::function<void()> refresh;
  std::function<void()> flushEdits;
};

enum class ImportResult {
  Stay,    // refused, cancelled or failed: the dialog stays open, the working file is as it was
  Merged,  // merged and the document refreshed: the dialog closes
};

// The import dialog's "Ok". The built-in importer takes a ".zuv"
// file whose format version this program reads; a filter's result must be
// there and non-empty once the filter has ended ("External Import-Filter
// Canceled!" otherwise). The catalog to merge goes through
// PLUGINS\imported.tmp and ImportCatalog, below the selected folder
// (asSubData, when a folder is selected) or at the root. imported.tmp is
// gone afterwards, merged or not (unless a filter still runs that may be
// writing it).
ImportResult RunImport(Core& core, const FilterRow* row, bool asSubData, const ImportHooks& hooks);

struct ExportHooks {
  // expshowing("export") with the proposed name: "" when cancelled.
  std::function<QString(const QString& proposal)> chooseTarget;
  // The replace question for an existing target (true: go on).
  std::function<bool(const QString& path)> confirmReplace;
  FilterStarter startFilter;
};

// The export dialog's "Ok": restores the part from the backup,
// applies the TOC mode and runs the built-in exporter or the filter. The
// built-in exporter adds ".zuv" to a name without an extension before asking
// whether an existing file is to be replaced, refuses other extensions, and
// writes the new catalog completely before it takes the target's place. The
// source document is never marked changed. True once the built-in exporter
// has written its catalog (and said so).
bool RunExport(Core& core, const FilterRow* row, TocMode mode, const ExportHooks& hooks,
               const QString& dateText = ExportDateText());

inline constexpr const char* kExportProposal = "Exported.zuv";

}  // namespace zuv
