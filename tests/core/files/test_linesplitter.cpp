// Every form of the line splitter against the plain reference splitter
// (plainlines.h): every kind of line end, a CR LF torn apart by the end of a
// block, no final line end, empty lines, NUL bytes, lines around the cap,
// read a byte at a time and up.
#include "files/linesplitter.h"
#include "plainlines.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace zuv;

namespace {

using zuvtest::LineEndSamples;
using zuvtest::PlainLines;
using zuvtest::Shown;
using RefLine = zuvtest::PlainLine;

RefLine Of(const SplitLine& l) { return {l.bytes.toByteArray(), l.at, l.length, l.next}; }

// A source that hands over at most 'chunk' bytes a read, so that block
// boundaries fall everywhere.
LineSource ChunkedSource(const QByteArray& d, qint64 chunk, qint64 origin = 0) {
  return [&d, chunk, origin](qint64 pos, char* into, qint64 n) -> qint64 {
    const qint64 k = std::min({n, chunk, qint64(d.size()) - (pos - origin)});
    if (k <= 0) return 0;
    std::memcpy(into, d.constData() + (pos - origin), size_t(k));
    return k;
  };
}

const qint64 kCaps[] = {0, 1, 2, 5, 9, kWholeLines};
const qint64 kChunks[] = {1, 2, 3, 4, 5, 7, 8, 13, 64, 4096};

}  // namespace

// The lines of bytes in memory.
TEST(LineSplitter, InMemoryMatchesTheReference) {
  for (const QByteArray& d : LineEndSamples()) {
    for (qint64 cap : kCaps) {
      std::vector<RefLine> got;
      const qsizetype end = SplitLines(d, 0, [&](const SplitLine& l) {
        got.push_back(Of(l));
        return true;
      }, cap);
      EXPECT_EQ(got, PlainLines(d, cap)) << Shown(d) << " cap " << cap;
      EXPECT_EQ(end, d.size());
    }
    std::vector<RefLine> whole;
    ForEachLine(d, 0, [&](QByteArrayView l, qsizetype at) {
      whole.push_back({l.toByteArray(), at, l.size(), 0});
      return true;
    });
    std::vector<RefLine> expected = PlainLines(d, kWholeLines);
    for (RefLine& l : expected) l.next = 0;
    EXPECT_EQ(whole, expected) << Shown(d);
  }
}

// A reader that keeps its own buffer, as the rewrite pipeline does: the
// buffer gets 'chunk' more bytes whenever FindLineBreak cannot tell, and the
// search goes on where it stopped.
TEST(LineSplitter, FindLineBreakOverAGrowingBufferMatchesTheReference) {
  for (const QByteArray& d : LineEndSamples()) {
    for (qint64 chunk : kChunks) {
      std::vector<RefLine> got;
      qsizetype have = std::min<qsizetype>(chunk, d.size());
      qsizetype start = 0, from = 0;
      qint64 searched = 0;
      while (start < d.size()) {
        const LineBreak b = FindLineBreak(d.constData(), from, have, have < d.size());
        ASSERT_GE(b.end, from);
        searched += b.end - from;
        if (!b.found()) {
          from = b.end;
          have = std::min<qsizetype>(have + chunk, d.size());
          continue;
        }
        got.push_back({d.mid(start, b.end - start), start, b.end - start, b.next});
        start = from = b.next;
      }
      EXPECT_EQ(got, PlainLines(d, kWholeLines)) << Shown(d) << " chunk " << chunk;
      EXPECT_LE(searched, d.size()) << "a byte was searched twice: " << Shown(d) << " chunk " << chunk;
    }
  }
}

// Line by line from a source, every cap, every read size.
TEST(LineSplitter, LineByLineMatchesTheReference) {
  for (const QByteArray& d : LineEndSamples()) {
    for (qint64 chunk : kChunks) {
      for (qint64 cap : kCaps) {
        const qint64 origin = 1000;  // positions are the source's, not the buffer's
        LineSplitter lines(ChunkedSource(d, chunk, origin), origin, qsizetype(chunk), cap);
        std::vector<RefLine> got;
        SplitLine l;
        while (lines.next(l)) {
          RefLine r = Of(l);
          r.at -= origin;
          r.next -= origin;
          got.push_back(r);
          EXPECT_EQ(lines.position(), l.next);
        }
        EXPECT_FALSE(lines.failed());
        EXPECT_TRUE(lines.atEnd());
        EXPECT_EQ(got, PlainLines(d, cap)) << Shown(d) << " chunk " << chunk << " cap " << cap;
      }
    }
  }
}

// In runs of whole lines from a source: the runs put together are the
// source, each ends where a line ends (or holds one line longer than the
// cap alone, cut), and their lines are the reference's.
TEST(LineSplitter, RunsOfWholeLinesMatchTheReference) {
  for (const QByteArray& d : LineEndSamples()) {
    for (qint64 chunk : kChunks) {
      for (qint64 cap : kCaps) {
        const std::vector<RefLine> expected = PlainLines(d, cap);
        std::vector<qint64> lineEnds;  // where lines start, and the end
        for (const RefLine& l : expected) lineEnds.push_back(l.next);
        LineSplitter lines(ChunkedSource(d, chunk), 0, qsizetype(chunk), cap);
        std::vector<RefLine> got;
        qint64 at = 0;
        LineRun run;
        while (lines.nextRun(run)) {
          ASSERT_EQ(run.at, at) << Shown(d);
          ASSERT_NE(std::find(lineEnds.begin(), lineEnds.end(), run.next), lineEnds.end())
              << "a run ends inside a line: " << Shown(d) << " chunk " << chunk << " cap " << cap;
          if (run.cut) {
            // One line longer than the cap: its first cap bytes.
            ASSERT_EQ(run.bytes().size(), cap);
            const RefLine* line = nullptr;
            for (const RefLine& l : expected)
              if (l.at == run.at) line = &l;
            ASSERT_TRUE(line) << Shown(d);
            EXPECT_GT(line->length, cap);
            got.push_back({run.bytes().toByteArray(), run.at, line->length, run.next});
          } else {
            ASSERT_EQ(run.bytes(), QByteArrayView(d).sliced(run.at, run.next - run.at));
            bool withinCap = true;  // a longer line comes alone, cut
            SplitLines(run.bytes(), 0, [&](const SplitLine& l) {
              withinCap = withinCap && l.length <= cap;
              got.push_back({l.bytes.toByteArray(), run.at + l.at, l.length, run.at + l.next});
              return true;
            });
            EXPECT_TRUE(withinCap) << Shown(d) << " chunk " << chunk << " cap " << cap;
          }
          at = run.next;
        }
        EXPECT_FALSE(lines.failed());
        EXPECT_EQ(at, d.size());
        EXPECT_EQ(got, expected) << Shown(d) << " chunk " << chunk << " cap " << cap;
      }
    }
  }
}

// Lines and runs taken from one splitter by turns give the same lines.
TEST(LineSplitter, LinesAndRunsMixedMatchTheReference) {
  for (const QByteArray& d : LineEndSamples()) {
    for (qint64 chunk : {qint64(1), qint64(3), qint64(8)}) {
      LineSplitter lines(ChunkedSource(d, chunk), 0, qsizetype(chunk));
      std::vector<RefLine> got;
      bool byRun = false;
      for (;;) {
        if (byRun) {
          LineRun run;
          if (!lines.nextRun(run)) break;
          SplitLines(run.bytes(), 0, [&](const SplitLine& l) {
            got.push_back({l.bytes.toByteArray(), run.at + l.at, l.length, run.at + l.next});
            return true;
          });
        } else {
          SplitLine l;
          if (!lines.next(l)) break;
          got.push_back(Of(l));
        }
        byRun = !byRun;
      }
      EXPECT_EQ(got, PlainLines(d, kWholeLines)) << Shown(d) << " chunk " << chunk;
    }
  }
}

// The small helpers on a span that ends where the data ends.
TEST(LineSplitter, SpanHelpersFollowTheRule) {
  for (const QByteArray& d : LineEndSamples()) {
    const char* b = d.constData();
    const char* e = b + d.size();
    for (const RefLine& l : PlainLines(d, kWholeLines)) {
      EXPECT_EQ(PastLineEnd(b + l.at + l.length, e) - b, l.next) << Shown(d);
      EXPECT_EQ(CutAtLineEnd(QByteArrayView(d).sliced(l.at)).size(), l.length) << Shown(d);
      for (qint64 c = l.at; c < l.at + l.length; ++c) EXPECT_EQ(LineStartOf(b, b + c) - b, l.at) << Shown(d);
    }
  }
}

// A line far longer than the cap costs the cap, not the line: the buffer
// stays small, every byte is read once and searched once.
TEST(LineSplitter, ALineLongerThanTheCapIsNotHeld) {
  const qint64 kLine = 8 << 20;
  QByteArray d = "first\r\n" + QByteArray(kLine, 'x') + "\r";
  const qint64 longAt = 7;
  d += "\nlast";
  const qint64 cap = 1000;
  for (bool byRun : {false, true}) {
    LineBuffer buffer;
    const LineSplitterTotals before = SplitterTotals();
    std::vector<RefLine> got;
    {
      LineSplitter lines(ChunkedSource(d, 4096), 0, 4096, cap, &buffer);
      if (byRun) {
        LineRun run;
        while (lines.nextRun(run)) {
          if (run.cut) got.push_back({run.bytes().toByteArray(), run.at, -1, run.next});
        }
      } else {
        SplitLine l;
        while (lines.next(l)) got.push_back(Of(l));
      }
      EXPECT_FALSE(lines.failed());
    }
    const LineSplitterTotals after = SplitterTotals();
    EXPECT_LE(buffer.capacity(), 64 << 10) << byRun;
    EXPECT_EQ(after.read - before.read, d.size()) << byRun;
    EXPECT_LE(after.searched - before.searched, d.size()) << byRun;
    if (byRun) {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0], (RefLine{QByteArray(cap, 'x'), longAt, -1, longAt + kLine + 2}));
    } else {
      EXPECT_EQ(got, PlainLines(d, cap));
    }
  }
}

// A read that fails ends the lines there, and the splitter says so; the
// lines read before it were handed over.
TEST(LineSplitter, AFailedReadIsReported) {
  const QByteArray d = "one\r\ntwo\r\nthree\r\nfour";
  for (qint64 failAt : {qint64(0), qint64(4), qint64(12)}) {
    const LineSource source = [&](qint64 pos, char* into, qint64 n) -> qint64 {
      if (pos >= failAt) return -1;
      const qint64 k = std::min(n, failAt - pos);
      std::memcpy(into, d.constData() + pos, size_t(k));
      return k;
    };
    for (bool byRun : {false, true}) {
      LineSplitter lines(source, 0, 4);
      qint64 handed = 0;
      if (byRun) {
        LineRun run;
        while (lines.nextRun(run)) handed = run.next;
      } else {
        SplitLine l;
        while (lines.next(l)) handed = l.next;
      }
      EXPECT_TRUE(lines.failed()) << failAt;
      EXPECT_LE(handed, failAt) << failAt;
    }
  }
}
