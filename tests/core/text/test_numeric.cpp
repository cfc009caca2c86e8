/*
 * Checks the number helpers against tables of inputs: reading the number at the start of a text,
 * rounding halves to the even neighbour, and writing a double as short text. The last test repeats
 * some readings under a decimal-comma locale, which its fixture sets before the test body and
 * restores afterwards, so the setting does not leak into other tests.
 */
#include "text/numeric.h"

#include "decimalcomma.h"
#include "settings/casemode.h"
#include "settings/options.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace zuv;

struct NumCase {
  const char* text;
  double value;
};

class NumericValueTest : public ::testing::TestWithParam<NumCase> {};

TEST_P(NumericValueTest, ReadsLeadingNumber) {
  EXPECT_DOUBLE_EQ(NumericValue(QString::fromUtf8(GetParam().text)), GetParam().value) << GetParam().text;
}

// Blanks inside the number are skipped, so "1 2 3" reads 123 and "- 5" reads -5. An exponent
// without digits is dropped, which makes "2e" 2, and a number too large for a double reads 0, not
// infinity.
INSTANTIATE_TEST_SUITE_P(Table, NumericValueTest,
                         ::testing::Values(NumCase{"", 0}, NumCase{"abc", 0}, NumCase{"12", 12},
                                           NumCase{"  12abc", 12}, NumCase{"1 2 3", 123}, NumCase{"\t\n7", 7},
                                           NumCase{"-3", -3}, NumCase{"+4", 4}, NumCase{"- 5", -5},
                                           NumCase{"3.5", 3.5}, NumCase{"3.5.1", 3.5}, NumCase{".5", 0.5},
                                           NumCase{"1e3", 1000}, NumCase{"1E-2x", 0.01}, NumCase{"2e", 2},
                                           NumCase{"&HFF", 255}, NumCase{"&hff", 255}, NumCase{"&O17", 15},
                                           NumCase{"&Hxyz", 0}, NumCase{"&", 0}, NumCase{"07", 7},
                                           NumCase{"1,5", 1}, NumCase{"-", 0}, NumCase{"1e999", 0}));

TEST(RoundHalfEven, HalvesGoToEvenNeighbour) {
  // -0.5 lies between -1 and 0, and 0 is the even one; 2.4999 is no half and simply goes to the
  // nearest.
  const struct {
    double in;
    qint64 out;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.6, 3}, {7, 7}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(ShortestDecimal, HasNoNeedlessCharacters) {
  EXPECT_EQ(ShortestDecimal(2), "2");
  EXPECT_EQ(ShortestDecimal(-3), "-3");
  EXPECT_EQ(ShortestDecimal(1.5), "1.5");
  EXPECT_EQ(ShortestDecimal(1000), "1000");
  EXPECT_EQ(ShortestDecimal(0.1), "0.1");
}

// Under a decimal-comma locale (German, French, ...) the C library reads
// "1.5" as 1: the number rule must not depend on it.
class DecimalCommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString why = zuvtest::UseDecimalCommaLocale();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
  }
  void TearDown() override { zuvtest::RestoreNumericLocale(); }
};

TEST_F(DecimalCommaLocale, NumbersReadAsEverywhere) {
  const NumCase cases[] = {{"1.5", 1.5}, {"-0.25", -0.25}, {"3.5e1", 35}, {"1,5", 1}, {".5", 0.5}};
  for (const NumCase& c : cases) EXPECT_DOUBLE_EQ(NumericValue(QString::fromUtf8(c.text)), c.value) << c.text;
  QString track = "3.5";
  // 3.5 rounds to the even 4. A reading that stopped at the dot would give "03".
  EXPECT_EQ(FormatTrackNumber(track, 1), "04");

  zuvtest::CoreFixture fx;
  ASSERT_TRUE(fx.core->WriteIni("RENUMBERINGLEVEL", zuv::IniValue(QStringLiteral("1.5"))));
  fx.core->LoadOptions();
  // 1.5 rounds to 2; cut at the dot it would have stayed 1.
  EXPECT_EQ(fx.core->options.RENUMBERINGLEVEL, 2);
}
