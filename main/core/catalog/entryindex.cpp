#include "catalog/entryindex.h"
#include "catalog/filestamp.h"

#include "catalog/catalog.h"
#include "catalog/entryreader.h"
#include "text/text.h"

#include <QDir>
#include <QFileInfo>
#include <QHashFunctions>

#include <cerrno>
#include <algorithm>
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
  if (line.size() <= kFolderIdLength) return id;
  const char* base = line.data();
  const char* end = base + line.size();
  // The separator that opens field 1: normally byte 9.
  const char* p = static_cast<const char*>(std::memchr(base + kFolderIdLength, kFieldSeparator, size_t(end - base - kFolderIdLength)));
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

// One system call: the check runs before every added entry. Any write through
// any path changes the stamp (in-process writers also say so through
// invalidate()).
bool stampOfFile(const QString& file, FileStamp& s, QString* error) {
  const auto st = FileStamp::of(file, error);
  if (!st) return false;
  s = *st;
  return true;
}

QString keyOf(const QString& file) { return QDir::cleanPath(QFileInfo(file).absoluteFilePath()); }

constexpr int kMaxIndexedFiles = 8;

}  // namespace

// Identity hash -> the entry lines with that hash. Lines whose hashes agree
// in their upper 32 bits share one slot and form a chain (callers compare the
// real lines anyway), so a file full of equal entries still builds in linear
// time and a slot takes 8 bytes.
struct EntryIndexCache::FileIndex {
  struct Slot {
    quint32 tag = 0;  // 0: free
    qint32 head = -1;
  };
  struct Rec {
    qint64 offset;  // -1 once removed
    qint32 next;    // the chain runs from the newest line to the oldest
    quint32 low;    // the low half of the hash: where the chain's slot lies
  };

  static quint32 tagOf(quint64 h) {
    const quint32 t = quint32(h >> 32);
    return t ? t : 1;
  }

  FileStamp stamp;
  qint64 entriesStart = 0;
  bool endsWithLineEnd = true;  // an append starts a line of its own
  bool broken = false;
  QString error;
  std::vector<Slot> slots;
  std::vector<Rec> recs;
  size_t used = 0;

  void clear(size_t expectedLines) {
    size_t cap = 1024;
    while (cap * 7 < expectedLines * 10) cap <<= 1;
    slots.assign(cap, Slot());
    recs.clear();
    recs.reserve(expectedLines);
    used = 0;
  }

  Slot& slotFor(quint32 tag, quint32 low) {
    const size_t mask = slots.size() - 1;
    size_t i = size_t(low) & mask;
    while (slots[i].tag != 0 && slots[i].tag != tag) i = (i + 1) & mask;
    return slots[i];
  }
  Slot& slotFor(quint64 h) { return slotFor(tagOf(h), quint32(h)); }

  const Slot* lookup(quint64 h) const {
    const size_t mask = slots.size() - 1;
    const quint32 tag = tagOf(h);
    for (size_t i = size_t(quint32(h)) & mask; slots[i].tag != 0; i = (i + 1) & mask)
      if (slots[i].tag == tag) return &slots[i];
    return nullptr;
  }

  void grow() {
    std::vector<Slot> old;
    old.swap(slots);
    slots.assign(old.size() * 2, Slot());
    for (const Slot& s : old)
      if (s.tag != 0) slotFor(s.tag, recs[size_t(s.head)].low) = s;
  }

  void insert(quint64 h, qint64 offset) {
    if ((used + 1) * 10 > slots.size() * 7) grow();
    Slot& s = slotFor(h);
    const qint32 r = qint32(recs.size());
    recs.push_back({offset, s.tag ? s.head : -1, quint32(h)});
    if (s.tag == 0) {
      s.tag = tagOf(h);
      ++used;
    }
    s.head = r;
  }

  void remove(quint64 h, qint64 offset) {
    Slot& s = slotFor(h);
    if (s.tag == 0) return;
    qint32 prev = -1;
    for (qint32 r = s.head; r >= 0; prev = r, r = recs[size_t(r)].next) {
      if (recs[size_t(r)].offset != offset) continue;
      const qint32 next = recs[size_t(r)].next;
      if (prev >= 0) {
        recs[size_t(prev)].next = next;
      } else if (next >= 0) {
        s.head = next;
      } else {
        recs[size_t(r)].offset = -1;  // keep the slot: its chain may grow again
        return;
      }
      recs[size_t(r)].offset = -1;
      return;
    }
  }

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
  FileStamp now;
  return stampOfFile(file, now, nullptr) && now == ix->stamp;
}

EntryIndexCache::FileIndex* EntryIndexCache::fresh(const QString& file, QString* error) {
  const QString key = keyOf(file);
  FileStamp now;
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
  ix->stamp = now;
  QByteArray header;
  {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
      if (error) *error = f.errorString();
      return nullptr;
    }
    header = f.read(kHeaderSize);
  }
  qint64 start = 0;
  if (!LocateEntrySection(header, &start, &why)) {
    ix->broken = true;
    ix->error = why;
  } else {
    ix->entriesStart = start;
    ix->clear(start < now.size ? size_t((now.size - start) / 160) : 0);
    if (start < now.size) {
      qint64 lastEnd = -1;
      const bool read = ForEachFileLine(
          file, start,
          [&](QByteArrayView line, qint64 at) {
            ix->insert(EntryIdentityHash(line), at);
            lastEnd = at + line.size();
            return true;
          },
          &why);
      if (!read) {
        if (error) *error = why;
        return nullptr;
      }
      ix->endsWithLineEnd = lastEnd < now.size;
    }
    // Changed while it was read: usable for this question, never trusted later.
    FileStamp after;
    if (!stampOfFile(file, after, nullptr) || after != now) ix->stamp.size = -2;
  }
  files_.prepend({key, ix});
  while (files_.size() > kMaxIndexedFiles) files_.removeLast();
  return ix.get();
}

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
  if (const FileIndex::Slot* s = ix->lookup(EntryIdentityHash(line))) {
    for (qint32 r = s->head; r >= 0; r = ix->recs[size_t(r)].next)
      if (ix->recs[size_t(r)].offset >= 0) out.append(ix->recs[size_t(r)].offset);
    // The chain runs newest first; the check goes through the file in order.
    std::reverse(out.begin(), out.end());
  }
  return true;
}

void EntryIndexCache::appended(const QString& file, const QByteArray& line, qint64 at) {
  FileIndex* ix = find(keyOf(file));
  if (!ix) return;
  FileStamp now;
  // The index saw the file up to 'at'; anything else means someone else
  // wrote. A file whose last line had no line end got the new line glued to
  // it: that line does not start at 'at', so the file must be read again.
  if (ix->stamp.size != at || !ix->endsWithLineEnd || !stampOfFile(file, now, nullptr) || now.device != ix->stamp.device ||
      now.inode != ix->stamp.inode || now.size < at + line.size()) {
    invalidate(file);
    return;
  }
  if (!ix->broken && at >= ix->entriesStart) ix->insert(EntryIdentityHash(line), at);
  ix->endsWithLineEnd = now.size > at + line.size();
  ix->stamp = now;
}

void EntryIndexCache::removed(const QString& file, QByteArrayView line, qint64 at, qint64 length) {
  FileIndex* ix = find(keyOf(file));
  if (!ix) return;
  FileStamp now;
  if (ix->broken || !stampOfFile(file, now, nullptr) || now.size != ix->stamp.size - length) {
    invalidate(file);
    return;
  }
  ix->remove(EntryIdentityHash(line), at);
  ix->shift(at, length);
  if (at + length == ix->stamp.size) ix->endsWithLineEnd = true;
  ix->stamp = now;
}

}  // namespace zuv
