#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace zuv {

// The eight comparisons of the search window and the name selection, numbered
// as their lists show them (position + 1).
enum class SearchOperator {
  Contains = 1,
  DoesNotContain,
  Is,
  IsNot,
  MoreThan,
  MoreEquals,
  LessThan,
  LessEquals,
};
inline constexpr int kSearchOperatorCount = 8;
// "Contains", "Does Not Contain", "Is", "Is NOT", "Is More Than",
// "Is More/Equals Than", "Is Less Than", "Is Less/Equals Than".
extern const char* const kSearchOperatorNames[kSearchOperatorCount];
// The operator of a list position (0-based); anything outside 0..7 is "Contains".
SearchOperator OperatorAt(int position);

// How the search text becomes words.
enum class WordMode { ExactPhrase, AnyWords, AllWords };
// "Exact Phrase", "Any Words", "All Words".
extern const char* const kWordModeNames[3];
// The mode of a list text; any other text is "Exact Phrase".
WordMode WordModeFromText(const QString& text);

// The search words of one query: at most this many are kept.
inline constexpr int kMaxSearchWords = 25;
struct SearchWords {
  QStringList words;   // SearchWords, at most 25
  int found = 0;       // how many the text split into (more than 25: the rest was not kept)
  bool tooMany() const { return found > kMaxSearchWords; }
};
// Wordsplitter: "Exact Phrase" gives one word, the text without its double
// quotes (blanks kept). The other modes split at blanks outside double
// quotes; a quoted group keeps its blanks and joins what is written directly
// before and after it; a group whose closing quote is missing is dropped with
// the word it belongs to.
SearchWords Wordsplitter(const QString& inputtext, WordMode mode);

// Whether an entry line is UTF-8 (else it comes from a catalog written on
// Windows and reads as Windows-1252), worked out the first time it is asked.
class LineCoding {
 public:
  explicit LineCoding(QByteArrayView line) : line_(line) {}
  bool utf8() const;

 private:
  QByteArrayView line_;
  mutable signed char state_ = -1;
};

// One word against one value, by the operator and the case switch:
// "Contains" finds an empty word in every non-empty value and in no empty
// one; without case it compares ignoring case (Unicode case folding), "Is"
// compares both texts turned to lower case; the four number operators
// compare the numbers the texts begin with (NumericValue) and ignore case.
class ValueTest {
 public:
  ValueTest() = default;
  ValueTest(const QString& word, SearchOperator op, bool caseSensitive);

  bool holds(QStringView value) const;
  // The same on a value's bytes as stored in its line.
  bool holds(QByteArrayView value, const LineCoding& coding) const;

  const QString& word() const { return word_; }
  SearchOperator op() const { return op_; }
  bool caseSensitive() const { return caseSensitive_; }
  // The word is plain ASCII (bytes can be compared directly for most values).
  bool asciiWord() const { return ascii_; }

 private:
  bool containsAscii(QByteArrayView value) const;
  bool equalsAscii(QByteArrayView value) const;
  bool decide(bool found) const;

  QString word_;
  QString wordLower_;
  QByteArray wordBytes_;   // UTF-8 of the word
  QByteArray wordFolded_;  // ASCII lower case (ASCII words only)
  double wordValue_ = 0;
  SearchOperator op_ = SearchOperator::Contains;
  bool caseSensitive_ = false;
  bool ascii_ = true;
};

// True when every byte is below 128.
bool IsAsciiBytes(QByteArrayView bytes);

// The search window's criteria as its controls hold them.
struct SearchCriteria {
  int field = 0;  // 0 "<ANYTHING>", 1..22 an entry field
  SearchOperator op = SearchOperator::Contains;
  WordMode mode = WordMode::ExactPhrase;
  bool caseSensitive = false;
  QString text;
};

}  // namespace zuv
