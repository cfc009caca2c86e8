#include "exchange/exportpart.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/catalogrewriter.h"
#include "catalog/entriesoffset.h"
#include "catalog/entryreader.h"
#include "files/linereader.h"
#include "files/atomicfile.h"
#include "files/atomicfilewriter.h"
#include "catalog/linepipeline.h"
#include "parallel/threadpool.h"
#include "program/core.h"
#include "search/progressthrottle.h"
#include "text/text.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <optional>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace zuv {

QString ExportPartPath(const Core& core) { return core.pluginsFolder() + QStringLiteral("/export.tmp"); }

QString ExportBackupPath(const Core& core) { return core.file(QStringLiteral("expback.tmp")); }

bool TakeExportBackup(Core& core, QString* error) {
  const QString part = ExportPartPath(core);
  if (!QFileInfo(part).isFile()) {
    if (error) *error = QStringLiteral("No part of a catalog has been prepared for the export (\"%1\" is missing).").arg(part);
    return false;
  }
  QString why;
  if (!CopyFileAtomically(part, ExportBackupPath(core), &why, /*durable=*/false)) {
    if (error) *error = QStringLiteral("Unable to keep a copy of \"%1\": %2").arg(part, why);
    return false;
  }
  return true;
}

bool RestoreExportPart(Core& core, QString* error) {
  QString why;
  if (!CopyFileAtomically(ExportBackupPath(core), ExportPartPath(core), &why, /*durable=*/false)) {
    if (error) *error = QStringLiteral("Unable to restore the part to export from \"%1\": %2").arg(ExportBackupPath(core), why);
    return false;
  }
  return true;
}

QString ExportedEntriesDescription(const QString& dateText) {
  return QStringLiteral("Exported with ZUV (") + dateText + u')';
}

QString ExportDateText() { return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat); }

namespace {

// A folder record as three raw lines.
struct RawFolder {
  QByteArray path, desc, id;
  qint64 bytes() const { return path.size() + desc.size() + id.size() + 6; }
};

struct PartLayout {
  QByteArray header;            // the 5 header bytes
  std::vector<RawFolder> folders;
  qint64 entriesStart = 0;      // 0-based: where the entry section begins
  qint64 size = 0;
};

// The header and the folder section: records of three lines from byte 6 up
// to a record whose first line is empty, or the end of the file.
bool ReadLayout(const QString& file, PartLayout& out, QString* error) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = f.errorString();
    return false;
  }
  out.size = f.size();
  out.header = f.read(kHeaderSize);
  if (out.header.size() < kHeaderSize) {
    *error = QStringLiteral("it is shorter than a catalog header");
    return false;
  }
  LineReader r(&f);
  if (!r.seek(kHeaderSize)) {
    *error = f.errorString();
    return false;
  }
  QByteArray a, b, c;
  for (;;) {
    if (!r.readLine(a) || a.isEmpty()) break;
    if (!r.readLine(b) || !r.readLine(c)) {
      if (!r.error()) *error = QStringLiteral("its folder section ends in the middle of a folder record");
      else *error = f.errorString();
      return false;
    }
    out.folders.push_back({a, b, c});
  }
  if (r.error()) {
    *error = f.errorString();
    return false;
  }
  out.entriesStart = r.pos();
  return true;
}

void Put(AtomicFileWriter& w, QByteArrayView line) {
  w.write(line);
  w.write("\r\n");
}

void PutFolder(AtomicFileWriter& w, const RawFolder& f) {
  Put(w, f.path);
  Put(w, f.desc);
  Put(w, f.id);
}

bool OffsetFits(qint64 offset, QString* error) {
  if (offset <= kMaxEntriesOffset) return true;
  *error = QStringLiteral("its folder section is too long: the entry offset would pass 99999999");
  return false;
}

bool CorrectOffset(const QString& file, const PartLayout& layout, QString* error) {
  const qint64 offset = layout.entriesStart + 1;
  if (!OffsetFits(offset, error)) return false;
  const QByteArray header = EncodeCatalogHeader(offset, static_cast<unsigned char>(layout.header[0]));
  if (header == layout.header) return true;
  return WriteEntriesOffset(file, offset, error);
}

quint64 IdKey(QByteArrayView id8) {
  quint64 k = 0;
  std::memcpy(&k, id8.data(), 8);
  return k;
}

bool WriteNew(Core& core, const QString& file, const PartLayout& layout, const QString& dateText, QString* error) {
  ProgressThrottle progress(core);
  core.status(QStringLiteral("Creating A New TOC For The Exported Entries..."));
  const QByteArray path = QByteArray(kExportedEntriesPath);
  const QByteArray desc = EncodeLine(ReplaceControlChars(ExportedEntriesDescription(dateText))) +
                          char(kFolderIconBase + 5);
  const QByteArray id = QByteArray(kExportedEntriesId);
  const qint64 offset = kHeaderSize + path.size() + desc.size() + id.size() + 6 + 2 + 1;
  if (!OffsetFits(offset, error)) return false;
  CatalogRewriter out(core, file, QString());
  out.setHeaderVersion(static_cast<unsigned char>(layout.header[0]));
  if (!out.begin(error)) return false;
  out.writeFolderLines(path, desc, id);
  out.endFolders();
  progress.start(layout.size - layout.entriesStart + 1);
  // The workers put the new folder ID over the old one in each entry line
  // as they read it; the blocks then go to the file as they stand, but for
  // the lines too short to be entries (left out) and line ends to mend.
  constexpr quint32 kNoEntry = 1;
  GatherWriter w(out, offset - 1, /*background=*/true);
  const bool written = RewriteTaggedBlocks(
      file, layout.entriesStart, layout.size,
      [](QByteArrayView line, qint64, QByteArrayView) -> LineTag {
        return line.size() < kFolderIdLength ? kNoEntry : 0;
      },
      w,
      [&](const LineBlock& b, const MarkedLine& m) {
        if (m.tag != kNoEntry) w.line(b, m);
      },
      [&](const LineBlock& b) { progress.set(b.offset - layout.entriesStart); }, error, nullptr,
      [&id](char* line, qint64 length) {
        if (length >= kFolderIdLength) std::memcpy(line, id.constData(), kFolderIdLength);
      });
  if (!written) {
    out.abandon();
    return false;
  }
  return out.commit(error);
}

bool WriteOptimized(Core& core, const QString& file, const PartLayout& layout, QString* error) {
  ProgressThrottle progress(core);
  const qint64 entryBytes = layout.size - layout.entriesStart + 2;

  // The folders' paths are indexed on a thread of their own while the entries
  // are read.
  std::optional<FolderParents> parents;
  TaskGroup indexer;
  indexer.run([&] {
    QList<FolderPathId> folders;
    folders.reserve(qsizetype(layout.folders.size()));
    for (const RawFolder& f : layout.folders) folders.append({DecodeLine(f.path), f.id});
    parents.emplace(std::move(folders));
  });

  // Used folders: the IDs the entries carry, in the order of first use. The
  // blocks are read on worker threads, which pick out the lines whose folder
  // differs from the line before (entries of one folder usually stand
  // together); the order of first use is then found here in file order.
  core.status(QStringLiteral("Optimizing Exported TOC (Searching For Used Folders)..."));
  progress.start(entryBytes);
  QList<QByteArray> used;
  std::unordered_set<quint64> seen;
  bool onlyCrLf = true;  // every entry line ends with CR LF: the section can be copied as it is
  const bool scanned = ForEachTaggedBlock(
      file, layout.entriesStart, layout.size,
      [](QByteArrayView line, qint64, QByteArrayView previous) -> quint32 {
        if (line.size() < kFolderIdLength) return 0;
        if (previous.size() >= kFolderIdLength && IdKey(previous) == IdKey(line)) return 0;
        return 1;
      },
      [&](const LineBlock& b) {
        progress.set(b.offset - layout.entriesStart);
        for (const MarkedLine& m : b.marks) {
          if (!b.plainEnd(m)) onlyCrLf = false;
          if (m.tag && seen.insert(IdKey(b.line(m))).second)
            used.append(b.line(m).first(kFolderIdLength).toByteArray());
        }
        return true;
      },
      error);
  if (!scanned) return false;

  core.status(QStringLiteral("Optimizing Exported TOC (Searching For Parental Folders)..."));
  indexer.wait();
  // The new folder section: for each kept ID the first record that has it
  // (an ID without a record writes nothing).
  const std::vector<qsizetype> keep = parents->keptRecords(used);
  core.status(QStringLiteral("Optimizing Exported TOC (Resolving IDs And Generating New TOC)..."));
  std::vector<const RawFolder*> kept;
  kept.reserve(keep.size());
  qint64 offset = kHeaderSize + 2 + 1;
  for (const qsizetype r : keep) {
    kept.push_back(&layout.folders[size_t(r)]);
    offset += kept.back()->bytes();
  }
  if (!OffsetFits(offset, error)) return false;

  core.status(QStringLiteral("Optimizing Exported TOC (Copying Entries)..."));
  AtomicFileWriter w(file, /*durable=*/false);
  if (!w.open(error)) return false;
  w.write(EncodeCatalogHeader(offset));
  for (const RawFolder* f : kept) PutFolder(w, *f);
  w.write("\r\n");
  progress.start(entryBytes);
  bool copied;
  if (onlyCrLf) {
    // Nothing to mend: the entry section goes over as it stands, in the kernel.
    QFile in(file);
    copied = in.open(QIODevice::ReadOnly);
    if (copied) w.copyFrom(in.handle(), layout.entriesStart, layout.size - layout.entriesStart);
    else *error = in.errorString();
  } else {
    copied = ForEachFileLine(file, layout.entriesStart, [&](QByteArrayView line, qint64 at) {
      progress.set(at - layout.entriesStart);
      Put(w, line);
      return true;
    }, error);
  }
  if (!copied) {
    w.abandon();
    return false;
  }
  return w.commit(error);
}

}  // namespace

namespace {
// A hash of a folded path that is worked out a character at a time, so that
// the hash of every prefix falls out of one pass over the path.
constexpr quint64 kPathHashStart = 0xcbf29ce484222325ULL;
inline quint64 PathHashStep(quint64 h, QChar c) { return (h ^ c.unicode()) * 0x100000001b3ULL; }
quint64 PathHash(QStringView path) {
  quint64 h = kPathHashStart;
  for (QChar c : path) h = PathHashStep(h, c);
  return h;
}
// Folded for comparing without regard to case; plain ASCII (most paths)
// without the general rules.
QString FoldedPath(const QString& path) {
  const bool ascii = std::all_of(path.cbegin(), path.cend(), [](QChar c) { return c.unicode() < 0x80; });
  if (!ascii) return path.toCaseFolded();
  QString out(path.size(), Qt::Uninitialized);
  QChar* o = out.data();
  for (QChar c : path) *o++ = (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
  return out;
}

quint64 IdHash(QByteArrayView id) {
  quint64 h = 0x9E3779B97F4A7C15ULL ^ quint64(id.size());
  if (id.size() == 8) {
    std::memcpy(&h, id.data(), 8);  // a folder ID is 8 bytes as a rule
  } else {
    for (char c : id) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  }
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  return h;
}
}  // namespace

qsizetype FolderParents::firstWithId(QByteArrayView id) const {
  const quint64 h = IdHash(id);
  const size_t mask = byId_.size() - 1;
  for (size_t s = size_t(h) & mask;; s = (s + 1) & mask) {
    const IdSlot& slot = byId_[s];
    if (slot.first < 0) return -1;
    if (slot.hash == h && folders_[slot.first].id == id) return slot.first;
  }
}

FolderParents::FolderParents(QList<FolderPathId> folders) : folders_(std::move(folders)) {
  // resolva: the path of the first record with an ID. The parent test looks
  // only at the records before the first one whose path is blank.
  const qsizetype n = folders_.size();
  size_t idSlots = 16;
  while (idSlots < size_t(n) * 2) idSlots <<= 1;
  byId_.assign(idSlots, IdSlot{0, -1});
  idNumber_.assign(size_t(n), -1);
  for (qsizetype i = 0; i < n; ++i) {
    const QByteArray& id = folders_[i].id;
    const quint64 h = IdHash(id);
    for (size_t s = size_t(h) & (idSlots - 1);; s = (s + 1) & (idSlots - 1)) {
      IdSlot& slot = byId_[s];
      if (slot.first < 0) {
        slot = IdSlot{h, i};
        idNumber_[size_t(i)] = qint32(idCount_++);
        firstOfId_.push_back(i);
        break;
      }
      if (slot.hash == h && folders_[slot.first].id == id) {
        idNumber_[size_t(i)] = idNumber_[size_t(slot.first)];
        break;
      }
    }
  }
  qsizetype parentLimit = n;
  const auto blank = [](const QString& s) {
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.isSpace(); });
  };
  for (qsizetype i = 0; i < n; ++i)
    if (blank(folders_[i].path)) {
      parentLimit = i;
      break;
    }
  // Every path folded once.
  folded_.resize(size_t(n));
  for (qsizetype i = 0; i < n; ++i) folded_[size_t(i)] = FoldedPath(folders_[i].path);
  // Records by path without regard to case: the last record with each path,
  // and a chain to the earlier ones. A record's path can begin a longer path
  // only where that one has a "\" at the same place, unless the record's own
  // path does not end in "\" (a damaged record): those lengths are tried as
  // well.
  size_t slots = 16;
  while (slots < size_t(parentLimit) * 2) slots <<= 1;
  byPath_.assign(slots, PathSlot{0, -1});
  earlier_.assign(size_t(parentLimit), -1);
  for (qsizetype i = 0; i < parentLimit; ++i) {
    const QStringView path(folded_[size_t(i)]);
    const quint64 h = PathHash(path);
    for (size_t s = size_t(h) & (slots - 1);; s = (s + 1) & (slots - 1)) {
      PathSlot& slot = byPath_[s];
      if (slot.last < 0) {
        slot = PathSlot{h, i};
        break;
      }
      if (slot.hash == h && QStringView(folded_[size_t(slot.last)]) == path) {
        earlier_[size_t(i)] = slot.last;
        slot.last = i;
        break;
      }
    }
    if (!path.endsWith(u'\\')) {
      if (oddLength_.size() <= size_t(path.size())) oddLength_.resize(size_t(path.size()) + 1, 0);
      oddLength_[size_t(path.size())] = 1;
    }
  }
}

qsizetype FolderParents::lastWithPath(QStringView path, quint64 hash) const {
  const size_t mask = byPath_.size() - 1;
  for (size_t s = size_t(hash) & mask;; s = (s + 1) & mask) {
    const PathSlot& slot = byPath_[s];
    if (slot.last < 0) return -1;
    if (slot.hash == hash && QStringView(folded_[size_t(slot.last)]) == path) return slot.last;
  }
}

void FolderParents::keep(const QList<QByteArray>& entryFolderIds, QList<QByteArray>* ids,
                         std::vector<qsizetype>* records) const {
  // The keep list: each ID once, in the order it was added.
  std::vector<char> added(size_t(idCount_), 0);
  QSet<QByteArray> addedWithoutRecord;
  std::vector<qsizetype> used;  // the records of the IDs the entries use, in order
  // record: any record with the ID (-1 for none).
  const auto add = [&](qsizetype record, const QByteArray& id) {
    if (record >= 0) {
      const qint32 number = idNumber_[size_t(record)];
      char& seen = added[size_t(number)];
      if (seen) return false;
      seen = 1;
      if (records) records->push_back(firstOfId_[size_t(number)]);
    } else {
      if (addedWithoutRecord.contains(id)) return false;
      addedWithoutRecord.insert(id);
    }
    if (ids) ids->append(id);
    return true;
  };
  for (const QByteArray& id : entryFolderIds) {
    const qsizetype record = firstWithId(id);
    if (add(record, id) && record >= 0) used.push_back(record);  // "<???>" matches no record
  }
  std::vector<qsizetype> parents;
  for (const qsizetype r : used) {
    const QStringView path(folded_[size_t(r)]);
    parents.clear();
    quint64 h = kPathHashStart;
    for (qsizetype k = 1; k <= path.size(); ++k) {
      h = PathHashStep(h, path[k - 1]);
      if (path[k - 1] != u'\\' && !(size_t(k) < oddLength_.size() && oddLength_[size_t(k)])) continue;
      for (qsizetype p = lastWithPath(path.left(k), h); p >= 0; p = earlier_[size_t(p)]) parents.push_back(p);
    }
    std::sort(parents.begin(), parents.end());
    for (qsizetype p : parents) add(p, folders_[p].id);
  }
}

QList<QByteArray> FolderParents::keepList(const QList<QByteArray>& entryFolderIds) const {
  QList<QByteArray> ids;
  keep(entryFolderIds, &ids, nullptr);
  return ids;
}

std::vector<qsizetype> FolderParents::keptRecords(const QList<QByteArray>& entryFolderIds) const {
  std::vector<qsizetype> records;
  keep(entryFolderIds, nullptr, &records);
  return records;
}

bool ApplyTocMode(Core& core, const QString& file, TocMode mode, const QString& dateText, QString* error) {
  QString why;
  PartLayout layout;
  bool ok = ReadLayout(file, layout, &why);
  if (ok) {
    switch (mode) {
      case TocMode::All: ok = CorrectOffset(file, layout, &why); break;
      case TocMode::Optimize: ok = WriteOptimized(core, file, layout, &why); break;
      case TocMode::New: ok = WriteNew(core, file, layout, dateText, &why); break;
    }
  }
  core.ProgressValue = 0;
  core.status(QString());
  if (!ok && error) *error = QStringLiteral("The part to export (\"%1\") cannot be prepared: %2.").arg(file, why);
  return ok;
}

}  // namespace zuv
