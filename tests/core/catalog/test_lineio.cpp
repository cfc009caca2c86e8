/*
 * Checks how catalog text is split into lines, decoded and written to disk. Small inputs go
 * through both a device-based reader and an in-memory one against one table of expected lines, so
 * the two must agree on what ends a line. Further tests cover line positions, the fallback
 * decoding of bytes that are not UTF-8, and file writes that fail. The last test sends one 24 MiB
 * line through several readers and the duplicate check, and limits the processor time of each.
 */
#include "catalog/lineio.h"
#include "catalog/catalog.h"
#include "catalog/entryreader.h"
#include "program/core.h"
#include "text/text.h"
#include "testsupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

using namespace zuv;

namespace {
// The position is taken after each read, so positions[i] is the offset just past the terminator of
// line i, where the next line starts.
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
    // The callback gets only a view, so the bytes are copied to outlive the walk. Returning true
    // lets it go on to the next line.
    out.append(l.toByteArray());
    return true;
  });
  return out;
}
}  // namespace

// CR LF counts as one terminator, but LF CR as two, so "a\n\rb" has an empty line in the middle. A
// terminator at the end starts no further line: "\r\n" is one empty line, while empty input has
// none.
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
  // The CR is at offset 1048575 and the LF at 1048576, so the next line starts at 1048577, which
  // is what 1 << 20 | 1 gives.
  EXPECT_EQ(pos[0], 1 << 20 | 1);
  EXPECT_EQ(pos[1], data.size());
}

TEST(TextDecoding, Utf8WithWindows1252Fallback) {
  EXPECT_EQ(DecodeLine("plain"), "plain");
  EXPECT_EQ(DecodeLine("caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9"));
  EXPECT_EQ(DecodeLine("caf\xe9"), QString::fromUtf8("caf\xc3\xa9"));
  // In Windows-1252 these bytes are the euro sign and curly quotes; Latin-1 would turn them into
  // control characters.
  EXPECT_EQ(DecodeLine("\x80 \x93q\x94"), QString::fromUtf8("\xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d"));
  // Each control character becomes its own underscore, so CR LF gives two. The literal is split
  // because "\x01c" would be read as one longer hex escape.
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
// each block it read needed seconds for 16 MiB and minutes for more. The
// bound is generous; a pass over 24 MiB takes a fraction of it.
TEST(LineReading, AVeryLongLineIsReadInOnePass) {
  zuvtest::CoreFixture fx;
  fx.core->options.PUBCASEMODE = 0;
  const QByteArray comment(24 << 20, 'c');
  const QByteArray longEntry =
      zuvtest::MakeEntry("00000001", {"a.mp3", "1", "/m", "D", "0", "", "", "", "", "", "", "", "", "", "", "",
                                      QString::fromLatin1(comment)});
  const QByteArray cat = zuvtest::MakeCatalog({{"A\\", "d", "1", "00000001"}}, {longEntry});
  const QString p = fx.write("Document 1.tmp", cat);
  // The long entry is the last line, so its start is found by stepping back over its bytes and the
  // two of its CR LF.
  const qint64 at = cat.size() - longEntry.size() - 2;

  // Processor time, unlike wall time, does not grow while the process waits for the disk or for
  // other programs.
  const auto cpuMs = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
  };
  const qint64 kBoundMs = 5000;
  struct Reader {
    const char* name;
    std::function<bool()> read;
  } readers[] = {
      {"LineReader", [&] {
         QFile f(p);
         if (!f.open(QIODevice::ReadOnly)) return false;
         LineReader r(&f);
         QByteArray l, longest;
         while (r.readLine(l))
           if (l.size() > longest.size()) longest = l;
         return longest == longEntry;
       }},
      {"ForEachFileLine", [&] {
         qsizetype longest = 0;
         return ForEachFileLine(p, 0, [&](QByteArrayView l, qint64) {
                  longest = std::max(longest, l.size());
                  return true;
                }) && longest == longEntry.size();
       }},
      {"ReadLineAt", [&] {
         QFile f(p);
         QByteArray l;
         qint64 next = 0;
         return f.open(QIODevice::ReadOnly) && ReadLineAt(f, at, l, &next) && l == longEntry && next == cat.size();
       }},
      {"duplicate check", [&] {
         // The same entry again: the old line is read and compared.
         EntryValues v;
         // These values match the stored entry, with "/m" and "a.mp3" joined into the full path,
         // so the result must be Dropped.
         v.folderId = "00000001";
         v.fullPath = "/m/a.mp3";
         v.size = "1";
         v.mediumId = "D";
         fx.core->DuplicateMode = "keepall";
         QString skip = "no";
         return AddEntry(*fx.core, p, v, skip) == AddResult::Dropped;
       }},
  };
  for (const Reader& r : readers) {
    const qint64 start = cpuMs();
    EXPECT_TRUE(r.read()) << r.name;
    EXPECT_LT(cpuMs() - start, kBoundMs) << r.name;
  }
}
