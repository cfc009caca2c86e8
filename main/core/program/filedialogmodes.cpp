/*
 * Turns a mode word into the set-up of a file dialog and the user's choice back into one result
 * text. The set-up's filter text becomes Qt name filters in QtNameFilters, and its mode and
 * multiSelect decide in ComposeDialogResult which form the result takes. The functions share no
 * state; DialogStartFolder alone looks at the disk, to find a folder that still exists.
 */
#include "program/filedialogmodes.h"

#include "text/paths.h"

#include <QDir>
#include <QFileInfo>

namespace zuv {

namespace {
const QString kCatalogs = QStringLiteral("ZUV-Documents (*.zuv)|*.zuv");
const QString kAllAndCatalogs = QStringLiteral("All Files (*.*)|*.*|ZUV-Documents (*.zuv)|*.zuv");
const QString kAllAndMp3 = QStringLiteral("All Files (*.*)|*.*|MP3-Audio-Files (*.mp3)|*.mp3");
}  // namespace

std::optional<FileDialogMode> FileDialogModeFor(const QString& mode) {
  FileDialogMode m;
  m.mode = mode;
  using SF = FileDialogMode::StartFolder;
  using LF = FileDialogMode::LastFolder;
  if (mode == QLatin1String("load") || mode == QLatin1String("import")) {
    const bool import = mode == QLatin1String("import");
    m.title = import ? QStringLiteral("ZUV-Explorer - Import ZUV...") : QStringLiteral("ZUV-Explorer - Load ZUV...");
    m.okCaption = import ? QStringLiteral("Import") : QStringLiteral("Load");
    // "load" leaves the start folder to the caller, while "import" begins where the last load took
    // place. Both later update the same remembered folder, LF::Load.
    m.startFolder = import ? SF::LastLoad : SF::Caller;
    m.filter = kCatalogs;
    m.preselectedFilter = 1;
    m.fileMustExist = true;
    m.hideReadOnly = import;
    m.lastFolder = LF::Load;
    return m;
  }
  if (mode == QLatin1String("save") || mode == QLatin1String("export")) {
    const bool exp = mode == QLatin1String("export");
    m.title = exp ? QStringLiteral("ZUV-Explorer - Export ZUV...") : QStringLiteral("ZUV-Explorer - Save ZUV...");
    m.okCaption = exp ? QStringLiteral("Export") : QStringLiteral("Save");
    m.startFolder = exp ? SF::LastSave : SF::Caller;
    m.filter = kAllAndCatalogs;
    // Counted from 1, so 2 preselects the ZUV-Documents pair of kAllAndCatalogs, not "All Files".
    m.preselectedFilter = 2;
    m.saveDialog = true;
    m.hideReadOnly = true;
    m.overwritePrompt = true;
    m.lastFolder = LF::Save;
    return m;
  }
  if (mode == QLatin1String("add")) {
    m.title = QStringLiteral("ZUV-Explorer - Add File(s)...");
    m.okCaption = QStringLiteral("Add");
    m.startFolder = SF::LastAdd;
    m.filter = kAllAndMp3;
    m.preselectedFilter = 1;
    m.fileMustExist = true;
    m.multiSelect = true;
    m.hideReadOnly = true;
    m.lastFolder = LF::Add;
    return m;
  }
  return std::nullopt;
}

// Takes the parts in pairs; a last description without a pattern is dropped. "All Files (*.*)|*.*"
// splits into two parts and gives "All Files (*)": the description loses its own parentheses and
// gets the converted pattern instead.
QStringList QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& desc = parts[i];
    QString pattern = parts[i + 1];
    // "*.*" means every file here, also names without a dot.
    pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
    // Qt separates the patterns inside one name filter by spaces, not by semicolons.
    pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    const qsizetype open = desc.lastIndexOf(QLatin1Char('('));
    const QString shown = open >= 0 ? desc.left(open).trimmed() : desc.trimmed();
    out.append(shown + QStringLiteral(" (") + pattern + QLatin1Char(')'));
  }
  return out;
}

QString ComposeDialogResult(const FileDialogMode& mode, const QString& folder, const QStringList& chosenFiles) {
  if (chosenFiles.isEmpty()) return QString();
  const bool add = mode.mode == QLatin1String("add");
  // A single choice keeps its full path even in "add" mode, so the folder-and-names form begins at
  // two files.
  if (chosenFiles.size() == 1 || !mode.multiSelect) {
    const QString& p = chosenFiles.first();
    return add ? CutAtTripleNul(p) : CutAtNul(p);
  }
  // With the folder "/m" and the files "/m/a.mp3" and "/m/b.mp3" the result is "/m", NUL, "a.mp3",
  // NUL, "b.mp3". The names lose their own folder, so the files must lie directly in the given
  // one.
  QString out = folder;
  const qsizetype n = qMin<qsizetype>(chosenFiles.size(), 64000);
  for (qsizetype i = 0; i < n; ++i) {
    out += QChar(0);
    const QString& f = chosenFiles[i];
    const qsizetype slash = f.lastIndexOf(QLatin1Char('/'));
    out += slash >= 0 ? f.mid(slash + 1) : f;
  }
  return out;
}

QString DialogStartFolder(const QString& folder, const QString& programFolder, const QString& newestCatalog) {
  // Both paths are made absolute and cleaned before they are compared, so a trailing slash or a
  // ".." does not hide the program folder.
  const auto usable = [&programFolder](const QString& f) {
    if (f.isEmpty() || !QFileInfo(f).isDir()) return false;
    return programFolder.isEmpty() || QDir::cleanPath(QDir(f).absolutePath()) !=
                                          QDir::cleanPath(QDir(programFolder).absolutePath());
  };
  if (usable(folder)) return folder;
  if (!newestCatalog.isEmpty()) {
    const QString catalogFolder = QFileInfo(newestCatalog).absolutePath();
    if (QFileInfo(newestCatalog).isFile() && usable(catalogFolder)) return catalogFolder;
  }
  return QDir::homePath();
}

QString WithCatalogExtension(const QString& path) {
  if (path.isEmpty()) return path;
  const PathParts p = SplitNativePath(path);
  // An extension of another kind is kept: "list" becomes "list.zuv", but "list.txt" stays.
  if (!p.Extension.isEmpty()) return path;
  return path.endsWith(QLatin1Char('.')) ? path + QStringLiteral("zuv") : path + QStringLiteral(".zuv");
}

}  // namespace zuv
