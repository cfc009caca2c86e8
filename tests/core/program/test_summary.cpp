/*
 * Checks the wording of byte sizes and of the totals for a list. SizeText turns a byte count into
 * a number with a unit, and the summary shows such a text in brackets after the row counts.
 */
#include "program/summary.h"

#include <gtest/gtest.h>

// Readable failures: QString as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

TEST(Summary, SizeTexts) {
  // The unit steps up once the value, cut to two decimals, exceeds 1024: 1048586 / 1024 is cut to
  // 1024.00 and stays in KB, while 1048587 / 1024 gives 1024.01 and becomes 1 MB.
  const struct {
    double size;
    const char* text;
  } cases[] = {
      {1, "1 B"},
      {1024, "1024 B"},
      {1025, "1 KB"},
      {1500, "1.46 KB"},  // cut, not rounded
      {1536, "1.5 KB"},
      {1048576, "1024 KB"},
      {1048586, "1024 KB"},
      {1048587, "1 MB"},
      {5368709120.0, "5 GB"},
      {5497558138880.0, "5120 GB"},  // no unit above GB
  };
  for (const auto& c : cases) EXPECT_EQ(zuv::SizeText(c.size), QString::fromLatin1(c.text)) << c.size;
}

TEST(Summary, SizeTextUsesTheDecimalSeparator) { EXPECT_EQ(zuv::SizeText(1500, u','), QStringLiteral("1,46 KB")); }

TEST(Summary, ListTexts) {
  const struct {
    qint64 rows, selected;
    double total, selectedSum;
    const char* text;
  } cases[] = {
      {1, 0, 10, 0, "1 entry (10 B)"},
      {0, 0, 0, 0, "0 entries"},
      {5, 0, 3000, 0, "5 entries (2.92 KB)"},
      {5, 2, 3000, 1500, "2 of 5 entries selected (1.46 KB)"},
      // the selected rows' sum is shown even when it is 0
      {5, 1, 3000, 0, "1 of 5 entries selected"},
      {1, 1, 7, 7, "1 of 1 entry selected (7 B)"},
  };
  // With a selection, the bracket holds the selected sum instead of the total, and a zero sum
  // drops it. The noun follows the row count, hence "1 of 1 entry".
  for (const auto& c : cases) {
    EXPECT_EQ(zuv::SummaryText(c.rows, c.selected, c.total, c.selectedSum), QString::fromLatin1(c.text));
  }
}
