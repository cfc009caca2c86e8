/*
 * Pure text helpers for recasing names, zero-padding track numbers and trimming blanks. They keep
 * no state and need no order of calls; only FormatTrackNumber writes to its argument.
 */
#include "settings/casemode.h"

#include "text/numeric.h"

namespace zuv {
namespace {
bool isBoundary(QChar c, bool underscore) {
  switch (c.unicode()) {
    case ' ': case '(': case '[': case '-': case ')': case ']':
      return true;
    case '_':
      return underscore;
    default:
      return false;
  }
}
}  // namespace

QString ApplyCaseMode(const QString& text, int mode, bool underscoreIsBoundary) {
  switch (mode) {
    case 0:
      return text;
    case 1:
      return text.left(1).toUpper() + text.mid(1).toLower();
    case 2: {
      QString out;
      out.reserve(text.size());
      // started is true once the current word has its first character; a boundary resets it, so
      // "foo-BAR (live)" becomes "Foo-Bar (Live)".
      bool started = false;
      for (QChar c : text) {
        if (isBoundary(c, underscoreIsBoundary)) {
          out += c;
          started = false;
        } else {
          out += started ? c.toLower() : c.toUpper();
          started = true;
        }
      }
      return out;
    }
    case 3:
      return text.toUpper();
    case 4:
      return text.toLower();
    default:
      return text;
  }
}

QString FormatTrackNumber(QString& track, int renumberingLevel) {
  // Filled in before the level check, so the caller's variable changes even when the result is
  // empty.
  if (track.isEmpty()) track = QStringLiteral("0");
  if (renumberingLevel < 0 || renumberingLevel > 3) return QString();
  const qint64 v = RoundHalfEven(NumericValue(track));
  QString digits = QString::number(v < 0 ? -v : v);
  const int width = renumberingLevel + 1;
  // The minus sign is added after padding and does not count in the width: level 2 turns -7 into
  // "-007".
  if (digits.size() < width) digits = QString(width - digits.size(), u'0') + digits;
  return v < 0 ? QStringLiteral("-") + digits : digits;
}

// Cuts only U+0020 at both ends; tabs stay.
QString TrimAll(const QString& text) {
  qsizetype b = 0, e = text.size();
  while (b < e && text[b] == u' ') ++b;
  while (e > b && text[e - 1] == u' ') --e;
  return text.mid(b, e - b);
}

}  // namespace zuv
