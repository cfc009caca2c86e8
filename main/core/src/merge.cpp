#include "zuv/merge.h"

#include "zuv/catalog.h"
#include "zuv/core.h"
#include "zuv/entryindex.h"
#include "zuv/entryreader.h"
#include "zuv/lineio.h"
#include "zuv/numeric.h"
#include "zuv/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cstring>
#include <unordered_map>

namespace zuv {
namespace {

const QString kErrorTitle = QStringLiteral("Error");

// Output in large blocks: the merge writes one piece per entry line, and a
// million small writes would cost more than the copying itself.
class BlockWriter {
 public:
  explicit BlockWriter(const QString& path) : file_(path) {}
  bool open() {
    buf_.reserve(kBlock);
    return file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
  }
  void put(QByteArrayView v) {
    written_ += v.size();
    if (failed_) return;
    if (buf_.size() + v.size() > kBlock) flush();
    if (v.size() >= kBlock)
      writeRaw(v);
    else
      buf_.append(v.data(), v.size());
  }
  bool flush() {
    if (!buf_.isEmpty() && !failed_) writeRaw(buf_);
    buf_.clear();
    return !failed_;
  }
  // Writes the finished header over the placeholder and closes the file.
  bool finish(QByteArrayView header) {
    flush();
    if (!failed_ && (!file_.seek(0) || file_.write(header.data(), header.size()) != header.size() || !file_.flush()))
      failed_ = true;
    if (failed_ && error_.isEmpty()) error_ = file_.errorString();
    file_.close();
    return !failed_;
  }
  void discard() {
    file_.close();
    QFile::remove(file_.fileName());
  }
  qint64 written() const { return written_; }
  QString error() const { return error_.isEmpty() ? file_.errorString() : error_; }

 private:
  static constexpr qsizetype kBlock = 4 << 20;
  void writeRaw(QByteArrayView v) {
    if (file_.write(v.data(), v.size()) != v.size()) {
      failed_ = true;
      error_ = file_.errorString();
    }
  }
  QFile file_;
  QByteArray buf_;
  qint64 written_ = 0;
  bool failed_ = false;
  QString error_;
};

struct FolderLines {
  QByteArrayView path, desc, id;
};

// The folder section from byte 6: records of three lines up to a record whose
// first line is empty, or the end of the file. *rest is where the entry
// section begins (the end of the file when the section has no end line). A
// record cut off by the end of the file is an error.
bool readFolders(QByteArrayView data, QList<FolderLines>& out, qint64* rest, QString* error) {
  qint64 p = kHeaderSize;
  const qint64 n = data.size();
  for (;;) {
    if (p >= n) {
      *rest = n;
      return true;
    }
    FolderLines f;
    f.path = LineAt(data, p, &p);
    if (f.path.isEmpty()) {
      *rest = p;
      return true;
    }
    if (p >= n) break;
    f.desc = LineAt(data, p, &p);
    if (p >= n) break;
    f.id = LineAt(data, p, &p);
    out.append(f);
  }
  if (error) *error = QStringLiteral("its folder section ends in the middle of a folder record");
  return false;
}

bool checkHeader(QByteArrayView data, QString* error) {
  int version = 0;
  if (!DecodeCatalogHeader(data, &version, nullptr)) {
    *error = data.size() < kHeaderSize ? QStringLiteral("it is shorter than a catalog header")
                                       : QStringLiteral("its catalog header is damaged");
    return false;
  }
  if (version > Core::CatalogFormatVersion) {
    *error = QStringLiteral("it was written by a newer version of ZUV");
    return false;
  }
  return true;
}

// Copies the lines of a section, each ending CR LF. Runs of lines that already
// end CR LF go out as they stand, in one piece.
void copyLines(QByteArrayView section, BlockWriter& out) {
  const char* base = section.data();
  const qsizetype n = section.size();
  qsizetype runStart = 0;
  ForEachLine(section, 0, [&](QByteArrayView line, qsizetype at) {
    const qsizetype e = at + line.size();
    if (e + 1 < n && base[e] == '\r' && base[e + 1] == '\n') return true;
    out.put(section.sliced(runStart, at - runStart));
    out.put(line);
    out.put("\r\n");
    runStart = e < n ? e + 1 : n;
    return true;
  });
  out.put(section.sliced(runStart, n - runStart));
}

quint64 idKey(QByteArrayView id8) {
  quint64 k = 0;
  std::memcpy(&k, id8.data(), 8);
  return k;
}

QString absolute(const QString& file) { return QDir::cleanPath(QFileInfo(file).absoluteFilePath()); }

}  // namespace

bool ImportCatalog(Core& core, const QString& target, const QString& imported, QString& targetFolder) {
  if (targetFolder == QLatin1String("\\")) targetFolder.clear();
  if (!targetFolder.isEmpty() && !targetFolder.endsWith(u'\\')) targetFolder += u'\\';

  auto fail = [&](const QString& text) {
    core.prompter().tell(kErrorTitle, QStringLiteral("Error during import: ") + text, MsgIcon::Critical);
    return false;
  };

  if (absolute(target) == absolute(imported) ||
      (QFileInfo::exists(target) && QFileInfo(target).canonicalFilePath() == QFileInfo(imported).canonicalFilePath()))
    return fail(QStringLiteral("a catalog cannot be merged into itself."));

  QString why;
  MappedFile targetFile, importedFile;
  if (!targetFile.open(target, &why)) return fail(QStringLiteral("Unable to read \"%1\": %2").arg(target, why));
  if (!importedFile.open(imported, &why)) return fail(QStringLiteral("Unable to read \"%1\": %2").arg(imported, why));
  const QByteArrayView tdata = targetFile.bytes(), idata = importedFile.bytes();

  QList<FolderLines> targetFolders, importedFolders;
  qint64 targetRest = 0, importedRest = 0;
  if (!checkHeader(tdata, &why) || !readFolders(tdata, targetFolders, &targetRest, &why))
    return fail(QStringLiteral("\"%1\" cannot be used: %2.").arg(target, why));
  if (!checkHeader(idata, &why) || !readFolders(idata, importedFolders, &importedRest, &why))
    return fail(QStringLiteral("\"%1\" cannot be imported: %2.").arg(imported, why));

  // fname_cache: the target's folder paths at or below the target folder,
  // compared without regard to case like every folder path.
  QSet<QString> fnameCache;
  qint64 nextId = 0;
  for (const FolderLines& f : targetFolders) {
    const QString path = DecodeLine(f.path);
    if (targetFolder.isEmpty() || path.startsWith(targetFolder, Qt::CaseInsensitive))
      fnameCache.insert(path.toCaseFolded());
    const double v = NumericValue(DecodeLine(f.id));
    if (v >= double(nextId)) nextId = v > double(kMaxFolderId) ? kMaxFolderId + 1 : RoundHalfEven(v) + 1;
  }

  const QString scratch = core.file(QStringLiteral("tmpadd.tmp"));
  BlockWriter out(scratch);
  if (!out.open()) return fail(QStringLiteral("Unable to write \"%1\": %2").arg(scratch, out.error()));
  out.put(EncodeCatalogHeader(0));

  for (const FolderLines& f : targetFolders)
    for (QByteArrayView l : {f.path, f.desc, f.id}) {
      out.put(l);
      out.put("\r\n");
    }

  // id_old -> id_new, first occurrence wins. Only an 8-byte ID can match the
  // first 8 bytes of an entry line.
  std::unordered_map<quint64, QByteArray> newIdOf;
  QHash<QString, QString> renamed;  // case-folded imported top-level name -> name in the target
  QSet<QString> takenNames;         // case-folded names given out in this run
  const QString prefixFolded = targetFolder.toCaseFolded();
  for (const FolderLines& f : importedFolders) {
    const QString path = DecodeLine(f.path);
    const qsizetype cut = path.indexOf(u'\\');
    const QString name = cut < 0 ? path : path.left(cut);
    const QString rest = cut < 0 ? QStringLiteral("\\") : path.mid(cut);
    const QString key = name.toCaseFolded();
    QString newName;
    if (auto it = renamed.constFind(key); it != renamed.cend()) {
      newName = *it;
    } else {
      newName = name;
      for (int n = 2; fnameCache.contains(prefixFolded + newName.toCaseFolded() + u'\\') ||
                      takenNames.contains(newName.toCaseFolded());
           ++n)
        newName = name + QStringLiteral(" (%1)").arg(n);
      renamed.insert(key, newName);
      takenNames.insert(newName.toCaseFolded());
    }
    if (nextId > kMaxFolderId) {
      out.discard();
      return fail(QStringLiteral("New TOC-IDs are too high."));
    }
    const QByteArray newId = FormatFolderId(nextId++).toLatin1();
    if (f.id.size() == kFolderIdLength) newIdOf.emplace(idKey(f.id), newId);

    out.put(EncodeLine(ReplaceControlChars(targetFolder + newName + rest)));
    out.put("\r\n");
    // The description line gets the target folder path in front, as the path.
    out.put(targetFolder.isEmpty() ? f.desc.toByteArray() : EncodeLine(targetFolder + DecodeLine(f.desc)));
    out.put("\r\n");
    out.put(newId);
    out.put("\r\n");
  }
  out.put("\r\n");
  const qint64 entriesOffset = out.written() + 1;
  if (entriesOffset > kMaxEntriesOffset) {
    out.discard();
    return fail(QStringLiteral("the merged folder section is too long: the entry offset would pass 99999999."));
  }

  copyLines(Sub(tdata, targetRest), out);

  // The imported entries, each filed under the new ID of its folder. An entry
  // whose folder is not among the imported ones has no place: it is left out
  // and counted, never put into some other folder.
  qint64 dropped = 0;
  QByteArrayView prevOld;
  const QByteArray* prevNew = nullptr;
  ForEachLine(Sub(idata, importedRest), 0, [&](QByteArrayView line, qsizetype) {
    if (line.size() < kFolderIdLength) return true;  // not an entry, as for every reader
    const QByteArrayView oldId = line.first(kFolderIdLength);
    if (prevOld.isNull() || oldId != prevOld) {
      const auto it = newIdOf.find(idKey(oldId));
      prevOld = oldId;
      prevNew = it == newIdOf.end() ? nullptr : &it->second;
    }
    if (!prevNew) {
      ++dropped;
      return true;
    }
    out.put(*prevNew);
    out.put(line.sliced(kFolderIdLength));
    out.put("\r\n");
    return true;
  });

  if (!out.finish(EncodeCatalogHeader(entriesOffset))) {
    const QString e = out.error();
    QFile::remove(scratch);
    return fail(QStringLiteral("Unable to write \"%1\": %2").arg(scratch, e));
  }
  targetFile.close();
  importedFile.close();
  if (!ReplaceFile(scratch, target, &why)) {
    // Another file system: copy in one step instead.
    const bool copied = CopyFileAtomically(scratch, target, &why);
    QFile::remove(scratch);
    if (!copied) return fail(QStringLiteral("Unable to replace \"%1\": %2").arg(target, why));
  }
  core.entryIndexes().invalidate(target);
  QFile::remove(imported);
  UpdateEntriesOffset(core, target);
  if (dropped > 0)
    core.prompter().tell(QStringLiteral("ZUV"),
                         QStringLiteral("%1 imported entries belonged to no imported folder and were left out.")
                             .arg(dropped),
                         MsgIcon::Exclamation);
  return true;
}

}  // namespace zuv
