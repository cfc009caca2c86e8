#include "catalogupdate.h"

#include "renameengine.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/catalogrewriter.h"
#include "catalog/entryfields.h"
#include "files/linereader.h"
#include "catalog/linepipeline.h"
#include "program/core.h"
#include "settings/casemode.h"
#include "text/text.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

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

// The renamed rows by their line (blanks trimmed), the first row of equal
// lines winning. Looked up from several threads at once for every entry line
// of the file, so a line's key costs the same whatever its length: its
// length and its first and last eight bytes. Equal keys are told apart by
// the bytes.
class RenamedRows {
 public:
  RenamedRows(const QList<QByteArray>& lines, qsizetype paths) {
    const qsizetype n = std::min(lines.size(), paths);
    size_t slots = 16;
    while (slots < size_t(n) * 2) slots <<= 1;
    slots_.assign(slots, Slot{});
    mask_ = slots - 1;
    keys_.reserve(size_t(n));
    for (qsizetype k = 0; k < n; ++k) {
      const QByteArrayView key = trimBlanks(lines[k]);
      if (find(key) >= 0) continue;
      keys_.push_back(key);
      rows_.push_back(int(k));
      const quint64 h = keyOf(key);
      size_t i = h & mask_;
      while (slots_[i].entryPlusOne) i = (i + 1) & mask_;
      slots_[i] = {h, qint32(keys_.size())};
    }
  }
  // The row for a trimmed line, or -1.
  int find(QByteArrayView key) const {
    const quint64 h = keyOf(key);
    for (size_t i = h & mask_; slots_[i].entryPlusOne; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.key == h && keys_[size_t(s.entryPlusOne - 1)] == key) return rows_[size_t(s.entryPlusOne - 1)];
    }
    return -1;
  }

 private:
  static quint64 keyOf(QByteArrayView v) {
    quint64 h = quint64(v.size()) * 0x9E3779B97F4A7C15ULL;
    if (v.size() >= 8) {
      quint64 first, last;
      std::memcpy(&first, v.data(), 8);
      std::memcpy(&last, v.data() + v.size() - 8, 8);
      h = (h ^ first) * 0xFF51AFD7ED558CCDULL;
      h = (h ^ (h >> 29) ^ last) * 0xC4CEB9FE1A85EC53ULL;
    } else {
      for (char c : v) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    }
    return h ^ (h >> 32);
  }
  struct Slot {
    quint64 key = 0;
    qint32 entryPlusOne = 0;  // 0: free
  };
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  std::vector<QByteArrayView> keys_;  // into the caller's lines
  std::vector<int> rows_;
};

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
  const qint64 size = in.size();
  const qint64 max = size + 1;
  const RenamedRows rowOf(renamedLines, renamedPaths.size());

  // The progress is told about 256 times, not once per line.
  const qint64 progressStep = std::max<qint64>(max / 256, 1);
  qint64 nextProgress = 0;
  const auto tell = [&](qint64 pos) {
    if (progress && pos >= nextProgress) {
      progress(pos, max);
      nextProgress = pos + progressStep;
    }
  };
  // The new name and size of each row, worked out once, by the thread that
  // meets the row's line first.
  struct NewValues {
    QString name, folder, size;
    bool sizeKnown = false;
  };
  std::vector<NewValues> rows(size_t(renamedPaths.size()));
  const std::unique_ptr<std::once_flag[]> rowDone(new std::once_flag[size_t(renamedPaths.size())]);
  const auto newValues = [&](int row) -> const NewValues& {
    std::call_once(rowDone[size_t(row)], [&] {
      NewValues& v = rows[size_t(row)];
      const FileParts p = RenameEngine::SplitFilePath(renamedPaths[row]);
      v.name = p.hasExtension ? p.baseName + QLatin1Char('.') + p.extension : p.baseName;
      v.folder = p.folder;
      const QFileInfo fi(renamedPaths[row]);
      v.sizeKnown = fi.exists();
      if (v.sizeKnown) v.size = QString::number(fi.size());
    });
    return rows[size_t(row)];
  };
  // The rebuilt lines with their CR LF, made by the scanning threads. They
  // stay until the end: the writer may still be writing them.
  std::mutex rebuiltLock;
  std::deque<QByteArray> rebuilt;
  const auto rebuild = [&](int row, QByteArrayView lineView) -> quint64 {
    const NewValues& v = newValues(row);
    const QByteArray line = lineView.toByteArray();
    const QString oldPath = zuv::DecodeLine(zuv::EntryField(line, 3));
    QByteArray made;
    if (SameFile(zuv::DecodeLine(zuv::EntryField(line, 1)), oldPath, v.name, v.folder)) {
      // The file kept its name (a tag made it longer): only its size changes,
      // every other byte of the record stays.
      made = v.sizeKnown ? ReplaceEntrySize(line, v.size) : line;
    } else {
      // A file in "/" has no folder text of its own: keep the record's.
      made = RebuildEntryLine(line, v.name, v.sizeKnown ? v.size : zuv::DecodeLine(zuv::EntryField(line, 2)),
                              v.folder.isEmpty() ? oldPath : v.folder);
    }
    made += "\r\n";
    const std::lock_guard lock(rebuiltLock);
    rebuilt.push_back(std::move(made));
    return rebuilt.size() - 1;
  };

  const QFileInfo scratchInfo(scratchPath);
  zuv::Core scratchFolder(scratchInfo.absolutePath());
  zuv::CatalogRewriter out(scratchFolder, workingFile, scratchInfo.fileName());
  if (!out.begin(&result.error)) return result;

  // The folder section: three lines a folder, up to the empty line.
  zuv::LineReader r(&in);
  r.seek(zuv::kHeaderSize);
  QByteArray a, b, c;
  bool folderEnd = false;
  qint64 outAt = zuv::kHeaderSize;
  while (!folderEnd && r.readLine(a)) {
    if (a.isEmpty()) {
      folderEnd = true;
      break;
    }
    const bool gotB = r.readLine(b);
    const bool gotC = gotB && r.readLine(c);
    out.writeFolderLines(a, gotB ? b : QByteArray(), gotC ? c : QByteArray());
    outAt += a.size() + (gotB ? b.size() : 0) + (gotC ? c.size() : 0) + 6;
    tell(r.pos());
  }
  if (r.error()) {
    out.abandon();
    result.error = in.errorString();
    return result;
  }
  out.endFolders();
  outAt += 2;
  const qint64 entryStart = r.pos();
  in.close();

  // The entry section in blocks: worker threads pick out the renamed lines
  // and rebuild them, everything between them goes to the new file as it
  // stands.
  if (folderEnd && entryStart < size) {
    zuv::GatherWriter w(out, outAt, /*background=*/true);
    int updated = 0;
    const bool read = zuv::RewriteTaggedBlocks(
        workingFile, entryStart, size,
        [&](QByteArrayView line, qint64, QByteArrayView) -> zuv::LineTag {
          const int row = rowOf.find(trimBlanks(line));
          if (row < 0) return 0;
          return {quint32(row) + 1, rebuild(row, line)};
        },
        w,
        [&](const zuv::LineBlock& block, const zuv::MarkedLine& m) {
          if (m.tag == 0) {  // only its line end is mended
            w.line(block, m);
            return;
          }
          QByteArray* made;
          {
            const std::lock_guard lock(rebuiltLock);
            made = &rebuilt[size_t(m.key)];
          }
          w.bytes(*made);
          ++updated;
        },
        [&](const zuv::LineBlock& block) { tell(block.offset); }, &result.error);
    if (!read) {
      out.abandon();
      return result;
    }
    result.updated = updated;
  }
  if (!out.commit(&result.error)) {
    result.updated = 0;
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace quillset
