#include "catalog/entryops.h"

#include "catalog/catalog.h"
#include "catalog/catalogrewriter.h"
#include "catalog/entriesoffset.h"
#include "catalog/catalogindex.h"
#include "catalog/duplicates.h"
#include "catalog/entryindex.h"
#include "catalog/entryreader.h"
#include "catalog/filestamp.h"
#include "files/linereader.h"
#include "files/atomicfile.h"
#include "catalog/linepipeline.h"
#include "memory/largememory.h"
#include "program/core.h"
#include "program/prompter.h"
#include "text/text.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <fcntl.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zuv {
namespace {

constexpr quint32 kPicked = 1;  // a line the command takes out

// The folder ID as FolderKeyOf packs it (first byte highest), read in one go.
FolderKey keyOfLine(QByteArrayView line) {
  quint64 k;
  std::memcpy(&k, line.data(), sizeof k);
  return qFromBigEndian(k);
}

quint64 finalMix(quint64 h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  return h;
}

// Adds the bytes below 128 of a field to a hash. Lines of one entry agree on
// them also when one is UTF-8 and the other Windows-1252 text (they differ
// only in bytes above 127), so such hashes need no decoding of the line.
quint64 mixAscii(quint64 h, QByteArrayView field) {
  for (char c : field) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80) h = (h ^ u) * 0x100000001B3ULL;
  }
  return (h ^ 0xFF) * 0x100000001B3ULL;  // the end of the field counts too
}

// The fields of a line that make its identity, as SplitEntryIdentity finds
// them, without looking at the rest of the line.
struct Pieces {
  QByteArrayView name, path, medium;
};
Pieces piecesOf(QByteArrayView line) {
  Pieces out;
  const char* end = line.data() + line.size();
  const char* p = static_cast<const char*>(
      std::memchr(line.data() + kFolderIdLength, kFieldSeparator, size_t(line.size() - kFolderIdLength)));
  QByteArrayView* wanted[5] = {nullptr, &out.name, nullptr, &out.path, &out.medium};
  for (int n = 1; n <= 4 && p; ++n) {
    const char* start = p + 1;
    const char* next = static_cast<const char*>(std::memchr(start, kFieldSeparator, size_t(end - start)));
    if (wanted[n]) *wanted[n] = QByteArrayView(start, (next ? next : end) - start);
    p = next;
  }
  return out;
}

// A first look at a line: its folder ID and the name's ASCII letters, in one
// loop over the name.
quint64 quickKey(FolderKey folder, QByteArrayView line) {
  const char* p = line.data() + kFolderIdLength;
  const char* end = line.data() + line.size();
  quint64 h = folder * 0x9E3779B97F4A7C15ULL;
  while (p < end && *p != kFieldSeparator) ++p;  // normally none: field 1 follows the ID
  if (p < end) {
    for (++p; p < end && *p != kFieldSeparator; ++p) {
      const auto u = static_cast<unsigned char>(*p);
      if (u < 0x80) h = (h ^ u) * 0x100000001B3ULL;
    }
    h = (h ^ 0xFF) * 0x100000001B3ULL;
  }
  return finalMix(h);
}

// The whole identity: folder ID, name, path and medium ID.
quint64 identityKey(FolderKey folder, const Pieces& p) {
  quint64 h = folder * 0x9E3779B97F4A7C15ULL;
  h = mixAscii(h, p.name);
  h = mixAscii(h, p.path);
  h = mixAscii(h, p.medium);
  return finalMix(h);
}

bool isAscii(QByteArrayView v) {
  for (char c : v)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Same entry, given that the folder IDs agree. Equal bytes of plain ASCII
// settle it at once; anything else is left to SameEntry, which knows how the
// two lines' texts are encoded.
bool samePieces(const Pieces& a, QByteArrayView lineA, const Pieces& b, QByteArrayView lineB) {
  if (a.name == b.name && a.path == b.path && a.medium == b.medium && isAscii(a.name) && isAscii(a.path) &&
      isAscii(a.medium))
    return true;
  return SameEntry(lineA, lineB);
}

// A hash table of 64-bit keys to the first of a chain of numbers, in one flat
// block: no node per key, so filling it with a hundred thousand rows costs a
// few page faults, not one allocation each. The block is large memory (kept
// and reused between commands), cleared to zeros, which means empty.
class KeyChains {
 public:
  explicit KeyChains(qsizetype expected) {
    size_t n = 16;
    while (n < size_t(expected) * 2) n <<= 1;
    allocate(n);
  }
  ~KeyChains() { FreeLarge(slots_, (mask_ + 1) * sizeof(Slot)); }
  KeyChains(const KeyChains&) = delete;
  KeyChains& operator=(const KeyChains&) = delete;
  // The head of the key's chain (-1 for none); setHead puts a new head.
  qint32 head(quint64 key) const {
    key = key ? key : 1;
    for (size_t i = key & mask_;; i = (i + 1) & mask_) {
      if (slots_[i].key == key) return slots_[i].headPlusOne - 1;
      if (slots_[i].key == 0) return -1;
    }
  }
  void setHead(quint64 key, qint32 head) {
    key = key ? key : 1;
    if ((used_ + 1) * 2 > mask_ + 1) grow();
    for (size_t i = key & mask_;; i = (i + 1) & mask_) {
      if (slots_[i].key == 0) ++used_;
      if (slots_[i].key == key || slots_[i].key == 0) {
        slots_[i] = {key, head + 1};
        return;
      }
    }
  }

 private:
  struct Slot {
    quint64 key;         // 0: free
    qint32 headPlusOne;  // 0: no chain
  };
  void allocate(size_t n) {
    slots_ = static_cast<Slot*>(AllocateLarge(n * sizeof(Slot)));
    std::memset(static_cast<void*>(slots_), 0, n * sizeof(Slot));
    mask_ = n - 1;
    used_ = 0;
  }
  void grow() {
    Slot* old = slots_;
    const size_t n = mask_ + 1;
    allocate(n * 2);
    for (size_t i = 0; i < n; ++i)
      if (old[i].key) setHead(old[i].key, old[i].headPlusOne - 1);
    FreeLarge(old, n * sizeof(Slot));
  }
  Slot* slots_ = nullptr;
  size_t mask_ = 0;
  size_t used_ = 0;
};

// The identities of the selected rows: a line matches when some row has the
// same folder ID, name, path and medium ID. A bit per quick key (a table of a
// few hundred kilobytes that stays in the cache) turns most other lines away
// before the identity is worked out.
class SelectedIdentities {
 public:
  explicit SelectedIdentities(const QList<QByteArray>& lines) : lines_(lines), heads_(lines.size()) {
    size_t bits = 1 << 12;
    while (bits < size_t(lines.size()) * 32) bits <<= 1;
    quick_.assign(bits / 64, 0);
    mask_ = bits - 1;
    next_.assign(size_t(lines.size()), -1);
    // The keys are worked out on threads (the rows lie all over memory), the
    // tables filled in one go afterwards.
    std::vector<quint64> quick(size_t(lines.size())), ids(size_t(lines.size()));
    ForEachSlice(lines.size(), 8192, [&](qsizetype from, qsizetype to) {
      for (qsizetype i = from; i < to; ++i) {
        const QByteArray& l = lines[i];
        if (l.size() < kFolderIdLength) continue;  // no row of a list is that short
        const FolderKey folder = keyOfLine(l);
        quick[size_t(i)] = quickKey(folder, l) & mask_;
        ids[size_t(i)] = identityKey(folder, piecesOf(l));
      }
    });
    for (qint32 i = 0; i < qint32(lines.size()); ++i) {
      if (lines[i].size() < kFolderIdLength) continue;
      const quint64 q = quick[size_t(i)];
      quick_[q >> 6] |= quint64(1) << (q & 63);
      next_[size_t(i)] = heads_.head(ids[size_t(i)]);
      heads_.setHead(ids[size_t(i)], i);
      any_ = true;
    }
  }
  bool matches(FolderKey folder, QByteArrayView line) const {
    if (!any_) return false;
    const quint64 q = quickKey(folder, line) & mask_;
    if (!(quick_[q >> 6] & (quint64(1) << (q & 63)))) return false;
    const Pieces pieces = piecesOf(line);
    for (qint32 r = heads_.head(identityKey(folder, pieces)); r >= 0; r = next_[size_t(r)]) {
      const QByteArray& row = lines_[r];
      if (keyOfLine(row) == folder && samePieces(piecesOf(row), row, pieces, line)) return true;
    }
    return false;
  }

 private:
  const QList<QByteArray>& lines_;
  KeyChains heads_;
  std::vector<qint32> next_;
  std::vector<quint64> quick_;
  quint64 mask_ = 0;
  bool any_ = false;
};

// The progress report: a few hundred steps per run, not one per line.
class Progress {
 public:
  Progress(Core& core, qint64 size, int passes) : core_(core), passes_(passes), size_(size) {
    core_.ProgressMax = size + 1;
    core_.ProgressValue = 0;
    step_ = std::max<qint64>(size / 256, 1 << 16);
  }
  void at(int pass, qint64 offset) {
    if (offset < next_) return;
    next_ = offset + step_;
    core_.ProgressValue = (qint64(pass) * size_ + offset) / passes_;
    core_.eStimaToR();
  }
  void startPass() { next_ = 0; }

 private:
  Core& core_;
  int passes_;
  qint64 size_;
  qint64 step_ = 1;
  qint64 next_ = 0;
};

// The length of a folder section (its empty line included) that ends where
// the header says the entries begin and has every line ended by CR LF, as
// this program writes it: copied line by line (as below) it would come out
// byte for byte the same, so it can go over as it stands. -1 for any other.
qint64 VerbatimFolderSection(QFile& in, qint64 entriesOffset) {
  const qint64 length = entriesOffset - 1 - kHeaderSize;
  if (length < 2 || kHeaderSize + length > in.size() || !in.seek(kHeaderSize)) return -1;
  constexpr qint64 kChunk = 1 << 20;
  QByteArray chunk;
  char before = '\n';  // the byte ahead of the chunk
  for (qint64 done = 0; done < length;) {
    chunk = in.read(std::min(kChunk, length - done));
    if (chunk.isEmpty()) return -1;
    const char* const b = chunk.constData();
    const char* const e = b + chunk.size();
    if (before == '\r' && *b != '\n') return -1;
    // Every LF has its CR before it, every CR its LF after it (a CR that ends
    // the chunk: the next chunk starts with it).
    for (const char* p = b; (p = static_cast<const char*>(std::memchr(p, '\n', size_t(e - p)))); ++p)
      if ((p > b ? p[-1] : before) != '\r') return -1;
    for (const char* p = b; (p = static_cast<const char*>(std::memchr(p, '\r', size_t(e - p)))); ++p)
      if (p + 1 < e && p[1] != '\n') return -1;
    before = e[-1];
    done += chunk.size();
  }
  // The last line is the empty one: the section ends in CR LF CR LF, or is
  // that empty line alone.
  char tail[4] = {};
  const qint64 tailLength = std::min<qint64>(length, 4);
  if (!in.seek(kHeaderSize + length - tailLength) || in.read(tail, tailLength) != tailLength) return -1;
  if (length == 2 ? std::memcmp(tail, "\r\n", 2) != 0 : std::memcmp(tail, "\r\n\r\n", 4) != 0) return -1;
  return length;
}

// The rewrite of a working file: its header read, the scratch file begun and
// the folder section copied. The section ends with the first empty line read
// once the header's entry offset is reached; the lines before it are copied
// as they are.
struct Rewrite {
  // The new file goes to 'into' (the working file itself unless given).
  Rewrite(Core& core, const QString& file, const QString& into = QString())
      : core(core), file(file), out(core, into.isEmpty() ? file : into), in(file) {}
  Core& core;
  QString file;
  CatalogRewriter out;
  QFile in;
  FileStamp stamp;
  qint64 size = 0;
  qint64 entryStart = 0;     // 0-based offset of the first entry line
  qint64 outEntryStart = 0;  // the same in the new file

  bool begin(QString* error) {
    const auto st = FileStamp::of(file, error);
    if (!st) return false;
    stamp = *st;
    const qint64 offset = ReadEntriesOffset(core, file, error);
    if (offset < 0) return false;
    if (!in.open(QIODevice::ReadOnly)) {
      if (error) *error = in.errorString();
      return false;
    }
    ::posix_fadvise(in.handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
    size = in.size();
    if (!out.begin(error)) return false;
    const qint64 verbatim = VerbatimFolderSection(in, offset);
    if (verbatim >= 0) {
      out.copyRange(in, kHeaderSize, verbatim - 2);
      out.endFolders();
      entryStart = kHeaderSize + verbatim;
      outEntryStart = kHeaderSize + verbatim;
      return true;
    }
    LineReader r(&in);
    entryStart = size;
    QByteArray line;
    if (r.seek(kHeaderSize)) {
      while (r.readLine(line)) {
        if (line.isEmpty() && r.pos() + 1 >= offset) {
          entryStart = r.pos();
          break;
        }
        out.writeEntryLine(line);
        outEntryStart += line.size() + 2;
      }
    }
    if (r.error()) {
      if (error) *error = in.errorString();
      out.abandon();
      return false;
    }
    // A section without its empty line gets one: entries never stick to folders.
    out.endFolders();
    outEntryStart += kHeaderSize + 2;
    return true;
  }

  // Completes the new file; the working file must still be what was read.
  bool commit(QString* error) {
    in.close();
    const auto now = FileStamp::of(file);
    if (!now || *now != stamp) {
      if (error) *error = QStringLiteral("the file was changed by another program meanwhile");
      out.abandon();
      return false;
    }
    return out.commit(error);
  }
  // Puts the new file in place of the working file.
  bool finish(QString* error) {
    if (!commit(error)) return false;
    UpdateEntriesOffset(core, file);
    return true;
  }
  void abandon() { out.abandon(); }
};

}  // namespace

EntryCommandResult DeleteEntries(Core& core, const QString& file, const QList<QByteArray>& selected) {
  EntryCommandResult res;
  const SelectedIdentities rows(selected);
  Rewrite rw(core, file);
  if (!rw.begin(&res.error)) return res;
  Progress progress(core, rw.size, 1);
  GatherWriter w(rw.out, rw.outEntryStart, /*background=*/true);
  // What changed, for the indexes of the file: lines taken out, line ends
  // that became CR LF.
  std::vector<LineEdit> edits;
  const bool read = RewriteTaggedBlocks(
      file, rw.entryStart, rw.size,
      [&](QByteArrayView line, qint64, QByteArrayView) -> quint32 {
        return line.size() >= kFolderIdLength && rows.matches(keyOfLine(line), line) ? kPicked : 0;
      },
      w,
      [&](const LineBlock& b, const MarkedLine& m) {
        if (m.tag == kPicked) {
          ++res.matched;
          edits.push_back(LineEdit{b.offset + m.at, m.next - m.at, 0});
        } else {
          if (!b.plainEnd(m)) edits.push_back(LineEdit{b.offset + m.at + m.length, m.next - m.at - m.length, 2});
          w.line(b, m);
        }
      },
      [&](const LineBlock& b) { progress.at(0, b.offset); }, &res.error);
  if (!read) {
    rw.abandon();
    return res;
  }
  core.ProgressValue = 0;
  res.ok = rw.finish(&res.error);
  if (res.ok) NoteEntryLinesRemoved(file, rw.stamp, std::move(edits));
  return res;
}

namespace {

// The lines of the target folder written so far, by identity: what a new
// line's duplicate check looks through, in the order they were written. The
// identity fields are kept (not the lines), so a check reads nothing back
// from the file unless it has to ask.
class WrittenTargetLines {
 public:
  struct Item {
    qint64 at;      // its line in the old file
    qint64 outAt;   // where it went in the new one
    const char* pieces;  // name, path, medium ID in the store, each with its length first
    qint32 older;   // the item written before it with the same identity key
    bool isNew;     // the old line with the target's ID
    bool gone = false;
  };
  explicit WrittenTargetLines(qsizetype expected) : newest_(expected) { items_.reserve(size_t(expected)); }
  void add(quint64 id, qint64 at, qint64 outAt, bool isNew, const Pieces& p) {
    const qint32 i = qint32(items_.size());
    items_.push_back({at, outAt, store(p), newest_.head(id), isNew});
    newest_.setHead(id, i);
  }
  // The items with the key, oldest first.
  const std::vector<qint32>& withKey(quint64 id) {
    found_.clear();
    for (qint32 i = newest_.head(id); i >= 0; i = items_[size_t(i)].older) found_.push_back(i);
    std::reverse(found_.begin(), found_.end());
    return found_;
  }
  Item& item(qint32 i) { return items_[size_t(i)]; }
  static Pieces pieces(const Item& item) {
    Pieces p;
    const char* at = item.pieces;
    for (QByteArrayView* v : {&p.name, &p.path, &p.medium}) {
      qint32 n = 0;
      std::memcpy(&n, at, sizeof n);
      *v = QByteArrayView(at + sizeof n, n);
      at += sizeof n + size_t(n);
    }
    return p;
  }

 private:
  // The fields go into blocks that never move once written.
  const char* store(const Pieces& p) {
    const size_t need = 3 * sizeof(qint32) + size_t(p.name.size() + p.path.size() + p.medium.size());
    if (blocks_.empty() || blockUsed_ + need > blockSize_) {
      blockSize_ = std::max<size_t>(need, 2 << 20);
      blocks_.emplace_back(blockSize_);
      blockUsed_ = 0;
    }
    char* start = blocks_.back().data() + blockUsed_;
    char* out = start;
    for (QByteArrayView v : {p.name, p.path, p.medium}) {
      const qint32 n = qint32(v.size());
      std::memcpy(out, &n, sizeof n);
      if (n) std::memcpy(out + sizeof n, v.data(), size_t(n));
      out += sizeof n + size_t(n);
    }
    blockUsed_ += need;
    return start;
  }
  LargeVector<Item> items_;
  std::vector<LargeBuffer> blocks_;
  size_t blockSize_ = 0, blockUsed_ = 0;
  KeyChains newest_;
  std::vector<qint32> found_;
};

// Copies a finished catalog without the lines at the given offsets (sorted)
// into the file, through the usual scratch file. 'from' is a scratch result
// itself: once it has been read it is removed.
bool dropLines(Core& core, const QString& from, qint64 entryStart, const LargeVector<qint64>& drop, const QString& file,
               QString* error) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) {
    if (error) *error = in.errorString();
    return false;
  }
  CatalogRewriter out(core, file);
  if (!out.begin(error)) return false;
  // The folder section, up to the empty line that ends it, as it is.
  if (!in.seek(kHeaderSize)) {
    if (error) *error = in.errorString();
    out.abandon();
    return false;
  }
  const QByteArray folders = in.read(entryStart - kHeaderSize - 2);
  if (folders.size() != entryStart - kHeaderSize - 2) {
    if (error) *error = in.errorString();
    out.abandon();
    return false;
  }
  if (!folders.isEmpty()) out.writeEntryLine(QByteArrayView(folders).chopped(2));
  out.endFolders();
  in.close();
  GatherWriter w(out, entryStart, /*background=*/true);
  const bool read = RewriteTaggedBlocks(
      from, entryStart, QFileInfo(from).size(),
      [&](QByteArrayView, qint64 at, QByteArrayView) -> quint32 {
        return std::binary_search(drop.begin(), drop.end(), at) ? kPicked : 0;
      },
      w,
      [&](const LineBlock& b, const MarkedLine& m) {
        if (m.tag != kPicked) w.line(b, m);
      },
      {}, error);
  if (!read) {
    out.abandon();
    return false;
  }
  // Read to its end: the first result goes before the new file is put in
  // place, so that its space counts as free if that fails for want of it.
  QFile::remove(from);
  return out.commit(error);
}

}  // namespace

EntryCommandResult CopyMoveEntries(Core& core, const QString& file, const QList<QByteArray>& selected,
                                   EntryAction action, const QString& targetId) {
  EntryCommandResult res;
  core.DuplicateMode.clear();
  const QByteArray target = targetId.toUtf8();
  const std::optional<FolderKey> targetKey = FolderKeyOf(target);
  if (!targetKey || ReplaceControlChars(targetId) != targetId) {
    res.error = QStringLiteral("the target folder's ID \"%1\" is not an ID of 8 characters").arg(targetId);
    return res;
  }
  const bool copy = action == EntryAction::Copy;
  const SelectedIdentities rows(selected);
  // The pass writes every line it decides to keep at once. An older duplicate
  // that the user has overwritten may already be written by then: such lines
  // are noted and left out afterwards, in a second pass over the result that
  // only runs when there are any.
  const QString firstResult = core.file(QStringLiteral("tempfil2.tmp"));
  Rewrite rw(core, file, firstResult);
  // The first result is a new file: what it needs is the working file and
  // the lines a copy adds (a move changes only their IDs).
  qint64 added = 0;
  if (copy)
    for (const QByteArray& l : selected) added += l.size() + 2;
  rw.out.setSizeEstimate(QFileInfo(file).size() + added);
  if (!rw.begin(&res.error)) return res;
  Progress progress(core, rw.size, 1);
  QFile lookup(file);  // reads older lines back when the user is asked about them
  if (!lookup.open(QIODevice::ReadOnly)) {
    res.error = lookup.errorString();
    rw.abandon();
    return res;
  }

  WrittenTargetLines written(selected.size() + 1024);
  LargeVector<qint64> dropped;  // offsets in the first result of older duplicates that go
  auto lineOf = [&](const WrittenTargetLines::Item& item) {
    QByteArray l;
    ReadLineAt(lookup, item.at, l);
    if (item.isNew) l.replace(0, kFolderIdLength, target);
    return l;
  };
  // The duplicate check of one new line (the source line with the target's
  // ID): true when it is to be written.
  auto check = [&](QByteArrayView source, const Pieces& pieces, quint64 id) {
    bool answer = true;
    // The new line as a whole is made only when it is compared as text or
    // shown in the question.
    QByteArray newLine;
    const auto wholeNewLine = [&]() -> const QByteArray& {
      if (newLine.isEmpty()) newLine = target + source.sliced(kFolderIdLength).toByteArray();
      return newLine;
    };
    const bool asciiPieces = isAscii(pieces.name) && isAscii(pieces.path) && isAscii(pieces.medium);
    for (qint32 i : written.withKey(id)) {
      WrittenTargetLines::Item& item = written.item(i);
      if (item.gone) continue;
      const Pieces old = WrittenTargetLines::pieces(item);
      QByteArray oldLine;
      if (!(asciiPieces && old.name == pieces.name && old.path == pieces.path && old.medium == pieces.medium)) {
        oldLine = lineOf(item);
        if (!SameEntry(oldLine, wholeNewLine())) continue;  // only the hash was equal
      }
      const bool standing = core.DuplicateMode == kKeepAll || core.DuplicateMode == kDelAll;
      if (oldLine.isEmpty() && !standing) oldLine = lineOf(item);  // the question shows it
      const QString act = SettleDuplicate(core, oldLine, standing ? QByteArrayView() : wholeNewLine());
      if (act == kDelOld || act == kDelAll) {
        item.gone = true;
        dropped.push_back(item.outAt);
        ++res.oldRemoved;
        if (item.isNew) --res.newLines;
        return true;  // one older duplicate at most goes per new line
      }
      answer = false;
      if (act == kKeepAll) break;
    }
    return answer;
  };

  enum : quint32 { kSelected = 1, kInTarget = 2 };
  GatherWriter w(rw.out, rw.outEntryStart, /*background=*/true);
  const auto decide = [&](const LineBlock& b, const MarkedLine& m) {
    const QByteArrayView line = b.line(m);
    const qint64 at = b.offset + m.at;
    if (m.tag == 0) {
      w.line(b, m);  // only its line end changes
      return;
    }
    const bool matched = m.tag & kSelected;
    const bool inTarget = m.tag & kInTarget;
    if (matched) ++res.matched;
    const Pieces pieces = piecesOf(line);
    const quint64 id = m.key;
    if (!matched || inTarget) {
      // An entry of the target stays where it is: unselected, or copied
      // or moved into its own folder.
      written.add(id, at, w.line(b, m), false, pieces);
      return;
    }
    if (copy) w.line(b, m);
    if (check(line, pieces, id)) {
      written.add(id, at, w.line(b, m, target, kFolderIdLength), true, pieces);
      ++res.newLines;
    } else {
      ++res.refused;
    }
  };
  const bool read = RewriteTaggedBlocks(
      file, rw.entryStart, rw.size,
      [&](QByteArrayView line, qint64, QByteArrayView) -> LineTag {
        if (line.size() < kFolderIdLength) return 0;
        const FolderKey folder = keyOfLine(line);
        const quint32 tag =
            (rows.matches(folder, line) ? quint32(kSelected) : 0u) | (folder == *targetKey ? quint32(kInTarget) : 0u);
        // The identity it has in the target: the duplicate check's key.
        return tag ? LineTag(tag, identityKey(*targetKey, piecesOf(line))) : LineTag();
      },
      w, decide, [&](const LineBlock& b) { progress.at(0, b.offset); }, &res.error);
  if (!read) {
    rw.abandon();
    return res;
  }
  lookup.close();
  core.ProgressValue = 0;
  if (!rw.commit(&res.error)) return res;
  if (dropped.empty()) {
    res.ok = ReplaceFile(firstResult, file, &res.error);
  } else {
    std::sort(dropped.begin(), dropped.end());
    res.ok = dropLines(core, firstResult, rw.outEntryStart, dropped, file, &res.error);
  }
  QFile::remove(firstResult);
  core.part<EntryIndexCache>().invalidate(file);
  if (res.ok) UpdateEntriesOffset(core, file);
  return res;
}

}  // namespace zuv
