// The tail of an extension's output kept for a message: bounded, whole lines,
// nothing that could break a message apart.
#include "extensions/outputtail.h"

#include <QStringList>

#include <gtest/gtest.h>

using zuv::OutputTail;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

TEST(OutputTail, KeepsOnlyTheLastWholeLinesWithinItsLimit) {
  OutputTail none;
  EXPECT_EQ(none.text(), QString());

  OutputTail small(64);
  small.append("first\r\n\r\nsecond\n");
  small.append("thi");
  small.append("rd");
  EXPECT_EQ(small.text(), QStringLiteral("first\rsecond\rthird"));

  // Far more than the limit, in pieces of every size: the last lines stay,
  // the line cut by the limit goes.
  OutputTail big(40);
  qint64 written = 0;
  for (int i = 0; i < 10000; ++i) {
    const QByteArray line = QByteArray("line ") + QByteArray::number(i) + "\n";
    big.append(line);
    written += line.size();
  }
  big.append(QByteArray(100000, 'x'));
  big.append("\nlast words\n");
  EXPECT_EQ(big.text(), QStringLiteral("last words"));
  EXPECT_EQ(big.total(), written + 100000 + 12);

  OutputTail lines(40);
  for (int i = 0; i < 100; ++i) lines.append(QByteArray("line ") + QByteArray::number(i) + "\n");
  EXPECT_EQ(lines.text(), QStringLiteral("line 95\rline 96\rline 97\rline 98\rline 99"));
  lines.append("x");
  EXPECT_EQ(lines.text(), QStringLiteral("line 96\rline 97\rline 98\rline 99\rx"));
}

TEST(OutputTail, ControlCharactersAreDropped) {
  OutputTail t;
  t.append("\x1b[31mred\x1b[0m\ttab\x07\x7f bell\r\n\xc2\x85next\xe2\x80\xa8same\n\xff\xfe");
  EXPECT_EQ(t.text(), QString::fromUtf8("[31mred[0mtab bell\rnext\xe2\x80\xa8same\r\xc3\xbf\xc3\xbe"));
}

// A message that shows the tail fits a screen: a few last lines, none wider
// than a message should be.
TEST(OutputTail, OnlyAsMuchAsAMessageCanShow) {
  const QString wide(OutputTail::kShownWidth - 3, u'w');
  const struct {
    const char* what;
    QByteArray written;
    QString shown;
  } cases[] = {
      {"many short lines: the last ones", [] {
         QByteArray b;
         for (int i = 0; i < 40; ++i) b += "line " + QByteArray::number(i) + "\n";
         return b;
       }(),
       [] {
         QStringList l;
         for (int i = 40 - OutputTail::kShownLines; i < 40; ++i) l << QStringLiteral("line %1").arg(i);
         return l.join(u'\r');
       }()},
      {"a line just as wide as allowed", QByteArray(OutputTail::kShownWidth, 'w') + "\n",
       QString(OutputTail::kShownWidth, u'w')},
      {"a wider line is cut", QByteArray(OutputTail::kShownWidth + 1, 'w') + "\nend\n", wide + "...\rend"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OutputTail t;
    t.append(c.written);
    EXPECT_EQ(t.text(), c.shown);
  }
}
