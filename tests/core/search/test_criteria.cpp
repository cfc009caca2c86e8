// Word splitting, the operators on single values and the line matcher's
// fields, without files.
#include "search/criteria.h"
#include "search/linematcher.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace zuv;

namespace {

// Any Words and All Words cut the text at blanks. Quotes keep blanks inside a word and may open in
// the middle of one; empty quotes give no word, and an unclosed quote drops the text behind it.
// Exact Phrase takes out the quotes and makes one word of all the rest, even if it is empty.
TEST(Wordsplitter, Cases) {
  const struct {
    const char* text;
    WordMode mode;
    QStringList words;
  } cases[] = {
      {"ab\"c d\"e", WordMode::AnyWords, {"abc de"}},
      {"a \"b c\" d", WordMode::AnyWords, {"a", "b c", "d"}},
      {"x \"y z", WordMode::AllWords, {"x"}},
      {"\"y z", WordMode::AnyWords, {}},
      {"   ", WordMode::AnyWords, {}},
      {"", WordMode::AllWords, {}},
      {"  two   words  ", WordMode::AnyWords, {"two", "words"}},
      {"tab\tstays", WordMode::AnyWords, {"tab\tstays"}},
      {"\"\" \"a\"\"b\"", WordMode::AnyWords, {"ab"}},
      {" rock ", WordMode::ExactPhrase, {" rock "}},
      {"\"quoted\" words", WordMode::ExactPhrase, {"quoted words"}},
      {"", WordMode::ExactPhrase, {""}},
      {"   ", WordMode::ExactPhrase, {"   "}},
  };
  for (const auto& c : cases) {
    const SearchWords w = Wordsplitter(QString::fromUtf8(c.text), c.mode);
    EXPECT_EQ(w.words, c.words) << c.text;
    EXPECT_EQ(w.found, c.words.size()) << c.text;
    EXPECT_FALSE(w.tooMany());
  }
}

// The first 25 words are kept, but counting goes on to 30, so tooMany can tell that some were
// dropped. The blank after w30 adds no word.
TEST(Wordsplitter, KeepsAtMost25Words) {
  QString text;
  for (int i = 1; i <= 30; ++i) text += QStringLiteral("w%1 ").arg(i);
  const SearchWords w = Wordsplitter(text, WordMode::AllWords);
  EXPECT_EQ(w.words.size(), 25);
  EXPECT_EQ(w.words.back(), "w25");
  EXPECT_EQ(w.found, 30);
  EXPECT_TRUE(w.tooMany());
}

// Operators are chosen by position, and -1 falls back to Contains. Mode names must match in case
// too: "any words" is taken as the exact phrase.
TEST(Operators, NamesAndPositions) {
  EXPECT_STREQ(kSearchOperatorNames[3], "Is NOT");
  EXPECT_STREQ(kSearchOperatorNames[5], "Is More/Equals Than");
  EXPECT_EQ(OperatorAt(0), SearchOperator::Contains);
  EXPECT_EQ(OperatorAt(7), SearchOperator::LessEquals);
  EXPECT_EQ(OperatorAt(-1), SearchOperator::Contains);
  EXPECT_EQ(WordModeFromText("All Words"), WordMode::AllWords);
  EXPECT_EQ(WordModeFromText("any words"), WordMode::ExactPhrase);
}

// The value stands on the left: 1048576 is more than the word 1000. The ordering operators go by
// number: blanks are skipped, 02-15-2001 counts as 2, n/a as 0 and &H10 as 16. An empty word is
// contained in x but not in an empty value.
TEST(ValueTest, Table) {
  using Op = SearchOperator;
  const struct {
    const char* word;
    Op op;
    bool cs;
    const char* value;
    bool holds;
  } cases[] = {
      {"rock", Op::Contains, false, "Hard ROCK", true},
      {"rock", Op::Contains, true, "Hard ROCK", false},
      {"", Op::Contains, false, "x", true},
      {"", Op::Contains, false, "", false},
      {"", Op::DoesNotContain, false, "", true},
      {"x", Op::DoesNotContain, false, "", true},
      {"rock", Op::Is, false, "ROCK", true},
      {"rock", Op::Is, true, "ROCK", false},
      {"rock", Op::IsNot, false, "ROCK", false},
      {"ÄRGER", Op::Is, false, "ärger", true},
      {"ärger", Op::Contains, false, "VIEL ÄRGER", true},
      {"1000", Op::MoreThan, false, "1048576", true},
      {"1000", Op::MoreThan, false, "000 001 048 576", true},
      {"999", Op::MoreThan, false, "n/a", false},
      {"0", Op::MoreEquals, false, "n/a", true},
      {"2", Op::LessEquals, false, "02-15-2001", true},
      {"&H10", Op::MoreThan, false, "15", false},
      {"&H10", Op::MoreThan, false, "17", true},
      {"-5", Op::LessThan, false, "-6", true},
      {"1D2", Op::MoreEquals, false, "100", true},
  };
  for (const auto& c : cases) {
    const ValueTest t(QString::fromUtf8(c.word), c.op, c.cs);
    EXPECT_EQ(t.holds(QString::fromUtf8(c.value)), c.holds) << c.word << " / " << c.value;
    // The bytes give the same answer.
    const QByteArray v(c.value);
    EXPECT_EQ(t.holds(QByteArrayView(v), LineCoding(v)), c.holds) << c.word << " / " << c.value << " (bytes)";
  }
}

// Bytes that fold onto ASCII letters only as text: the Kelvin sign and the
// long s; Windows-1252 bytes are read as such.
TEST(ValueTest, BytesAreReadAsText) {
  // The literal is in two parts because the e of elvin is a hex digit and would be drawn into the
  // escape before it.
  const QByteArray kelvin("\xe2\x84\xaa" "elvin");
  EXPECT_TRUE(ValueTest("kelvin", SearchOperator::Contains, false).holds(QByteArrayView(kelvin), LineCoding(kelvin)));
  EXPECT_FALSE(ValueTest("kelvin", SearchOperator::Contains, true).holds(QByteArrayView(kelvin), LineCoding(kelvin)));
  EXPECT_TRUE(ValueTest("kelvin", SearchOperator::Is, false).holds(QByteArrayView(kelvin), LineCoding(kelvin)));
  // A lone E9 byte at the end is not valid UTF-8, so the line is read as Windows-1252, where it is
  // é.
  const QByteArray line("Caf\xe9");
  EXPECT_TRUE(ValueTest("CAFÉ", SearchOperator::Is, false).holds(QByteArrayView(line), LineCoding(line)));
  EXPECT_TRUE(ValueTest("Caf", SearchOperator::Contains, true).holds(QByteArrayView(line), LineCoding(line)));
}

TEST(LineMatcher, FieldsAndPieces) {
  // Title is the ninth value after the folder ID and so field 9; field 0 searches all fields.
  const QByteArray line = zuvtest::MakeEntry("00000001", {"a.mp3", "10", "/x", "", "", "", "", "", "Title"});
  auto hit = [&](int field, const char* word) {
    return LineMatcher(field, SearchOperator::Contains, WordMode::ExactPhrase, false, {QString::fromUtf8(word)})
        .matches(line);
  };
  EXPECT_TRUE(hit(9, "title"));
  EXPECT_FALSE(hit(10, "title"));
  EXPECT_TRUE(hit(0, "title"));
  // The folder ID is not a field.
  EXPECT_FALSE(hit(0, "00000001"));
  // A line cut short: every missing field is its last piece.
  const QByteArray cut("00000001\x01" "a.mp3\x01" "10");
  EXPECT_TRUE(LineMatcher(22, SearchOperator::Is, WordMode::ExactPhrase, true, {"10"}).matches(cut));
  // A line of just a folder ID has empty fields.
  EXPECT_TRUE(LineMatcher(5, SearchOperator::Is, WordMode::ExactPhrase, true, {""}).matches("00000001"));
  // No words: nothing is a hit, whatever the operator.
  EXPECT_FALSE(LineMatcher(0, SearchOperator::DoesNotContain, WordMode::AnyWords, false, {}).matches(line));
  // A first part that is not ASCII is cut by characters.
  const QByteArray wide("\xc3\xa4" "0000000\x01" "name");
  // The ä takes two bytes, so the first part has 8 characters in 9 bytes, and a cut after 8 bytes
  // would miss the separator by one.
  EXPECT_TRUE(LineMatcher(1, SearchOperator::Is, WordMode::ExactPhrase, false, {"name"}).matches(wide));
}

TEST(LineMatcher, CandidatesCoverEveryHit) {
  const LineMatcher m(0, SearchOperator::Contains, WordMode::ExactPhrase, false, {"Ks"});
  ASSERT_TRUE(m.hasPrefilter());
  // The k comes after 41 x and so at 41; S, x and 40 y follow, which puts the Kelvin sign at 84.
  // The euro sign starts with the same byte E2, so that byte alone must not make a candidate.
  const QByteArray text = QByteArray(40, 'x') + "xkSx" + QByteArray(40, 'y') + "\xe2\x84\xaa" "s" + "\xe2\x82\xac";
  const char* b = text.constData();
  const char* e = b + text.size();
  const char* c = m.nextCandidate(b, e);
  EXPECT_EQ(c - b, 41);
  // The search goes on one byte after the last candidate, or it would find the same one again. The
  // end pointer means there are no more.
  c = m.nextCandidate(c + 1, e);
  EXPECT_EQ(c - b, 84);  // the Kelvin sign
  EXPECT_EQ(m.nextCandidate(c + 1, e), e);  // the euro sign is not one
  // A single, non-empty word with Contains has a prefilter; another operator, two words or an
  // empty word go without.
  EXPECT_FALSE(LineMatcher(0, SearchOperator::Is, WordMode::ExactPhrase, false, {"ks"}).hasPrefilter());
  EXPECT_FALSE(LineMatcher(0, SearchOperator::Contains, WordMode::AnyWords, false, {"a", "b"}).hasPrefilter());
  EXPECT_FALSE(LineMatcher(0, SearchOperator::Contains, WordMode::ExactPhrase, false, {""}).hasPrefilter());
}

}  // namespace
