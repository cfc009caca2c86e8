/*
 * Loads a catalog file into an immutable snapshot and answers which entries belong to which
 * folders and in what order a column sorts them. load or fromBytes fills data_, then build records
 * line offsets and groups entries by folder key. From then on an entry is just its number in file
 * order, which indexes the parallel entry arrays. The sort orders of the whole catalog are the one
 * part filled in later, under cacheMutex_. CatalogIndex keeps the latest snapshot and loads again
 * when the file's stamp no longer matches.
 */
#include "zuv/catalogindex.h"

#include "zuv/catalog.h"
#include "zuv/contenttypes.h"
#include "zuv/entrydisplay.h"
#include "zuv/lineio.h"
#include "zuv/options.h"
#include "zuv/text.h"

#include <QDateTime>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace zuv {

// Packs the ID bytes into an integer, first byte highest, so that IDs compare and hash as numbers.
// An ID of any other length has no key.
std::optional<FolderKey> FolderKeyOf(QByteArrayView id) {
  if (id.size() != kFolderIdLength) return std::nullopt;
  FolderKey k = 0;
  // The cast matters: a negative char would be sign-extended and its one bits would overwrite the
  // bytes already packed.
  for (char c : id) k = (k << 8) | static_cast<unsigned char>(c);
  return k;
}

// Identifies one state of a file. Device and inode reveal a file renamed into place, and the
// change time moves even when a program sets the modification time back.
std::optional<FileStamp> FileStamp::of(const QString& path) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  FileStamp s;
  s.device = quint64(st.st_dev);
  s.inode = quint64(st.st_ino);
  s.size = qint64(st.st_size);
  s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return s;
}

// --- snapshot ------------------------------------------------------------

std::shared_ptr<const CatalogSnapshot> CatalogSnapshot::load(const QString& file, QString* error) {
  // The stamp is taken before reading: a change during the read then shows
  // as a different stamp at the next check.
  const auto stamp = FileStamp::of(file);
  QFile f(file);
  if (!stamp || !f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return nullptr;
  }
  std::shared_ptr<CatalogSnapshot> s(new CatalogSnapshot);
  s->file_ = file;
  s->stamp_ = *stamp;
  // One read of the whole file; a file that grows meanwhile is read as far
  // as it goes.
  const qint64 size = f.size();
  s->data_.resize(qsizetype(size));
  qint64 got = 0;
  // read may deliver less than asked, so it is repeated until the size is reached or the file ends
  // early.
  while (got < size) {
    const qint64 n = f.read(s->data_.data() + got, size - got);
    if (n < 0) {
      if (error) *error = f.errorString();
      return nullptr;
    }
    if (n == 0) break;
    got += n;
  }
  s->data_.truncate(qsizetype(got));
  // Must come after the final truncate, because build stores offsets into data_.
  s->build();
  return s;
}

// For content that is already in memory. No file is examined, so file is only recorded as the name
// and the stamp keeps its initial value.
std::shared_ptr<const CatalogSnapshot> CatalogSnapshot::fromBytes(QByteArray bytes, const QString& file) {
  std::shared_ptr<CatalogSnapshot> s(new CatalogSnapshot);
  s->file_ = file;
  s->data_ = std::move(bytes);
  s->build();
  return s;
}

// Runs once per snapshot, in three steps: the folder records, the entry lines with their group
// numbers, and the table that lists the entries group by group.
void CatalogSnapshot::build() {
  const QByteArrayView d(data_);
  // Folder section: records of three lines from byte 6 on.
  qint64 sectionEnd = kHeaderSize + 1;  // 1-based, just past the section
  if (d.size() > kHeaderSize) {
    int part = 0;
    FolderRecord rec;
    const qsizetype end = ForEachLine(d, kHeaderSize, [&](QByteArrayView line, qsizetype) {
      // part says which line of the record comes next. Only an empty line in first position ends
      // the section; an empty second or third line is taken as an empty field.
      if (part == 0) {
        if (line.isEmpty()) return false;
        rec = FolderRecord{line, {}, {}};
        part = 1;
      } else if (part == 1) {
        rec.text = line;
        part = 2;
      } else {
        rec.id = line;
        folders_.push_back(rec);
        part = 0;
      }
      return true;
    });
    if (part != 0) folders_.push_back(rec);  // a record cut short by the end of the file
    // ForEachLine works with 0-based positions, while entriesOffset_ is 1-based like the header's
    // value; hence the +1 here and the -1 below.
    sectionEnd = end + 1;
  }

  // The entries start where the header says; a header that cannot say (too
  // short, a digit pair above 99, a position inside the header) is passed
  // over and the end of the folder section is taken instead.
  int version = 0;
  qint64 offset = 0;
  if (DecodeCatalogHeader(d, &version, &offset) && offset > kHeaderSize)
    entriesOffset_ = offset;
  else
    entriesOffset_ = sectionEnd;

  QHash<FolderKey, quint32> groupOf;
  FolderKey lastKey = 0;
  // UINT32_MAX means that no group has been seen yet. It is needed because lastKey starts at 0,
  // which a real key could equal.
  quint32 lastGroup = UINT32_MAX;
  if (entriesOffset_ - 1 < d.size()) {
    ForEachLine(d, qsizetype(entriesOffset_ - 1), [&](QByteArrayView line, qsizetype at) {
      // Counts every line, including those too short to hold a folder ID, so it can exceed the
      // number of entries.
      ++entrySectionLines_;
      if (line.size() < kFolderIdLength) return true;
      const FolderKey key = *FolderKeyOf(line.first(kFolderIdLength));
      // Neighbouring lines of the same folder reuse the last group and skip the hash lookup. New
      // groups are numbered in order of first appearance.
      if (key != lastKey || lastGroup == UINT32_MAX) {
        auto it = groupOf.constFind(key);
        if (it == groupOf.constEnd()) {
          it = groupOf.insert(key, quint32(groupKey_.size()));
          groupKey_.push_back(key);
        }
        lastKey = key;
        lastGroup = it.value();
      }
      // The three arrays grow together; their common index is the entry number.
      entryStart_.push_back(at);
      entryLength_.push_back(quint32(line.size()));
      entryGroup_.push_back(lastGroup);
      return true;
    });
  }

  // Entries grouped by folder ID, each group in file order.
  groupFirst_.assign(groupKey_.size() + 1, 0);
  // A counting sort. For entry groups 0,1,0,2 the counts 0,2,1,1 add up to the starts 0,2,3,4, and
  // byGroup_ becomes 0,2,1,3. Group g then occupies the places from groupFirst_[g] up to, but not
  // including, groupFirst_[g + 1].
  for (quint32 g : entryGroup_) ++groupFirst_[g + 1];
  for (size_t g = 1; g < groupFirst_.size(); ++g) groupFirst_[g] += groupFirst_[g - 1];
  byGroup_.resize(entryGroup_.size());
  // A copy serves as write positions, since groupFirst_ itself must keep the starts.
  std::vector<quint32> fill(groupFirst_.begin(), groupFirst_.end() - 1);
  for (quint32 e = 0; e < entryGroup_.size(); ++e) byGroup_[fill[entryGroup_[e]]++] = e;
  groupOfKey_ = std::move(groupOf);
}

FolderKey CatalogSnapshot::entryKey(quint32 e) const { return groupKey_[entryGroup_[e]]; }

// The range points into byGroup_, so it is valid only as long as the snapshot lives. An unknown
// key gives an empty range.
CatalogSnapshot::Range CatalogSnapshot::entriesOf(FolderKey key) const {
  const auto it = groupOfKey_.constFind(key);
  if (it == groupOfKey_.constEnd()) return {};
  const quint32 g = it.value();
  return Range{byGroup_.data() + groupFirst_[g], byGroup_.data() + groupFirst_[g + 1]};
}

// Merges the entries of several folders into file order. Unknown keys are ignored and a repeated
// key counts once.
std::vector<quint32> CatalogSnapshot::entriesOf(const std::vector<FolderKey>& keys) const {
  std::vector<quint32> groups;
  size_t total = 0;
  std::vector<bool> seen(groupKey_.size(), false);
  for (FolderKey k : keys) {
    const auto it = groupOfKey_.constFind(k);
    if (it == groupOfKey_.constEnd() || seen[it.value()]) continue;
    seen[it.value()] = true;
    groups.push_back(it.value());
    total += groupFirst_[it.value() + 1] - groupFirst_[it.value()];
  }
  std::vector<quint32> out;
  out.reserve(total);
  // Sorting pays only for a small share: of 1600 entries, up to 99 are gathered and sorted, while
  // from 100 on one pass over all entries is used, which yields file order by itself.
  if (total * 16 < entryGroup_.size()) {
    // A few entries: gather the groups and put them back into file order.
    for (quint32 g : groups) out.insert(out.end(), byGroup_.begin() + groupFirst_[g], byGroup_.begin() + groupFirst_[g + 1]);
    std::sort(out.begin(), out.end());
  } else {
    for (quint32 e = 0; e < entryGroup_.size(); ++e)
      if (seen[entryGroup_[e]]) out.push_back(e);
  }
  return out;
}

std::vector<quint32> CatalogSnapshot::allEntries() const {
  std::vector<quint32> out(entryStart_.size());
  for (quint32 e = 0; e < out.size(); ++e) out[e] = e;
  return out;
}

// --- sorting -------------------------------------------------------------

namespace {

bool IsAscii(QByteArrayView b) {
  for (char c : b)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Holds the texts of all sort keys in one buffer. Keys refer to it by offset, because the buffer
// may move while it grows. Offsets are 32 bits wide, so the texts together must stay below 4 GiB.
class KeyArena {
 public:
  struct Key {
    quint64 prefix;
    quint32 offset;
    quint32 length;
    quint32 entry;
  };
  void reserve(size_t n) { bytes_.reserve(n); }
  // Appends a text folded to lower case.
  void addFolded(QStringView text, quint32 entry, std::vector<Key>& keys) {
    if (text.isEmpty()) return add({}, entry, keys);
    QString folded = text.toString().toCaseFolded();
    add(folded.toUtf8(), entry, keys);
  }
  // Folds bytes directly and is meant for pure ASCII only; other text has to be decoded first and
  // goes through addFolded.
  void addAsciiFolded(QByteArrayView b, quint32 entry, std::vector<Key>& keys) {
    const size_t at = bytes_.size();
    bytes_.resize(at + size_t(b.size()));
    char* out = bytes_.data() + at;
    for (qsizetype i = 0; i < b.size(); ++i) {
      const char c = b[i];
      out[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    }
    finish(at, entry, keys);
  }
  void add(QByteArrayView b, quint32 entry, std::vector<Key>& keys) {
    const size_t at = bytes_.size();
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    finish(at, entry, keys);
  }
  const char* data() const { return bytes_.data(); }

 private:
  void finish(size_t at, quint32 entry, std::vector<Key>& keys) {
    const size_t len = bytes_.size() - at;
    quint64 prefix = 0;
    // Packs the first eight bytes with the first one highest, so that comparing integers gives the
    // same order as comparing bytes. Short texts are filled with zeros: "ab" becomes
    // 0x6162000000000000.
    for (size_t i = 0; i < 8; ++i) prefix = (prefix << 8) | (i < len ? static_cast<unsigned char>(bytes_[at + i]) : 0u);
    keys.push_back(Key{prefix, quint32(at), quint32(len), entry});
  }
  std::vector<char> bytes_;
};

// The whole line decides the encoding, not the piece: a piece of a Windows-1252 line may happen to
// be valid UTF-8 and would then be decoded wrongly.
QString DecodePiece(QByteArrayView line, QByteArrayView piece) {
  return IsUtf8(line) ? QString::fromUtf8(piece) : DecodeWindows1252(piece);
}

// Appends exactly one key for the entry, built from the text as displayed where that differs from
// the stored one. Columns count from 0 and pieces from 1.
void AddSortKey(KeyArena& arena, std::vector<KeyArena::Key>& keys, QByteArrayView line, quint32 entry,
                int column, const Options& options) {
  const QByteArrayView stored = EntryPiece(line, column + 1);
  switch (column) {
    case ColSize: {
      // The common case, up to twelve digits, without building texts.
      if (!stored.isEmpty() && stored.size() <= 12 &&
          std::all_of(stored.begin(), stored.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        char buf[15];
        char digits[12];
        // Left-filled with zeros, digit texts sort by value: "1234567" becomes "000 001 234 567".
        std::memset(digits, '0', 12);
        std::memcpy(digits + 12 - stored.size(), stored.data(), size_t(stored.size()));
        for (int g = 0, o = 0; g < 4; ++g) {
          if (g) buf[o++] = ' ';
          std::memcpy(buf + o, digits + 3 * g, 3);
          o += 3;
        }
        return arena.add(QByteArrayView(buf, 15), entry, keys);
      }
      return arena.addFolded(DisplaySize(DecodePiece(line, stored)), entry, keys);
    }
    case ColReadOnly:
      return arena.add(stored == "1" ? QByteArrayView("yes") : QByteArrayView("no"), entry, keys);
    case ColContentType: {
      QString type = DecodePiece(line, stored);
      // Called for its effect on type, which then serves as the sort text; the returned icon is
      // not used.
      ContentTypeIcon(DecodePiece(line, EntryPiece(line, 1)), type, options);
      return arena.addFolded(type, entry, keys);
    }
    case ColTrack:
      return arena.addFolded(DisplayTrack(DecodePiece(line, stored), options), entry, keys);
    case ColYear:
      return arena.addFolded(DisplayYear(DecodePiece(line, stored)), entry, keys);
    case ColLength:
    case ColBitrate:
    case ColFrequency:
      // A stored "0" sorts as the text "n/a", which puts it after values that begin with a digit.
      if (stored == "0") return arena.add("n/a", entry, keys);
      break;
    case ColMode:
      if (stored.isEmpty()) return arena.add("n/a", entry, keys);
      break;
    default:
      break;
  }
  if (IsAscii(stored)) return arena.addAsciiFolded(stored, entry, keys);
  arena.addFolded(DecodePiece(line, stored), entry, keys);
}

// Packs the options into separate bits rather than hashing them: three flags on and level 1 give 7
// + 8 = 15. An option that newly influences AddSortKey must be added here, or fullOrder would
// return an order made under other settings.
quint64 OptionsHash(const Options& o) {
  return quint64(o.VIEWRENUMBERING) | quint64(o.USEENHANCEDVIEW) << 1 | quint64(o.ENHANCENORMALVIEW) << 2 |
         quint64(o.RENUMBERINGLEVEL & 0xff) << 3;
}

}  // namespace

std::vector<quint32> CatalogSnapshot::sortDirect(const std::vector<quint32>& entries, int column, bool descending,
                                                 const Options& options) const {
  KeyArena arena;
  arena.reserve(entries.size() * 16);
  std::vector<KeyArena::Key> keys;
  keys.reserve(entries.size());
  for (quint32 e : entries) AddSortKey(arena, keys, entryLine(e), e, column, options);
  // Taken only after the last key is added, since growing the arena can move its buffer.
  const char* base = arena.data();
  auto textLess = [base](const KeyArena::Key& a, const KeyArena::Key& b) -> int {
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    const quint32 n = std::min(a.length, b.length);
    // The prefixes are equal here, so the first eight bytes need no second look and memcmp starts
    // at byte 8.
    if (n > 8) {
      const int c = std::memcmp(base + a.offset + 8, base + b.offset + 8, n - 8);
      if (c) return c;
    }
    if (a.length != b.length) return a.length < b.length ? -1 : 1;
    return 0;
  };
  // Ties keep file order in both directions.
  if (descending)
    std::sort(keys.begin(), keys.end(), [&](const KeyArena::Key& a, const KeyArena::Key& b) {
      const int c = textLess(a, b);
      // Ties need the entry number because std::sort is not stable; reversing an ascending list
      // instead would also turn the ties around.
      return c ? c > 0 : a.entry < b.entry;
    });
  else
    std::sort(keys.begin(), keys.end(), [&](const KeyArena::Key& a, const KeyArena::Key& b) {
      const int c = textLess(a, b);
      return c ? c < 0 : a.entry < b.entry;
    });
  std::vector<quint32> out;
  out.reserve(keys.size());
  for (const auto& k : keys) out.push_back(k.entry);
  return out;
}

// Sorts the whole catalog once per column, direction and option set. The lock is held during the
// sort, so a second caller waits and finds the finished order. The reference outlives the lock, so
// cached orders must stay in place when others are appended.
const std::vector<quint32>& CatalogSnapshot::fullOrder(int column, bool descending, const Options& options) const {
  const quint64 h = OptionsHash(options);
  std::lock_guard<std::mutex> lock(cacheMutex_);
  for (const auto& c : cache_)
    if (c.column == column && c.descending == descending && c.optionsHash == h) return c.order;
  cache_.push_back(CachedOrder{column, descending, h, sortDirect(allEntries(), column, descending, options)});
  return cache_.back().order;
}

std::vector<quint32> CatalogSnapshot::sorted(const std::vector<quint32>& entries, int column, bool descending,
                                             const Options& options) const {
  // A column outside the entry fields means unsorted: the list comes back in the order given.
  if (column < 0 || column >= kEntryFieldCount || entries.size() < 2) return entries;
  // A large part of the catalog: filter the kept order of all entries
  // instead of sorting again (the same list is shown often, e.g. the
  // sub-view of a top folder after every change of selection).
  if (entries.size() * 4 >= entryStart_.size()) {
    const std::vector<quint32>& all = fullOrder(column, descending, options);
    // Marks by entry number, so each number must be below the entry count and should occur once: a
    // repeated one would come out once here but twice from sortDirect.
    std::vector<bool> wanted(entryStart_.size(), false);
    for (quint32 e : entries) wanted[e] = true;
    std::vector<quint32> out;
    out.reserve(entries.size());
    for (quint32 e : all)
      if (wanted[e]) out.push_back(e);
    return out;
  }
  return sortDirect(entries, column, descending, options);
}

// --- index ---------------------------------------------------------------

namespace {
// Files below this size are simply read again when their stamp could hide a
// change; larger ones take longer to write than the clock's resolution.
constexpr qint64 kRacyRereadLimit = 16 * 1024 * 1024;
// The coarse file-time clock ticks at most this often.
constexpr qint64 kClockResolutionNs = 20 * 1000 * 1000;
}  // namespace

bool CatalogIndex::isCurrent(const QString& file) const {
  if (!snapshot_ || snapshot_->file() != file) return false;
  const auto now = FileStamp::of(file);
  if (!now || *now != snapshot_->stamp()) return false;
  // A small file loaded right after it was written counts as outdated even with an equal stamp,
  // because a second write within the same clock tick may leave the stamp unchanged.
  return !(racy_ && now->size < kRacyRereadLimit);
}

std::shared_ptr<const CatalogSnapshot> CatalogIndex::get(const QString& file, QString* error) {
  if (isCurrent(file)) return snapshot_;
  auto s = CatalogSnapshot::load(file, error);
  // A failed load also drops the previous snapshot, so the next call tries again. Callers still
  // holding the old one keep it alive through their shared pointer.
  snapshot_ = s;
  if (s) {
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
    // A file modified 5 ms ago is racy and one modified 50 ms ago is not. A modification time in
    // the future gives a negative difference and counts as racy too.
    racy_ = nowNs - s->stamp().mtimeNs < kClockResolutionNs;
  }
  return s;
}

}  // namespace zuv
