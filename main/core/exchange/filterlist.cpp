/*
 * Turns the filter declarations of the plug-ins folder into what the two dialogs need: list rows,
 * information labels, the program to start and a download address. LoadFilterList keeps a display
 * name and a bare file name per row; the information and the program are read from disk again
 * through that file name when they are asked for. The built-in row has no declaration behind it
 * and is told apart by its marker. Apart from the fixed text tables, nothing is kept between
 * calls.
 */
#include "exchange/filterlist.h"

#include "extensions/declaration.h"
#include "extensions/runrules.h"
#include "program/core.h"
#include "program/weblinks.h"

#include <QDir>
#include <QUrlQuery>

namespace zuv {

const FilterDialogTexts& FilterTexts(FilterKind kind) {
  static const FilterDialogTexts import{
      "ZUV-Import",
      "zif",
      "ZUV-Importer (built-in)",
      "Imports a part of a ZUV to the current ZUV-Folder",
      "Download new import-filters.",
      "zuv-extension-import",
      "import",
      "External Import-Filter Canceled!",
  };
  // "export" is a C++ keyword, so this table needs a longer name than its twin. The strings are
  // positional and must follow the field order of FilterDialogTexts.
  static const FilterDialogTexts exportTexts{
      "ZUV-Export",
      "zef",
      "ZUV-Exporter (built-in)",
      "Exports the selection to a new ZUV-File.",
      "Download new export-filters.",
      "zuv-extension-export",
      "export",
      "External Export-Filter Canceled!",
  };
  return kind == FilterKind::Import ? import : exportTexts;
}

namespace {

bool ReadDeclaration(const QString& path, FilterDeclaration* out, bool* empty, QString* error) {
  QByteArray bytes;
  if (!ReadDeclarationBytes(path, &bytes, error)) return false;
  if (empty) *empty = bytes.isEmpty();
  *out = ParseFilterDeclaration(DeclarationRawLines(bytes), Core::ExtensionInterfaceVersion);
  return true;
}

}  // namespace

FilterListLoad LoadFilterList(const QString& pluginsFolder, FilterKind kind, int interfaceVersion) {
  const FilterDialogTexts& t = FilterTexts(kind);
  FilterListLoad load;
  // Added before the folder is looked at, so the list has a row even when the folder is missing or
  // empty.
  load.rows.append({QLatin1String(t.builtInName), QLatin1String(kBuiltInFilterMarker)});
  const QDir dir(pluginsFolder);
  for (const QString& file : ListDeclarationFiles(pluginsFolder, QLatin1String(t.extension))) {
    QByteArray bytes;
    QString why;
    if (!ReadDeclarationBytes(dir.filePath(file), &bytes, &why)) {
      load.unreadable << file + QStringLiteral(": ") + why;
      continue;
    }
    if (bytes.isEmpty()) continue;
    const FilterDeclaration d = ParseFilterDeclaration(DeclarationRawLines(bytes), interfaceVersion);
    // Each declaration is judged by its own lines alone.
    if (d.requiresTooNew) {
      // Tested before the name, so a nameless declaration that requires too much is still
      // reported. With interfaceVersion 110, a required 111 ends up here and 110 does not.
      load.tooNew << file;
      continue;
    }
    if (d.name.isEmpty()) continue;
    load.rows.append({d.name, file});
  }
  return load;
}

QString FilterVersionMessage(const QString& file) {
  return QStringLiteral("ZUV-Extension-Interface seems to be too old for the extension <") + file +
         QStringLiteral("> !\rInstall the newest version of ZUV and try again!");
}

bool ReadFilterInformation(const QString& pluginsFolder, FilterKind kind, const FilterRow& row,
                           FilterInformation* info, QString* error) {
  *info = FilterInformation();
  if (row.builtIn()) {
    info->fileTypes = QStringLiteral("File Types: *.ZUV");
    info->description = QLatin1String(FilterTexts(kind).builtInDescription);
    info->copyright = QLatin1String(kBuiltInCopyright);
    info->version = QStringLiteral("Version: 1.00");
    return true;
  }
  FilterDeclaration d;
  if (!ReadDeclaration(QDir(pluginsFolder).filePath(row.file), &d, nullptr, error)) return false;
  // The flags separate a tag with nothing after it, which blanks the label, from a missing tag,
  // which leaves the start text.
  if (d.hasDescription) info->description = d.description;
  if (d.hasCopyright) info->copyright = d.copyright;
  if (d.hasVersion) info->version = QStringLiteral("Version: ") + d.version;
  if (!d.suffixes.isEmpty()) info->fileTypes = QStringLiteral("File Types: ") + d.suffixes;
  return true;
}

bool ReadFilterProgram(const QString& pluginsFolder, const QString& file, FilterProgram* program, QString* error) {
  *program = FilterProgram();
  FilterDeclaration d;
  QString why;
  if (!ReadDeclaration(QDir(pluginsFolder).filePath(file), &d, nullptr, &why)) {
    if (error) *error = QStringLiteral("The filter declaration \"%1\" cannot be read: %2").arg(file, why);
    return false;
  }
  // A value of blanks alone counts as no program; any other value is handed on as declared,
  // untrimmed.
  if (d.exe.trimmed().isEmpty()) {
    if (error) *error = QStringLiteral("The filter declaration \"%1\" names no program (<exe>).").arg(file);
    return false;
  }
  program->exe = d.exe;
  if (d.fast) program->waitMode = QStringLiteral("fast");
  return true;
}

QString FilterAddOnTag(const FilterProgram& program) { return MakeAddOnTag(program.waitMode, QString(), program.exe); }

QUrl FilterDownloadPage(const Core& core, FilterKind kind) {
  QString server = core.ReadIni(QLatin1String(kFilterDownloadServerKey), QString()).toString().trimmed();
  // A setting that is absent or blank falls back to the home page.
  if (server.isEmpty()) server = HomePageAddress(core);
  const QUrl base = WebAddress(server);
  if (!base.isValid()) return QUrl();
  // Path, query and fragment are dropped, so just the server part of the address carries over to
  // the fixed page.
  QUrl page = base.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
  page.setPath(QStringLiteral("/products/index.php3"));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("catg_id"), QLatin1String(FilterTexts(kind).downloadQuery));
  page.setQuery(query);
  return page;
}

}  // namespace zuv
