#pragma once
// Splitting bytes into lines, the one way every reader of catalogs, lists and
// settings files does it. CR LF, a lone LF and a lone CR each end a line
// (catalogs edited by hand or moved between systems carry any of them, mixed);
// the line end is not part of the line; the last line needs none, and a final
// line end starts no empty line after it.
//
// One core and the forms built on it:
//  - FindLineBreak: where a line that starts in a buffer ends, for a reader
//    that keeps its own buffer and reads on when the buffer cannot tell yet
//    (no line end in it, or a CR as its last byte, whose LF may come next);
//  - SplitLines / ForEachLine: the lines of bytes in memory;
//  - LineSplitter: the lines of a source read in blocks through one buffer,
//    one at a time (next) or in runs of whole lines (nextRun).
//
// A reader may set a cap on what it holds of one line. A line longer than
// the cap is handed over as its first cap bytes, with its whole length and
// where the line after it starts; the rest of it is searched once for its end
// and never held. No cap (kWholeLines): every line is handed over whole.
#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zuv {

// --- finding line ends ------------------------------------------------------

// The first CR or LF in [p, end), or end: sixteen bytes at a time where the
// processor allows.
inline const char* FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    if (mask) return p + __builtin_ctz(unsigned(mask));
    p += 16;
  }
#endif
  for (; p < end; ++p)
    if (*p == '\r' || *p == '\n') return p;
  return end;
}

// The last CR or LF in [from, end), or null.
inline const char* FindLastLineEnd(const char* from, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - from >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    if (mask) return end - 16 + (31 - __builtin_clz(unsigned(mask)));
    end -= 16;
  }
#endif
  while (end > from) {
    --end;
    if (*end == '\r' || *end == '\n') return end;
  }
  return nullptr;
}

// Where a line ends, as far as a buffer can tell. Offsets are into the buffer.
struct LineBreak {
  qsizetype end = 0;    // found: where the line's bytes stop (its CR or LF, or the end of the data);
                        // not found: where the search goes on once more bytes are in
  qsizetype next = -1;  // where the line after it starts; -1: not found yet
  bool found() const { return next >= 0; }
};

// The end of the line that holds data[from], from there on, in data[0, size).
// more: bytes follow data[size - 1] that are not in the buffer yet (the rest
// of a file). The buffer cannot tell where the line ends when it holds no CR
// or LF from 'from' on, or when its last byte is a CR whose LF may be the
// next byte: then the answer is "not found", and its end is where to search
// on once more bytes are in (the bytes before it hold no line end, so none
// is searched twice). Without more, the end of the data ends the last line.
inline LineBreak FindLineBreak(const char* data, qsizetype from, qsizetype size, bool more) {
  const qsizetype e = FindLineEnd(data + from, data + size) - data;
  if (e == size) return more ? LineBreak{size, -1} : LineBreak{size, size};
  if (data[e] == '\n') return {e, e + 1};
  if (e + 1 < size) return {e, data[e + 1] == '\n' ? e + 2 : e + 1};
  return more ? LineBreak{e, -1} : LineBreak{e, e + 1};
}

// Where the whole lines in data[0, size) stop, counting back from the end:
// next is just past the last line end in data[from, size) that the buffer
// can tell (a CR as the last byte, with more to come, cannot). Not found:
// the bytes from 'from' up to end hold no line end; search back to there
// next time. Without more, every byte belongs to a whole line.
inline LineBreak LastLineBreak(const char* data, qsizetype from, qsizetype size, bool more) {
  if (!more) return {size, size};
  const char* le = FindLastLineEnd(data + from, data + size);
  if (!le) return {size, -1};
  if (*le == '\r' && le + 1 == data + size) {
    // Its LF may follow: the whole lines end at the line end before it.
    const char* before = FindLastLineEnd(data + from, le);
    if (!before) return {le - data, -1};
    le = before;
  }
  // An LF, or a CR with a byte after it that is no LF (that would be the
  // last line end): either way the line end is one byte.
  return {le - data, le - data + 1};
}

// Just past the line end at le (CR LF, LF or a lone CR; none at end).
inline const char* PastLineEnd(const char* le, const char* end) {
  return le + FindLineBreak(le, 0, end - le, false).next;
}

// The start of the line that holds c, not before 'from' (a line start).
inline const char* LineStartOf(const char* from, const char* c) {
  const char* le = FindLastLineEnd(from, c);
  return le ? le + 1 : from;
}

// The first line of a span that may run on into further lines.
inline QByteArrayView CutAtLineEnd(QByteArrayView span) {
  return span.first(FindLineEnd(span.data(), span.data() + span.size()) - span.data());
}

// --- lines ------------------------------------------------------------------

// No cap: lines are handed over whole, however long.
inline constexpr qint64 kWholeLines = std::numeric_limits<qint64>::max();

// One line as a splitter hands it over.
struct SplitLine {
  QByteArrayView bytes;  // without its line end; the first cap bytes of a longer line
  qint64 at = 0;         // where it starts
  qint64 length = 0;     // its whole length, without its line end
  qint64 next = 0;       // where the line after it starts
  bool cut() const { return length > bytes.size(); }
  // Its line end is CR LF (the only one of two bytes).
  bool endsCrLf() const { return next - at - length == 2; }
};

// Calls f(const SplitLine&) for every line of data from 'start' (a line
// start) on, positions counted from data's first byte; f returns false to
// stop. Returns where the line after the last one handed over starts.
template <typename F>
qsizetype SplitLines(QByteArrayView data, qsizetype start, F&& f, qint64 cap = kWholeLines) {
  const char* base = data.data();
  const qsizetype n = data.size();
  qsizetype p = start;
  SplitLine line;
  while (p < n) {
    const LineBreak b = FindLineBreak(base, p, n, false);
    line.length = b.end - p;
    line.bytes = QByteArrayView(base + p, qsizetype(std::min<qint64>(line.length, cap)));
    line.at = p;
    line.next = b.next;
    p = b.next;
    if (!f(static_cast<const SplitLine&>(line))) break;
  }
  return p;
}

// The same with f(line, position of the line).
template <typename F>
qsizetype ForEachLine(QByteArrayView data, qsizetype start, F&& f) {
  return SplitLines(data, start, [&f](const SplitLine& l) { return f(l.bytes, qsizetype(l.at)); });
}

// --- lines of a source read in blocks -----------------------------------------

// Reads up to n bytes of a source, those at position pos, into 'into': how
// many were read, 0 at the end of the source, -1 when reading failed. A
// splitter asks for the bytes in order, each once.
using LineSource = std::function<qint64(qint64 pos, char* into, qint64 n)>;

// The memory a splitter reads through (nothing cleared). A reader of many
// files or slices keeps one and hands it to each of its splitters.
class LineBuffer {
 public:
  LineBuffer() = default;
  ~LineBuffer();
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;
  char* data() const { return data_; }
  qsizetype capacity() const { return capacity_; }
  // Room for at least n bytes; what it holds stays.
  void grow(qsizetype n);

 private:
  char* data_ = nullptr;
  qsizetype capacity_ = 0;
};

// A run of whole lines, each with its line end (the source's last line may
// have none); or a line longer than the cap alone, cut: its first cap bytes.
struct LineRun {
  char* begin = nullptr;
  char* end = nullptr;
  qint64 at = 0;    // where begin lies in the source
  qint64 next = 0;  // where the run after it starts
  bool cut = false;
  QByteArrayView bytes() const { return QByteArrayView(begin, end - begin); }
};

// The lines of a source, read in blocks through one buffer. The bytes handed
// over stay valid until the next call. A line longer than the buffer makes it
// grow, up to the cap.
class LineSplitter {
 public:
  // origin: the source position of the first line. block: the bytes read at
  // a time (more for a line longer than that). buffer: one to read through,
  // else the splitter has its own.
  LineSplitter(LineSource source, qint64 origin, qsizetype block, qint64 cap = kWholeLines,
               LineBuffer* buffer = nullptr);
  ~LineSplitter();
  LineSplitter(const LineSplitter&) = delete;
  LineSplitter& operator=(const LineSplitter&) = delete;

  // The next line; false at the end of the source or when reading failed.
  bool next(SplitLine& line) {
    for (;;) {
      if (pos_ < have_ || passed_ > 0) {
        const char* data = buf_->data();
        const LineBreak b = FindLineBreak(data, scan_, have_, !eof_);
        searched_ += b.end - scan_;
        if (b.found()) {
          line.length = b.end - pos_ + passed_;
          line.bytes = QByteArrayView(data + pos_, qsizetype(std::min<qint64>(line.length, cap_)));
          line.at = base_ + pos_;
          line.next = base_ + passed_ + b.next;
          // What was let go of a cut line lies behind the line now.
          base_ += passed_;
          passed_ = 0;
          pos_ = scan_ = b.next;
          return true;
        }
        scan_ = b.end;
      } else if (eof_ || failed_) {
        return false;
      }
      if (!fill() && failed_) return false;
    }
  }
  // The next run of whole lines (as many as the buffer holds); false at the
  // end of the source or when reading failed.
  bool nextRun(LineRun& run);
  // Nothing is left to hand over (reads on to find out).
  bool atEnd();
  bool failed() const { return failed_; }
  // Where the line after the last one handed over starts.
  qint64 position() const { return base_ + pos_; }

 private:
  bool fill();
  LineSource source_;
  LineBuffer own_;
  LineBuffer* buf_;
  qsizetype block_;
  qint64 cap_;
  qint64 base_;       // source position of the buffer's first byte
  qint64 readAt_;     // source position of the next read
  qsizetype pos_ = 0;   // start of the line not handed over yet
  qsizetype scan_ = 0;  // bytes of it before this hold no line end
  qsizetype have_ = 0;  // bytes in the buffer
  // Bytes of a line longer than the cap that were searched and let go: they
  // lay between its first cap bytes and the rest of the buffer.
  qint64 passed_ = 0;
  qint64 read_ = 0, searched_ = 0;
  bool eof_ = false, failed_ = false;
};

// What all splitters read from their sources and searched for line ends, in
// bytes, added up as each splitter is done. Tests use it to check that a
// reader passes over a long line once.
struct LineSplitterTotals {
  qint64 read = 0;
  qint64 searched = 0;
};
LineSplitterTotals SplitterTotals();
// Adds to the totals what a reader read and searched that keeps its own
// buffer and finds line ends with FindLineBreak.
void CountSplitterWork(qint64 read, qint64 searched);

}  // namespace zuv
