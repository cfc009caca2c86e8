#include "catalog/merge.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/entriesoffset.h"
#include "catalog/folderids.h"
#include "program/core.h"
#include "catalog/entryindex.h"
#include "catalog/entryreader.h"
#include "files/atomicfile.h"
#include "files/linesplitter.h"
#include "text/numeric.h"
#include "text/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace zuv {
namespace {

const QString kErrorTitle = QStringLiteral("Error");

// The merged catalog is built in the scratch file and renamed over the
// working file in one step (AtomicFile): every write is checked, and a
// failure names its cause (a full disk with what the file needs), leaving the
// working file as it was and no scratch file behind. Small pieces are
// gathered into large writes there.
class BlockWriter {
 public:
  BlockWriter(const QString& target, const QString& staging) : file_(target, staging) {}
  bool open(QString* error) { return file_.open(error); }
  // What the merged file will about need, for the message when space runs out.
  void setExpectedSize(qint64 bytes) { file_.setExpectedSize(bytes); }
  void put(QByteArrayView v) {
    written_ += v.size();
    file_.write(v);  // does nothing once something failed
  }
  // Writes the finished header over the placeholder and puts the file in
  // place of the target.
  bool finish(QByteArrayView header, QString* error) {
    file_.writeAt(0, header);
    // The working file is a scratch copy itself: the rename is what must be
    // atomic, not the trip to the disk.
    return file_.commit(error, /*durable=*/false);
  }
  void discard() { file_.cancel(); }
  QString errorString() const { return file_.errorString(); }
  qint64 written() const { return written_; }

 private:
  AtomicFile file_;
  qint64 written_ = 0;
};

struct FolderLines {
  QByteArray path, desc, id;
};

// An entry line: folder lines never hold the field separator (control
// characters never reach a record), so such a line ends a folder section
// whose closing empty line is missing.
bool isEntryLine(QByteArrayView line) { return line.contains(kFieldSeparator); }

// The header and the folder section: records of three lines from byte 6 up
// to a record whose first line is empty, the first entry line, or the end of
// the file. *rest is where the entry section begins. A record cut off (by the
// end of the file or an entry line) is an error.
bool readFolders(const QString& file, QByteArray& header, QList<FolderLines>& out, qint64* rest, QString* error) {
  {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
      *error = f.errorString();
      return false;
    }
    header = f.read(kHeaderSize);
    *rest = f.size();  // unless the section ends before the file does
  }
  if (header.size() < kHeaderSize) return true;
  FolderLines rec;
  int part = 0;  // lines of the current record seen so far
  bool ended = false;
  const bool read = ForEachFileLine(
      file, kHeaderSize,
      [&](QByteArrayView line, qint64 at) {
        if (ended) {  // the first line after the end line: the entries begin here
          *rest = at;
          return false;
        }
        if (isEntryLine(line)) {
          *rest = at;
          return false;
        }
        switch (part) {
          case 0:
            if (line.isEmpty()) {
              ended = true;
              return true;
            }
            rec.path = line.toByteArray();
            break;
          case 1: rec.desc = line.toByteArray(); break;
          default:
            rec.id = line.toByteArray();
            out.append(rec);
            part = -1;
        }
        ++part;
        return true;
      },
      error);
  if (!read) return false;
  if (part != 0) {
    *error = QStringLiteral("its folder section ends in the middle of a folder record");
    return false;
  }
  return true;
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

// Copies the lines of a file from byte 'start' on to 'out', each ending CR LF.
// keep(line, length) may rewrite a line in place (same length) or drop it.
// Runs of kept lines that already end CR LF go out straight from the read
// buffer, so the bulk of a catalog is never copied byte by byte here.
template <typename Keep>
bool streamLines(const QString& path, qint64 start, BlockWriter& out, Keep&& keep, QString* error) {
  constexpr qint64 kRead = 4 << 20;
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly) || !in.seek(start)) {
    *error = in.errorString();
    return false;
  }
  const qsizetype block = qsizetype(std::clamp<qint64>(in.size() - start + 1, 4096, kRead));
  LineSplitter lines([&in](qint64, char* into, qint64 n) { return in.read(into, n); }, start, block);
  LineRun whole;
  while (lines.nextRun(whole)) {
    char* base = whole.begin;
    qsizetype run = 0;  // start of the pending unbroken run
    SplitLines(whole.bytes(), 0, [&](const SplitLine& line) {
      const qsizetype p = qsizetype(line.at), end = p + qsizetype(line.length), next = qsizetype(line.next);
      if (!keep(base + p, qsizetype(line.length))) {
        out.put(QByteArrayView(base + run, p - run));
        run = next;
      } else if (!line.endsCrLf()) {
        out.put(QByteArrayView(base + run, end - run));
        out.put("\r\n");
        run = next;
      }
      return true;
    });
    out.put(QByteArrayView(base + run, whole.end - base - run));
  }
  if (lines.failed()) {
    *error = in.errorString();
    return false;
  }
  return true;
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

  const bool intoItself =
      absolute(target) == absolute(imported) ||
      (QFileInfo::exists(target) && QFileInfo(target).canonicalFilePath() == QFileInfo(imported).canonicalFilePath());
  // The imported catalog is a scratch copy: it goes whatever happens, and
  // before the user is told, so that a full disk's message counts its space
  // as free (it is).
  const auto dropImported = [&] {
    if (!intoItself) QFile::remove(imported);
  };
  auto fail = [&](const QString& text) {
    dropImported();
    core.prompter().tell(kErrorTitle, QStringLiteral("Error during import: ") + text, MsgIcon::Critical);
    return false;
  };

  if (intoItself) return fail(QStringLiteral("a catalog cannot be merged into itself."));

  QString why;
  QByteArray targetHeader, importedHeader;
  QList<FolderLines> targetFolders, importedFolders;
  qint64 targetRest = 0, importedRest = 0;
  if (!readFolders(target, targetHeader, targetFolders, &targetRest, &why) || !checkHeader(targetHeader, &why))
    return fail(QStringLiteral("\"%1\" cannot be used: %2.").arg(target, why));
  if (!readFolders(imported, importedHeader, importedFolders, &importedRest, &why) || !checkHeader(importedHeader, &why))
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

  BlockWriter out(target, core.file(QStringLiteral("tmpadd.tmp")));
  out.setExpectedSize(QFileInfo(target).size() + QFileInfo(imported).size());
  if (!out.open(&why)) {
    dropImported();
    return fail(QStringLiteral("Unable to write \"%1\": %2").arg(target, out.errorString()));
  }
  out.put(EncodeCatalogHeader(0));

  for (const FolderLines& f : targetFolders)
    for (const QByteArray* l : {&f.path, &f.desc, &f.id}) {
      out.put(*l);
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
    out.put(targetFolder.isEmpty() ? f.desc : EncodeLine(targetFolder + DecodeLine(f.desc)));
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

  // The target's entry section line by line, unchanged (each line ends CR LF).
  if (!streamLines(target, targetRest, out, [](char*, qsizetype) { return true; }, &why)) {
    out.discard();
    return fail(QStringLiteral("Unable to read \"%1\": %2").arg(target, why));
  }

  // The imported entries, each filed under the new ID of its folder. An entry
  // whose folder is not among the imported ones has no place: it is left out
  // and counted, never put into some other folder.
  qint64 dropped = 0;
  bool havePrev = false;
  quint64 prevOld = 0;
  const QByteArray* prevNew = nullptr;
  const bool importedRead = streamLines(imported, importedRest, out, [&](char* line, qsizetype length) {
    if (length < kFolderIdLength) return false;  // not an entry, as for every reader
    const quint64 oldId = idKey(QByteArrayView(line, kFolderIdLength));
    if (!havePrev || oldId != prevOld) {
      const auto it = newIdOf.find(oldId);
      havePrev = true;
      prevOld = oldId;
      prevNew = it == newIdOf.end() ? nullptr : &it->second;
    }
    if (!prevNew) {
      ++dropped;
      return false;
    }
    std::memcpy(line, prevNew->constData(), kFolderIdLength);
    return true;
  }, &why);
  if (!importedRead) {
    out.discard();
    return fail(QStringLiteral("Unable to read \"%1\": %2").arg(imported, why));
  }

  // Read to its end: its space is free for the rest of the write, and a
  // full disk's message is made once it is gone.
  dropImported();
  if (!out.finish(EncodeCatalogHeader(entriesOffset), &why))
    return fail(QStringLiteral("Unable to write \"%1\": %2").arg(target, why));
  core.part<EntryIndexCache>().invalidate(target);
  UpdateEntriesOffset(core, target);
  if (dropped > 0)
    core.prompter().tell(QStringLiteral("ZUV"),
                         QStringLiteral("%1 imported entries belonged to no imported folder and were left out.")
                             .arg(dropped),
                         MsgIcon::Exclamation);
  return true;
}

}  // namespace zuv
