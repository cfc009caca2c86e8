/*
 * Filters the entry lines of a catalog file through a LineMatcher, block by block. ScanEntryLines
 * either jumps from one prefilter candidate to the next or tests each line in turn, and hands the
 * chosen lines to keep, whose false return ends the scan through the shared stopped flag.
 * CountSearchHits builds the matcher from the search criteria and runs the same pass with a keep
 * that only counts.
 */
#include "search/entryscan.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "search/lineblocks.h"
#include "search/linematcher.h"

#include <algorithm>

namespace zuv {

bool ScanEntryLines(QFile& in, qint64 entriesOffset, const LineMatcher& matcher, bool removing,
                    const std::function<bool(QByteArrayView)>& keep, const std::function<void(qint64)>& progress,
                    QString* error) {
  bool stopped = false;
  auto region = [&](const char* b, const char* e, qint64) {
    using namespace lineblocks;
    // Jumping is ruled out when removing, because the lines without a candidate are then the ones
    // to keep.
    if (!removing && matcher.hasPrefilter()) {
      // Only lines that hold a candidate can be hits.
      const char* p = b;
      while (p < e && !stopped) {
        bool word = false;
        const char* c = matcher.nextCandidate(p, e, &word);
        if (c == e) break;
        const char* ls = LineStartOf(p, c);
        const char* le = FindLineEnd(c, e);
        const QByteArrayView line(ls, le - ls);
        if (line.size() >= kFolderIdLength && (word ? matcher.hitAt(line, c - ls) : matcher.matches(line)))
          stopped = !keep(line);
        // Going on after the whole line hands it to keep at most once, however many candidates it
        // holds.
        p = PastLineEnd(le, e);
      }
      return !stopped;
    }
    ForEachLineIn(b, e, [&](QByteArrayView line) {
      if (line.size() < kFolderIdLength) return true;
      const char* end = line.data() + line.size();
      const bool hit = (!matcher.hasPrefilter() || matcher.nextCandidate(line.data(), end) != end) &&
                       matcher.matches(line);
      if (hit != removing) stopped = !keep(line);
      return !stopped;
    });
    return !stopped;
  };
  // The offset is 1-based, so 101 starts at byte 100; the clamp holds an offset of 0 or one past
  // the end within the file.
  const qint64 start = std::clamp<qint64>(entriesOffset - 1, 0, in.size());
  return lineblocks::ForEachLineBlock(in, start, region, progress, error);
}

qint64 CountSearchHits(const QString& catalog, const SearchCriteria& criteria, QString* error) {
  QFile in(catalog);
  if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    if (error) *error = in.errorString();
    return -1;
  }
  int version = 0;
  qint64 offset = 0;
  if (!DecodeCatalogHeader(in.read(kHeaderSize), &version, &offset)) {
    if (error) *error = QStringLiteral("the catalog header is damaged");
    return -1;
  }
  const SearchWords words = Wordsplitter(criteria.text, criteria.mode);
  const LineMatcher matcher(criteria.field, criteria.op, criteria.mode, criteria.caseSensitive, words.words);
  qint64 hits = 0;
  const bool ok = ScanEntryLines(
      in, offset, matcher, false,
      [&hits](QByteArrayView) {
        ++hits;
        return true;
      },
      {}, error);
  return ok ? hits : -1;
}

}  // namespace zuv
