#include "search/criteria.h"

#include "catalog/entrydisplay.h"
#include "text/numeric.h"
#include "text/text.h"

#include <cstring>

namespace zuv {

const char* const kSearchOperatorNames[kSearchOperatorCount] = {
    "Contains", "Does Not Contain", "Is", "Is NOT", "Is More Than", "Is More/Equals Than", "Is Less Than",
    "Is Less/Equals Than"};

const char* const kWordModeNames[3] = {"Exact Phrase", "Any Words", "All Words"};

SearchOperator OperatorAt(int position) {
  if (position < 0 || position >= kSearchOperatorCount) return SearchOperator::Contains;
  return SearchOperator(position + 1);
}

WordMode WordModeFromText(const QString& text) {
  if (text == QLatin1String(kWordModeNames[1])) return WordMode::AnyWords;
  if (text == QLatin1String(kWordModeNames[2])) return WordMode::AllWords;
  return WordMode::ExactPhrase;
}

SearchWords Wordsplitter(const QString& inputtext, WordMode mode) {
  SearchWords out;
  if (mode == WordMode::ExactPhrase) {
    QString phrase = inputtext;
    phrase.remove(u'"');
    out.words.append(phrase);
    out.found = 1;
    return out;
  }
  // A blank at the end closes the last word; a word still inside quotes
  // then is never stored.
  const QString text = inputtext + u' ';
  QString word;
  bool quoted = false;
  for (const QChar c : text) {
    if (c == u'"') {
      quoted = !quoted;
    } else if (c == u' ' && !quoted) {
      if (!word.isEmpty()) {
        ++out.found;
        if (out.words.size() < kMaxSearchWords) out.words.append(word);
        word.clear();
      }
    } else {
      word += c;
    }
  }
  return out;
}

bool IsAsciiBytes(QByteArrayView bytes) {
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  // Eight bytes at a time: a set top bit in any of them ends it.
  for (; end - p >= 8; p += 8) {
    quint64 v;
    std::memcpy(&v, p, 8);
    if (v & 0x8080808080808080ULL) return false;
  }
  for (; p < end; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
  return true;
}

bool LineCoding::utf8() const {
  if (state_ < 0) state_ = (IsAsciiBytes(line_) || IsUtf8(line_)) ? 1 : 0;
  return state_ == 1;
}

namespace {

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

bool IsNumberOperator(SearchOperator op) { return op >= SearchOperator::MoreThan; }

QString Decode(QByteArrayView value, bool utf8) {
  return utf8 ? QString::fromUtf8(value) : DecodeWindows1252(value);
}

}  // namespace

ValueTest::ValueTest(const QString& word, SearchOperator op, bool caseSensitive)
    : word_(word), op_(op), caseSensitive_(caseSensitive) {
  wordLower_ = word_.toLower();
  wordBytes_ = word_.toUtf8();
  ascii_ = IsAsciiBytes(wordBytes_);
  if (ascii_) {
    wordFolded_ = wordBytes_;
    for (char& c : wordFolded_) c = AsciiLower(c);
  }
  wordValue_ = NumericValue(word_);
}

bool ValueTest::decide(bool found) const {
  switch (op_) {
    case SearchOperator::DoesNotContain:
    case SearchOperator::IsNot:
      return !found;
    default:
      return found;
  }
}

bool ValueTest::holds(QStringView value) const {
  switch (op_) {
    case SearchOperator::Contains:
    case SearchOperator::DoesNotContain: {
      // An empty word occurs in every value that is not empty.
      const bool found = word_.isEmpty()
                             ? !value.isEmpty()
                             : value.contains(word_, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive);
      return decide(found);
    }
    case SearchOperator::Is:
    case SearchOperator::IsNot:
      return decide(caseSensitive_ ? value == word_ : value.toString().toLower() == wordLower_);
    case SearchOperator::MoreThan:
      return NumericValue(value) > wordValue_;
    case SearchOperator::MoreEquals:
      return NumericValue(value) >= wordValue_;
    case SearchOperator::LessThan:
      return NumericValue(value) < wordValue_;
    case SearchOperator::LessEquals:
      return NumericValue(value) <= wordValue_;
  }
  return false;
}

bool ValueTest::containsAscii(QByteArrayView value) const {
  const qsizetype m = wordBytes_.size();
  if (m == 0) return !value.isEmpty();
  if (value.size() < m) return false;
  if (caseSensitive_) return value.indexOf(QByteArrayView(wordBytes_)) >= 0;
  const char* w = wordFolded_.constData();
  const char* p = value.data();
  const char* last = p + value.size() - m;
  for (; p <= last; ++p) {
    if (AsciiLower(*p) != w[0]) continue;
    qsizetype k = 1;
    while (k < m && AsciiLower(p[k]) == w[k]) ++k;
    if (k == m) return true;
  }
  return false;
}

bool ValueTest::equalsAscii(QByteArrayView value) const {
  if (value.size() != wordBytes_.size()) return false;
  if (caseSensitive_) return value == QByteArrayView(wordBytes_);
  for (qsizetype k = 0; k < value.size(); ++k)
    if (AsciiLower(value[k]) != wordFolded_[k]) return false;
  return true;
}

namespace {
// Characters outside ASCII that fold onto ASCII letters: the Kelvin sign
// (onto k, also when lower-cased) and the long s (onto s).
bool HasAsciiFolding(QByteArrayView v) {
  for (qsizetype i = v.indexOf(char(0xE2)); i >= 0 && i + 2 < v.size(); i = v.indexOf(char(0xE2), i + 1))
    if (v[i + 1] == char(0x84) && v[i + 2] == char(0xAA)) return true;
  for (qsizetype i = v.indexOf(char(0xC5)); i >= 0 && i + 1 < v.size(); i = v.indexOf(char(0xC5), i + 1))
    if (v[i + 1] == char(0xBF)) return true;
  return false;
}
}  // namespace

bool ValueTest::holds(QByteArrayView value, const LineCoding& coding) const {
  const bool asciiValue = IsAsciiBytes(value);
  if (IsNumberOperator(op_)) return holds(asciiValue ? QString::fromLatin1(value) : Decode(value, coding.utf8()));
  // An ASCII word is found in the bytes as they are: ASCII bytes stand for
  // themselves in UTF-8 and in Windows-1252, and no other character of
  // Windows-1252 folds onto an ASCII one. In UTF-8 only the Kelvin sign and
  // the long s do, so a value that holds one is compared as text when case
  // is ignored.
  if (ascii_ && (asciiValue || caseSensitive_ || !HasAsciiFolding(value) || !coding.utf8())) {
    switch (op_) {
      case SearchOperator::Contains:
      case SearchOperator::DoesNotContain:
        return decide(containsAscii(value));
      default:
        return decide(equalsAscii(value));
    }
  }
  return holds(Decode(value, coding.utf8()));
}

}  // namespace zuv
