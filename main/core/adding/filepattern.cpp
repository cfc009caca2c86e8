/*
 * Turns a pattern text into case-folded parts and tests file names against them. parse splits at
 * ";" and skips blank parts; matches folds the name the same way and accepts it at the first part
 * that fits.
 */
#include "adding/filepattern.h"

namespace zuv {
namespace {

// Wildcard match of a case-folded name; '*' backtracks to the last star only,
// which keeps the match linear in practice.
bool globMatch(QStringView pat, QStringView name) {
  qsizetype p = 0, n = 0, starP = -1, starN = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == u'?' || pat[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pat.size() && pat[p] == u'*') {
      // The star first takes nothing and grows by one character per mismatch: "*.mp3" on "a.b.mp3"
      // fails after the first dot, then fits with the star taking "a.b".
      starP = p++;
      starN = n;
    } else if (starP >= 0) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == u'*') ++p;
  return p == pat.size();
}

bool refusedChar(QChar c) {
  return c.unicode() < 32 || c == u'/' || c == u'\\' || c == u':' || c == u'"' || c == u'<' || c == u'>' ||
         c == u'|';
}

}  // namespace

FilePattern::FilePattern() : text_(QStringLiteral("*.*")), parts_{QStringLiteral("*.*")}, all_(true) {}

std::optional<FilePattern> FilePattern::parse(const QString& text) {
  FilePattern fp;
  fp.text_ = text;
  fp.parts_.clear();
  fp.all_ = false;
  for (const QString& raw : text.split(u';')) {
    // The stored audio pattern has a blank after one of its parts.
    const QString part = raw.trimmed();
    if (part.isEmpty()) continue;
    for (QChar c : part)
      if (refusedChar(c)) return std::nullopt;
    // The loop goes on, so a refused character in a later part still rejects the whole text.
    if (part == QLatin1String("*") || part == QLatin1String("*.*")) fp.all_ = true;
    fp.parts_.append(part.toCaseFolded());
  }
  if (fp.parts_.isEmpty()) return std::nullopt;
  return fp;
}

bool FilePattern::matches(const QString& fileName) const {
  if (all_) return true;
  const QString name = fileName.toCaseFolded();
  const bool hasDot = name.contains(u'.');
  for (const QString& part : parts_) {
    if (globMatch(part, name)) return true;
    // For "readme", the part "read*.*" is tried again as "read*", which fits.
    if (!hasDot && part.endsWith(QLatin1String(".*")) && globMatch(QStringView(part).chopped(2), name)) return true;
  }
  return false;
}

}  // namespace zuv
