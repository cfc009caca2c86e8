#include "editor/entryeditbuffer.h"

#include "catalog/catalog.h"
#include "catalog/entrydisplay.h"
#include "catalog/lineio.h"
#include "catalog/linepipeline.h"
#include "text/text.h"

#include <QFile>

#include <algorithm>
#include <system_error>
#include <thread>
#include <cstring>
#include <vector>

namespace zuv {

// --- rebuilding a line -----------------------------------------------------------

PreparedFieldValues PrepareFieldValues(const FieldValues& values, int renumberingLevel) {
  PreparedFieldValues p;
  for (int k = 1; k <= kEditorFieldCount; ++k) {
    if (!values[size_t(k)]) continue;
    const QString v = ReplaceControlChars(StoredValueOf(k, *values[size_t(k)], renumberingLevel));
    p.text[size_t(k)] = v;
    p.utf8[size_t(k)] = EncodeLine(v);
    p.any = true;
  }
  return p;
}

QByteArray RebuildEntryLine(QByteArrayView line, const FieldValues& values, int renumberingLevel) {
  return RebuildEntryLine(line, PrepareFieldValues(values, renumberingLevel));
}

namespace {

bool FieldApplies(int k, bool audio) {
  const FieldKind kind = KindOfField(k);
  return !((kind == FieldKind::Audio && !audio) || (kind == FieldKind::Other && audio));
}

// A line of the Windows program: decoded, compared as text, and written back
// in UTF-8 as a whole when a field of it changes, so that it stays one
// encoding.
QByteArray RebuildDecoded(QByteArrayView line, const PreparedFieldValues& p) {
  const std::array<QString, kEditorFieldCount + 1> stored = EditorFieldsOf(line);
  const QString contentType = p.text[FieldContentType] ? *p.text[FieldContentType] : stored[FieldContentType];
  const bool audio = IsAudioContentType(contentType);
  std::array<bool, kEditorFieldCount + 1> changed{};
  int last = 0;
  for (int k = 1; k <= kEditorFieldCount; ++k) {
    if (!p.text[size_t(k)] || !FieldApplies(k, audio) || *p.text[size_t(k)] == stored[size_t(k)]) continue;
    changed[size_t(k)] = true;
    last = k;
  }
  if (last == 0) return line.toByteArray();
  const QByteArrayView rest = Sub(line, kFolderIdLength);
  QByteArray out = Sub(line, 0, kFolderIdLength).toByteArray();
  QList<QByteArray> pieces = EncodeLine(DecodeWindows1252(rest)).split(kFieldSeparator);
  while (pieces.size() <= last) pieces.append(QByteArray());
  for (int k = 1; k <= last; ++k)
    if (changed[size_t(k)]) pieces[k] = *p.utf8[size_t(k)];
  out += pieces.join(kFieldSeparator);
  return out;
}

}  // namespace

QByteArray RebuildEntryLine(QByteArrayView line, const PreparedFieldValues& p) {
  if (!p.any) return line.toByteArray();
  const QByteArrayView rest = Sub(line, kFolderIdLength);
  if (!IsUtf8(rest)) return RebuildDecoded(line, p);

  // Pieces 0..22 of the part after the folder ID; what follows a 23rd
  // separator is kept as it stands.
  constexpr int kPieces = kEditorFieldCount + 1;
  std::array<QByteArrayView, kPieces> piece{};
  int present = 0;
  qsizetype tail = -1;  // where a 23rd separator is
  {
    const char* b = rest.data();
    const char* e = b + rest.size();
    const char* p0 = b;
    for (;;) {
      const char* sep = static_cast<const char*>(memchr(p0, kFieldSeparator, size_t(e - p0)));
      if (present == kPieces - 1 || !sep) {
        const char* pieceEnd = sep && present == kPieces - 1 ? sep : e;
        piece[size_t(present++)] = QByteArrayView(p0, pieceEnd - p0);
        if (sep && pieceEnd == sep) tail = sep - b;
        break;
      }
      piece[size_t(present++)] = QByteArrayView(p0, sep - p0);
      p0 = sep + 1;
    }
  }
  const QByteArrayView contentType = p.utf8[FieldContentType] ? QByteArrayView(*p.utf8[FieldContentType])
                                                             : piece[FieldContentType];
  const bool audio = contentType.startsWith("Audio:");
  std::array<bool, kPieces> changed{};
  int last = 0;
  for (int k = 1; k <= kEditorFieldCount; ++k) {
    if (!p.utf8[size_t(k)] || !FieldApplies(k, audio) || *p.utf8[size_t(k)] == piece[size_t(k)]) continue;
    changed[size_t(k)] = true;
    last = k;
  }
  if (last == 0) return line.toByteArray();
  const int count = std::max(present, last + 1);
  QByteArray out;
  out.reserve(line.size() + 64);
  out.append(Sub(line, 0, kFolderIdLength));
  for (int k = 0; k < count; ++k) {
    if (k > 0) out.append(kFieldSeparator);
    out.append(changed[size_t(k)] ? QByteArrayView(*p.utf8[size_t(k)]) : piece[size_t(k)]);
  }
  if (tail >= 0) out.append(rest.sliced(tail));
  return out;
}

// --- the buffer ----------------------------------------------------------------

void EntryEditBuffer::record(const QByteArray& oldLine, const QByteArray& newLine) {
  if (newLine == oldLine) {
    pairs_.remove(oldLine);
  } else {
    pairs_.insert(oldLine, newLine);
  }
}

const QByteArray* EntryEditBuffer::editedLine(QByteArrayView oldLine) const {
  if (pairs_.isEmpty()) return nullptr;
  const QByteArray key = QByteArray::fromRawData(oldLine.data(), oldLine.size());
  auto it = pairs_.constFind(key);
  return it == pairs_.constEnd() ? nullptr : &it.value();
}

void EntryEditBuffer::clear() { pairs_.clear(); }

namespace {

// A cheap fingerprint of a line: its length and three 8-byte words from its
// start, middle and end. Lines with equal fingerprints are compared in full.
inline quint64 Fingerprint(const char* p, qsizetype n) {
  auto word = [&](qsizetype at) {
    quint64 w = 0;
    const qsizetype k = std::min<qsizetype>(8, n - at);
    if (k > 0) memcpy(&w, p + at, size_t(k));
    return w;
  };
  quint64 h = quint64(n) * 0x9E3779B97F4A7C15ULL;
  for (qsizetype at : {qsizetype(8), n / 2, n - 8}) {
    h ^= word(std::max<qsizetype>(0, at));
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 29;
  }
  // Every bit of the result depends on every input bit.
  h ^= h >> 31;
  h *= 0x94D049BB133111EBULL;
  h ^= h >> 32;
  return h;
}

// The old lines of the pairs in an open-addressed table of fingerprints, so
// that looking at a line of the file costs a few loads, not a hash of the
// whole line.
class OldLineTable {
 public:
  explicit OldLineTable(const QHash<QByteArray, QByteArray>& pairs) {
    lines_.reserve(size_t(pairs.size()));
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) lines_.push_back({&it.key(), &it.value()});
    size_t cap = 16;
    while (cap < lines_.size() * 2) cap <<= 1;
    mask_ = cap - 1;
    slots_.assign(cap, Slot{});
    // A small bit filter in front of the table: most lines of the file have
    // no pair and are told so without touching the table.
    size_t bits = 1024;
    while (bits < lines_.size() * 16) bits <<= 1;
    filterMask_ = bits - 1;
    filter_.assign(bits / 64, 0);
    // The fingerprints on threads (the lines lie all over memory), the
    // table filled in one go.
    std::vector<quint64> fps(lines_.size());
    ForEachSlice(qsizetype(lines_.size()), 8192, [&](qsizetype from, qsizetype to) {
      for (qsizetype k = from; k < to; ++k) {
        const QByteArray& old = *lines_[size_t(k)].oldLine;
        fps[size_t(k)] = Fingerprint(old.constData(), old.size());
      }
    });
    for (quint32 k = 0; k < quint32(lines_.size()); ++k) {
      const quint64 fp = fps[k];
      size_t i = size_t(fp) & mask_;
      while (slots_[i].line) i = (i + 1) & mask_;
      slots_[i] = Slot{fp, k + 1};
      setBit(fp >> 20);
      setBit(fp >> 42);
    }
    left_ = qint64(lines_.size());
    used_.assign(lines_.size(), 0);
  }
  // The pair whose old line equals the bytes (used up or not), or -1. Reads
  // nothing that take() changes, so worker threads may ask while take() runs.
  qint64 find(const char* p, qsizetype n) const {
    const quint64 fp = Fingerprint(p, n);
    if (!hasBit(fp >> 20) || !hasBit(fp >> 42)) return -1;
    for (size_t i = size_t(fp) & mask_; slots_[i].line; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.fp != fp) continue;
      const Pair& pair = lines_[s.line - 1];
      if (pair.oldLine->size() == n && memcmp(pair.oldLine->constData(), p, size_t(n)) == 0) return s.line - 1;
    }
    return -1;
  }
  // The new line of a pair find() gave, used up by the first line of the
  // file that has it; null after that.
  const QByteArray* take(qint64 pair) {
    if (used_[size_t(pair)]) return nullptr;
    used_[size_t(pair)] = 1;
    --left_;
    return lines_[size_t(pair)].newLine;
  }
  qint64 left() const { return left_; }

 private:
  struct Pair {
    const QByteArray* oldLine;
    const QByteArray* newLine;
  };
  struct Slot {
    quint64 fp = 0;
    quint32 line = 0;  // 1-based index into lines_, 0 for an empty slot
  };
  void setBit(quint64 h) { filter_[(h & filterMask_) >> 6] |= quint64(1) << (h & 63); }
  bool hasBit(quint64 h) const { return filter_[(h & filterMask_) >> 6] & (quint64(1) << (h & 63)); }
  std::vector<Pair> lines_;
  std::vector<Slot> slots_;
  std::vector<quint8> used_;  // by pair
  size_t mask_ = 0;
  std::vector<quint64> filter_;
  size_t filterMask_ = 0;
  qint64 left_ = 0;
};

}  // namespace

namespace {
// A buffer of many pairs takes a while to free; the user need not wait.
void ReleaseInBackground(QHash<QByteArray, QByteArray>&& pairs) {
  if (pairs.size() < 10000) return;
  try {
    std::thread([p = std::move(pairs)]() mutable { p.clear(); }).detach();
  } catch (const std::system_error&) {
    // freed here then, by the caller
  }
}
}  // namespace

EntryEditBuffer::FlushResult EntryEditBuffer::flush(Core& core, const QString& workingFile, QString* error,
                                                    qint64* notFound) {
  if (notFound) *notFound = 0;
  if (pairs_.isEmpty()) return FlushResult::Nothing;
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return FlushResult::Failed;
  };

  QFile in(workingFile);
  if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return fail(in.errorString());
  if (in.size() < kHeaderSize) return fail(QStringLiteral("the catalog header is damaged"));

  CatalogRewriter out(core, workingFile);
  if (!out.begin(error)) return FlushResult::Failed;

  // The folder section, record by record, up to the empty line.
  qint64 entriesFrom = 0;
  {
    LineReader r(&in);
    if (!r.seek(kHeaderSize)) return fail(in.errorString());
    QByteArray l1, l2, l3;
    while (r.readLine(l1)) {
      if (l1.isEmpty()) break;
      if (!r.readLine(l2)) l2.clear();
      if (!r.readLine(l3)) l3.clear();
      out.writeFolderLines(l1, l2, l3);
    }
    if (r.error()) return fail(in.errorString());
    entriesFrom = r.pos();
  }
  out.endFolders();
  const qint64 size = in.size();
  in.close();

  // The entry lines, read in blocks on worker threads that pick out the
  // lines some old line equals; here, in file order, the first of them gets
  // its new line (keeping its own line end) and everything else is copied
  // as it stands.
  OldLineTable table(pairs_);
  GatherWriter w(out, 0, /*background=*/true);
  qint64 replaced = 0;
  QString readError;
  const bool read = RewriteTaggedBlocks(
      workingFile, entriesFrom, size,
      [&](QByteArrayView line, qint64, QByteArrayView) -> LineTag {
        const qint64 pair = table.find(line.data(), line.size());
        return pair >= 0 ? LineTag(1, quint64(pair)) : LineTag();
      },
      w,
      [&](const LineBlock& b, const MarkedLine& m) {
        const QByteArray* newLine = m.tag ? table.take(qint64(m.key)) : nullptr;
        if (!newLine) {
          w.bytes(b.lineWithEnd(m));
          return;
        }
        w.bytes(*newLine);
        w.bytes(b.lineWithEnd(m).sliced(m.length));  // its own line end
        ++replaced;
      },
      {}, &readError);
  if (!read) return fail(readError);
  if (notFound) *notFound = table.left();
  if (replaced == 0) {
    // None of the old lines is in the file any more: nothing to write.
    out.abandon();
    pairs_.clear();
    return FlushResult::Nothing;
  }
  if (!out.commit(error)) return FlushResult::Failed;
  ReleaseInBackground(std::move(pairs_));
  pairs_.clear();
  return FlushResult::Written;
}

// --- the locked-field run ----------------------------------------------------------

void ApplyLockedValues(EntryEditBuffer& buffer, const QList<QByteArray>& oldLines, const FieldValues& locked,
                       int renumberingLevel, const std::function<void(qint64)>& progress) {
  const PreparedFieldValues prepared = PrepareFieldValues(locked, renumberingLevel);
  buffer.reserve(buffer.count() + oldLines.size());
  // The new lines are made on threads, each from the entry's version as the
  // buffer holds it now; they are recorded here in the list's order. An
  // entry listed twice finds its first result recorded and is made again
  // from that.
  const qsizetype n = oldLines.size();
  std::vector<QByteArray> bases(static_cast<size_t>(n)), results(static_cast<size_t>(n));
  ForEachSlice(n, 4096, [&](qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i) {
      const QByteArray* edited = buffer.editedLine(oldLines[i]);
      bases[size_t(i)] = edited ? *edited : oldLines[i];
      results[size_t(i)] = RebuildEntryLine(bases[size_t(i)], prepared);
    }
  });
  // One hash lookup per entry: the pair's slot, made empty when missing.
  // A slot that no longer holds what the line was made from belongs to an
  // entry listed twice: its line is made again from the first result.
  qint64 done = 0;
  auto& pairs = buffer.pairs_;
  for (qsizetype i = 0; i < n; ++i) {
    const QByteArray& oldLine = oldLines[i];
    const QByteArray& base = bases[size_t(i)];
    QByteArray& slot = pairs[oldLine];
    const bool fresh = slot.isNull() ? base.constData() == oldLine.constData() || base == oldLine
                                     : slot.constData() == base.constData() || slot == base;
    QByteArray made = fresh ? results[size_t(i)] : RebuildEntryLine(slot.isNull() ? oldLine : slot, prepared);
    if (made == oldLine)
      pairs.remove(oldLine);  // edited back to what the file holds
    else
      slot = std::move(made);
    ++done;
    if (progress && (done & 0x3FFF) == 0) progress(done);
  }
  if (progress) progress(done);
}

}  // namespace zuv
