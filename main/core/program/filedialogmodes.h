#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace zuv {

// The set-up of the file dialog for one of its modes ("load", "import",
// "save", "export", "add"), with the filter lists in the dialog's own
// "description|pattern|..." form.
struct FileDialogMode {
  enum class LastFolder { Load, Save, Add };
  enum class StartFolder { Caller, LastLoad, LastSave, LastAdd };

  QString mode;          // as asked for
  QString title;
  QString okCaption;
  QString cancelCaption = QStringLiteral("Cancel");
  StartFolder startFolder = StartFolder::Caller;
  QString filter;        // "ZUV-Documents (*.zuv)|*.zuv"
  int preselectedFilter = 1;  // 1-based
  bool saveDialog = false;     // "save" and "export"; the rest are open dialogs
  bool fileMustExist = false;
  bool multiSelect = false;
  bool hideReadOnly = false;   // only "load" shows the read-only box
  bool overwritePrompt = false;
  LastFolder lastFolder = LastFolder::Load;  // updated after a choice
};

// The set-up of a mode; nothing for an unknown mode text (compared exactly).
std::optional<FileDialogMode> FileDialogModeFor(const QString& mode);

// "desc|pattern|desc|pattern" -> the name filters of a Qt file dialog
// ("desc" when it already names its patterns in parentheses, else
// "desc (pattern)").
QStringList QtNameFilters(const QString& filter);

// The result text of a choice: nothing chosen gives ""; a single file its
// full path cut at its first NUL ("add": at its first three NULs); several
// files (only "add") the folder, then a NUL and each name in turn (at most
// 64000 names).
QString ComposeDialogResult(const FileDialogMode& mode, const QString& folder, const QStringList& chosenFiles);

// The folder a dialog opens in. The folder chosen last is kept while it
// exists. Before a first choice the settings hold the program folder (or
// nothing), which is no place for the user's files: a catalog dialog then
// opens in the folder of the newest recent catalog (newestCatalog, "" for the
// other dialogs) when that still exists, and otherwise every dialog opens in
// the user's home folder.
QString DialogStartFolder(const QString& folder, const QString& programFolder, const QString& newestCatalog = {});

// A path typed for Save As without an extension gets ".zuv" ("zuv" after a
// trailing "."), so that the overwrite question is asked for the file that
// will be written.
QString WithCatalogExtension(const QString& path);

}  // namespace zuv
