// The block reader behind whole-file rewrites: whatever the block size and
// the line ends, every line is seen exactly once, in order, with its offset,
// and the blocks together are the bytes of the region without gap or overlap.
#include "catalog/linepipeline.h"

#include "catalog/catalogheader.h"
#include "catalog/catalogrewriter.h"
#include "files/linesplitter.h"
#include "parallel/threadpool.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <atomic>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Line {
  qint64 at;
  QByteArray text;
  bool plainEnd;
  bool operator==(const Line& o) const { return at == o.at && text == o.text && plainEnd == o.plainEnd; }
};

// The lines of data[start..] by the catalog rules: CR LF, a lone LF and a
// lone CR end a line.
std::vector<Line> Reference(const QByteArray& data, qint64 start) {
  std::vector<Line> out;
  qint64 p = start;
  while (p < data.size()) {
    qint64 e = p;
    while (e < data.size() && data[e] != '\r' && data[e] != '\n') ++e;
    bool plain = false;
    qint64 next = e;
    if (e < data.size()) {
      if (data[e] == '\r' && e + 1 < data.size() && data[e + 1] == '\n') {
        plain = true;
        next = e + 2;
      } else {
        next = e + 1;
      }
    }
    out.push_back({p, data.mid(p, e - p), plain});
    p = next;
  }
  return out;
}

QString Write(const QTemporaryDir& dir, const QByteArray& data) {
  const QString path = dir.filePath(QStringLiteral("lines.txt"));
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(data);
  return path;
}

struct Seen {
  std::vector<Line> lines;
  QByteArray joined;
  qint64 lastOffset = -1;
};

// ref: the reference lines, to check each tagged line's previous line by.
Seen ReadAll(const QString& path, qint64 start, qint64 end, qint64 blockSize, bool tagAll,
             const std::vector<Line>* ref = nullptr) {
  Seen seen;
  QString error;
  const bool ok = zuv::ForEachTaggedBlock(
      path, start, end,
      [&](QByteArrayView line, qint64 at, QByteArrayView previous) -> quint32 {
        if (ref && !previous.isNull()) {
          const auto it = std::lower_bound(ref->begin(), ref->end(), at,
                                           [](const Line& l, qint64 a) { return l.at < a; });
          EXPECT_TRUE(it != ref->begin() && it != ref->end() && it->at == at);
          if (it != ref->begin() && it != ref->end()) {
            EXPECT_EQ(previous.toByteArray(), std::prev(it)->text);
          }
        }
        return tagAll || line.contains('x') ? 7 : 0;
      },
      [&](const zuv::LineBlock& b) {
        EXPECT_GE(b.offset, seen.lastOffset);
        seen.lastOffset = b.offset;
        EXPECT_EQ(b.offset, start + seen.joined.size()) << "a gap or an overlap before the block";
        seen.joined += b.data.toByteArray();
        for (const zuv::MarkedLine& m : b.marks) {
          const bool plain = m.next == m.at + m.length + 2 && b.data[m.at + m.length] == '\r';
          seen.lines.push_back({b.offset + m.at, b.line(m).toByteArray(), plain});
          EXPECT_EQ(m.tag != 0, tagAll || b.line(m).contains('x'));
        }
        return true;
      },
      &error, blockSize);
  EXPECT_TRUE(ok) << error.toStdString();
  return seen;
}

TEST(LinePipeline, EveryLineOnceInOrderAtEveryBlockSize) {
  const std::vector<QByteArray> texts = {
      "a\r\nbb\r\nccc\r\n",
      "a\nbb\rccc\r\n\r\n\n\r",            // every kind of line end, empty lines
      "one\r\ntwo\r\nthree",                // no final line end
      "\r\n\r\n\r\n",                       // only empty lines
      "cr\r\r\r\nlf\n\n",                   // lone CRs before a CR LF
      QByteArray(40, 'L') + "\r\nx\r\n" + QByteArray(70, 'M') + "\rend",  // lines longer than a block
      "x",
  };
  QTemporaryDir dir;
  for (const QByteArray& text : texts) {
    const QString path = Write(dir, text);
    for (qint64 start : {qint64(0), qint64(1), qint64(3)}) {
      if (start > text.size()) continue;
      // Only starts that are line starts are meaningful.
      bool lineStart = start == 0 || text[start - 1] == '\n' || (text[start - 1] == '\r' && text[start] != '\n');
      if (!lineStart) continue;
      std::vector<Line> want = Reference(text, start);
      for (qint64 block : {1, 2, 3, 5, 7, 16, 1 << 20}) {
        SCOPED_TRACE(testing::Message() << "text " << text.toStdString().size() << " bytes, start " << start
                                        << ", block " << block);
        const Seen all = ReadAll(path, start, text.size(), block, true, &want);
        EXPECT_EQ(all.joined, text.mid(start)) << "the blocks are not the region";
        ASSERT_EQ(all.lines.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(all.lines[i] == want[i]) << "line " << i;
        // Tagging only some lines: the others show up only when their end is not CR LF.
        const Seen some = ReadAll(path, start, text.size(), block, false);
        std::vector<Line> picked;
        for (const Line& l : want)
          if (l.text.contains('x') || !l.plainEnd) picked.push_back(l);
        ASSERT_EQ(some.lines.size(), picked.size());
        for (size_t i = 0; i < picked.size(); ++i) EXPECT_TRUE(some.lines[i] == picked[i]) << "line " << i;
      }
    }
  }
}

TEST(LinePipeline, ManyBlocksOnWorkerThreadsKeepTheirOrder) {
  QByteArray text;
  for (int i = 0; i < 20000; ++i) text += QByteArray::number(i) + (i % 7 == 0 ? "x" : "") + (i % 11 ? "\r\n" : "\n");
  QTemporaryDir dir;
  const QString path = Write(dir, text);
  const Seen seen = ReadAll(path, 0, text.size(), 997, true);
  EXPECT_EQ(seen.joined, text);
  ASSERT_EQ(seen.lines.size(), 20000u);
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(seen.lines[size_t(i)].text.startsWith(QByteArray::number(i))) << i;
}

TEST(LinePipeline, StopsWhenAskedAndReportsWhatCannotBeRead) {
  QByteArray text;
  for (int i = 0; i < 5000; ++i) text += "line " + QByteArray::number(i) + "\r\n";
  QTemporaryDir dir;
  const QString path = Write(dir, text);
  int blocks = 0;
  QString error;
  EXPECT_TRUE(zuv::ForEachTaggedBlock(
      path, 0, text.size(), [](QByteArrayView, qint64, QByteArrayView) -> quint32 { return 0; },
      [&](const zuv::LineBlock&) { return ++blocks < 3; }, &error, 100));
  EXPECT_EQ(blocks, 3);

  // A file that is gone, and one shorter than it was when the run began.
  EXPECT_FALSE(zuv::ForEachTaggedBlock(
      dir.filePath(QStringLiteral("missing")), 0, 10, [](QByteArrayView, qint64, QByteArrayView) -> quint32 { return 0; },
      [](const zuv::LineBlock&) { return true; }, &error));
  EXPECT_FALSE(error.isEmpty());
  error.clear();
  EXPECT_FALSE(zuv::ForEachTaggedBlock(
      path, 0, text.size() + 5000, [](QByteArrayView, qint64, QByteArrayView) -> quint32 { return 0; },
      [](const zuv::LineBlock&) { return true; }, &error, 1000));
  EXPECT_TRUE(error.contains(QStringLiteral("shorter"))) << error.toStdString();
}

// The block readers split lines as every other reader does, through the line
// splitter, and pass over the bytes about once: a block's reader searches
// its own lines for their ends, its last line on past the block, and the
// reader of the next block searches that stretch again only up to its first
// line end (from the byte before the block, which tells whether a line
// starts there). So each byte is searched at most twice, plus the byte
// before each block: also a line many blocks long, at any block size and
// however many helpers read. Counted by the splitters' totals, not timed.
TEST(LinePipeline, EachByteIsSearchedForALineEndAtMostTwice) {
  // Short lines (some empty) with every kind of line end; a line of many
  // blocks; nothing but line ends.
  const char* const kEnds[] = {"\r\n", "\n", "\r"};
  QByteArray mixed;
  for (int i = 0; i < 3000; ++i) mixed += (i % 17 ? "line " + QByteArray::number(i) : QByteArray()) + kEnds[i % 3];
  const QByteArray longLine = "a\r\nbb\n" + QByteArray(300000, 'L') + "\rafter\r\n" + QByteArray(70000, 'M') + "\r\nend";
  QByteArray ends;
  for (int i = 0; i < 500; ++i) ends += "\r\n\r\r\n\nx\r";
  const std::vector<QByteArray> texts = {mixed.left(300), mixed, longLine, ends};
  QTemporaryDir dir;
  for (const QByteArray& text : texts) {
    const QString path = Write(dir, text);
    const std::vector<Line> lines = Reference(text, 0);
    for (qint64 start : {qint64(0), lines[std::min<size_t>(10, lines.size() - 1)].at}) {
      const qint64 size = text.size() - start;
      const qint64 lineEndBytes = text.mid(start).count('\r') + text.mid(start).count('\n');
      for (qint64 block : {qint64(1), qint64(3), qint64(7), qint64(97), qint64(4096), qint64(100000),
                           zuv::kLineBlockSize}) {
        const qint64 blocks = (size + block - 1) / block;
        if (blocks > 2000) continue;  // each block reads ahead for its last line's end
        for (int helpers : {0, 3}) {
          SCOPED_TRACE(testing::Message() << "text " << text.size() << " bytes, start " << start << ", block "
                                          << block << ", helpers " << helpers);
          zuv::ThreadPool pool(helpers);
          pool.setFixedHelpers(helpers);
          const zuv::ThreadPool::Use use(pool);
          const zuv::LineSplitterTotals before = zuv::SplitterTotals();
          qint64 seen = 0;
          QString error;
          ASSERT_TRUE(zuv::ForEachTaggedBlock(
              path, start, text.size(), [](QByteArrayView, qint64, QByteArrayView) -> quint32 { return 1; },
              [&](const zuv::LineBlock& b) {
                seen += qint64(b.marks.size());
                return true;
              },
              &error, block))
              << error.toStdString();
          const qint64 read = zuv::SplitterTotals().read - before.read;
          const qint64 searched = zuv::SplitterTotals().searched - before.searched;
          EXPECT_EQ(seen, qint64(Reference(text, start).size()));
          EXPECT_GE(read, size) << "the reads are not counted with the splitters'";
          // Every byte but the line ends belongs to a line whose reader searched it.
          EXPECT_GE(searched, size - lineEndBytes) << "the search is not counted with the splitters'";
          EXPECT_LE(searched, 2 * size + blocks);
        }
      }
    }
  }
}

}  // namespace

namespace {

// A rewrite through the background writer: blocks stay until what was made
// of them is written, whatever the block size; lines are dropped, mended and
// kept exactly as asked.
// Now and then a line longer than the largest block leaves the blocks after
// it without a line start of their own.
TEST(LinePipeline, BackgroundWriterRewritesEveryBlockInOrder) {
  QByteArray text;
  for (int i = 0; i < 20000; ++i) {
    text += "line " + QByteArray::number(i) + (i % 5 == 0 ? " x" : "");
    if (i % 6007 == 3) text += QByteArray(zuv::kLineBlockSize + (1 << 20), char('a' + i % 26));
    text += i % 13 == 0 ? "\n" : "\r\n";
  }
  zuvtest::CoreFixture fx;
  const QString source = fx.write(QStringLiteral("source.txt"), text);
  QByteArray want = zuv::EncodeCatalogHeader(8) + "\r\n";
  for (const Line& l : Reference(text, 0))
    if (!l.text.contains('x')) want += l.text + "\r\n";
  for (qint64 block : {qint64(97), qint64(4096), zuv::kLineBlockSize}) {
    const QString target = fx.path(QStringLiteral("target.zuv"));
    zuv::CatalogRewriter out(*fx.core, target);
    ASSERT_TRUE(out.begin());
    out.endFolders();
    QString error;
    {
      zuv::ThreadPool pool(4);
      pool.setFixedHelpers(3);
      zuv::ThreadPool::Use use(pool);
      zuv::GatherWriter w(out, 0, /*background=*/true);
      ASSERT_TRUE(zuv::ForEachTaggedBlock(
          source, 0, text.size(),
          [](QByteArrayView line, qint64, QByteArrayView) -> quint32 { return line.contains('x') ? 1 : 0; },
          [&](const zuv::LineBlock& b) {
            w.copyBlock(b, [&](const zuv::MarkedLine& m) {
              if (!m.tag) w.line(b, m);
            });
            return true;
          },
          &error, block, &w))
          << error.toStdString();
    }
    ASSERT_TRUE(out.commit(&error)) << error.toStdString();
    EXPECT_EQ(fx.read(QStringLiteral("target.zuv")), want) << "block " << block;
  }
}

}  // namespace

namespace {

// A take that fails in the middle of a block: the run ends with its
// exception, the writer is done with every block before their memory goes,
// and what was gathered of the failed block is not written afterwards (it
// would be written from memory that is gone).
TEST(LinePipeline, ATakeThatThrowsLeavesOnlyWholeBlocksWritten) {
  QByteArray text;
  for (int i = 0; i < 4000; ++i) text += "line " + QByteArray::number(i) + "\r\n";
  zuvtest::CoreFixture fx;
  const QString source = fx.write(QStringLiteral("source.txt"), text);
  for (int threads : {0, 4}) {
    zuv::ThreadPool pool(threads);
    pool.setFixedHelpers(threads);
    zuv::ThreadPool::Use use(pool);
    const QString target = fx.path(QStringLiteral("target.zuv"));
    zuv::CatalogRewriter out(*fx.core, target);
    ASSERT_TRUE(out.begin());
    out.endFolders();
    QByteArray whole;  // the blocks taken to their end
    int blocks = 0;
    {
      zuv::GatherWriter w(out, 0, /*background=*/true);
      QString error;
      EXPECT_THROW(zuv::ForEachTaggedBlock(
                       source, 0, text.size(), [](QByteArrayView, qint64, QByteArrayView) -> quint32 { return 0; },
                       [&](const zuv::LineBlock& b) {
                         w.bytes(b.data.first(b.data.size() / 2));
                         if (++blocks == 5) throw std::runtime_error("the command failed");
                         w.bytes(b.data.sliced(b.data.size() / 2));
                         whole += b.data.toByteArray();
                         return true;
                       },
                       &error, 1000, &w),
                   std::runtime_error);
    }
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(fx.read(QStringLiteral("target.zuv")), zuv::EncodeCatalogHeader(8) + "\r\n" + whole) << threads;
  }
}

}  // namespace
