#include "editor/entryeditbuffer.h"

#include "editor/linepairs.h"

#include "catalog/catalog.h"
#include "catalog/catalogrewriter.h"
#include "catalog/entrydisplay.h"
#include "catalog/catalogindex.h"
#include "memory/largememory.h"
#include "files/linereader.h"
#include "catalog/linepipeline.h"
#include "parallel/threadpool.h"
#include "text/text.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <mutex>
#include <cstring>
#include <utility>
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

namespace {

bool FieldApplies(int k, bool audio) {
  const FieldKind kind = KindOfField(k);
  return !((kind == FieldKind::Audio && !audio) || (kind == FieldKind::Other && audio));
}

// A line of a catalog written on Windows: decoded, compared as text, and written back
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
  if (last == 0) return QByteArray();  // unchanged
  const QByteArrayView rest = Sub(line, kFolderIdLength);
  QByteArray out = Sub(line, 0, kFolderIdLength).toByteArray();
  QList<QByteArray> pieces = EncodeLine(DecodeWindows1252(rest)).split(kFieldSeparator);
  while (pieces.size() <= last) pieces.append(QByteArray());
  for (int k = 1; k <= last; ++k)
    if (changed[size_t(k)]) pieces[k] = *p.utf8[size_t(k)];
  out += pieces.join(kFieldSeparator);
  return out;
}

// Makes the entry line with the values into 'out' (its memory reused);
// false, and 'out' left alone, when the line stays as it is.
bool RebuildInto(QByteArrayView line, const PreparedFieldValues& p, QByteArray& out) {
  if (!p.any) return false;
  const QByteArrayView rest = Sub(line, kFolderIdLength);
  if (!IsUtf8(rest)) {
    QByteArray made = RebuildDecoded(line, p);
    if (made.isNull()) return false;
    out = std::move(made);
    return true;
  }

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
  if (last == 0) return false;
  const int count = std::max(present, last + 1);
  out.resize(0);
  out.reserve(line.size() + 64);
  out.append(Sub(line, 0, kFolderIdLength));
  for (int k = 0; k < count; ++k) {
    if (k > 0) out.append(kFieldSeparator);
    out.append(changed[size_t(k)] ? QByteArrayView(*p.utf8[size_t(k)]) : piece[size_t(k)]);
  }
  if (tail >= 0) out.append(rest.sliced(tail));
  return true;
}

}  // namespace

QByteArray RebuildEntryLine(QByteArrayView line, const PreparedFieldValues& p) {
  QByteArray out;
  return RebuildInto(line, p, out) ? out : line.toByteArray();
}

QByteArray RebuildEntryLine(QByteArrayView line, const FieldValues& values, int renumberingLevel) {
  return RebuildEntryLine(line, PrepareFieldValues(values, renumberingLevel));
}


// --- the buffer ----------------------------------------------------------------

EntryEditBuffer::EntryEditBuffer() : store_(std::make_unique<LinePairs>()) {}
EntryEditBuffer::~EntryEditBuffer() = default;

void EntryEditBuffer::record(QByteArrayView oldLine, QByteArrayView newLine) {
  LinePairs& st = *store_;
  const quint64 hash = LineHash(oldLine);
  const qint64 k = st.find(oldLine, hash);
  if (newLine == oldLine) {
    if (k >= 0) st.kill(k);
    return;
  }
  const QByteArrayView stored = st.arena.add(newLine);
  if (k >= 0)
    st.setNew(k, stored);
  else
    st.add(st.arena.add(oldLine), stored, hash);
}

QByteArray EntryEditBuffer::editedLine(QByteArrayView oldLine) const {
  if (store_->live == 0) return QByteArray();
  const qint64 k = store_->find(oldLine, LineHash(oldLine));
  if (k < 0 || !store_->pairs[size_t(k)].live) return QByteArray();
  const QByteArrayView v = store_->pairs[size_t(k)].newLine();
  return QByteArray(v.isEmpty() ? "" : v.data(), v.size());
}

bool EntryEditBuffer::contains(QByteArrayView oldLine) const {
  if (store_->live == 0) return false;
  const qint64 k = store_->find(oldLine, LineHash(oldLine));
  return k >= 0 && store_->pairs[size_t(k)].live;
}

qint64 EntryEditBuffer::count() const { return store_->live; }

void EntryEditBuffer::reserve(qint64 pairs) { store_->reserve(size_t(std::max<qint64>(pairs, 0))); }

namespace {
// A buffer of many pairs takes a while to free; the user need not wait.
void LetGo(std::unique_ptr<LinePairs> store) {
  if (store->pairs.size() < 10000) return;
  ReleaseInBackground(std::move(store));
}

}  // namespace

void EntryEditBuffer::clear() {
  LetGo(std::exchange(store_, std::make_unique<LinePairs>()));
}

EntryEditBuffer::FlushResult EntryEditBuffer::flush(Core& core, const QString& workingFile, QString* error,
                                                    qint64* notFound) {
  if (notFound) *notFound = 0;
  if (isEmpty()) return FlushResult::Nothing;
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
  PairFilter table(*store_);
  GatherWriter w(out, 0, /*background=*/true);
  qint64 replaced = 0;
  QString readError;
  const bool read = RewriteTaggedBlocks(
      workingFile, entriesFrom, size,
      [&](QByteArrayView line, qint64, QByteArrayView) -> LineTag {
        const qint64 pair = table.find(line);
        return pair >= 0 ? LineTag(1, quint64(pair)) : LineTag();
      },
      w,
      [&](const LineBlock& b, const MarkedLine& m) {
        const std::optional<QByteArrayView> newLine =
            m.tag ? table.take(qint64(m.key)) : std::optional<QByteArrayView>();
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
    clear();
    return FlushResult::Nothing;
  }
  if (!out.commit(error)) return FlushResult::Failed;
  clear();
  return FlushResult::Written;
}

// --- the locked-field run ----------------------------------------------------------

// The locked-field run: the lines come from a source that hands each worker
// thread the lines of its stretch [from, to) in turn.
class LockedRun {
 public:
  using Lines = std::function<void(qsizetype from, qsizetype to, const std::function<void(qsizetype, QByteArrayView)>&)>;

  static void run(EntryEditBuffer& buffer, qsizetype n, const Lines& lines, const FieldValues& locked,
                  int renumberingLevel, const std::function<void(qint64)>& progress) {
      const PreparedFieldValues prepared = PrepareFieldValues(locked, renumberingLevel);
    LinePairs& st = *buffer.store_;
    // The new lines are made on threads, each from the entry's version as
    // the buffer holds it now, into arenas of their own; they are recorded
    // here in turn.
    struct Made {
      quint64 hash = 0;
      qint64 pair = -1;        // the entry's pair when the line was made
      QByteArrayView base;     // what the new line was made from (in an arena)
      QByteArrayView result;   // the new line (the base when nothing changed)
      QByteArrayView oldCopy;  // the old line in an arena, for a pair not yet there
      bool skip = false;       // no pair and nothing changes
    };
    LargeVector<Made> made(static_cast<size_t>(n));
    std::mutex arenasLock;
    std::vector<LineArena> arenas;
    ForEachSlice(n, 4096, [&](qsizetype from, qsizetype to) {
      LineArena arena;
      QByteArray scratch;
      lines(from, to, [&](qsizetype i, QByteArrayView oldLine) {
        Made& x = made[size_t(i)];
        x.hash = LineHash(oldLine);
        x.pair = st.find(oldLine, x.hash);
        if (x.pair >= 0) {
          const auto& p = st.pairs[size_t(x.pair)];
          x.base = p.live ? p.newLine() : p.oldLine();
          x.result = RebuildInto(x.base, prepared, scratch) ? arena.add(scratch) : x.base;
        } else if (RebuildInto(oldLine, prepared, scratch)) {
          x.oldCopy = arena.add(oldLine);
          x.base = x.oldCopy;
          x.result = arena.add(scratch);
        } else {
          // Equal lines give equal results: no entry of this line can have
          // gained a pair by the time it is recorded.
          x.skip = true;
        }
      });
      std::lock_guard lock(arenasLock);
      arenas.push_back(std::move(arena));
    });
    for (LineArena& a : arenas) st.arena.adopt(a);

    // A pair that no longer holds what the line was made from belongs to an
    // entry listed twice: its line is made again from the first result.
    QByteArray scratch;
    qint64 done = 0;
    for (qsizetype i = 0; i < n; ++i) {
      const Made& x = made[size_t(i)];
      if (!x.skip) {
        const QByteArrayView oldLine = x.pair >= 0 ? st.pairs[size_t(x.pair)].oldLine() : x.oldCopy;
        const qint64 k = x.pair >= 0 ? x.pair : st.find(oldLine, x.hash);
        const QByteArrayView now = k >= 0 && st.pairs[size_t(k)].live ? st.pairs[size_t(k)].newLine() : oldLine;
        const bool fresh = (now.data() == x.base.data() && now.size() == x.base.size()) || now == x.base;
        QByteArrayView result = x.result;
        if (!fresh) result = RebuildInto(now, prepared, scratch) ? st.arena.add(scratch) : now;
        if (result == oldLine) {
          if (k >= 0) st.kill(k);  // edited back to what the file holds
        } else if (k >= 0) {
          st.setNew(k, result);
        } else {
          st.add(oldLine, result, x.hash);
        }
      }
      ++done;
      if (progress && (done & 0x3FFF) == 0) progress(done);
    }
    if (progress) progress(done);
  }
};

void ApplyLockedValues(EntryEditBuffer& buffer, const QList<QByteArray>& oldLines, const FieldValues& locked,
                       int renumberingLevel, const std::function<void(qint64)>& progress) {
  LockedRun::run(
      buffer, oldLines.size(),
      [&](qsizetype from, qsizetype to, const std::function<void(qsizetype, QByteArrayView)>& f) {
        for (qsizetype i = from; i < to; ++i) f(i, oldLines[i]);
      },
      locked, renumberingLevel, progress);
}

void ApplyLockedValues(EntryEditBuffer& buffer, const CatalogSnapshot& snapshot, std::vector<quint32> entries,
                       const FieldValues& locked, int renumberingLevel, const std::function<void(qint64)>& progress) {
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [&](quint32 e) { return e >= snapshot.entryCount(); }),
                entries.end());
  // In file order, so that each thread reads one stretch of the file.
  if (!std::is_sorted(entries.begin(), entries.end())) std::sort(entries.begin(), entries.end());
  LockedRun::run(
      buffer, qsizetype(entries.size()),
      [&](qsizetype from, qsizetype to, const std::function<void(qsizetype, QByteArrayView)>& f) {
        qsizetype i = from;
        snapshot.forEachLine(entries.data() + from, entries.data() + to,
                             [&](quint32, QByteArrayView line) { f(i++, line); });
      },
      locked, renumberingLevel, progress);
}

}  // namespace zuv
