/*
 * Looks up the lines of a catalog file that may hold a given entry, without scanning the file each
 * time. For a file in use it keeps a table from the hash of an entry's identity fields to the byte
 * offsets of its lines, with a stamp of the file as the table knows it. A lookup rebuilds the
 * table when the stamp no longer fits the disk. After its own write, a caller reports the change
 * through appended or removed, which patch the table and renew the stamp. A hash match is only a
 * candidate; SameEntry compares the fields themselves.
 */
#include "zuv/entryindex.h"

#include "zuv/catalog.h"
#include "zuv/entryreader.h"
#include "zuv/lineio.h"
#include "zuv/text.h"

#include <QDir>
#include <QFileInfo>
#include <QHashFunctions>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuv {

// --- identity --------------------------------------------------------------

EntryIdentity SplitEntryIdentity(QByteArrayView line) {
  EntryIdentity id;
  id.folderId = Sub(line, 0, kFolderIdLength);
  id.utf8 = IsValidUtf8(line);
  // Without this return, a line shorter than the ID would make the length given to memchr
  // negative, which as a size_t is huge.
  if (line.size() <= kFolderIdLength) return id;
  const char* base = line.data();
  const char* end = base + line.size();
  // The separator that opens field 1: normally byte 9.
  const char* p = static_cast<const char*>(std::memchr(base + kFolderIdLength, kFieldSeparator, size_t(end - base - kFolderIdLength)));
  // Indexed by field number; null marks fields that are skipped. Fields a short line lacks stay
  // empty.
  QByteArrayView* wanted[8] = {nullptr, &id.name, &id.size, &id.path, &id.mediumId, nullptr, nullptr, &id.date};
  for (int n = 1; n <= 7 && p; ++n) {
    const char* start = p + 1;
    const char* next = static_cast<const char*>(std::memchr(start, kFieldSeparator, size_t(end - start)));
    const char* stop = next ? next : end;
    if (wanted[n]) *wanted[n] = QByteArrayView(start, stop - start);
    p = next;
  }
  return id;
}

namespace {

constexpr quint64 kMix = 0x9E3779B97F4A7C15ULL;

quint64 mixIn(quint64 h, QByteArrayView piece) {
  const size_t p = qHashBits(piece.data(), size_t(piece.size()), size_t(h));
  return (h ^ quint64(p)) * kMix + quint64(piece.size());
}

// The identity fields as UTF-8 text: the line's own bytes when it is UTF-8,
// converted from Windows-1252 otherwise.
QByteArray asUtf8(QByteArrayView field, bool utf8) {
  return utf8 ? field.toByteArray() : DecodeWindows1252(field).toUtf8();
}

// Size and date are left out, so lines differing only there share a hash. Whatever SameEntry calls
// equal must hash alike here, or lookups would miss lines.
quint64 identityHash(const EntryIdentity& id) {
  quint64 h = mixIn(0x5A55u, id.folderId);
  if (id.utf8) {
    h = mixIn(h, id.name);
    h = mixIn(h, id.path);
    h = mixIn(h, id.mediumId);
  } else {
    h = mixIn(h, asUtf8(id.name, false));
    h = mixIn(h, asUtf8(id.path, false));
    h = mixIn(h, asUtf8(id.mediumId, false));
  }
  // 0 marks a free slot in the table below.
  return h ? h : 1;
}

// The same text may be stored in two encodings: ü is the byte FC in Windows-1252 but C3 BC in
// UTF-8, so such a pair is converted before comparing.
bool sameField(QByteArrayView a, bool aUtf8, QByteArrayView b, bool bUtf8) {
  if (aUtf8 == bUtf8) return a == b;
  return asUtf8(a, aUtf8) == asUtf8(b, bUtf8);
}

}  // namespace

bool SameEntry(QByteArrayView a, QByteArrayView b) {
  const EntryIdentity x = SplitEntryIdentity(a);
  const EntryIdentity y = SplitEntryIdentity(b);
  return x.folderId == y.folderId && sameField(x.name, x.utf8, y.name, y.utf8) &&
         sameField(x.path, x.utf8, y.path, y.utf8) && sameField(x.mediumId, x.utf8, y.mediumId, y.utf8);
}

quint64 EntryIdentityHash(QByteArrayView line) { return identityHash(SplitEntryIdentity(line)); }

// --- file state ------------------------------------------------------------

namespace {

// What the file looks like: any write through any path changes one of these.
struct Stamp {
  quint64 dev = 0, ino = 0;
  qint64 size = -1;
  qint64 mtimeNs = 0, ctimeNs = 0;
  QByteArray header;
  bool operator==(const Stamp& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs &&
           header == o.header;
  }
};

void fromStat(const struct stat& st, Stamp& s) {
  s.dev = quint64(st.st_dev);
  s.ino = quint64(st.st_ino);
  s.size = qint64(st.st_size);
  s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

bool stampOfHandle(int fd, Stamp& s) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  fromStat(st, s);
  char h[kHeaderSize];
  const ssize_t got = ::pread(fd, h, kHeaderSize, 0);
  if (got < 0) return false;
  s.header = QByteArray(h, int(got));
  return true;
}

bool stampOfFile(const QString& file, Stamp& s, QString* error) {
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  const bool ok = stampOfHandle(fd, s);
  if (!ok && error) *error = QString::fromLocal8Bit(std::strerror(errno));
  ::close(fd);
  return ok;
}

// The byte at 'pos' of the file, or -1.
int byteAt(const QString& file, qint64 pos) {
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  unsigned char c = 0;
  const ssize_t got = ::pread(fd, &c, 1, off_t(pos));
  ::close(fd);
  return got == 1 ? int(c) : -1;
}

// Symbolic links are not resolved, so two paths to one file get separate tables, each checked by
// its own stamp.
QString keyOf(const QString& file) { return QDir::cleanPath(QFileInfo(file).absoluteFilePath()); }

constexpr int kMaxIndexedFiles = 8;

}  // namespace

// Identity hash -> the entry lines with that hash, in file order. Lines with
// the same hash share one slot and form a chain, so a file full of equal
// entries still builds in linear time.
struct EntryIndexCache::FileIndex {
  // head and tail are positions in recs. A slot keeps its hash even when its chain becomes empty,
  // because freeing it would cut off probes that passed over it.
  struct Slot {
    quint64 hash = 0;  // 0: free
    qint32 head = -1, tail = -1;
  };
  struct Rec {
    qint64 offset;  // -1 once removed
    qint32 next;
  };

  Stamp stamp;
  qint64 entriesStart = 0;
  // Set when the entry section could not be located. There are then no slots, so lookup, insert
  // and remove must not be called.
  bool broken = false;
  QString error;
  std::vector<Slot> slots;
  std::vector<Rec> recs;
  size_t used = 0;

  // The capacity is a power of two, as the masks below need, and at least twice the expected
  // lines: 3000 lines give 8192 slots.
  void clear(size_t expectedLines) {
    size_t cap = 1024;
    while (cap < expectedLines * 2) cap <<= 1;
    slots.assign(cap, Slot());
    recs.clear();
    used = 0;
  }

  // Returns the slot holding h or the free slot where it belongs. The probe ends because insert
  // keeps some slots free.
  Slot& slotFor(quint64 h) {
    const size_t mask = slots.size() - 1;
    size_t i = size_t(h) & mask;
    while (slots[i].hash != 0 && slots[i].hash != h) i = (i + 1) & mask;
    return slots[i];
  }

  const Slot* lookup(quint64 h) const {
    const size_t mask = slots.size() - 1;
    size_t i = size_t(h) & mask;
    while (slots[i].hash != 0) {
      if (slots[i].hash == h) return &slots[i];
      i = (i + 1) & mask;
    }
    return nullptr;
  }

  void grow() {
    std::vector<Slot> old;
    old.swap(slots);
    slots.assign(old.size() * 2, Slot());
    for (const Slot& s : old)
      if (s.hash != 0) slotFor(s.hash) = s;
  }

  void insert(quint64 h, qint64 offset) {
    // Growing comes before slotFor, as it would invalidate the reference. With 1024 slots it
    // happens once 716 are used: 7170 exceeds 7168.
    if ((used + 1) * 10 > slots.size() * 7) grow();
    Slot& s = slotFor(h);
    const qint32 r = qint32(recs.size());
    recs.push_back({offset, -1});
    if (s.hash == 0) {
      s.hash = h;
      ++used;
    }
    if (s.tail >= 0)
      recs[size_t(s.tail)].next = r;
    else
      s.head = r;
    s.tail = r;
  }

  void remove(quint64 h, qint64 offset) {
    Slot& s = slotFor(h);
    if (s.hash == 0) return;
    qint32 prev = -1;
    for (qint32 r = s.head; r >= 0; prev = r, r = recs[size_t(r)].next) {
      if (recs[size_t(r)].offset != offset) continue;
      const qint32 next = recs[size_t(r)].next;
      if (prev >= 0)
        recs[size_t(prev)].next = next;
      else
        s.head = next;
      if (s.tail == r) s.tail = prev;
      // The record stays in recs as a dead one, because erasing it would renumber the records
      // behind it.
      recs[size_t(r)].offset = -1;
      return;
    }
  }

  // Cutting 50 bytes at 1000 moves the line at 1050 to 1000. Removed records hold -1 and are not
  // touched.
  void shift(qint64 after, qint64 delta) {
    for (Rec& r : recs)
      if (r.offset > after) r.offset -= delta;
  }
};

EntryIndexCache::EntryIndexCache() = default;
EntryIndexCache::~EntryIndexCache() = default;

EntryIndexCache::FileIndex* EntryIndexCache::find(const QString& key) {
  for (qsizetype i = 0; i < files_.size(); ++i) {
    if (files_[i].first != key) continue;
    // The list is kept in order of last use, so fresh drops the longest unused file from its end.
    if (i > 0) files_.move(i, 0);
    return files_[0].second.get();
  }
  return nullptr;
}

void EntryIndexCache::invalidate(const QString& file) {
  const QString key = keyOf(file);
  for (qsizetype i = 0; i < files_.size(); ++i)
    if (files_[i].first == key) {
      files_.removeAt(i);
      return;
    }
}

bool EntryIndexCache::isCurrent(const QString& file) {
  FileIndex* ix = find(keyOf(file));
  if (!ix) return false;
  Stamp now;
  return stampOfFile(file, now, nullptr) && now == ix->stamp;
}

EntryIndexCache::FileIndex* EntryIndexCache::fresh(const QString& file, QString* error) {
  const QString key = keyOf(file);
  Stamp now;
  QString why;
  if (!stampOfFile(file, now, &why)) {
    invalidate(file);
    if (error) *error = why;
    return nullptr;
  }
  if (FileIndex* ix = find(key); ix && ix->stamp == now) return ix;
  invalidate(file);

  // Build: one pass over the entry section, every line counted (also short
  // ones, as the check itself counts them).
  auto ix = std::make_shared<FileIndex>();
  ++builds_;
  MappedFile m;
  // The stamp comes from the handle being mapped and is taken before the scan, so a write during
  // the scan leaves an outdated stamp and the next call rebuilds.
  if (!m.open(file, &why) || !stampOfHandle(m.handle(), ix->stamp)) {
    if (error) *error = why.isEmpty() ? QString::fromLocal8Bit(std::strerror(errno)) : why;
    return nullptr;
  }
  const QByteArrayView data = m.bytes();
  qint64 start = 0;
  if (!LocateEntrySection(data, &start, &why)) {
    // A damaged file is cached too: its error is repeated without another parse until the stamp
    // changes.
    ix->broken = true;
    ix->error = why;
  } else if (start < data.size()) {
    ix->entriesStart = start;
    // 160 bytes per line is only an estimate for the starting size: 16,000,000 bytes make room for
    // 100,000 lines, and insert grows the table if there are more.
    ix->clear(size_t((data.size() - start) / 160));
    ForEachLine(data, qsizetype(start), [&](QByteArrayView line, qsizetype at) {
      ix->insert(EntryIdentityHash(line), qint64(at));
      return true;
    });
  } else {
    ix->entriesStart = start;
    ix->clear(0);
  }
  files_.prepend({key, ix});
  while (files_.size() > kMaxIndexedFiles) files_.removeLast();
  return ix.get();
}

// Offsets come in file order; success with an empty 'out' means that no line matches. newFailure
// is true for a file that cannot be read and for damage found by this call, and false when damage
// already known is met again.
bool EntryIndexCache::candidates(const QString& file, QByteArrayView line, QList<qint64>& out, QString* error,
                                 bool* newFailure) {
  out.clear();
  if (newFailure) *newFailure = false;
  const int before = builds_;
  FileIndex* ix = fresh(file, error);
  if (!ix) {
    if (newFailure) *newFailure = true;
    return false;
  }
  if (ix->broken) {
    if (error) *error = ix->error;
    if (newFailure) *newFailure = builds_ != before;
    return false;
  }
  if (const FileIndex::Slot* s = ix->lookup(EntryIdentityHash(line)))
    for (qint32 r = s->head; r >= 0; r = ix->recs[size_t(r)].next) out.append(ix->recs[size_t(r)].offset);
  return true;
}

// Call this after the line is written, with 'at' the file size before it. The times are not
// compared, since the write itself changed them.
void EntryIndexCache::appended(const QString& file, const QByteArray& line, qint64 at) {
  FileIndex* ix = find(keyOf(file));
  if (!ix) return;
  Stamp now;
  // The index saw the file up to 'at'; anything else means someone else wrote.
  if (ix->stamp.size != at || !stampOfFile(file, now, nullptr) || now.dev != ix->stamp.dev ||
      now.ino != ix->stamp.ino || now.header != ix->stamp.header || now.size < at + line.size()) {
    invalidate(file);
    return;
  }
  // A file whose last line had no line end got the new line glued to it:
  // the line on disk does not start at 'at', so the index must be rebuilt.
  if (at > 0) {
    const int before = byteAt(file, at - 1);
    if (before != '\n' && before != '\r') {
      invalidate(file);
      return;
    }
  }
  if (!ix->broken && at >= ix->entriesStart) ix->insert(EntryIdentityHash(line), at);
  ix->stamp = now;
}

// 'length' must include the line end, since the file has to have shrunk by exactly that much: 5000
// bytes less 120 must leave 4880.
void EntryIndexCache::removed(const QString& file, QByteArrayView line, qint64 at, qint64 length) {
  FileIndex* ix = find(keyOf(file));
  if (!ix) return;
  Stamp now;
  if (ix->broken || !stampOfFile(file, now, nullptr) || now.size != ix->stamp.size - length) {
    invalidate(file);
    return;
  }
  ix->remove(EntryIdentityHash(line), at);
  ix->shift(at, length);
  ix->stamp = now;
}

}  // namespace zuv
