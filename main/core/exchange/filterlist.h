#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace zuv {

class Core;

// Import filters (*.zif) and export filters (*.zef): the filter list of the
// import and export dialogs, the information a filter shows, and what a run
// needs to start it. Every declaration is read through ParseFilterDeclaration.

enum class FilterKind { Import, Export };

// The texts in which the two dialogs differ.
struct FilterDialogTexts {
  const char* caption;             // "ZUV-Import"
  const char* extension;           // "zif"
  const char* builtInName;         // "ZUV-Importer (built-in)"
  const char* builtInDescription;
  const char* downloadCaption;     // "Download new import-filters."
  const char* downloadQuery;       // "zuv-extension-import"
  const char* contextReason;       // "import"
  const char* canceledMessage;     // "External Import-Filter Canceled!" (import only)
};
const FilterDialogTexts& FilterTexts(FilterKind kind);

// List2's marker of the built-in row.
inline constexpr const char* kBuiltInFilterMarker = "*INTERNAL1*";
inline constexpr const char* kBuiltInCopyright = "Copyright (c) Quarnel";

// One row of the filter list: the name List1 shows and the declaration's
// file name (without folder) that List2 keeps, or the built-in marker.
struct FilterRow {
  QString name;
  QString file;
  bool builtIn() const { return file == QLatin1String(kBuiltInFilterMarker); }
};

// What loading the list ran into besides the rows: declarations refused for
// their "<requires>" (each gets the version message) and declarations that
// could not be read at all.
struct FilterListLoad {
  QList<FilterRow> rows;        // the built-in row first
  QStringList tooNew;           // file names
  QStringList unreadable;       // "name: reason"
};
// The filter list when the dialog opens: the built-in row, then every declaration of the folder with the
// kind's extension in file-list order that has a name and does not require a
// newer extension interface. Empty declarations are skipped without a word.
FilterListLoad LoadFilterList(const QString& pluginsFolder, FilterKind kind, int interfaceVersion = 110);

// "ZUV-Extension-Interface seems to be too old for the extension <NAME> !"
// CR "Install the newest version of ZUV and try again!" (title "Version Error!").
QString FilterVersionMessage(const QString& file);
inline constexpr const char* kFilterVersionTitle = "Version Error!";

// The four labels of the "Filter information:" frame.
struct FilterInformation {
  QString fileTypes = QStringLiteral("File Types:");
  QString description = QStringLiteral("<no description>");
  QString copyright = QStringLiteral("<no copyright>");
  QString version = QStringLiteral("<no version>");
};
// The info panel of the chosen row: the built-in texts for the built-in row, else what the
// declaration says. False (with the panel at its start texts) when the
// declaration cannot be read: "Error during accessing Filter-Informations!"
// (title "ZUV-Error") is the caller's message.
bool ReadFilterInformation(const QString& pluginsFolder, FilterKind kind, const FilterRow& row,
                           FilterInformation* info, QString* error = nullptr);
inline constexpr const char* kFilterInfoErrorText = "Error during accessing Filter-Informations!";
inline constexpr const char* kFilterInfoErrorTitle = "ZUV-Error";

// What a run starts: the program as declared and the wait mode ("yes", or
// "fast" after a line beginning with "<modal>fast").
struct FilterProgram {
  QString exe;
  QString waitMode = QStringLiteral("yes");
};
// False with a reason when the declaration cannot be read or names no program.
bool ReadFilterProgram(const QString& pluginsFolder, const QString& file, FilterProgram* program,
                       QString* error = nullptr);
// The AddOnTag of a filter: the wait mode padded to 8 characters, no events,
// "-", the program.
QString FilterAddOnTag(const FilterProgram& program);

// The maker's download page of the dialog's filters: the server of the
// setting FILTERDOWNLOADSERVER, else of HOMEPAGE, with the path
// "/products/index.php3" and the query catg_id=<the dialog's value>. Invalid
// (nothing to open) unless the server is an http or https address.
inline constexpr const char* kFilterDownloadServerKey = "FILTERDOWNLOADSERVER";
QUrl FilterDownloadPage(const Core& core, FilterKind kind);

}  // namespace zuv
