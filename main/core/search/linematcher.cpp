#include "search/linematcher.h"

#include "catalog/catalog.h"
#include "text/text.h"

#include <QStringView>

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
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

// How often a byte turns up in catalog lines, roughly (higher: more often);
// without case a letter counts with both its cases.
int ByteFrequency(char c, bool caseSensitive) {
  static const char kLetters[] = "etaoinsrhldcumfpgwybvkxjqz";  // most frequent first
  if (c >= 'A' && c <= 'Z') {
    const int f = ByteFrequency(char(c + 32), true);
    return caseSensitive ? f / 3 : f;
  }
  if (c >= 'a' && c <= 'z') return 240 - 6 * int(std::strchr(kLetters, c) - kLetters);
  if (c >= '0' && c <= '9') return c <= '2' ? 200 : 170;
  switch (c) {
    case ' ': return 255;
    case '/': return 190;
    case '.': return 140;
    case '-': return 130;
    case ':': return 110;
    case ',': return 90;
    case '#': return 70;
    case '_': return 60;
    case '(': case ')': return 50;
    default: return 20;
  }
}

// The separators in [b, e).
qsizetype CountSeparators(const char* b, const char* e) {
  qsizetype n = 0;
#if defined(__SSE2__)
  const __m128i sep = _mm_set1_epi8(kFieldSeparator);
  const __m128i one = _mm_set1_epi8(1);
  __m128i sum = _mm_setzero_si128();
  for (; e - b >= 16; b += 16) {
    // Each separator adds 1 to its byte; the sums of absolute differences
    // against zero add the bytes up without a population count.
    const __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), sep), one);
    sum = _mm_add_epi64(sum, _mm_sad_epu8(hits, _mm_setzero_si128()));
  }
  n += _mm_cvtsi128_si64(sum) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum));
#endif
  for (; b < e; ++b) n += *b == kFieldSeparator;
  return n;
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
  // word; one word covers "Exact Phrase" and single-word queries. A word
  // with a control character cannot stand in a field at all.
  const QByteArray w = words.isEmpty() ? QByteArray() : words.front().toLatin1();
  if (op == SearchOperator::Contains && tests_.size() == 1 && asciiWords_ && !w.isEmpty() &&
      std::none_of(w.begin(), w.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    prefilter_ = true;
    caseSensitive_ = caseSensitive;
    pattern_ = caseSensitive ? w : w.toLower();
    // The blocks are searched for the word's two rarest bytes at their
    // distance, which few places in a catalog line up with.
    int first = 0, second = -1;
    for (int i = 1; i < w.size(); ++i)
      if (ByteFrequency(w[i], caseSensitive) < ByteFrequency(w[first], caseSensitive)) first = i;
    for (int i = 0; i < w.size(); ++i)
      if (i != first && (second < 0 || ByteFrequency(w[i], caseSensitive) < ByteFrequency(w[second], caseSensitive)))
        second = i;
    if (second < 0) second = first;
    offset_[0] = std::min(first, second);
    offset_[1] = std::max(first, second);
    for (int k = 0; k < 2; ++k) {
      const char c = w[offset_[k]];
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      mask_[k] = (!caseSensitive && letter) ? 0x20 : 0;
      value_[k] = static_cast<unsigned char>((!caseSensitive && letter) ? (c | 0x20) : c);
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

// The lowest candidate of a block: a word start whose two chosen bytes are
// in place and the whole word follows, or a first byte of a folding character.
const char* LineMatcher::candidateIn(const char* p, const char* end, unsigned found, unsigned special, bool* word) const {
  for (unsigned all = found | special; all; all &= all - 1) {
    const int i = __builtin_ctz(all);
    if (((found >> i) & 1) && wordAt(p + i, end)) {
      if (word) *word = true;
      return p + i;
    }
    if (((special >> i) & 1) && IsFoldingSpecial(p + i, end)) {
      if (word) *word = false;
      return p + i;
    }
  }
  return nullptr;
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) const char* LineMatcher::scanAvx2(const char* p, const char* end, bool* word) const {
  const __m256i M0 = _mm256_set1_epi8(char(mask_[0])), V0 = _mm256_set1_epi8(char(value_[0]));
  const __m256i M1 = _mm256_set1_epi8(char(mask_[1])), V1 = _mm256_set1_epi8(char(value_[1]));
  const __m256i E2 = _mm256_set1_epi8(char(0xE2)), C5 = _mm256_set1_epi8(char(0xC5));
  const int o0 = offset_[0], o1 = offset_[1];
  while (end - p >= o1 + 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + o0));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + o1));
    const __m256i hit = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, M0), V0),
                                         _mm256_cmpeq_epi8(_mm256_or_si256(b, M1), V1));
    const unsigned found = unsigned(_mm256_movemask_epi8(hit));
    unsigned special = 0;
    if (foldingSpecials_) {
      const __m256i z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      special = unsigned(_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(z, E2), _mm256_cmpeq_epi8(z, C5))));
    }
    if (found | special)
      if (const char* c = candidateIn(p, end, found, special, word)) return c;
    p += 32;
  }
  return scanTail(p, end, word);
}
#endif

const char* LineMatcher::scanTail(const char* p, const char* end, bool* word) const {
  const int o0 = offset_[0], o1 = offset_[1];
#if defined(__SSE2__)
  const __m128i M0 = _mm_set1_epi8(char(mask_[0])), V0 = _mm_set1_epi8(char(value_[0]));
  const __m128i M1 = _mm_set1_epi8(char(mask_[1])), V1 = _mm_set1_epi8(char(value_[1]));
  const __m128i E2 = _mm_set1_epi8(char(0xE2)), C5 = _mm_set1_epi8(char(0xC5));
  while (end - p >= o1 + 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + o0));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + o1));
    const __m128i hit =
        _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, M0), V0), _mm_cmpeq_epi8(_mm_or_si128(b, M1), V1));
    const unsigned found = unsigned(_mm_movemask_epi8(hit));
    unsigned special = 0;
    if (foldingSpecials_) {
      const __m128i z = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      special = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(z, E2), _mm_cmpeq_epi8(z, C5))));
    }
    if (found | special)
      if (const char* c = candidateIn(p, end, found, special, word)) return c;
    p += 16;
  }
#endif
  for (; p < end; ++p) {
    if (end - p > o1 && (static_cast<unsigned char>(p[o0]) | mask_[0]) == value_[0] &&
        (static_cast<unsigned char>(p[o1]) | mask_[1]) == value_[1] && wordAt(p, end)) {
      if (word) *word = true;
      return p;
    }
    if (foldingSpecials_ && IsFoldingSpecial(p, end)) {
      if (word) *word = false;
      return p;
    }
  }
  return end;
}

const char* LineMatcher::nextCandidate(const char* p, const char* end, bool* word) const {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return scanAvx2(p, end, word);
#endif
  return scanTail(p, end, word);
}

bool LineMatcher::hitAt(QByteArrayView line, qsizetype at) const {
  // The occurrence decides when it lies in a field that can be told by
  // bytes: after an ASCII folder ID and separator, in field 1 to 19 for
  // "<ANYTHING>" (a later occurrence lies in a later field), or in the chosen
  // field itself.
  if (at < kLineHead || !IsAsciiBytes(line.first(kLineHead))) return matches(line);
  const qsizetype separators = CountSeparators(line.data() + kLineHead, line.data() + at);
  const qsizetype piece = separators + 1;
  if (field_ == kAnythingField) return piece <= kAnythingLastField;
  if (piece == field_) return true;
  return matches(line);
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
