#include "opening/catalogedfiles.h"

#include "catalog/catalog.h"
#include "catalog/entryfields.h"
#include "text/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>

namespace zuv {
namespace {

// Trims blanks at both ends and nothing else: tabs and other white space
// belong to the name.
QString trimBlanks(const QString& s) {
  qsizetype a = 0, b = s.size();
  while (a < b && s[a] == u' ') ++a;
  while (b > a && s[b - 1] == u' ') --b;
  return s.mid(a, b - a);
}

// A path catalogued on Windows: it does not start with "/".
bool isWindowsPath(const QString& path) { return !path.startsWith(u'/'); }

QString joinBelow(const QString& mount, const QStringList& parts) {
  QString out = mount;
  while (out.size() > 1 && out.endsWith(u'/')) out.chop(1);
  for (const QString& p : parts) {
    if (p.isEmpty()) continue;
    if (!out.endsWith(u'/')) out += u'/';
    out += p;
  }
  return out;
}

}  // namespace

CatalogedFile CatalogedFileOf(QByteArrayView line) {
  CatalogedFile f;
  if (line.size() < kFolderIdLength) return f;
  const QStringList fields = EntryFields(line);
  f.name = trimBlanks(fields.value(0));
  f.path = trimBlanks(fields.value(2));
  f.mediumId = fields.value(3);
  f.mediumDescription = fields.value(5);
  if (f.name.isEmpty() || f.path.isEmpty()) return f;
  const QChar sep = isWindowsPath(f.path) ? u'\\' : u'/';
  f.fullPath = f.path.endsWith(sep) ? f.path + f.name : f.path + sep + f.name;
  return f;
}

bool CatalogedFileExists(const QString& path) {
  return path.startsWith(u'/') && FileExists(path);
}

QString replaceme(const QString& oldname, const QString& drivename, const QString& mediumId) {
  QStringList below;  // the folders below the medium's root, then the name
  if (isWindowsPath(oldname)) {
    const PathParts p = SplitPath(oldname);
    QString rel = p.Directory.mid(p.Drive.size());
    while (rel.startsWith(u'\\')) rel.remove(0, 1);
    below = rel.split(u'\\', Qt::SkipEmptyParts);
    below << (p.HasExtension ? p.BaseName + u'.' + p.Extension : p.BaseName);
    return joinBelow(drivename, below);
  }
  QStringList parts = oldname.split(u'/', Qt::SkipEmptyParts);
  if (parts.isEmpty()) return joinBelow(drivename, {});
  const QString name = parts.takeLast();
  qsizetype cut = 0;  // folders that made the old mount point
  const qsizetype byLabel = mediumId.isEmpty() ? -1 : parts.indexOf(mediumId);
  if (byLabel >= 0) {
    cut = byLabel + 1;
  } else if (parts.size() >= 4 && parts[0] == QLatin1String("run") && parts[1] == QLatin1String("media")) {
    cut = 4;
  } else if (parts.size() >= 3 && parts[0] == QLatin1String("media") &&
             parts[1] == qEnvironmentVariable("USER")) {
    cut = 3;
  } else if (parts.size() >= 2 && (parts[0] == QLatin1String("media") || parts[0] == QLatin1String("mnt"))) {
    cut = 2;
  }
  below = parts.mid(cut);
  below << name;
  return joinBelow(drivename, below);
}

bool MayStartProgram(const QString& path, QString* kind) {
  const QFileInfo info(path);
  if (!info.isFile()) return false;
  static const char* const kPrograms[] = {
      "application/x-executable",  // also every script type
      "application/x-pie-executable",
      "application/x-sharedlib",
      "application/x-desktop",
      "application/x-ms-dos-executable",
      "application/x-msdownload",
      "application/vnd.microsoft.portable-executable",
      "application/x-msi",
      "application/x-ms-shortcut",
      "application/x-java-archive",
      "application/x-bat",
      "text/x-msdos-batch",
      "application/x-appimage",
      "application/vnd.appimage",
  };
  const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
  if (kind) *kind = type.comment().isEmpty() ? type.name() : type.comment();
  for (const char* p : kPrograms)
    if (type.inherits(QString::fromLatin1(p))) return true;
  // A text or a file of no known type that may be executed: a script without
  // a telling first line, or a program of another kind.
  const bool executable =
      info.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
  return executable && (type.inherits(QStringLiteral("text/plain")) || type.isDefault());
}

}  // namespace zuv
