#include "exchange/exportpart.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/catalogrewriter.h"
#include "catalog/entriesoffset.h"
#include "files/linesplitter.h"
#include "files/atomicfile.h"
#include "catalog/linepipeline.h"
#include "parallel/threadpool.h"
#include "program/core.h"
#include "search/progressthrottle.h"
#include "text/text.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <optional>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A folder record as three raw lines (in PartLayout::section).
struct RawFolder {
  QByteArrayView path, desc, id;
  qint64 bytes() const { return path.size() + desc.size() + id.size() + 6; }
};

struct PartLayout {
  QByteArray header;            // the 5 header bytes
  QByteArray section;           // the folder section's lines one after the other, without their ends
  std::vector<RawFolder> folders;
  qint64 entriesStart = 0;      // 0-based: where the entry section begins
  qint64 size = 0;
};

// The header and the folder section: records of three lines from byte 6 up
// to a record whose first line is empty, or the end of the file. The lines
// are kept in one piece of memory.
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
  if (!f.seek(kHeaderSize)) {
    *error = f.errorString();
    return false;
  }
  // The header's entry offset tells how long the section is, most times.
  int version = 0;
  qint64 offset = 0;
  if (DecodeCatalogHeader(out.header, &version, &offset) && offset > kHeaderSize && offset <= out.size + 1)
    out.section.resize(qsizetype(std::min<qint64>(offset, 16 << 20)));
  const qsizetype block = qsizetype(std::clamp<qint64>(out.size - kHeaderSize + 1, 4096, 1 << 20));
  LineSplitter lines([&f](qint64, char* into, qint64 n) { return f.read(into, n); }, kHeaderSize, block);
  struct Span {
    qsizetype at, size;
  };
  std::vector<Span> spans;  // three a record
  qsizetype used = 0;       // of out.section, which grows ahead
  SplitLine line;
  const auto keep = [&] {
    const qsizetype n = line.bytes.size();
    if (used + n > out.section.size()) out.section.resize(std::max(2 * out.section.size(), used + n + 4096));
    std::memcpy(out.section.data() + used, line.bytes.data(), size_t(n));
    spans.push_back({used, n});
    used += n;
  };
  for (;;) {
    if (!lines.next(line) || line.bytes.isEmpty()) break;
    keep();
    for (int k = 0; k < 2; ++k) {
      if (!lines.next(line)) {
        if (!lines.failed()) *error = QStringLiteral("its folder section ends in the middle of a folder record");
        else *error = f.errorString();
        return false;
      }
      keep();
    }
  }
  if (lines.failed()) {
    *error = f.errorString();
    return false;
  }
  out.entriesStart = lines.position();
  out.section.truncate(used);
  const QByteArrayView all(out.section);
  out.folders.reserve(spans.size() / 3);
  for (size_t i = 0; i + 2 < spans.size(); i += 3) {
    const auto at = [&](size_t k) { return all.sliced(spans[k].at, spans[k].size); };
    out.folders.push_back({at(i), at(i + 1), at(i + 2)});
  }
  return true;
}

// The records one after the other, each line with CR LF.
QByteArray FolderBytes(const std::vector<const RawFolder*>& folders) {
  qsizetype size = 0;
  for (const RawFolder* f : folders) size += f->bytes();
  QByteArray out(size, Qt::Uninitialized);
  char* o = out.data();
  for (const RawFolder* f : folders)
    for (QByteArrayView line : {f->path, f->desc, f->id}) {
      std::memcpy(o, line.data(), size_t(line.size()));
      o += line.size();
      *o++ = '\r';
      *o++ = '\n';
    }
  return out;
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

// The distinct folder IDs of entry lines (their first 8 bytes as a
// number), in the order of first use.
class UsedIds {
 public:
  void add(quint64 key) {
    if ((order_.size() + 1) * 2 > slots_.size()) grow();
    insert(key, true);
  }
  const std::vector<quint64>& order() const { return order_; }

 private:
  static size_t Mix(quint64 k) {
    k ^= k >> 33;
    k *= 0xFF51AFD7ED558CCDULL;
    k ^= k >> 33;
    return size_t(k);
  }
  void insert(quint64 key, bool fresh) {
    const size_t mask = slots_.size() - 1;
    for (size_t s = Mix(key) & mask;; s = (s + 1) & mask) {
      if (!full_[s]) {
        full_[s] = 1;
        slots_[s] = key;
        if (fresh) order_.push_back(key);
        return;
      }
      if (slots_[s] == key) return;
    }
  }
  void grow() {
    slots_.assign(std::max<size_t>(64, slots_.size() * 2), 0);
    full_.assign(slots_.size(), 0);
    for (const quint64 k : order_) insert(k, false);
  }
  std::vector<quint64> slots_;
  std::vector<char> full_;
  std::vector<quint64> order_;
};

bool WriteOptimized(Core& core, const QString& file, const PartLayout& layout, QString* error) {
  ProgressThrottle progress(core);
  const qint64 entryBytes = layout.size - layout.entriesStart + 2;

  // The folders' paths are indexed on a thread of their own while the entries
  // are read.
  std::optional<FolderParents> parents;
  TaskGroup indexer;
  indexer.run([&] {
    std::vector<FolderRecordLines> records;
    records.reserve(layout.folders.size());
    for (const RawFolder& f : layout.folders) records.push_back({f.path, f.id});
    parents.emplace(records);
  });

  // Used folders: the IDs the entries carry, in the order of first use. The
  // blocks are read on worker threads, which pick out the lines whose folder
  // differs from the line before (entries of one folder usually stand
  // together); the order of first use is then found here in file order.
  core.status(QStringLiteral("Optimizing Exported TOC (Searching For Used Folders)..."));
  progress.start(entryBytes);
  UsedIds used;
  const bool scanned = ForEachTaggedBlock(
      file, layout.entriesStart, layout.size,
      [](QByteArrayView line, qint64, QByteArrayView previous) -> LineTag {
        if (line.size() < kFolderIdLength) return 0;
        const quint64 key = IdKey(line);
        if (previous.size() >= kFolderIdLength && IdKey(previous) == key) return 0;
        return LineTag(1, key);
      },
      [&](const LineBlock& b) {
        progress.set(b.offset - layout.entriesStart);
        for (const MarkedLine& m : b.marks)
          if (m.tag) used.add(m.key);
        return true;
      },
      error);
  if (!scanned) return false;

  core.status(QStringLiteral("Optimizing Exported TOC (Searching For Parental Folders)..."));
  indexer.wait();
  // The new folder section: for each kept ID the first record that has it
  // (an ID without a record writes nothing).
  QList<QByteArrayView> usedIds;
  usedIds.reserve(qsizetype(used.order().size()));
  for (const quint64& key : used.order()) usedIds.append(QByteArrayView(reinterpret_cast<const char*>(&key), 8));
  const std::vector<qsizetype> keep = parents->keptRecords(usedIds);
  core.status(QStringLiteral("Optimizing Exported TOC (Resolving IDs And Generating New TOC)..."));
  std::vector<const RawFolder*> kept;
  kept.reserve(keep.size());
  for (const qsizetype r : keep) kept.push_back(&layout.folders[size_t(r)]);
  const QByteArray section = FolderBytes(kept);
  const qint64 offset = kHeaderSize + section.size() + 2 + 1;
  if (!OffsetFits(offset, error)) return false;

  core.status(QStringLiteral("Optimizing Exported TOC (Copying Entries)..."));
  CatalogRewriter out(core, file, QString());
  if (!out.begin(error)) return false;
  out.writeRaw(section);
  out.endFolders();
  progress.start(entryBytes);
  // The entry section as it stands, read in blocks on the pool's threads
  // and written from them; only line ends other than CR LF are mended.
  GatherWriter w(out, offset - 1, /*background=*/true);
  const bool copied = RewriteTaggedBlocks(
      file, layout.entriesStart, layout.size, [](QByteArrayView, qint64, QByteArrayView) { return LineTag(); }, w,
      [&](const LineBlock& b, const MarkedLine& m) { w.line(b, m); },
      [&](const LineBlock& b) { progress.set(b.offset - layout.entriesStart); }, error);
  if (!copied) {
    out.abandon();
    return false;
  }
  return out.commit(error);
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

bool Blank(QStringView s) {
  return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.isSpace(); });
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

// Decodes and folds the bytes of a path into 'out' when they are all ASCII
// (the first byte decodes as the first character, A-Z become a-z); false
// (and 'out' of no use) when a byte is not ASCII. Sixteen bytes at a time
// where the processor allows.
bool FoldAscii(const unsigned char* in, qsizetype n, char16_t* out) {
  qsizetype k = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i beforeA = _mm_set1_epi8('A' - 1);
  const __m128i afterZ = _mm_set1_epi8('Z' + 1);
  const __m128i caseBit = _mm_set1_epi8(0x20);
  for (; n - k >= 16; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
    if (_mm_movemask_epi8(v)) return false;  // a byte of 0x80 or more
    // ASCII bytes compare as signed numbers the same as unsigned ones.
    const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, beforeA), _mm_cmplt_epi8(v, afterZ));
    const __m128i folded = _mm_or_si128(v, _mm_and_si128(upper, caseBit));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_unpacklo_epi8(folded, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 8), _mm_unpackhi_epi8(folded, zero));
  }
#endif
  for (; k < n; ++k) {
    const unsigned c = in[k];
    if (c >= 0x80) return false;
    out[k] = char16_t(c - 'A' < 26u ? c + 32 : c);
  }
  return true;
}

// Used folders past this many have their parents looked up on the pool's
// threads.
constexpr qsizetype kParentsPerThread = 128;
// Folder paths past this many are decoded on the pool's threads.
constexpr qsizetype kFoldsPerThread = 1024;
}  // namespace

bool FolderParents::appendFolded(qsizetype i, QStringView path) {
  const qsizetype at = folded_.size();
  // Plain ASCII (most paths) without the general rules.
  const bool ascii = std::all_of(path.cbegin(), path.cend(), [](QChar c) { return c.unicode() < 0x80; });
  if (!ascii) {
    folded_ += path.toString().toCaseFolded();
  } else {
    folded_.resize(at + path.size());
    QChar* o = folded_.data() + at;
    for (QChar c : path) *o++ = (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
  }
  foldedAt_[size_t(i)] = at;
  foldedLength_[size_t(i)] = folded_.size() - at;
  pathHash_[size_t(i)] = PathHash(folded(i));
  return Blank(path);
}

FolderParents::FolderParents(QList<FolderPathId> folders) : owned_(std::move(folders)) {
  const qsizetype n = owned_.size();
  ids_.reserve(size_t(n));
  foldedAt_.assign(size_t(n), 0);
  foldedLength_.assign(size_t(n), 0);
  pathHash_.assign(size_t(n), 0);
  qsizetype parentLimit = n;
  for (qsizetype i = 0; i < n; ++i) {
    ids_.push_back(owned_[i].id);
    if (appendFolded(i, owned_[i].path) && parentLimit == n) parentLimit = i;
  }
  index(parentLimit);
}

FolderParents::FolderParents(const std::vector<FolderRecordLines>& records) {
  const qsizetype n = qsizetype(records.size());
  ids_.reserve(size_t(n));
  for (const FolderRecordLines& r : records) ids_.push_back(r.id);
  foldedAt_.assign(size_t(n), 0);
  foldedLength_.assign(size_t(n), 0);
  pathHash_.assign(size_t(n), 0);
  // A place for each path as long as its bytes: an ASCII path (most) is
  // decoded and folded straight into it, in slices on the pool's threads.
  // The others are decoded by the general rules here afterwards, and go
  // after them.
  qsizetype total = 0;
  for (qsizetype i = 0; i < n; ++i) {
    foldedAt_[size_t(i)] = total;
    total += records[size_t(i)].path.size();
  }
  folded_.resize(total);
  std::vector<char> state(size_t(n), 0);  // 1: blank, 2: not ASCII
  char16_t* const arena = reinterpret_cast<char16_t*>(folded_.data());
  ForEachSlice(n, kFoldsPerThread, [&](qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i) {
      const QByteArrayView path = records[size_t(i)].path;
      const auto* b = reinterpret_cast<const unsigned char*>(path.data());
      const qsizetype len = path.size();
      char16_t* o = arena + foldedAt_[size_t(i)];
      if (!FoldAscii(b, len, o)) {
        state[size_t(i)] = 2;
        continue;
      }
      foldedLength_[size_t(i)] = len;
      quint64 h = kPathHashStart;
      for (qsizetype k = 0; k < len; ++k) h = PathHashStep(h, QChar(o[k]));
      pathHash_[size_t(i)] = h;
      state[size_t(i)] = Blank(QStringView(o, len)) ? 1 : 0;  // most stop at the first character
    }
  });
  for (qsizetype i = 0; i < n; ++i)
    if (state[size_t(i)] == 2) state[size_t(i)] = appendFolded(i, DecodeLine(records[size_t(i)].path)) ? 1 : 0;
  const qsizetype parentLimit = qsizetype(std::find(state.begin(), state.end(), 1) - state.begin());
  index(parentLimit);
}

qsizetype FolderParents::firstWithId(QByteArrayView id) const {
  const quint64 h = IdHash(id);
  const size_t mask = byId_.size() - 1;
  for (size_t s = size_t(h) & mask;; s = (s + 1) & mask) {
    const IdSlot& slot = byId_[s];
    if (slot.first < 0) return -1;
    if (slot.hash == h && ids_[size_t(slot.first)] == id) return slot.first;
  }
}

void FolderParents::index(qsizetype parentLimit) {
  // resolva: the path of the first record with an ID. The parent test looks
  // only at the records before the first one whose path is blank.
  const qsizetype n = qsizetype(ids_.size());
  size_t idSlots = 16;
  while (idSlots < size_t(n) * 2) idSlots <<= 1;
  byId_.assign(idSlots, IdSlot{0, -1});
  idNumber_.assign(size_t(n), -1);
  for (qsizetype i = 0; i < n; ++i) {
    const QByteArrayView id = ids_[size_t(i)];
    const quint64 h = IdHash(id);
    for (size_t s = size_t(h) & (idSlots - 1);; s = (s + 1) & (idSlots - 1)) {
      IdSlot& slot = byId_[s];
      if (slot.first < 0) {
        slot = IdSlot{h, i};
        idNumber_[size_t(i)] = qint32(idCount_++);
        firstOfId_.push_back(i);
        break;
      }
      if (slot.hash == h && ids_[size_t(slot.first)] == id) {
        idNumber_[size_t(i)] = idNumber_[size_t(slot.first)];
        break;
      }
    }
  }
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
    const QStringView path = folded(i);
    const quint64 h = pathHash_[size_t(i)];
    for (size_t s = size_t(h) & (slots - 1);; s = (s + 1) & (slots - 1)) {
      PathSlot& slot = byPath_[s];
      if (slot.last < 0) {
        slot = PathSlot{h, i};
        break;
      }
      if (slot.hash == h && folded(slot.last) == path) {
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
    if (slot.hash == hash && folded(slot.last) == path) return slot.last;
  }
}

void FolderParents::parentsOf(qsizetype record, std::vector<qsizetype>& out) const {
  const QStringView path = folded(record);
  const size_t from = out.size();
  quint64 h = kPathHashStart;
  for (qsizetype k = 1; k <= path.size(); ++k) {
    h = PathHashStep(h, path[k - 1]);
    if (path[k - 1] != u'\\' && !(size_t(k) < oddLength_.size() && oddLength_[size_t(k)])) continue;
    for (qsizetype p = lastWithPath(path.first(k), h); p >= 0; p = earlier_[size_t(p)]) out.push_back(p);
  }
  std::sort(out.begin() + qsizetype(from), out.end());
}

void FolderParents::keep(const QList<QByteArrayView>& entryFolderIds, QList<QByteArray>* ids,
                         std::vector<qsizetype>* records) const {
  // The keep list: each ID once, in the order it was added.
  std::vector<char> added(size_t(idCount_), 0);
  QSet<QByteArray> addedWithoutRecord;
  // record: any record with the ID (-1 for none).
  const auto add = [&](qsizetype record, QByteArrayView id) {
    if (record >= 0) {
      const qint32 number = idNumber_[size_t(record)];
      char& seen = added[size_t(number)];
      if (seen) return false;
      seen = 1;
      if (records) records->push_back(firstOfId_[size_t(number)]);
    } else {
      const QByteArray bytes = id.toByteArray();
      if (addedWithoutRecord.contains(bytes)) return false;
      addedWithoutRecord.insert(bytes);
    }
    if (ids) ids->append(id.toByteArray());
    return true;
  };
  // Each entry ID's first record and that record's parents, in slices of
  // the IDs (on the pool's threads when there are many); then added here in
  // order: the records of the IDs, and after them the parents of each ID
  // seen first.
  struct Slice {
    qsizetype from;
    std::vector<qsizetype> record;   // per ID of the slice: its first record, or -1
    std::vector<size_t> end;         // per ID of the slice: where its parents end
    std::vector<qsizetype> parents;  // the parents of each, one after the other
  };
  std::vector<Slice> slices;
  std::mutex m;
  ForEachSlice(entryFolderIds.size(), kParentsPerThread, [&](qsizetype from, qsizetype to) {
    Slice slice{from, {}, {}, {}};
    slice.record.reserve(size_t(to - from));
    slice.end.reserve(size_t(to - from));
    for (qsizetype i = from; i < to; ++i) {
      const qsizetype record = firstWithId(entryFolderIds[i]);
      slice.record.push_back(record);
      if (record >= 0) parentsOf(record, slice.parents);
      slice.end.push_back(slice.parents.size());
    }
    const std::lock_guard lock(m);
    slices.push_back(std::move(slice));
  });
  std::sort(slices.begin(), slices.end(), [](const Slice& a, const Slice& b) { return a.from < b.from; });
  std::vector<char> first(size_t(entryFolderIds.size()), 0);  // the ID was added here first
  for (const Slice& slice : slices)
    for (size_t k = 0; k < slice.record.size(); ++k) {
      const qsizetype i = slice.from + qsizetype(k);
      // "<???>" matches no record.
      first[size_t(i)] = add(slice.record[k], entryFolderIds[i]) && slice.record[k] >= 0;
    }
  for (const Slice& slice : slices)
    for (size_t k = 0; k < slice.record.size(); ++k) {
      if (!first[size_t(slice.from + qsizetype(k))]) continue;
      for (size_t j = k ? slice.end[k - 1] : 0; j < slice.end[k]; ++j) add(slice.parents[j], ids_[size_t(slice.parents[j])]);
    }
}

namespace {
QList<QByteArrayView> Views(const QList<QByteArray>& ids) {
  QList<QByteArrayView> views;
  views.reserve(ids.size());
  for (const QByteArray& id : ids) views.append(id);
  return views;
}
}  // namespace

QList<QByteArray> FolderParents::keepList(const QList<QByteArrayView>& entryFolderIds) const {
  QList<QByteArray> ids;
  keep(entryFolderIds, &ids, nullptr);
  return ids;
}

QList<QByteArray> FolderParents::keepList(const QList<QByteArray>& entryFolderIds) const {
  return keepList(Views(entryFolderIds));
}

std::vector<qsizetype> FolderParents::keptRecords(const QList<QByteArrayView>& entryFolderIds) const {
  std::vector<qsizetype> records;
  keep(entryFolderIds, nullptr, &records);
  return records;
}

std::vector<qsizetype> FolderParents::keptRecords(const QList<QByteArray>& entryFolderIds) const {
  return keptRecords(Views(entryFolderIds));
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
