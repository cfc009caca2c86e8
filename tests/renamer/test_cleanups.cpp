/*
 * Runs each text clean-up over tables of input and expected output, then checks CleanUpText, which
 * chains the same steps as a CleanUpSwitches turns them on. The tables use EXPECT, so one wrong
 * row does not hide the rows after it. The underscore flag found in most tables makes '_' count as
 * a blank for that step, which is why some inputs appear twice with different results.
 */
#include "cleanups.h"

#include <gtest/gtest.h>

using namespace quillset;

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace
// beside QString; without it a failed comparison would not show readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Mode 2 raises the letter after a blank, bracket or dash but not after an apostrophe, hence
// "O'brien". Mode 1 also lowers what follows the first letter, and mode 0 changes nothing.
TEST(ApplyCapitals, Modes) {
  const struct {
    const char* in;
    int mode;
    bool underscore;
    const char* out;
  } cases[] = {
      {"o'brien (live)-mix", 2, false, "O'brien (Live)-Mix"},
      {"the_end", 2, true, "The_End"},
      {"the_end", 2, false, "The_end"},
      {"HELLO World", 1, false, "Hello world"},
      {"HELLO World", 3, false, "HELLO WORLD"},
      {"HELLO World", 4, false, "hello world"},
      {"HELLO World", 0, false, "HELLO World"},
      {"", 0, false, ""}, {"", 1, false, ""}, {"", 2, false, ""}, {"", 3, false, ""}, {"", 4, false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ApplyCapitals(QString::fromUtf8(c.in), c.mode, c.underscore), QString::fromUtf8(c.out))
        << c.in << " mode " << c.mode;
}

// Only runs of the same character shrink: "a _ _ b" stays whole. Blanks at the ends go, while a
// single underscore there stays even when it counts as a blank.
TEST(RemoveUselessSpaces, RunsAndEnds) {
  const struct {
    const char* in;
    bool underscore;
    const char* out;
  } cases[] = {
      {"a    b", false, "a b"},   {"a___b", true, "a_b"},   {"a___b", false, "a___b"},
      {"_a_", true, "_a_"},     {"  a  b  ", false, "a b"}, {"a _ _ b", true, "a _ _ b"},
      {"", false, ""},          {"     ", false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RemoveUselessSpaces(QString::fromUtf8(c.in), c.underscore), QString::fromUtf8(c.out)) << c.in;
}

TEST(RemoveUselessDashes, DashesThatSeparateNothing) {
  const struct {
    const char* in;
    bool underscore;
    const char* out;
  } cases[] = {
      {"Artist -  - Title", false, "Artist - Title"},
      {"a -- b", false, "a - b"},
      {"- Title -", false, "Title"},
      {"a- -b", false, "a-b"},
      {"_-_Title", true, "Title"},
      {"a-b", false, "a-b"},
      {"- - -", false, ""},
      {" - Artist", false, "Artist"},
      {"Artist - ", false, "Artist"},
      {"_ a", true, "a"},
      {"", false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RemoveUselessDashes(QString::fromUtf8(c.in), c.underscore), QString::fromUtf8(c.out)) << c.in;
}

TEST(TrimUnderscores, BothEnds) {
  EXPECT_EQ(TrimUnderscores("__a_b__"), "a_b");
  EXPECT_EQ(TrimUnderscores("___"), "");
  // The outer blanks shield the underscores, since only those at the very ends are trimmed.
  EXPECT_EQ(TrimUnderscores(" _a_ "), " _a_ ");
}

// An opening bracket followed by nothing but blanks up to the end goes too. In "x ( () ) y" the
// outer opening bracket leaves with the inner pair, so the last ')' remains.
TEST(RemoveEmptyBrackets, Pairs) {
  const struct {
    const char* in;
    char open, close;
    bool underscore;
    const char* out;
  } cases[] = {
      {"Song ()", '(', ')', false, "Song "},
      {"A ( ) B", '(', ')', false, "A  B"},
      {"(a)", '(', ')', false, "(a)"},
      {"abc (  ", '(', ')', false, "abc "},
      {"x ( () ) y", '(', ')', false, "x  ) y"},
      {"[ _ ]", '[', ']', true, ""},
      {"[ _ ]", '[', ']', false, "[ _ ]"},
      {"a ) b", '(', ')', false, "a ) b"},
      {"Song ()", '[', ']', false, "Song ()"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RemoveEmptyBrackets(QString::fromUtf8(c.in), QChar(c.open), QChar(c.close), c.underscore),
              QString::fromUtf8(c.out))
        << c.in;
}

TEST(CleanUpText, FixedOrderOfTheSteps) {
  CleanUpSwitches all;
  all.dashes = all.spaces = all.brackets = all.underscoreIsBlank = all.noUnderscores = true;
  // Brackets emptied leave a dash and blanks behind: the second round of
  // dashes and spaces takes them.
  EXPECT_EQ(CleanUpText("Artist - () - Title [ ]", all), "Artist - Title");
  EXPECT_EQ(CleanUpText("the_night__owls", all), "the night owls");
  CleanUpSwitches none;
  EXPECT_EQ(CleanUpText(" a -- () b_ ", none), " a -- () b_ ");
  CleanUpSwitches spacesOnly;
  spacesOnly.spaces = true;
  // The empty pair survives because the brackets switch is off.
  EXPECT_EQ(CleanUpText(" a  () ", spacesOnly), "a ()");
}
