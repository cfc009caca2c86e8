#include "catalogupdate.h"

#include "renameengine.h"

#include "catalog/catalog.h"
#include "catalog/lineio.h"
#include "program/core.h"
#include "settings/casemode.h"
#include "text/text.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace quillset {
namespace {

// Blanks trimmed at both ends, as lines are compared.
QByteArrayView trimBlanks(QByteArrayView v) {
  qsizetype b = 0, e = v.size();
  while (b < e && v[b] == ' ') ++b;
  while (e > b && v[e - 1] == ' ') --e;
  return v.sliced(b, e - b);
}

// The record already names this file: its name, and its folder with or
// without a trailing "/".
bool SameFile(const QString& oldName, const QString& oldPath, const QString& name, const QString& folder) {
  QString path = zuv::TrimAll(oldPath);
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return zuv::TrimAll(oldName) == name && path == folder;
}

QByteArray ReplaceEntrySize(const QByteArray& line, const QString& size) {
  QList<QByteArray> parts = line.split(zuv::kFieldSeparator);
  if (parts.size() < 3) return line;
  parts[2] = zuv::EncodeLine(size);
  return parts.join(zuv::kFieldSeparator);
}

}  // namespace

QByteArray RebuildEntryLine(const QByteArray& line, const QString& name, const QString& size, const QString& path) {
  QList<QByteArray> parts = line.split(zuv::kFieldSeparator);
  while (parts.size() < 4) parts.append(QByteArray());
  parts[1] = zuv::EncodeLine(zuv::ReplaceControlChars(name));
  parts[2] = zuv::EncodeLine(size);
  parts[3] = zuv::EncodeLine(zuv::ReplaceControlChars(path));
  return parts.join(zuv::kFieldSeparator);
}

CatalogUpdateResult UpdateWorkingFile(const QString& workingFile, const QString& scratchPath,
                                      const QList<QByteArray>& renamedLines, const QStringList& renamedPaths,
                                      const std::function<void(qint64, qint64)>& progress) {
  CatalogUpdateResult result;
  QFile in(workingFile);
  if (!in.open(QIODevice::ReadOnly)) {
    result.error = in.errorString();
    return result;
  }
  const QByteArray head = in.read(zuv::kHeaderSize);
  int version = 0;
  qint64 offset = 0;
  if (head.size() < zuv::kHeaderSize || !zuv::DecodeCatalogHeader(head, &version, &offset) ||
      version != zuv::Core::CatalogFormatVersion) {
    result.error = QStringLiteral("\"%1\" has no catalog header").arg(workingFile);
    return result;
  }
  const qint64 max = in.size() + 1;

  // One lookup per entry line instead of a pass over every renamed row. The
  // hashes alone sort out nearly every line without copying it.
  QHash<QByteArray, int> rowOf;
  QSet<size_t> hashes;
  rowOf.reserve(renamedLines.size());
  hashes.reserve(renamedLines.size());
  for (int k = 0; k < renamedLines.size() && k < renamedPaths.size(); ++k) {
    const QByteArrayView key = trimBlanks(renamedLines[k]);
    if (rowOf.contains(key.toByteArray())) continue;
    rowOf.insert(key.toByteArray(), k);
    hashes.insert(qHash(key));
  }
  // The progress is told about 256 times, not once per line.
  const qint64 progressStep = std::max<qint64>(max / 256, 1);
  qint64 nextProgress = 0;
  const auto tell = [&](qint64 pos) {
    if (progress && pos >= nextProgress) {
      progress(pos, max);
      nextProgress = pos + progressStep;
    }
  };
  // The new name and size of each row, worked out once.
  struct NewValues {
    QString name, folder, size;
    bool sizeKnown = false;
    bool done = false;
  };
  QList<NewValues> rows(renamedPaths.size());

  const QFileInfo scratchInfo(scratchPath);
  zuv::Core scratchFolder(scratchInfo.absolutePath());
  zuv::CatalogRewriter out(scratchFolder, workingFile, scratchInfo.fileName());
  if (!out.begin(&result.error)) return result;

  zuv::LineReader r(&in);
  r.seek(zuv::kHeaderSize);
  QByteArray a, b, c;
  bool folderEnd = false;
  while (!folderEnd && r.readLine(a)) {
    if (a.isEmpty()) {
      folderEnd = true;
      break;
    }
    const bool gotB = r.readLine(b);
    const bool gotC = gotB && r.readLine(c);
    out.writeFolderLines(a, gotB ? b : QByteArray(), gotC ? c : QByteArray());
    tell(r.pos());
  }
  out.endFolders();
  QByteArray line;
  while (folderEnd && r.readLine(line)) {
    tell(r.pos());
    const QByteArrayView key = trimBlanks(line);
    const auto it = hashes.contains(qHash(key)) ? rowOf.constFind(key.toByteArray()) : rowOf.constEnd();
    if (it == rowOf.constEnd()) {
      out.writeEntryLine(line);
      continue;
    }
    NewValues& v = rows[it.value()];
    if (!v.done) {
      const FileParts p = RenameEngine::SplitFilePath(renamedPaths[it.value()]);
      v.name = p.hasExtension ? p.baseName + QLatin1Char('.') + p.extension : p.baseName;
      v.folder = p.folder;
      const QFileInfo fi(renamedPaths[it.value()]);
      v.sizeKnown = fi.exists();
      if (v.sizeKnown) v.size = QString::number(fi.size());
      v.done = true;
    }
    const QString oldName = zuv::DecodeLine(zuv::EntryField(line, 1));
    const QString oldSize = zuv::DecodeLine(zuv::EntryField(line, 2));
    const QString oldPath = zuv::DecodeLine(zuv::EntryField(line, 3));
    if (SameFile(oldName, oldPath, v.name, v.folder)) {
      // The file kept its name (a tag made it longer): only its size changes,
      // every other byte of the record stays.
      out.writeEntryLine(v.sizeKnown ? ReplaceEntrySize(line, v.size) : line);
    } else {
      // A file in "/" has no folder text of its own: keep the record's.
      out.writeEntryLine(RebuildEntryLine(line, v.name, v.sizeKnown ? v.size : oldSize,
                                          v.folder.isEmpty() ? oldPath : v.folder));
    }
    ++result.updated;
  }
  if (r.error()) {
    out.abandon();
    result.error = in.errorString();
    result.updated = 0;
    return result;
  }
  in.close();
  if (!out.commit(&result.error)) {
    result.updated = 0;
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace quillset
