#pragma once
#include "search/criteria.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace zuv {

// The field choice of the search window: 0 is "<ANYTHING>" (fields 1 to 19,
// so bitrate, frequency and mode only by name), 1 to 22 one entry field.
inline constexpr int kAnythingField = 0;
inline constexpr int kAnythingLastField = 19;

// Decides whether an entry line is a hit for the search criteria. The fields
// are the pieces of the line after its first 9 characters (the folder ID and
// the separator before field 1), split at the separator; a line with fewer
// pieces reads every missing field as its last piece. "Exact Phrase" is one
// word; "Any Words" needs one word to hold, "All Words" every word; without
// words nothing is a hit.
class LineMatcher {
 public:
  LineMatcher(int field, SearchOperator op, WordMode mode, bool caseSensitive, const QStringList& words);

  bool matches(QByteArrayView line) const;

  // A quick look for lines that can be hits: when there is one, every hit
  // line holds a candidate position (an occurrence of the word, or a
  // character that folds onto one of its letters), so whole blocks are
  // searched for them and only the lines they fall in are tested. It exists
  // for "Contains" with one non-empty ASCII word.
  bool hasPrefilter() const { return prefilter_; }
  // The first candidate position in [p, end), or end. word (when given) is
  // set when the candidate is a whole occurrence of the word, which starts
  // there; otherwise it is a character that folds onto a letter of it.
  const char* nextCandidate(const char* p, const char* end, bool* word = nullptr) const;
  // Whether the line is a hit, given that the word's first occurrence in it
  // starts at byte 'at' (found by nextCandidate as a whole occurrence).
  bool hitAt(QByteArrayView line, qsizetype at) const;

 private:
  bool matchesDecoded(QByteArrayView line) const;
  bool wordAt(const char* c, const char* end) const;
  const char* candidateIn(const char* p, const char* end, unsigned found, unsigned special, bool* word) const;
  const char* scanTail(const char* p, const char* end, bool* word) const;
  const char* scanAvx2(const char* p, const char* end, bool* word) const;

  int field_;
  WordMode mode_;
  QList<ValueTest> tests_;
  bool asciiWords_ = true;
  // The prefilter: the word's first two bytes, matched as (byte | mask) == value.
  bool prefilter_ = false;
  bool caseSensitive_ = false;
  QByteArray pattern_;  // the word (ASCII lower case without case)
  // The two bytes looked for, at their places in the word, matched as
  // (byte | mask) == value.
  int offset_[2] = {0, 0};
  unsigned char mask_[2] = {0, 0};
  unsigned char value_[2] = {0, 0};
  // Without case a k or s in the word can also stand for the Kelvin sign or
  // the long s (UTF-8 E2 84 AA, C5 BF): their first bytes are candidates too.
  bool foldingSpecials_ = false;
};

}  // namespace zuv
