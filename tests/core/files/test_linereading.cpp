#include "files/linereader.h"
#include "files/atomicfile.h"
#include "catalog/addentry.h"
#include "catalog/entrybuilding.h"
#include "catalog/entryreader.h"
#include "catalog/linepipeline.h"
#include "files/linesplitter.h"
#include "program/core.h"
#include "text/text.h"
#include "plainlines.h"
#include "search/lineblocks.h"
#include "testsupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace zuv;

namespace {
QList<QByteArray> readAll(const QByteArray& data, QList<qint64>* positions = nullptr) {
  QBuffer b;
  b.setData(data);
  b.open(QIODevice::ReadOnly);
  LineReader r(&b);
  QList<QByteArray> out;
  QByteArray line;
  while (r.readLine(line)) {
    out.append(line);
    if (positions) positions->append(r.pos());
  }
  return out;
}

QList<QByteArray> forEach(const QByteArray& data) {
  QList<QByteArray> out;
  ForEachLine(data, 0, [&](QByteArrayView l, qsizetype) {
    out.append(l.toByteArray());
    return true;
  });
  return out;
}
}  // namespace

TEST(LineReading, TerminatorsTable) {
  const struct {
    QByteArray data;
    QList<QByteArray> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"", {}},
      {"\r\n", {""}},
      {"no end", {"no end"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readAll(c.data), c.lines) << c.data.toStdString();
    EXPECT_EQ(forEach(c.data), c.lines) << c.data.toStdString();
  }
}

TEST(LineReading, PositionsAcrossBlockBoundaries) {
  // A CR LF split across the 1 MiB block boundary must still be one terminator.
  QByteArray data(1 << 20, 'x');
  data[(1 << 20) - 1] = '\r';
  data += "\nnext\r\n";
  QList<qint64> pos;
  const auto lines = readAll(data, &pos);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].size(), (1 << 20) - 1);
  EXPECT_EQ(lines[1], "next");
  EXPECT_EQ(pos[0], 1 << 20 | 1);
  EXPECT_EQ(pos[1], data.size());
}

// Every reader of lines against the plain reference splitter, over every
// kind of line end, empty lines, NUL bytes and no final line end: lines,
// their positions and where the next ones start. The block reader of the
// search runs at block sizes from one byte up.
TEST(LineReading, EveryReaderSplitsAsThePlainReference) {
  zuvtest::CoreFixture fx;
  const QString file = fx.path("lines.txt");
  for (const QByteArray& d : zuvtest::LineEndSamples(60)) {
    SCOPED_TRACE(zuvtest::Shown(d));
    zuvtest::WriteFile(file, d);
    std::vector<zuvtest::PlainLine> expected = zuvtest::PlainLines(d);
    const auto plain = [](QByteArrayView l, qint64 at, qint64 next) {
      return zuvtest::PlainLine{l.toByteArray(), at, l.size(), next};
    };
    {
      QBuffer b;
      b.setData(d);
      b.open(QIODevice::ReadOnly);
      LineReader r(&b);
      std::vector<zuvtest::PlainLine> got;
      QByteArray line;
      qint64 at = 0;
      while (r.readLine(line)) {
        got.push_back(plain(line, at, r.pos()));
        at = r.pos();
      }
      EXPECT_EQ(got, expected) << "LineReader";
    }
    {
      std::vector<zuvtest::PlainLine> got;
      const qsizetype end = ForEachLine(d, 0, [&](QByteArrayView l, qsizetype at) {
        got.push_back(plain(l, at, 0));
        return true;
      });
      std::vector<zuvtest::PlainLine> want = expected;
      for (auto& l : want) l.next = 0;
      EXPECT_EQ(got, want) << "ForEachLine";
      EXPECT_EQ(end, d.size());
    }
    {
      std::vector<zuvtest::PlainLine> got;
      EXPECT_TRUE(ForEachFileLine(file, 0, [&](QByteArrayView l, qint64 at) {
        got.push_back(plain(l, at, 0));
        return true;
      }));
      std::vector<zuvtest::PlainLine> want = expected;
      for (auto& l : want) l.next = 0;
      EXPECT_EQ(got, want) << "ForEachFileLine";
    }
    {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      for (const zuvtest::PlainLine& l : expected) {
        QByteArray line;
        qint64 next = -1;
        EXPECT_TRUE(ReadLineAt(f, l.at, line, &next));
        EXPECT_EQ(plain(line, l.at, next), l) << "ReadLineAt";
      }
    }
    // Regions of whole lines: one after the other, each ending where a line
    // ends, their lines those of the reference.
    std::vector<qint64> lineStarts{0};
    QList<QByteArray> lines;
    for (const zuvtest::PlainLine& l : expected) {
      lineStarts.push_back(l.next);
      lines.append(l.bytes);
    }
    for (qint64 block : {1, 2, 3, 5, 8, 4096}) {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      QList<QByteArray> got;
      qint64 next = 0;
      bool wholeLines = true;
      EXPECT_TRUE(lineblocks::ForEachLineBlock(f, 0, [&](const char* b, const char* e, qint64 at) {
        next = at == next ? at + (e - b) : -1;
        wholeLines = wholeLines && std::count(lineStarts.begin(), lineStarts.end(), next) == 1;
        lineblocks::ForEachLineIn(b, e, [&](QByteArrayView l) {
          got.append(l.toByteArray());
          return true;
        });
        return true;
      }, nullptr, nullptr, block));
      EXPECT_TRUE(wholeLines) << "ForEachLineBlock, block " << block;
      EXPECT_EQ(next, d.size()) << "ForEachLineBlock, block " << block;
      EXPECT_EQ(got, lines) << "ForEachLineBlock, block " << block;
    }
  }
}

TEST(TextDecoding, Utf8WithWindows1252Fallback) {
  EXPECT_EQ(DecodeLine("plain"), "plain");
  EXPECT_EQ(DecodeLine("caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9"));
  EXPECT_EQ(DecodeLine("caf\xe9"), QString::fromUtf8("caf\xc3\xa9"));
  EXPECT_EQ(DecodeLine("\x80 \x93q\x94"), QString::fromUtf8("\xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d"));
  EXPECT_EQ(ReplaceControlChars(QStringLiteral("a\tb\x01" "c\r\n")), "a_b_c__");
}

TEST(AtomicWrites, FailureLeavesTargetIntact) {
  zuvtest::CoreFixture fx;
  const QString target = fx.write("t.zuv", "old");
  QString why;
  ASSERT_TRUE(WriteFileAtomically(target, "new", &why));
  EXPECT_EQ(fx.read("t.zuv"), "new");
  EXPECT_FALSE(CopyFileAtomically(fx.path("missing"), target, &why));
  EXPECT_EQ(fx.read("t.zuv"), "new");
  EXPECT_FALSE(WriteFileAtomically(fx.path("nodir/x"), "y", &why));
}

// A single huge line (a tag or a hand-edited catalog gone wrong) is read in
// one pass by every reader: a reader that searched the whole line again for
// each block it read needed seconds for 16 MiB and minutes for more. Counted,
// not timed: each reader goes through the line splitter, which reads every
// byte of the file once (the duplicate check twice: its index, then the old
// line to compare; a rewrite's block readers twice: the reader of the block
// the line begins in, and the readers of the blocks inside it) and searches
// each byte it read once for a line end.
TEST(LineReading, AVeryLongLineIsReadInOnePass) {
  zuvtest::CoreFixture fx;
  fx.core->options.PUBCASEMODE = 0;
  const QByteArray comment(24 << 20, 'c');
  const QByteArray longEntry =
      zuvtest::MakeEntry("00000001", {"a.mp3", "1", "/m", "D", "0", "", "", "", "", "", "", "", "", "", "", "",
                                      QString::fromLatin1(comment)});
  const QByteArray cat = zuvtest::MakeCatalog({{"A\\", "d", "1", "00000001"}}, {longEntry});
  const QString p = fx.write("Document 1.tmp", cat);
  const qint64 at = cat.size() - longEntry.size() - 2;

  struct Reader {
    const char* name;
    std::function<bool()> read;
    int passes;  // over the file
  } readers[] = {
      {"LineReader", [&] {
         QFile f(p);
         if (!f.open(QIODevice::ReadOnly)) return false;
         LineReader r(&f);
         QByteArray l, longest;
         while (r.readLine(l))
           if (l.size() > longest.size()) longest = l;
         return longest == longEntry;
       },
       1},
      {"ForEachFileLine", [&] {
         qsizetype longest = 0;
         return ForEachFileLine(p, 0, [&](QByteArrayView l, qint64) {
                  longest = std::max(longest, l.size());
                  return true;
                }) && longest == longEntry.size();
       },
       1},
      {"ReadLineAt", [&] {
         QFile f(p);
         QByteArray l;
         qint64 next = 0;
         return f.open(QIODevice::ReadOnly) && ReadLineAt(f, at, l, &next) && l == longEntry && next == cat.size();
       },
       1},
      {"duplicate check", [&] {
         // The same entry again: the old line is read and compared.
         EntryValues v;
         v.folderId = "00000001";
         v.fullPath = "/m/a.mp3";
         v.size = "1";
         v.mediumId = "D";
         fx.core->DuplicateMode = "keepall";
         QString skip = "no";
         return AddEntry(*fx.core, p, v, skip) == AddResult::Dropped;
       },
       2},
      {"ForEachTaggedBlock", [&] {
         // A rewrite's reading: the reader of the block the line begins in
         // holds it, each block inside it is read by its own reader too.
         bool found = false;
         QString why;
         return ForEachTaggedBlock(
                    p, 0, cat.size(),
                    [&](QByteArrayView l, qint64, QByteArrayView) -> quint32 { return l.size() == longEntry.size(); },
                    [&](const LineBlock& b) {
                      for (const MarkedLine& m : b.marks) found = found || (m.tag && b.line(m) == longEntry);
                      return true;
                    },
                    &why) &&
                found;
       },
       2},
  };
  for (const Reader& r : readers) {
    const LineSplitterTotals before = SplitterTotals();
    EXPECT_TRUE(r.read()) << r.name;
    const qint64 read = SplitterTotals().read - before.read;
    const qint64 searched = SplitterTotals().searched - before.searched;
    EXPECT_GE(read, longEntry.size()) << r.name << ": the line was not read through the splitter";
    EXPECT_LE(read, r.passes * cat.size()) << r.name;
    EXPECT_LE(searched, read) << r.name;
  }
}
