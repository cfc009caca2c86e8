/*
 * Table-driven checks of the helpers that recase names, pad track numbers and trim blanks. The
 * loops use EXPECT, so one bad row is reported with its input and the rest still run.
 */
#include "settings/casemode.h"

#include <gtest/gtest.h>

using namespace zuv;

TEST(ApplyCaseMode, Table) {
  // Mode 2 capitalises after a blank, hyphen or bracket but not after an apostrophe or digit, and
  // after an underscore only when the flag is set. Modes 0 and 9 return the text unchanged.
  const struct {
    const char* in;
    int mode;
    bool underscore;
    const char* out;
  } cases[] = {
      {"hello wORLD(live)_mix", 2, true, "Hello World(Live)_Mix"},
      {"hello wORLD(live)_mix", 2, false, "Hello World(Live)_mix"},
      {"o\xe2\x80\x99neil", 2, true, "O\xe2\x80\x99neil"},
      {"o'neil", 2, true, "O'neil"},
      {"2pac", 2, true, "2pac"},
      {"a-b [c]d", 2, true, "A-B [C]D"},
      {"hELLO wORLD", 1, true, "Hello world"},
      {"hELLO", 3, true, "HELLO"},
      {"hELLO", 4, true, "hello"},
      {"hELLO", 0, true, "hELLO"},
      {"hELLO", 9, true, "hELLO"},
      {"", 2, true, ""},
      {"\xc3\xa9t\xc3\xa9", 2, true, "\xc3\x89t\xc3\xa9"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ApplyCaseMode(QString::fromUtf8(c.in), c.mode, c.underscore), QString::fromUtf8(c.out))
        << c.in << " mode " << c.mode;
}

TEST(FormatTrackNumber, Table) {
  // The padded width is level + 1: "7" at level 3 gives "0007", while "123" keeps its digits.
  const struct {
    const char* in;
    int level;
    const char* out;
  } cases[] = {{"7", 1, "07"}, {"123", 1, "123"}, {"7", 0, "7"}, {"7", 3, "0007"}, {"7", 2, "007"},
               {"07", 1, "07"}, {" 3", 1, "03"}, {"2.5", 1, "02"}, {"x", 1, "00"}, {"7", 4, ""}};
  for (const auto& c : cases) {
    QString t = QString::fromUtf8(c.in);
    EXPECT_EQ(FormatTrackNumber(t, c.level), QString::fromUtf8(c.out)) << c.in << " level " << c.level;
  }
  // The argument itself is rewritten from empty to "0", hence the named variable.
  QString empty;
  EXPECT_EQ(FormatTrackNumber(empty, 1), "00");
  EXPECT_EQ(empty, "0");
}

TEST(TrimAll, OnlyBlanks) {
  EXPECT_EQ(TrimAll("  a b  "), "a b");
  EXPECT_EQ(TrimAll("\ta\t"), "\ta\t");
}
