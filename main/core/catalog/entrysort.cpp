#include "catalog/entrysort.h"

#include "catalog/catalog.h"
#include "catalog/entrydisplay.h"
#include "memory/largememory.h"
#include "parallel/threadpool.h"
#include "catalog/contenttypes.h"
#include "settings/options.h"
#include "files/linesplitter.h"
#include "text/text.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace zuv {

namespace {

// Reading lines for sort keys: a block that stays in the processor's cache
// while its keys are taken.
constexpr qint64 kSortBlock = 256 << 10;

bool IsAscii(QByteArrayView b) {
  for (char c : b)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Sort keys of 24 bytes: the first 16 bytes of each folded text held in the
// key itself (most comparisons end there), and either the text's length (up
// to 16) or, for longer texts, which of the arena's kept tails it has. Only
// the bytes of long texts from 16 on are copied, into blocks that never move.
class KeyArena {
 public:
  struct Key {
    quint64 p0, p1;  // bytes 0..15, big-endian, zero-padded
    quint32 entry;
    quint32 rest;    // the length when at most 16, else kShortest + tail number
  };
  static constexpr quint32 kShortest = 17;
  struct Tail {
    const char* bytes;  // bytes from 16 on
    quint32 length;     // the whole text's length
  };
  // Appends a text folded to lower case.
  void addFolded(QStringView text, quint32 entry, LargeVector<Key>& keys) {
    if (text.isEmpty()) return add({}, entry, keys);
    const QByteArray folded = text.toString().toCaseFolded().toUtf8();
    add(folded, entry, keys);
  }
  void addAsciiFolded(QByteArrayView b, quint32 entry, LargeVector<Key>& keys) {
    unsigned char head[16] = {};
    const size_t n = std::min<size_t>(size_t(b.size()), 16);
    for (size_t i = 0; i < n; ++i) head[i] = Lower(b[qsizetype(i)]);
    char* tail = nullptr;
    if (b.size() > 16) {
      tail = room(size_t(b.size()) - 16);
      for (qsizetype i = 16; i < b.size(); ++i) tail[i - 16] = char(Lower(b[i]));
    }
    finish(head, tail, size_t(b.size()), entry, keys);
  }
  void add(QByteArrayView b, quint32 entry, LargeVector<Key>& keys) {
    unsigned char head[16] = {};
    if (!b.isEmpty()) std::memcpy(head, b.data(), std::min<size_t>(size_t(b.size()), 16));
    char* tail = nullptr;
    if (b.size() > 16) {
      tail = room(size_t(b.size()) - 16);
      std::memcpy(tail, b.data() + 16, size_t(b.size()) - 16);
    }
    finish(head, tail, size_t(b.size()), entry, keys);
  }
  const Tail& tail(quint32 rest) const { return tails_[rest - kShortest]; }

 private:
  static unsigned char Lower(char c) { return static_cast<unsigned char>((c >= 'A' && c <= 'Z') ? char(c + 32) : c); }
  char* room(size_t n) {
    if (blocks_.empty() || used_ + n > blockSize_) {
      const size_t size = std::max(n, kArenaBlock);
      blocks_.emplace_back(size);
      blockSize_ = size;
      used_ = 0;
    }
    char* p = blocks_.back().data() + used_;
    used_ += n;
    return p;
  }
  void finish(const unsigned char* head, const char* tail, size_t len, quint32 entry, LargeVector<Key>& keys) {
    quint64 w0, w1;
    std::memcpy(&w0, head, 8);
    std::memcpy(&w1, head + 8, 8);
    quint32 rest = quint32(len);
    if (len > 16) {
      rest = kShortest + quint32(tails_.size());
      tails_.push_back(Tail{tail, quint32(len)});
    }
    keys.push_back(Key{qFromBigEndian(w0), qFromBigEndian(w1), entry, rest});
  }
  // Blocks of large memory: what a sort of a big catalog leaves behind goes
  // to the keeper of freed memory, not to the sorting threads' heaps.
  static constexpr size_t kArenaBlock = 2 << 20;
  std::vector<LargeBuffer> blocks_;
  LargeVector<Tail> tails_;
  size_t blockSize_ = 0;
  size_t used_ = 0;
};

QString DecodePiece(QByteArrayView line, QByteArrayView piece) {
  return IsUtf8(line) ? QString::fromUtf8(piece) : DecodeWindows1252(piece);
}

// Display texts that depend on little of the line are worked out once per
// distinct input during one sort: content types by stored type and file
// extension, tracks and years by their stored text.
struct SortMemo {
  QHash<QByteArray, QByteArray> byInput;
};

// What decides an entry's derived content type: the stored type and the
// name's ending from its last ".", "\" or "/" (its extension).
QByteArray ContentTypeInput(QByteArrayView type, QByteArrayView name) {
  qsizetype cut = -1;
  for (qsizetype i = name.size() - 1; i >= 0; --i)
    if (name[i] == '.' || name[i] == '\\' || name[i] == '/') {
      cut = i;
      break;
    }
  QByteArray key = type.toByteArray();
  key += '\x01';
  if (cut >= 0) key += name.sliced(cut);
  else key += '\x02';  // no extension at all
  return key;
}

// The piece k of the entry line at the start of span (as EntryPiece gives
// it), looking no further into the span than that piece: the span may run on
// past the line's end.
QByteArrayView PieceOfSpan(QByteArrayView span, int k) {
  const char* p = span.data();
  const char* const end = p + span.size();
  auto stop = [](char c) { return c == kFieldSeparator || c == '\r' || c == '\n'; };
  for (qsizetype i = 0; i < kFolderIdLength; ++i, ++p)
    if (p == end || *p == '\r' || *p == '\n') return QByteArrayView(p, 0);  // no pieces at all
  for (int i = 0; i < k; ++i) {
    const char* s = p;
    while (s < end && !stop(*s)) ++s;
    if (s == end || *s != kFieldSeparator) break;  // fewer pieces: the last one
    p = s + 1;
  }
  const char* e = p;
  while (e < end && !stop(*e)) ++e;
  return QByteArrayView(p, e - p);
}

// Adds the key of the entry whose line begins the span (which may run on
// into the following lines).
void AddSortKey(KeyArena& arena, LargeVector<KeyArena::Key>& keys, QByteArrayView span, quint32 entry,
                int column, const Options& options, SortMemo& memo) {
  const QByteArrayView stored = PieceOfSpan(span, column + 1);
  // Most columns need no more of the line than the piece itself; the others
  // cut the whole line once.
  QByteArrayView cut;
  bool isCut = false;
  auto lineOf = [&] {
    if (!isCut) cut = CutAtLineEnd(span), isCut = true;
    return cut;
  };
  auto memoized = [&](const QByteArray& input, auto&& make) {
    auto it = memo.byInput.constFind(input);
    if (it == memo.byInput.constEnd()) {
      const QString folded = make().toCaseFolded();
      it = memo.byInput.insert(input, folded.toUtf8());
    }
    arena.add(it.value(), entry, keys);
  };
  switch (column) {
    case ColSize: {
      // The common case, up to twelve digits, without building texts.
      if (!stored.isEmpty() && stored.size() <= 12 &&
          std::all_of(stored.begin(), stored.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        char buf[15];
        char digits[12];
        std::memset(digits, '0', 12);
        std::memcpy(digits + 12 - stored.size(), stored.data(), size_t(stored.size()));
        for (int g = 0, o = 0; g < 4; ++g) {
          if (g) buf[o++] = ' ';
          std::memcpy(buf + o, digits + 3 * g, 3);
          o += 3;
        }
        return arena.add(QByteArrayView(buf, 15), entry, keys);
      }
      return arena.addFolded(DisplaySize(DecodePiece(lineOf(), stored)), entry, keys);
    }
    case ColReadOnly:
      return arena.add(stored == "1" ? QByteArrayView("yes") : QByteArrayView("no"), entry, keys);
    case ColContentType: {
      const QByteArrayView name = EntryPiece(lineOf(), 1);
      const bool utf8 = IsUtf8(lineOf());
      return memoized(ContentTypeInput(stored, name) + (utf8 ? "u" : "w"), [&] {
        QString type = DecodePiece(lineOf(), stored);
        ContentTypeIcon(DecodePiece(lineOf(), name), type, options);
        return type;
      });
    }
    case ColTrack:
      return memoized(stored.toByteArray() + (IsUtf8(lineOf()) ? "u" : "w"),
                      [&] { return DisplayTrack(DecodePiece(lineOf(), stored), options); });
    case ColYear:
      return memoized(stored.toByteArray() + (IsUtf8(lineOf()) ? "u" : "w"),
                      [&] { return DisplayYear(DecodePiece(lineOf(), stored)); });
    case ColLength:
    case ColBitrate:
    case ColFrequency:
      if (stored == "0") return arena.add("n/a", entry, keys);
      break;
    case ColMode:
      if (stored.isEmpty()) return arena.add("n/a", entry, keys);
      break;
    default:
      break;
  }
  if (IsAscii(stored)) return arena.addAsciiFolded(stored, entry, keys);
  arena.addFolded(DecodePiece(lineOf(), stored), entry, keys);
}

// Runs the jobs, the first here and the others on the pool, and waits for
// all of them.
void RunAll(std::vector<std::function<void()>>& jobs) {
  TaskGroup group;
  for (size_t i = 1; i < jobs.size(); ++i) group.run(jobs[i]);
  if (!jobs.empty()) jobs[0]();
  group.wait();
}

// Byte order of the folded texts of two keys, each with the arena holding its
// long tail.
int CompareKeys(const KeyArena::Key& a, const KeyArena& at, const KeyArena::Key& b, const KeyArena& bt) {
  if (a.p0 != b.p0) return a.p0 < b.p0 ? -1 : 1;
  if (a.p1 != b.p1) return a.p1 < b.p1 ? -1 : 1;
  // The first 16 bytes agree. A text of at most 16 bytes comes before a longer
  // one (it is its beginning) and two such texts go by length: either way the
  // rest numbers order them.
  if (a.rest < KeyArena::kShortest || b.rest < KeyArena::kShortest)
    return a.rest == b.rest ? 0 : (a.rest < b.rest ? -1 : 1);
  const KeyArena::Tail& x = at.tail(a.rest);
  const KeyArena::Tail& y = bt.tail(b.rest);
  const quint32 n = std::min(x.length, y.length);
  const int c = std::memcmp(x.bytes, y.bytes, n - 16);
  if (c) return c;
  if (x.length != y.length) return x.length < y.length ? -1 : 1;
  return 0;
}

// Text order in either direction; equal texts keep file order.
struct KeyLess {
  bool descending;
  bool operator()(const KeyArena::Key& a, const KeyArena& at, const KeyArena::Key& b, const KeyArena& bt) const {
    const int c = CompareKeys(a, at, b, bt);
    return c ? (descending ? c > 0 : c < 0) : a.entry < b.entry;
  }
};


}  // namespace

std::vector<quint32> SortEntries(const CatalogSnapshot& snapshot, const std::vector<quint32>& entries, int column,
                                 bool descending, const Options& options, const AbortFlag* abort) {
  // The lines are read in file order; the keys remember their entries.
  std::vector<quint32> inFileOrder(entries);
  if (!std::is_sorted(inFileOrder.begin(), inFileOrder.end())) std::sort(inFileOrder.begin(), inFileOrder.end());
  const size_t n = inFileOrder.size();
  // Much to sort (a header click on a million rows, or the order of all
  // entries made right after loading): threads each read and sort a slice of
  // the file, then the sorted slices are merged, again by threads that each
  // make one stretch of the result. The caller waits, so nothing else
  // changes meanwhile.
  const unsigned slices = n >= 200000 ? 1u + unsigned(ThreadPool::shared().helpersNow(7)) : 1u;
  struct Slice {
    KeyArena arena;
    LargeVector<KeyArena::Key> keys;
    SortMemo memo;
    bool cancelled = false;
  };
  std::vector<Slice> parts(slices);
  const KeyLess less{descending};
  std::vector<std::function<void()>> jobs;
  for (unsigned i = 0; i < slices; ++i) {
    jobs.push_back([&, i] {
      Slice& part = parts[i];
      const quint32* first = inFileOrder.data() + n * i / slices;
      const quint32* last = inFileOrder.data() + n * (i + 1) / slices;
      part.keys.reserve(size_t(last - first));
      if (Raised(abort)) {
        part.cancelled = true;
        return;
      }
      snapshot.forEachSpan(first, last, kSortBlock, [&](quint32 e, QByteArrayView span) {
        if (part.cancelled || ((e & 0xfff) == 0 && Raised(abort))) {
          part.cancelled = true;
          return;
        }
        AddSortKey(part.arena, part.keys, span, e, column, options, part.memo);
      });
      // Asked to stop while the keys were taken: the sort is not begun (a
      // new snapshot waits for this thread).
      if (part.cancelled || Raised(abort)) {
        part.cancelled = true;
        return;
      }
      const KeyArena& arena = part.arena;
      std::sort(part.keys.begin(), part.keys.end(),
                [&](const KeyArena::Key& a, const KeyArena::Key& b) { return less(a, arena, b, arena); });
    });
  }
  RunAll(jobs);
  for (const Slice& part : parts)
    if (part.cancelled) return {};
  if (Raised(abort)) return {};

  std::vector<quint32> out(n);
  if (slices == 1) {
    for (size_t k = 0; k < n; ++k) out[k] = parts[0].keys[k].entry;
    return out;
  }
  // Where the result's stretches begin: sample keys of every slice, sorted,
  // taken at even steps. Keys are never equal (ties go by entry), so every
  // slice splits cleanly at each of them.
  struct Ref {
    const KeyArena::Key* key;
    const KeyArena* arena;
  };
  auto refLess = [&](const Ref& a, const Ref& b) { return less(*a.key, *a.arena, *b.key, *b.arena); };
  const unsigned stretches = slices;
  std::vector<Ref> samples;
  constexpr size_t kSamplesPerSlice = 64;
  for (const Slice& part : parts)
    for (size_t s = 0; s < kSamplesPerSlice && !part.keys.empty(); ++s)
      samples.push_back(Ref{&part.keys[part.keys.size() * s / kSamplesPerSlice], &part.arena});
  std::sort(samples.begin(), samples.end(), refLess);
  // cuts[t][i]: the first key of slice i in stretch t (t = stretches: its end).
  std::vector<std::vector<size_t>> cuts(stretches + 1, std::vector<size_t>(slices, 0));
  for (unsigned i = 0; i < slices; ++i) cuts[stretches][i] = parts[i].keys.size();
  for (unsigned t = 1; t < stretches && !samples.empty(); ++t) {
    const Ref split = samples[samples.size() * t / stretches];
    for (unsigned i = 0; i < slices; ++i) {
      const auto& keys = parts[i].keys;
      const KeyArena& arena = parts[i].arena;
      cuts[t][i] = size_t(std::partition_point(keys.begin(), keys.end(),
                                               [&](const KeyArena::Key& k) {
                                                 return less(k, arena, *split.key, *split.arena);
                                               }) -
                          keys.begin());
      cuts[t][i] = std::max(cuts[t][i], cuts[t - 1][i]);
    }
  }
  jobs.clear();
  size_t at = 0;
  for (unsigned t = 0; t < stretches; ++t) {
    jobs.push_back([&, t, at] {
      // The heads of the slices' parts of this stretch; the least goes next.
      std::vector<Ref> heads;
      std::vector<const KeyArena::Key*> ends;
      for (unsigned i = 0; i < slices; ++i)
        if (cuts[t][i] < cuts[t + 1][i]) {
          heads.push_back(Ref{parts[i].keys.data() + cuts[t][i], &parts[i].arena});
          ends.push_back(parts[i].keys.data() + cuts[t + 1][i]);
        }
      quint32* o = out.data() + at;
      while (!heads.empty()) {
        size_t m = 0;
        for (size_t h = 1; h < heads.size(); ++h)
          if (refLess(heads[h], heads[m])) m = h;
        *o++ = heads[m].key->entry;
        if (++heads[m].key == ends[m]) {
          heads.erase(heads.begin() + std::ptrdiff_t(m));
          ends.erase(ends.begin() + std::ptrdiff_t(m));
        }
      }
    });
    for (unsigned i = 0; i < slices; ++i) at += cuts[t + 1][i] - cuts[t][i];
  }
  RunAll(jobs);
  return out;
}


}  // namespace zuv
