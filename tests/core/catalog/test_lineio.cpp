#include "catalog/lineio.h"
#include "text/text.h"
#include "testsupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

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
