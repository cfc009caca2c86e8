#include "scanning/filepreview.h"

#include "scanning/contenttypes.h"
#include "text/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zuv {

namespace {

FilePreview NothingSelected() {
  FilePreview p;
  p.line1 = p.line2 = QStringLiteral("<no file(s) selected!>");
  return p;
}

FilePreview NoInformation() {
  FilePreview p;
  p.picture = kPreviewPictureNoInfo;
  p.line1 = p.line2 = QStringLiteral("<no information available>");
  return p;
}

QString JoinPath(const QString& folder, const QString& name) {
  if (name.startsWith(QLatin1Char('/')) || folder.isEmpty()) return name;
  return QDir(folder).filePath(name);
}

FilePreview Describe(const QString& path) {
  const QFileInfo fi(path);
  if (!fi.exists()) return NoInformation();
  FilePreview p;
  if (fi.isDir()) {
    p.line1 = QStringLiteral("Folder: ") + path;
    p.line2 = QStringLiteral("Type: Folder");
    p.picture = kPreviewPictureFolder;
    return p;
  }
  if (!fi.isFile()) return NoInformation();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return NoInformation();
  f.close();
  p.line1 = path + QStringLiteral(" (") + QString::number(fi.size()) + QStringLiteral(" bytes)");
  QString extension = SplitNativePath(path).Extension;
  const ContentClass c = ContentTypeOf(extension);
  p.line2 = QStringLiteral("ZUV-Content-Type: ") + c.contentType;
  p.textLayout = c.fileKind == QLatin1String("txt");
  p.line3 = FileInfoText(path, c.fileKind);
  // The picture of a file with no stored type: the one its extension gives.
  p.picture = ContentTypeIconNumber(c.contentType);
  return p;
}

}  // namespace

FilePreview DisabledPreview() {
  FilePreview p;
  p.line1 = QStringLiteral("<INFORMATION-DISPLAY IS CURRENTLY DISABLED>");
  return p;
}

FilePreview ComputeFilePreview(const QString& folder, const QString& nameText) {
  const QString names = CutAtNul(nameText).trimmed();
  if (!names.contains(QLatin1Char('"'))) {
    const QString path = names.isEmpty() ? folder.trimmed() : JoinPath(folder, names);
    if (path.isEmpty()) return NothingSelected();
    return Describe(path);
  }
  // Several names, each in double quotes.
  const QStringList pieces = names.split(QLatin1Char('"'));
  qint64 total = 0;
  qint64 count = 0;
  for (const QString& piece : pieces) {
    const QString name = piece.trimmed();
    if (name.isEmpty()) continue;
    const QString path = JoinPath(folder, name);
    if (!FileExists(path)) continue;
    total += QFileInfo(path).size();
    ++count;
  }
  if (count == 0) return NothingSelected();
  FilePreview p;
  p.line1 = QString::number(count) + QStringLiteral(" files selected. (") + QString::number(total) +
            QStringLiteral(" bytes)");
  p.line2 = QStringLiteral("<multiple files selected>");
  p.line3 = QStringLiteral("Path: ") + folder;
  p.picture = kPreviewPictureMultiple;
  return p;
}

}  // namespace zuv
