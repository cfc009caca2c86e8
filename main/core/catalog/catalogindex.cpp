#include "catalog/catalogindex.h"

#include "catalog/entrysort.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/foldersection.h"
#include "catalog/contenttypes.h"
#include "catalog/entrydisplay.h"
#include "memory/largememory.h"
#include "catalog/linepipeline.h"
#include "files/atomicfile.h"
#include "files/linesplitter.h"
#include "settings/options.h"
#include "text/text.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuv {

std::optional<FolderKey> FolderKeyOf(QByteArrayView id) {
  if (id.size() != kFolderIdLength) return std::nullopt;
  FolderKey k = 0;
  for (char c : id) k = (k << 8) | static_cast<unsigned char>(c);
  return k;
}

// --- snapshot ------------------------------------------------------------

namespace {

constexpr qint64 kBlock = 4 << 20;
// Reading lines in one pass: each reader fills one block again and again, so
// a small one costs fewer first touches of fresh memory than the data copied.
constexpr qint64 kStreamBlock = 256 << 10;

// Splits [start, end) of a source into lines (files/linesplitter.h) and
// calls f(line, position) for each; f returns false to stop. read(pos, into,
// n) returns the bytes read (0 at the end, -1 when reading failed). A line
// longer than kMaxLineBytes is handed over cut to that length, and the rest
// of it is not held in memory; *longLines counts such lines. 'reuse' is a
// buffer to read through (a reader of several slices keeps one).
template <typename Read, typename F>
bool StreamLines(Read&& read, qint64 start, qint64 end, F&& f, qint64* longLines = nullptr,
                 LineBuffer* reuse = nullptr) {
  LineSplitter lines([&read, end](qint64 pos, char* into, qint64 n) { return read(pos, into, std::min(n, end - pos)); },
                     start, qsizetype(std::min<qint64>(kStreamBlock, std::max<qint64>(end - start, 1))),
                     kMaxLineBytes, reuse);
  SplitLine line;
  while (lines.next(line)) {
    if (line.cut() && longLines) ++*longLines;
    if (!f(line.bytes, line.at)) return true;
  }
  return !lines.failed();
}

// Where the line after the one that holds byte 'from' begins (or 'end').
// Only where that line ends matters: none of it is kept.
template <typename Read>
qint64 NextLineStart(Read&& read, qint64 from, qint64 end) {
  LineSplitter lines([&read, end](qint64 pos, char* into, qint64 n) { return read(pos, into, std::min(n, end - pos)); },
                     from, 4096, /*cap=*/0);
  SplitLine line;
  return lines.next(line) ? line.next : end;
}

}  // namespace

namespace {
// The size column of an entry line (the third piece) as a number: digits are
// read here, anything else by the display rule.
double SizeOfLine(QByteArrayView line) {
  const char* p = line.data() + kFolderIdLength;
  const char* end = line.data() + line.size();
  for (int k = 0; k < 2 && p < end; ++k) {
    const char* s = static_cast<const char*>(memchr(p, kFieldSeparator, size_t(end - p)));
    if (!s) return EntrySizeValue(line);
    p = s + 1;
  }
  qint64 v = 0;
  int digits = 0;
  for (; p < end && *p != kFieldSeparator; ++p) {
    if (*p < '0' || *p > '9' || ++digits > 15) return EntrySizeValue(line);
    v = v * 10 + (*p - '0');
  }
  return digits ? double(v) : EntrySizeValue(line);
}
}  // namespace

CatalogSnapshot::~CatalogSnapshot() {
  if (fd_ >= 0) ::close(fd_);
}

qint64 CatalogSnapshot::readAt(qint64 pos, char* into, qint64 n) const {
  if (pos >= size_ || n <= 0) return 0;
  n = std::min(n, size_ - pos);
  if (fd_ < 0) {
    std::memcpy(into, memory_.constData() + pos, size_t(n));
    return n;
  }
  qint64 got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd_, into + got, size_t(n - got), off_t(pos + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return got ? got : -1;
    }
    if (r == 0) break;  // the file became shorter
    got += r;
  }
  return got;
}

bool CatalogSnapshot::openFile(const QString& file, QString* error) {
  file_ = file;
  fd_ = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  // The stamp of what was opened: a change after this shows at the next check.
  stamp_ = FileStamp::of(st);
  size_ = qint64(st.st_size);
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  return true;
}

std::shared_ptr<const CatalogSnapshot> CatalogSnapshot::load(const QString& file, QString* error,
                                                             const HeadRead& headRead) {
  std::shared_ptr<CatalogSnapshot> s(new CatalogSnapshot);
  if (!s->openFile(file, error) || !s->build(error, headRead)) return nullptr;
  return s;
}

std::shared_ptr<const CatalogSnapshot> CatalogSnapshot::withRewrittenFolders(const QString& file) const {
  // Only the plain shape: the entries begin right after the closed folder
  // section, as the header says, in both files. Then what follows the
  // section is the entry section, before and after.
  auto plain = [](const CatalogSnapshot& x) {
    return x.sectionClosed_ && x.missingLines_ == 0 && x.entriesOffset_ == x.sectionEnd_ && x.entriesOffset_ > 0;
  };
  if (fd_ < 0 || !plain(*this)) return nullptr;
  std::shared_ptr<CatalogSnapshot> s(new CatalogSnapshot);
  if (!s->openFile(file, nullptr) || !s->readHead(nullptr) || !plain(*s)) return nullptr;
  if (s->size_ - s->entriesOffset_ != size_ - entriesOffset_) return nullptr;
  const qint64 delta = s->entriesOffset_ - entriesOffset_;
  // The same length; a few lines spread over the section are compared as
  // well, so that a file changed otherwise is read again.
  const quint32 n = entryCount();
  if (n == 0) return nullptr;  // nothing worth keeping
  constexpr quint32 kSamples = 16;
  std::vector<char> was, is;
  for (quint32 k = 0; k <= kSamples; ++k) {
    const quint32 e = quint32(quint64(n - 1) * k / kSamples);
    const qint64 pos = entryPosition(e);
    const qint64 len = std::min<qint64>(entryEndBound(e) - pos, 4096);
    was.resize(size_t(len));
    is.resize(size_t(len));
    if (readAt(pos, was.data(), len) != len || s->readAt(pos + delta, is.data(), len) != len || was != is)
      return nullptr;
  }
  // The entries, moved by the section's change of length.
  s->entrySectionLines_ = entrySectionLines_;
  s->longLines_ = longLines_;
  s->entryNul_ = entryNul_;
  s->nulBytes_ = s->nulBytes_ || entryNul_;
  const bool big = s->size_ > qint64(UINT32_MAX);
  s->entryLow_.resize(n);
  if (big) s->entryHigh_.resize(n);
  for (quint32 e = 0; e < n; ++e) {
    const quint64 pos = quint64(entryPosition(e) + delta);
    s->entryLow_[e] = quint32(pos);
    if (big) s->entryHigh_[e] = quint16(pos >> 32);
  }
  s->entryGroup_ = entryGroup_;
  s->entrySize_ = entrySize_;
  s->groupKey_ = groupKey_;
  s->groupOfKey_ = groupOfKey_;
  s->takenOver_ = true;
  // The orders of all entries hold as well (the same lines under the same
  // numbers); one still being made is left out (the lock is never held
  // while one is made).
  {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    s->cache_ = cache_;
  }
  return s;
}

std::shared_ptr<const CatalogSnapshot> CatalogSnapshot::withEntryLinesRemoved(const QString& file,
                                                                              const FileStamp& now,
                                                                              const LineEdits& edits,
                                                                              const HeadRead& headRead) const {
  // The plain shape only (as withRewrittenFolders), without cut lines or
  // NUL bytes among the entries, whose counts the lines that went may change.
  auto plain = [](const CatalogSnapshot& x) {
    return x.sectionClosed_ && x.missingLines_ == 0 && x.entriesOffset_ == x.sectionEnd_ && x.entriesOffset_ > 0;
  };
  if (fd_ < 0 || !plain(*this) || longLines_ > 0 || entryNul_) return nullptr;
  std::shared_ptr<CatalogSnapshot> s(new CatalogSnapshot);
  if (!s->openFile(file, nullptr) || s->stamp_ != now || !s->readHead(nullptr) || !plain(*s)) return nullptr;
  // Every edit lies in the entry section, after the one before it; the new
  // file is as long as the edits make it.
  const qint64 first = entriesOffset_ - 1;
  qint64 grown = 0, from = first;
  for (const LineEdit& x : edits) {
    if (x.at < from || x.oldLength < 0 || x.newLength < 0 || x.at + x.oldLength > size_) return nullptr;
    from = x.at + x.oldLength;
    grown += x.newLength - x.oldLength;
  }
  const qint64 shift = s->entriesOffset_ - entriesOffset_;
  if (s->size_ != size_ + shift + grown) return nullptr;

  // The entries in file order beside the edits in file order: a line taken
  // out at an entry's position takes the entry with it; every other edit
  // lies wholly before or after an entry's line start and moves the entries
  // after it. The arrays are as long as the catalog: they come from the
  // large memory kept for reuse, whose pages are touched already.
  const quint32 n = entryCount();
  const bool big = s->size_ > qint64(UINT32_MAX);
  // Before each edit: how far the edits ahead of it moved the lines, and how
  // many lines they took out. With them a stretch of entries is taken over
  // on its own, stretches on the pool's threads at the same time.
  const size_t edited = edits.size();
  LargeVector<qint64> movedBefore(edited + 1);
  LargeVector<quint32> goneBefore(edited + 1);
  movedBefore[0] = 0;
  goneBefore[0] = 0;
  for (size_t j = 0; j < edited; ++j) {
    movedBefore[j + 1] = movedBefore[j] + edits[j].newLength - edits[j].oldLength;
    goneBefore[j + 1] = goneBefore[j] + (edits[j].newLength == 0 ? 1 : 0);
  }
  const size_t removals = goneBefore[edited];
  if (removals > n) return nullptr;  // more lines went than there are entries
  const quint32 keep = quint32(n - removals);
  // A few of the lines that stay, spread over the section, are compared
  // afterwards: their new numbers, and their old ones as the stretches meet
  // them.
  constexpr quint32 kSamples = 16;
  std::array<quint32, kSamples + 1> sampleNew{}, sampleOld{};
  for (quint32 j = 0; j <= kSamples; ++j) sampleNew[j] = keep > 0 ? quint32(quint64(keep - 1) * j / kSamples) : 0;
  LargeVector<quint32> renumbered(n, UINT32_MAX);  // old entry -> new entry, UINT32_MAX: gone
  s->entryLow_.resize(keep);
  if (big) s->entryHigh_.resize(keep);
  s->entryGroup_.resize(keep);
  s->entrySize_.resize(keep);
  // The first edit an entry's stretch meets: the first one past the line
  // start of the entry before it (edits up to there belong to the stretch
  // before).
  const auto firstEditOf = [&](quint32 e) -> size_t {
    if (e == 0) return 0;
    const qint64 before = entryPosition(e - 1);
    return size_t(std::upper_bound(edits.begin(), edits.end(), before,
                                   [](qint64 at, const LineEdit& x) { return at < x.at; }) -
                  edits.begin());
  };
  // The entries of [from, to): where their new numbers begin and end if
  // every line that went was an entry line; a stretch that finds otherwise
  // fails the takeover and writes nothing outside its own numbers.
  std::atomic<bool> failed{false};
  std::atomic<size_t> takenOut{0};
  const auto takeOver = [&](qsizetype from, qsizetype to) {
    size_t k = firstEditOf(quint32(from));
    const size_t kEnd = quint32(to) < n ? firstEditOf(quint32(to)) : edited;
    qint64 moved = shift + movedBefore[k];
    quint32 kept = quint32(from) - goneBefore[k];
    const quint32 keptEnd = quint32(to) - goneBefore[kEnd];
    if (quint32(from) < goneBefore[k] || quint32(to) < goneBefore[kEnd] || keptEnd > keep) {
      failed = true;
      return;
    }
    size_t out = 0;
    // The samples among this stretch's new numbers (each sample belongs to
    // one stretch).
    quint32 nextSample = 0;
    while (nextSample <= kSamples && sampleNew[nextSample] < kept) ++nextSample;
    for (quint32 e = quint32(from); e < quint32(to); ++e) {
      const qint64 pos = entryPosition(e);
      for (; k < edited && edits[k].at < pos; ++k) {
        if (edits[k].at + edits[k].oldLength > pos) {  // across a line start
          failed = true;
          return;
        }
        moved += edits[k].newLength - edits[k].oldLength;
      }
      if (k < edited && edits[k].at == pos) {
        if (edits[k].newLength != 0 || edits[k].oldLength <= 0) {  // only whole lines go
          failed = true;
          return;
        }
        moved -= edits[k].oldLength;
        ++out;
        ++k;
        continue;
      }
      if (kept >= keptEnd) {  // a line that went was no entry line
        failed = true;
        return;
      }
      const quint64 at = quint64(pos + moved);
      s->entryLow_[kept] = quint32(at);
      if (big) s->entryHigh_[kept] = quint16(at >> 32);
      s->entryGroup_[kept] = entryGroup_[e];
      s->entrySize_[kept] = entrySize_[e];
      while (nextSample <= kSamples && sampleNew[nextSample] == kept) sampleOld[nextSample++] = e;
      renumbered[e] = kept++;
    }
    if (kept != keptEnd) failed = true;
    takenOut += out;
  };
  ForEachSlice(qsizetype(n), TakeoverSlice(), takeOver);
  if (failed || takenOut != removals) return nullptr;  // a line that went was no entry line
  const quint32 kept = keep;
  // The sampled lines: the same bytes at their new places, up to their line
  // ends.
  if (kept > 0) {
    std::vector<char> was, is;
    for (quint32 j = 0; j <= kSamples; ++j) {
      const quint32 e = sampleNew[j], old = sampleOld[j];
      const qint64 pos = entryPosition(old);
      const qint64 len = std::min<qint64>(entryEndBound(old) - pos, 4096);
      was.resize(size_t(len));
      if (readAt(pos, was.data(), len) != len) return nullptr;
      const qint64 line = CutAtLineEnd(QByteArrayView(was.data(), qsizetype(len))).size();
      // The line, and where its end was seen, the byte after it: a line end
      // or the end of the new file.
      const qint64 at = s->entryPosition(e);
      const qint64 want = std::min<qint64>(line < len ? line + 1 : line, s->size_ - at);
      is.resize(size_t(std::max<qint64>(want, 0)));
      if (want < line || s->readAt(at, is.data(), want) != want || std::memcmp(was.data(), is.data(), size_t(line)) != 0 ||
          (want > line && is[size_t(line)] != '\r' && is[size_t(line)] != '\n'))
        return nullptr;
    }
  }
  s->entrySectionLines_ = entrySectionLines_ - qint64(removals);
  s->groupKey_ = groupKey_;
  s->groupOfKey_ = groupOfKey_;
  s->takenOver_ = true;
  // The orders of all entries made so far hold for the rest, in new numbers.
  {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    for (const CachedOrder& c : cache_) {
      if (c.order.size() != n) return nullptr;  // not an order of all entries
      CachedOrder o{c.column, c.descending, c.optionsHash, {}};
      o.order.resize(kept);
      // In pieces on the pool's threads: each counts the entries of its
      // piece that stay, then writes them where the pieces before end.
      const qsizetype piece = TakeoverSlice();
      const qsizetype pieces = (qsizetype(n) + piece - 1) / piece;
      std::vector<quint32> staying(size_t(pieces) + 1, 0);
      const auto span = [&](qsizetype p) {
        return std::make_pair(c.order.data() + p * piece, c.order.data() + std::min<qsizetype>((p + 1) * piece, n));
      };
      ForEachSlice(pieces, 1, [&](qsizetype from, qsizetype to) {
        for (qsizetype p = from; p < to; ++p) {
          const auto [first, last] = span(p);
          staying[size_t(p) + 1] = quint32(std::count_if(first, last, [&](quint32 e) { return renumbered[e] != UINT32_MAX; }));
        }
      });
      for (size_t p = 1; p < staying.size(); ++p) staying[p] += staying[p - 1];
      if (staying.back() != kept) return nullptr;
      ForEachSlice(pieces, 1, [&](qsizetype from, qsizetype to) {
        for (qsizetype p = from; p < to; ++p) {
          const auto [first, last] = span(p);
          quint32* out = o.order.data() + staying[size_t(p)];
          for (const quint32* e = first; e != last; ++e)
            if (renumbered[*e] != UINT32_MAX) *out++ = renumbered[*e];
        }
      });
      s->cache_.push_back(std::move(o));
    }
  }
  if (headRead) headRead(*s);
  return s;
}

std::shared_ptr<const CatalogSnapshot> CatalogSnapshot::loadWhileCopying(const QString& catalog,
                                                                         const QString& workingFile, QString* error,
                                                                         bool* copyFailed, const HeadRead& headRead) {
  if (copyFailed) *copyFailed = false;
  const auto before = FileStamp::of(catalog);
  QString copyError;
  bool copied = false;
  TaskGroup copier;
  copier.run([&] { copied = CopyFileAtomically(catalog, workingFile, &copyError, /*durable=*/false); });
  QString loadError;
  auto s = std::const_pointer_cast<CatalogSnapshot>(load(catalog, &loadError, headRead));
  copier.wait();
  if (!copied) {
    if (copyFailed) *copyFailed = true;
    if (error) *error = copyError;
    return nullptr;
  }
  if (!s) {
    if (error) *error = loadError;
    return nullptr;
  }
  // Bind to the copy: same bytes, unless the catalog changed meanwhile (then
  // the copy is read again).
  const int fd = ::open(QFile::encodeName(workingFile).constData(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  const auto after = FileStamp::of(catalog);
  if (fd < 0 || ::fstat(fd, &st) != 0 || qint64(st.st_size) != s->size_ || !before || !after || *before != *after) {
    if (fd >= 0) ::close(fd);
    return load(workingFile, error, headRead);
  }
  ::close(s->fd_);
  s->fd_ = fd;
  s->file_ = workingFile;
  s->stamp_.device = quint64(st.st_dev);
  s->stamp_.inode = quint64(st.st_ino);
  s->stamp_.size = qint64(st.st_size);
  s->stamp_.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s->stamp_.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return s;
}

QStringList CatalogProblems(const CatalogSnapshot& s, qint64* entriesOffset) {
  QStringList out;
  if (entriesOffset) *entriesOffset = -1;
  const qint64 size = s.fileSize();
  const qint64 stored = s.storedEntriesOffset();
  if (size < kHeaderSize) {
    out << QStringLiteral("it is shorter than a catalog header (%1 bytes)").arg(size);
    return out;
  }
  if (s.entriesOffset() != stored) {
    if (stored < 0)
      out << QStringLiteral("its header is damaged (a byte of the entry offset is above 99)");
    else if (stored <= kHeaderSize)
      out << QStringLiteral("its header gives the entry offset %1, inside the header").arg(stored);
    else if (stored - 1 > size)
      out << QStringLiteral("its header's entry offset (%1) lies past the end of the file (%2 bytes)").arg(stored).arg(size);
    else
      out << QStringLiteral("its header's entry offset (%1) lies inside the folder section").arg(stored);
    if (entriesOffset) *entriesOffset = s.entriesOffset();
  }
  if (s.missingFolderLines() > 0)
    out << QStringLiteral("its folder section ends inside a folder record (%1 of its 3 lines missing)")
               .arg(s.missingFolderLines());
  if (s.longLines() > 0)
    out << QStringLiteral("%1 of its lines are longer than %2 MB: only their first %2 MB are shown")
               .arg(s.longLines())
               .arg(kMaxLineBytes >> 20);
  if (s.hasNulBytes()) out << QStringLiteral("it holds NUL bytes");
  return out;
}

std::shared_ptr<const CatalogSnapshot> CatalogSnapshot::fromBytes(QByteArray bytes, const QString& file) {
  std::shared_ptr<CatalogSnapshot> s(new CatalogSnapshot);
  s->file_ = file;
  s->memory_ = std::move(bytes);
  s->size_ = s->memory_.size();
  s->build(nullptr);
  return s;
}

bool CatalogSnapshot::build(QString* error, const HeadRead& headRead) {
  // Where the header says the entries begin: the entry lines are indexed
  // from there on other threads while this one reads the folder section.
  // Should the section show the header wrong, they are indexed again from
  // where they really begin.
  char header[kHeaderSize];
  int version = 0;
  qint64 offset = 0;
  if (readAt(0, header, kHeaderSize) == kHeaderSize &&
      DecodeCatalogHeader(QByteArrayView(header, kHeaderSize), &version, &offset) && offset > kHeaderSize &&
      offset - 1 < size_) {
    bool headRead_ = false;
    QString headError;
    const bool indexed = indexEntries(offset - 1, error, [&] {
      headRead_ = readHead(&headError);
      if (headRead_ && headRead) headRead(*this);
    });
    if (!headRead_) {
      if (error) *error = headError;
      return false;
    }
    if (!indexed) return false;
    if (entriesOffset_ == offset) return true;
    clearEntries();
    const qint64 first = entriesOffset_ - 1;
    return first >= size_ || indexEntries(first, error, {});
  }
  if (!readHead(error)) return false;
  const qint64 first = entriesOffset_ - 1;
  if (first < size_) return indexEntries(first, error, [&] {
      if (headRead) headRead(*this);
    });
  if (headRead) headRead(*this);
  return true;
}

void CatalogSnapshot::clearEntries() {
  entryLow_ = {};
  entryHigh_ = {};
  entryGroup_ = {};
  entrySize_ = {};
  groupKey_.clear();
  groupOfKey_.clear();
  entrySectionLines_ = 0;
  longLines_ = 0;
  entryNul_ = false;
  // What the folder section holds of NUL bytes, without the entries'.
  nulBytes_ = head_.size() > kHeaderSize && QByteArrayView(head_).sliced(kHeaderSize).contains('\0');
}

bool CatalogSnapshot::readHead(QString* error) {
  auto read = [this](qint64 pos, char* into, qint64 n) { return readAt(pos, into, n); };
  auto failed = [&] {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  };
  // Header and folder section, kept in memory: records of three lines from
  // byte 6 on, up to an empty first line.
  // The bytes live in memory of the snapshot's own (see headBytes()).
  auto keep = [this](qint64 n) {
    headStore_.resize(size_t(std::max<qint64>(n, 1)));
    head_ = QByteArray::fromRawData(headStore_.data(), qsizetype(n));
    return readAt(0, headStore_.data(), n) == n;
  };
  if (!keep(std::min<qint64>(size_, kHeaderSize))) return failed();
  qint64 sectionEnd = kHeaderSize + 1;  // 1-based, just past the section
  if (size_ > kHeaderSize) {
    int part = 0;
    qint64 endPos = size_;
    bool closed = false;
    qint64 longFolderLines = 0;
    qint64 recordLines = 0;
    const bool ok = StreamLines(read, kHeaderSize, size_, [&](QByteArrayView line, qint64 at) {
      const FolderLine kind = ClassifyFolderLine(line, part);
      if (kind != FolderLine::Record) {
        endPos = at;
        closed = kind == FolderLine::ClosingLine;
        return false;
      }
      part = (part + 1) % 3;
      ++recordLines;
      return true;
    }, &longFolderLines);
    if (!ok) return failed();
    if (longFolderLines > 0) {
      // The folder section is kept in memory as it is: no cutting there.
      if (error) *error = QStringLiteral("a line of its folder section is longer than %1 MB").arg(kMaxLineBytes >> 20);
      return false;
    }
    missingLines_ = part == 0 ? 0 : 3 - part;
    sectionClosed_ = closed;
    // Past the empty line (with its terminator), or where the entry lines or
    // the end of the file cut the section short.
    qint64 after = endPos;
    if (closed) after = NextLineStart(read, endPos, size_);
    if (!keep(after)) return failed();
    sectionEnd = after + 1;
    // The records, as views into the kept bytes; room for all of them made
    // once (the lines were counted on the way).
    folders_.reserve(size_t(recordLines / 3 + 1));
    int p = 0;
    FolderRecord rec;
    ForEachLine(QByteArrayView(head_).first(qsizetype(std::min(endPos, after))), kHeaderSize,
                [&](QByteArrayView line, qsizetype) {
                  if (p == 0) rec = FolderRecord{line, {}, {}};
                  if (p == 1) rec.text = line;
                  if (p == 2) {
                    rec.id = line;
                    folders_.push_back(rec);
                  }
                  p = (p + 1) % 3;
                  return true;
                });
    if (p != 0) folders_.push_back(rec);  // a record cut short by the end of the file
  }

  // The entries start where the header says; a header that cannot say (too
  // short, a digit pair above 99, a position inside the header) is passed
  // over and the end of the folder section is taken instead.
  int version = 0;
  qint64 offset = 0;
  const bool decoded = DecodeCatalogHeader(head_, &version, &offset);
  storedOffset_ = decoded ? offset : -1;
  sectionEnd_ = sectionEnd;
  nulBytes_ = head_.size() > kHeaderSize && QByteArrayView(head_).sliced(kHeaderSize).contains('\0');
  // The header's offset holds unless it cannot be right: past the end of the
  // file, inside the header or inside the folder section (whose lines would
  // pass for entries). Then the entries begin where the section ends.
  const bool headerHolds = decoded && offset > kHeaderSize && offset - 1 <= size_ && offset >= sectionEnd;
  entriesOffset_ = headerHolds ? offset : sectionEnd;
  return true;
}

namespace {

// The entries of one slice of the entry section, as one worker finds them:
// groups are numbered in the order their keys first appear in the slice.
struct SliceIndex {
  // One array of records rather than three: a slice's entries then lie in
  // one piece of memory, which takes the fewest fresh pages.
  struct Entry {
    qint64 position;
    double size;
    quint32 group;
  };
  LargeVector<Entry> entries;
  std::vector<FolderKey> groupKey;
  qint64 lines = 0;
  qint64 longLines = 0;
  bool nul = false;
  bool ok = true;
  int error = 0;
};

}  // namespace

bool CatalogSnapshot::indexEntries(qint64 first, QString* error, const std::function<void()>& meanwhile) {
  auto read = [this](qint64 pos, char* into, qint64 n) { return readAt(pos, into, n); };
  // Large sections are cut into slices at line starts and indexed by several
  // threads at once; each slice keeps its own little key table, and the
  // slices are joined in file order, so the result is what one pass gives.
  const qint64 length = size_ - first;
  constexpr qint64 kSliceMin = 8 << 20;
  const int threads = 1 + ThreadPool::shared().helpersNow(int(std::clamp<qint64>(length / kSliceMin - 1, 0, 7)));
  // Twice as many slices as threads, taken by whichever thread is free: the
  // calling thread may join late (headRead first).
  const int wanted = threads > 1 ? 2 * threads : 1;
  std::vector<qint64> cuts{first};
  for (int t = 1; t < wanted; ++t) {
    const qint64 at = NextLineStart(read, std::max(cuts.back(), first + length * t / wanted) - 1, size_);
    if (at > cuts.back() && at < size_) cuts.push_back(at);
  }
  cuts.push_back(size_);
  const size_t slices = cuts.size() - 1;
  std::vector<SliceIndex> parts(slices);
  auto work = [&](size_t k, LineBuffer& buffer) {
    SliceIndex& r = parts[k];
    r.entries.reserve(size_t((cuts[k + 1] - cuts[k]) / 150 + 16));
    QHash<FolderKey, quint32> local;
    FolderKey lastKey = 0;
    quint32 lastGroup = UINT32_MAX;
    r.ok = StreamLines(read, cuts[k], cuts[k + 1], [&](QByteArrayView line, qint64 at) {
      ++r.lines;
      if (!r.nul && std::memchr(line.data(), 0, size_t(line.size()))) r.nul = true;
      if (line.size() < kFolderIdLength) return true;
      const FolderKey key = *FolderKeyOf(line.first(kFolderIdLength));
      if (key != lastKey || lastGroup == UINT32_MAX) {
        auto it = local.constFind(key);
        if (it == local.constEnd()) {
          it = local.insert(key, quint32(r.groupKey.size()));
          r.groupKey.push_back(key);
        }
        lastKey = key;
        lastGroup = it.value();
      }
      r.entries.push_back(SliceIndex::Entry{at, SizeOfLine(line), lastGroup});
      return true;
    }, &r.longLines, &buffer);
    if (!r.ok) r.error = errno;
  };
  std::atomic<size_t> next{0};
  auto worker = [&] {
    LineBuffer buffer;
    for (size_t k = next++; k < slices; k = next++) work(k, buffer);
  };
  {
    TaskGroup group;
    for (int t = 1; t < threads && size_t(t) < slices; ++t) group.run(worker);
    if (meanwhile) meanwhile();
    worker();
    group.wait();
  }

  size_t total = 0, groups = 0;
  for (const SliceIndex& r : parts) {
    if (!r.ok) {
      if (error) *error = QString::fromLocal8Bit(std::strerror(r.error ? r.error : EIO));
      return false;
    }
    total += r.entries.size();
    groups += r.groupKey.size();
  }
  // A group per folder: the table is made its full size at once.
  groupOfKey_.reserve(qsizetype(groups));
  groupKey_.reserve(groups);
  const bool big = size_ > qint64(UINT32_MAX);
  // Filled by appending: no pass that clears them first.
  entryLow_.reserve(total);
  if (big) entryHigh_.reserve(total);
  entryGroup_.reserve(total);
  entrySize_.reserve(total);
  for (SliceIndex& r : parts) {
    entrySectionLines_ += r.lines;
    longLines_ += r.longLines;
    entryNul_ = entryNul_ || r.nul;
    nulBytes_ = nulBytes_ || r.nul;
    // The slice's groups in the numbering of the whole file.
    std::vector<quint32> global(r.groupKey.size());
    for (size_t g = 0; g < r.groupKey.size(); ++g) {
      auto it = groupOfKey_.constFind(r.groupKey[g]);
      if (it == groupOfKey_.constEnd()) {
        it = groupOfKey_.insert(r.groupKey[g], quint32(groupKey_.size()));
        groupKey_.push_back(r.groupKey[g]);
      }
      global[g] = it.value();
    }
    for (const SliceIndex::Entry& x : r.entries) {
      const quint64 pos = quint64(x.position);
      entryLow_.push_back(quint32(pos));
      if (big) entryHigh_.push_back(quint16(pos >> 32));
      entryGroup_.push_back(global[x.group]);
      entrySize_.push_back(x.size);
    }
    r = SliceIndex();  // its memory goes before the next one is joined
  }
  return true;
}

qint64 CatalogSnapshot::entryEndBound(quint32 e) const {
  // No line is read further than the cap: a huge line is shown cut.
  return std::min(e + 1 < entryCount() ? entryPosition(e + 1) : size_, entryPosition(e) + kMaxLineBytes);
}

QByteArray CatalogSnapshot::entryLine(quint32 e) const {
  // The line lies between its position and the next entry's (lines too short
  // for an entry may come between): it ends at its first CR or LF.
  const qint64 pos = entryPosition(e);
  QByteArray line(qsizetype(entryEndBound(e) - pos), Qt::Uninitialized);
  const qint64 n = readAt(pos, line.data(), line.size());
  line.truncate(qsizetype(std::max<qint64>(n, 0)));
  line.truncate(CutAtLineEnd(line).size());
  return line;
}

void CatalogSnapshot::forEachLine(const std::vector<quint32>& entries,
                                  const std::function<void(quint32, QByteArrayView)>& f) const {
  forEachLine(entries.data(), entries.data() + entries.size(), f);
}

void CatalogSnapshot::forEachLine(const quint32* first, const quint32* last,
                                  const std::function<void(quint32, QByteArrayView)>& f) const {
  forEachSpan(first, last, kBlock, [&f](quint32 e, QByteArrayView span) { f(e, CutAtLineEnd(span)); });
}

QList<QByteArray> CatalogSnapshot::linesOf(const std::vector<quint32>& entries) const {
  const size_t n = entries.size();
  QList<QByteArray> out(static_cast<qsizetype>(n));
  if (n == 0) return out;
  // In file order, each remembering its place in the result.
  std::vector<quint32> sorted;
  std::vector<quint32> place;
  if (std::is_sorted(entries.begin(), entries.end())) {
    sorted = entries;
  } else {
    std::vector<std::pair<quint32, quint32>> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = {entries[k], quint32(k)};
    std::sort(order.begin(), order.end());
    sorted.resize(n);
    place.resize(n);
    for (size_t k = 0; k < n; ++k) {
      sorted[k] = order[k].first;
      place[k] = order[k].second;
    }
  }
  QByteArray* slots = out.data();
  // Each thread reads its own stretch of the file into its own buffer.
  ForEachSlice(qsizetype(n), 8192, [&](qsizetype from, qsizetype to) {
    qsizetype k = from;
    forEachLine(sorted.data() + from, sorted.data() + to, [&](quint32, QByteArrayView line) {
      slots[place.empty() ? k : place[size_t(k)]] = line.toByteArray();
      ++k;
    });
  });
  return out;
}

void CatalogSnapshot::forEachSpan(const quint32* first, const quint32* last, qint64 block,
                                  const std::function<void(quint32, QByteArrayView)>& f) const {
  const size_t count = size_t(last - first);
  auto entries = [first](size_t k) { return first[k]; };
  LargeBuffer buf;  // used again by the next command that reads blocks
  qint64 capacity = 0;
  size_t i = 0;
  while (i < count) {
    // One block: neighbouring entries whose lines fit into it together.
    const qint64 from = entryPosition(entries(i));
    size_t j = i;
    qint64 to = entryEndBound(entries(i));
    while (j + 1 < count && entryEndBound(entries(j + 1)) - from <= block &&
           entryPosition(entries(j + 1)) - to < 64 * 1024) {
      ++j;
      to = entryEndBound(entries(j));
    }
    if (to - from > capacity) {
      capacity = std::max(to - from, std::min<qint64>(block, size_));
      buf = LargeBuffer(size_t(capacity));
    }
    const qint64 n = std::max<qint64>(readAt(from, buf.data(), to - from), 0);
    for (size_t k = i; k <= j; ++k) {
      const qint64 a = entryPosition(entries(k)) - from;
      const qint64 b = std::min(entryEndBound(entries(k)) - from, n);
      f(entries(k), a < b ? QByteArrayView(buf.data() + a, b - a) : QByteArrayView());
    }
    i = j + 1;
  }
}

std::vector<quint32> CatalogSnapshot::entriesOf(FolderKey key) const {
  std::vector<quint32> out;
  const auto it = groupOfKey_.constFind(key);
  if (it == groupOfKey_.constEnd()) return out;
  const quint32 g = it.value();
  for (quint32 e = 0; e < entryGroup_.size(); ++e)
    if (entryGroup_[e] == g) out.push_back(e);
  return out;
}

std::vector<quint32> CatalogSnapshot::entriesOf(const std::vector<FolderKey>& keys) const {
  std::vector<char> wanted(groupKey_.size(), 0);
  bool any = false;
  for (FolderKey k : keys) {
    const auto it = groupOfKey_.constFind(k);
    if (it != groupOfKey_.constEnd()) wanted[it.value()] = any = true;
  }
  std::vector<quint32> out;
  if (!any) return out;
  for (quint32 e = 0; e < entryGroup_.size(); ++e)
    if (wanted[entryGroup_[e]]) out.push_back(e);
  return out;
}

std::vector<quint32> CatalogSnapshot::allEntries() const {
  std::vector<quint32> out(entryGroup_.size());
  for (quint32 e = 0; e < out.size(); ++e) out[e] = e;
  return out;
}

// --- orders of all entries ----------------------------------------------

namespace {
quint64 OptionsHash(const Options& o) {
  return quint64(o.VIEWRENUMBERING) | quint64(o.USEENHANCEDVIEW) << 1 | quint64(o.ENHANCENORMALVIEW) << 2 |
         quint64(o.RENUMBERINGLEVEL & 0xff) << 3;
}
}  // namespace

namespace {
OrderAheadHook& OrderAheadHookSlot() {
  static OrderAheadHook hook;
  return hook;
}
}  // namespace

void SetOrderAheadHook(OrderAheadHook hook) { OrderAheadHookSlot() = std::move(hook); }

namespace {
std::atomic<qsizetype>& TakeoverSliceSlot() {
  static std::atomic<qsizetype> entries{qsizetype(1) << 16};
  return entries;
}
}  // namespace

void SetTakeoverSlice(qsizetype entries) { TakeoverSliceSlot() = std::max<qsizetype>(entries, 1); }
qsizetype TakeoverSlice() { return TakeoverSliceSlot(); }

const LargeVector<quint32>* CatalogSnapshot::fullOrder(int column, bool descending, const Options& options,
                                                      const AbortFlag* abort, bool ahead) const {
  const quint64 h = OptionsHash(options);
  const auto same = [&](int c, bool d, quint64 oh) { return c == column && d == descending && oh == h; };
  std::unique_lock<std::mutex> lock(cacheMutex_);
  for (;;) {
    for (const auto& c : cache_)
      if (same(c.column, c.descending, c.optionsHash)) return &c.order;
    std::shared_ptr<OrderInMaking> other;
    for (const auto& m : making_)
      if (same(m->column, m->descending, m->optionsHash)) other = m;
    if (!other) break;
    // Someone makes this very order: waiting for it costs less than making
    // it twice. (Made ahead, it is not needed twice.) Should it be given up,
    // it is made here.
    if (ahead) return nullptr;
    orderEnded_.wait(lock, [&] { return other->ended; });
    if (Raised(abort)) return nullptr;
  }
  // A caller who needs another order now does not wait for one made ahead:
  // that one stops, and the cores are this caller's.
  if (!ahead)
    for (const auto& m : making_)
      if (m->ahead) m->stop.raise();
  const auto mine = std::make_shared<OrderInMaking>(column, descending, h, ahead, abort);
  making_.push_back(mine);
  lock.unlock();

  std::vector<quint32> order;
  std::exception_ptr failed;
  try {
    if (ahead && OrderAheadHookSlot()) OrderAheadHookSlot()(mine->stop);
    order = SortEntries(*this, allEntries(), column, descending, options, &mine->stop);
  } catch (...) {
    failed = std::current_exception();
  }
  lock.lock();
  making_.remove(mine);
  mine->ended = true;
  orderEnded_.notify_all();
  if (failed) std::rethrow_exception(failed);
  if (order.size() != entryCount()) return nullptr;  // stopped
  cache_.push_back(CachedOrder{column, descending, h, LargeVector<quint32>(order.begin(), order.end())});
  return &cache_.back().order;
}

void CatalogSnapshot::prepareOrder(int column, bool descending, const Options& options,
                                   const AbortFlag* abort) const {
  if (column >= 0 && column < kEntryFieldCount && entryCount() > 1)
    fullOrder(column, descending, options, abort, /*ahead=*/true);
}

std::vector<quint32> CatalogSnapshot::sorted(const std::vector<quint32>& entries, int column, bool descending,
                                             const Options& options) const {
  if (column < 0 || column >= kEntryFieldCount || entries.size() < 2) return entries;
  // A large part of the catalog: filter the kept order of all entries
  // instead of sorting again (the same list is shown often, e.g. the
  // sub-view of a top folder after every change of selection).
  if (entries.size() * 4 >= entryGroup_.size()) {
    const LargeVector<quint32>& all = *fullOrder(column, descending, options, nullptr);
    if (entries.size() == all.size()) return std::vector<quint32>(all.begin(), all.end());
    std::vector<bool> wanted(entryGroup_.size(), false);
    for (quint32 e : entries) wanted[e] = true;
    std::vector<quint32> out;
    out.reserve(entries.size());
    for (quint32 e : all)
      if (wanted[e]) out.push_back(e);
    return out;
  }
  return SortEntries(*this, entries, column, descending, options);
}

// --- sub-view ------------------------------------------------------------

namespace {
// Whether the record path (a closing "\" added when it has none) begins with
// the lower-cased ASCII path; nothing when a byte that counts is not ASCII
// (the line is decoded then).
std::optional<bool> AsciiPathBelow(QByteArrayView line, QByteArrayView lowerPath) {
  const bool slash = !line.isEmpty() && line.back() == '\\';
  const qsizetype n = line.size() + (slash ? 0 : 1);
  const qsizetype m = std::min(n, lowerPath.size());
  for (qsizetype i = 0; i < m; ++i) {
    const char c = i < line.size() ? line[i] : '\\';
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    if ((c >= 'A' && c <= 'Z' ? char(c + 32) : c) != lowerPath[i]) return false;
  }
  return n >= lowerPath.size();
}
}  // namespace

std::vector<FolderKey> SubViewFolderKeys(const std::vector<CatalogSnapshot::FolderRecord>& folders, QString path) {
  path = path.toLower();
  if (!path.endsWith(u'\\')) path += u'\\';
  const bool ascii = std::all_of(path.begin(), path.end(), [](QChar c) { return c.unicode() < 0x80; });
  const QByteArray lower = ascii ? path.toLatin1() : QByteArray();
  std::vector<FolderKey> keys;
  for (const auto& r : folders) {
    if (std::all_of(r.path.begin(), r.path.end(), [](char c) { return c == ' '; })) break;
    std::optional<bool> below = ascii ? AsciiPathBelow(r.path, lower) : std::nullopt;
    if (!below) {
      QString p = DecodeLine(r.path);
      if (!p.endsWith(u'\\')) p += u'\\';
      below = p.toLower().startsWith(path);
    }
    if (*below)
      if (auto k = FolderKeyOf(Sub(r.id, 0, kFolderIdLength))) keys.push_back(*k);
  }
  return keys;
}

// --- index ---------------------------------------------------------------

namespace {
// Files below this size are simply read again when their stamp could hide a
// change; larger ones take longer to write than the clock's resolution.
constexpr qint64 kRacyRereadLimit = 16 * 1024 * 1024;
// The coarse file-time clock ticks at most this often.
constexpr qint64 kClockResolutionNs = 20 * 1000 * 1000;
}  // namespace

void CatalogIndex::adopt(std::shared_ptr<const CatalogSnapshot> snapshot) {
  snapshot_ = std::move(snapshot);
  if (snapshot_) {
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
    racy_ = nowNs - snapshot_->stamp().mtimeNs < kClockResolutionNs;
  }
}

bool CatalogIndex::isCurrent(const QString& file) const {
  if (!snapshot_ || snapshot_->file() != file) return false;
  const auto now = FileStamp::of(file);
  if (!now || *now != snapshot_->stamp()) return false;
  return !(racy_ && now->size < kRacyRereadLimit);
}

namespace {
// The last rewrite that only took entry lines out.
struct RewriteNote {
  QString file;
  FileStamp before, after;
  LineEdits edits;
};
std::mutex g_noteMutex;
std::shared_ptr<const RewriteNote> g_note;

std::shared_ptr<const RewriteNote> NoteFor(const QString& file, const FileStamp& before) {
  std::lock_guard<std::mutex> lock(g_noteMutex);
  return g_note && g_note->file == file && g_note->before == before ? g_note : nullptr;
}
}  // namespace

void NoteEntryLinesRemoved(const QString& file, const FileStamp& before, LineEdits edits) {
  std::shared_ptr<RewriteNote> note;
  if (const auto after = FileStamp::of(file)) {
    try {
      note = std::make_shared<RewriteNote>(RewriteNote{file, before, *after, std::move(edits)});
    } catch (const std::bad_alloc&) {
      // Without it the file is simply read again.
    }
  }
  std::shared_ptr<const RewriteNote> old;
  {
    std::lock_guard<std::mutex> lock(g_noteMutex);
    old = std::move(g_note);
    g_note = std::move(note);
  }
}

std::shared_ptr<const CatalogSnapshot> CatalogIndex::get(const QString& file, QString* error,
                                                        const CatalogSnapshot::HeadRead& headRead) {
  if (isCurrent(file)) return snapshot_;
  // Rewritten by a command that only took lines out of the file this
  // snapshot read: its entries are taken over. (A stamp that could hide a
  // change of a small file does not vouch for what was read.)
  if (snapshot_ && snapshot_->file() == file && !(racy_ && snapshot_->fileSize() < kRacyRereadLimit))
    if (const auto note = NoteFor(file, snapshot_->stamp()))
      if (auto s = snapshot_->withEntryLinesRemoved(file, note->after, note->edits, headRead)) {
        adopt(std::move(s));
        return snapshot_;
      }
  // The old contents let go of before the new ones are read.
  snapshot_.reset();
  auto s = CatalogSnapshot::load(file, error, headRead);
  snapshot_ = s;
  if (s) {
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
    racy_ = nowNs - s->stamp().mtimeNs < kClockResolutionNs;
  }
  return s;
}

}  // namespace zuv
