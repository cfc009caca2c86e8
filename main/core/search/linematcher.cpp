#include "search/linematcher.h"

#include "catalog/catalog.h"
#include "text/text.h"

#include <QStringView>

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zuv {

namespace {

// The folder ID and the separator in front of field 1.
constexpr int kLineHead = kFolderIdLength + 1;

inline bool IsFoldingSpecial(const char* c, const char* end) {
  const auto b = [c](int i) { return static_cast<unsigned char>(c[i]); };
  if (b(0) == 0xE2) return end - c >= 3 && b(1) == 0x84 && b(2) == 0xAA;  // Kelvin sign
  if (b(0) == 0xC5) return end - c >= 2 && b(1) == 0xBF;                  // long s
  return false;
}

// Splits 'rest' at the separator into at most 'need' pieces; returns how many.
template <typename View, typename Sep>
int SplitPieces(View rest, Sep sep, View* pieces, int need) {
  int count = 0;
  for (;;) {
    const qsizetype s = count + 1 < need ? rest.indexOf(sep) : -1;
    if (s < 0) {
      // The last piece wanted, or the last there is: up to the next separator.
      const qsizetype e = rest.indexOf(sep);
      pieces[count++] = e < 0 ? rest : rest.first(e);
      return count;
    }
    pieces[count++] = rest.first(s);
    rest = rest.sliced(s + 1);
  }
}

}  // namespace

LineMatcher::LineMatcher(int field, SearchOperator op, WordMode mode, bool caseSensitive, const QStringList& words)
    : field_(std::clamp(field, 0, kEntryFieldCount)), mode_(mode) {
  for (const QString& w : words) {
    tests_.append(ValueTest(w, op, caseSensitive));
    if (!tests_.back().asciiWord()) asciiWords_ = false;
  }
  // Any number of words where one suffices would need a candidate set per
  // word; one word covers "Exact Phrase" and single-word queries.
  if (op == SearchOperator::Contains && tests_.size() == 1 && asciiWords_ && !words.front().isEmpty()) {
    const QByteArray w = words.front().toLatin1();
    prefilter_ = true;
    caseSensitive_ = caseSensitive;
    pattern_ = caseSensitive ? w : w.toLower();
    patternLength_ = std::min<int>(2, int(w.size()));
    for (int i = 0; i < patternLength_; ++i) {
      char c = w[i];
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (!caseSensitive && letter) {
        mask_[i] = 0x20;
        value_[i] = static_cast<unsigned char>(c | 0x20);
      } else {
        value_[i] = static_cast<unsigned char>(c);
      }
    }
    const QByteArray lower = w.toLower();
    foldingSpecials_ = !caseSensitive && (lower.contains('k') || lower.contains('s'));
  }
}

// The whole word at c, compared as the case switch says (ASCII only).
bool LineMatcher::wordAt(const char* c, const char* end) const {
  const qsizetype m = pattern_.size();
  if (end - c < m) return false;
  const char* w = pattern_.constData();
  if (caseSensitive_) return std::memcmp(c, w, size_t(m)) == 0;
  for (qsizetype k = 0; k < m; ++k) {
    char b = c[k];
    if (b >= 'A' && b <= 'Z') b = char(b + 32);
    if (b != w[k]) return false;
  }
  return true;
}

const char* LineMatcher::nextCandidate(const char* p, const char* end) const {
  const unsigned char m0 = mask_[0], v0 = value_[0], m1 = mask_[1], v1 = value_[1];
  const bool pair = patternLength_ >= 2;
#if defined(__SSE2__)
  const __m128i M0 = _mm_set1_epi8(char(m0)), V0 = _mm_set1_epi8(char(v0));
  const __m128i M1 = _mm_set1_epi8(char(m1)), V1 = _mm_set1_epi8(char(v1));
  const __m128i E2 = _mm_set1_epi8(char(0xE2)), C5 = _mm_set1_epi8(char(0xC5));
  while (end - p >= 17) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit = _mm_cmpeq_epi8(_mm_or_si128(a, M0), V0);
    if (pair) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
      hit = _mm_and_si128(hit, _mm_cmpeq_epi8(_mm_or_si128(b, M1), V1));
    }
    const unsigned found = unsigned(_mm_movemask_epi8(hit));
    const unsigned special =
        foldingSpecials_ ? unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(a, E2), _mm_cmpeq_epi8(a, C5)))) : 0;
    for (unsigned all = found | special; all; all &= all - 1) {
      const int i = __builtin_ctz(all);
      if (((found >> i) & 1) && wordAt(p + i, end)) return p + i;
      if (((special >> i) & 1) && IsFoldingSpecial(p + i, end)) return p + i;
    }
    p += 16;
  }
#endif
  for (; p < end; ++p) {
    const auto b0 = static_cast<unsigned char>(*p);
    if ((b0 | m0) == v0 && (!pair || (end - p >= 2 && (static_cast<unsigned char>(p[1]) | m1) == v1)) &&
        wordAt(p, end))
      return p;
    if (foldingSpecials_ && IsFoldingSpecial(p, end)) return p;
  }
  return end;
}

namespace {

// A word holds for the line when it holds for the chosen field, or with
// "<ANYTHING>" for one of fields 1 to 19 (missing fields repeat the last
// piece, which is tested already).
template <typename Piece, typename Holds>
bool FieldsHold(int field, const Piece* pieces, int count, Holds&& holds) {
  if (field == kAnythingField) {
    const int n = std::min(count, kAnythingLastField);
    for (int k = 0; k < n; ++k)
      if (holds(pieces[k])) return true;
    return false;
  }
  return holds(pieces[field <= count ? field - 1 : count - 1]);
}

template <typename Holds>
bool WordsHold(WordMode mode, qsizetype words, Holds&& holdsWord) {
  if (words == 0) return false;
  if (mode == WordMode::AllWords) {
    for (qsizetype i = 0; i < words; ++i)
      if (!holdsWord(i)) return false;
    return true;
  }
  // "Exact Phrase" has one word; "Any Words" stops at the first that holds.
  for (qsizetype i = 0; i < words; ++i)
    if (holdsWord(i)) return true;
  return false;
}

}  // namespace

bool LineMatcher::matches(QByteArrayView line) const {
  if (tests_.isEmpty()) return false;
  const qsizetype head = std::min<qsizetype>(kLineHead, line.size());
  // Characters are bytes only while they are ASCII.
  if (!asciiWords_ || !IsAsciiBytes(line.first(head))) return matchesDecoded(line);
  const int need = field_ == kAnythingField ? kAnythingLastField : field_;
  QByteArrayView pieces[kEntryFieldCount];
  const int count = SplitPieces(line.sliced(head), kFieldSeparator, pieces, need);
  const LineCoding coding(line);
  return WordsHold(mode_, tests_.size(), [&](qsizetype w) {
    const ValueTest& t = tests_[w];
    return FieldsHold(field_, pieces, count, [&](QByteArrayView v) { return t.holds(v, coding); });
  });
}

bool LineMatcher::matchesDecoded(QByteArrayView line) const {
  const QString text = DecodeLine(line);
  const QStringView rest = QStringView(text).sliced(std::min<qsizetype>(kLineHead, text.size()));
  const int need = field_ == kAnythingField ? kAnythingLastField : field_;
  QStringView pieces[kEntryFieldCount];
  const int count = SplitPieces(rest, QChar(kFieldSeparator), pieces, need);
  return WordsHold(mode_, tests_.size(), [&](qsizetype w) {
    const ValueTest& t = tests_[w];
    return FieldsHold(field_, pieces, count, [&](QStringView v) { return t.holds(v); });
  });
}

}  // namespace zuv
