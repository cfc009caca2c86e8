#include "exchange/exportpart.h"

#include "catalog/catalog.h"
#include "catalog/entryreader.h"
#include "catalog/lineio.h"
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

QString TocModeName(TocMode mode) {
  switch (mode) {
    case TocMode::All: return QStringLiteral("all");
    case TocMode::Optimize: return QStringLiteral("optimize");
    case TocMode::New: break;
  }
  return QStringLiteral("new");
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
  QFile f(file);
  if (!f.open(QIODevice::ReadWrite) || !f.seek(1) || f.write(header.constData() + 1, 4) != 4 || !f.flush()) {
    *error = f.errorString();
    return false;
  }
  f.close();
  return true;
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
  AtomicFileWriter w(file, /*durable=*/false);
  if (!w.open(error)) return false;
  w.write(EncodeCatalogHeader(offset, static_cast<unsigned char>(layout.header[0])));
  Put(w, path);
  Put(w, desc);
  Put(w, id);
  w.write("\r\n");
  progress.start(layout.size - layout.entriesStart + 1);
  const bool read = ForEachFileLine(file, layout.entriesStart, [&](QByteArrayView line, qint64 at) {
    progress.set(at - layout.entriesStart);
    if (line.size() < kFolderIdLength) return true;  // not an entry
    w.write(id);
    Put(w, line.sliced(kFolderIdLength));
    return true;
  }, error);
  if (!read) {
    w.abandon();
    return false;
  }
  return w.commit(error);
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
  const QList<QByteArray> keep = parents->keepList(used);

  // The new folder section: for each kept ID the first record that has it.
  core.status(QStringLiteral("Optimizing Exported TOC (Resolving IDs And Generating New TOC)..."));
  QHash<QByteArray, qsizetype> recordOf;
  for (size_t i = layout.folders.size(); i-- > 0;) recordOf.insert(layout.folders[i].id, qsizetype(i));
  std::vector<const RawFolder*> kept;
  qint64 offset = kHeaderSize + 2 + 1;
  for (const QByteArray& id : keep) {
    const auto it = recordOf.constFind(id);
    if (it == recordOf.cend()) continue;  // an ID without a record writes nothing
    kept.push_back(&layout.folders[size_t(*it)]);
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

FolderParents::FolderParents(QList<FolderPathId> folders) : folders_(std::move(folders)) {
  // resolva: the path of the first record with an ID. The parent test looks
  // only at the records before the first one whose path is blank.
  firstWithId_.reserve(folders_.size());
  for (qsizetype i = folders_.size(); i-- > 0;) firstWithId_.insert(folders_[i].id, i);
  qsizetype parentLimit = folders_.size();
  const auto blank = [](const QString& s) {
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.isSpace(); });
  };
  for (qsizetype i = 0; i < folders_.size(); ++i)
    if (blank(folders_[i].path)) {
      parentLimit = i;
      break;
    }
  // Every path folded once.
  folded_.resize(size_t(folders_.size()));
  for (qsizetype i = 0; i < folders_.size(); ++i) folded_[size_t(i)] = folders_[i].path.toCaseFolded();
  // Records by path without regard to case (a chain of record numbers per
  // path, the views into folded_). A record's path can begin a longer path
  // only where that one has a "\" at the same place, unless the record's own
  // path does not end in "\" (a damaged record): those lengths are tried as
  // well.
  lastByPath_.reserve(parentLimit);
  earlier_.assign(size_t(parentLimit), -1);
  for (qsizetype i = 0; i < parentLimit; ++i) {
    const QStringView path(folded_[size_t(i)]);
    auto it = lastByPath_.find(path);
    if (it == lastByPath_.end()) {
      lastByPath_.insert(path, i);
    } else {
      earlier_[size_t(i)] = *it;
      *it = i;
    }
    if (!path.endsWith(u'\\')) oddLengths_.insert(path.size());
  }
}

QList<QByteArray> FolderParents::keepList(const QList<QByteArray>& entryFolderIds) const {
  // The keep list: each ID once, in the order it was added.
  QList<QByteArray> keep;
  QSet<QByteArray> inKeep;
  inKeep.reserve(entryFolderIds.size() * 2);
  auto aDDid = [&](const QByteArray& idnumber) {
    if (!inKeep.contains(idnumber)) {
      inKeep.insert(idnumber);
      keep.append(idnumber);
    }
  };
  for (const QByteArray& id : entryFolderIds) aDDid(id);

  const QList<QByteArray> used = keep;  // additions below are not iterated again
  std::vector<qsizetype> parents;
  for (const QByteArray& id : used) {
    const auto it = firstWithId_.constFind(id);
    if (it == firstWithId_.cend()) continue;  // "<???>" matches no record
    const QStringView path(folded_[size_t(*it)]);
    parents.clear();
    for (qsizetype k = 1; k <= path.size(); ++k) {
      if (path[k - 1] != u'\\' && (oddLengths_.isEmpty() || !oddLengths_.contains(k))) continue;
      const auto found = lastByPath_.constFind(path.left(k));
      if (found == lastByPath_.cend()) continue;
      for (qsizetype r = *found; r >= 0; r = earlier_[size_t(r)]) parents.push_back(r);
    }
    std::sort(parents.begin(), parents.end());
    for (qsizetype p : parents) aDDid(folders_[p].id);
  }
  return keep;
}

QList<QByteArray> OptimizedFolderIds(const QList<FolderPathId>& folders, const QList<QByteArray>& entryFolderIds) {
  return FolderParents(folders).keepList(entryFolderIds);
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
