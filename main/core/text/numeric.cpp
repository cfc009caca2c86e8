/*
 * Reads the number at the start of a text, and rounds and prints numbers, without regard to the
 * user's locale. NumericValue walks the text through a Cursor that hides blanks, copies the
 * accepted sign, digits, point and exponent into a plain buffer and converts that in one go; the
 * "&" forms go to radixValue instead. A decimal number that is missing or out of range ends as 0,
 * not as an error.
 */
#include "text/numeric.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <limits>

namespace zuv {
namespace {

bool isSkippable(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Collects the significant characters of the text, dropping blanks and tabs the
// way the number rule asks ("1 2" reads as 12).
class Cursor {
 public:
  explicit Cursor(QStringView t) : text_(t) { skip(); }
  bool atEnd() const { return pos_ >= text_.size(); }
  // At the end this gives a null character, which matches none of the tested ones, so callers may
  // peek without asking atEnd first.
  QChar peek() const { return atEnd() ? QChar() : text_[pos_]; }
  void next() { ++pos_; skip(); }

 private:
  void skip() {
    while (pos_ < text_.size() && isSkippable(text_[pos_])) ++pos_;
  }
  QStringView text_;
  qsizetype pos_ = 0;
};

double radixValue(Cursor& c, int radix) {
  double v = 0;
  bool any = false;
  while (!c.atEnd()) {
    const QChar ch = c.peek();
    int d = -1;
    if (ch >= u'0' && ch <= u'9') d = ch.unicode() - '0';
    else if (radix == 16 && ch.toLower() >= u'a' && ch.toLower() <= u'f') d = ch.toLower().unicode() - 'a' + 10;
    if (d < 0 || d >= radix) break;
    // "&H1F" gives 1, then 1 * 16 + 15 = 31. A double loses low digits on long input where an
    // integer would wrap.
    v = v * radix + d;
    any = true;
    c.next();
  }
  return any ? v : 0;
}

}  // namespace

double NumericValue(QStringView text) {
  Cursor c(text);
  if (c.peek() == u'&') {
    c.next();
    const QChar k = c.peek().toUpper();
    if (k == u'H') { c.next(); return radixValue(c, 16); }
    if (k == u'O') { c.next(); return radixValue(c, 8); }
    return 0;
  }
  std::string digits;
  if (c.peek() == u'-' || c.peek() == u'+') {
    // A plus is dropped because from_chars accepts only a minus.
    if (c.peek() == u'-') digits += '-';
    c.next();
  }
  bool mantissa = false, point = false;
  while (!c.atEnd()) {
    const QChar ch = c.peek();
    if (ch.isDigit() && ch.unicode() < 128) {
      digits += char(ch.unicode());
      mantissa = true;
    } else if (ch == u'.' && !point) {
      digits += '.';
      point = true;
    } else {
      break;
    }
    c.next();
  }
  if (!mantissa) return 0;
  const QChar e = c.peek().toUpper();
  if (e == u'E' || e == u'D') {
    // Kept apart until a digit follows, so "12E+" still reads as 12. A "D" becomes "e" too: "1D3"
    // is 1000.
    std::string exp = "e";
    Cursor save = c;
    c.next();
    if (c.peek() == u'-' || c.peek() == u'+') {
      exp += char(c.peek().unicode());
      c.next();
    }
    bool any = false;
    while (!c.atEnd() && c.peek().isDigit() && c.peek().unicode() < 128) {
      exp += char(c.peek().unicode());
      any = true;
      c.next();
    }
    if (any) digits += exp;
    else c = save;
  }
  // Not strtod: it reads the point of the user's locale, and "1.5" would be 1
  // under a decimal comma.
  double v = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  (void)end;
  if (ec != std::errc()) return 0;
  return std::isfinite(v) ? v : 0;
}

qint64 RoundHalfEven(double value) {
  if (!std::isfinite(value)) return 0;
  const double r = std::nearbyint(value);  // default rounding mode: to nearest, ties to even
  // As a double the limit rounds up to 2^63, which the cast cannot hold, hence >= and not >.
  if (r >= double(std::numeric_limits<qint64>::max())) return std::numeric_limits<qint64>::max();
  if (r <= double(std::numeric_limits<qint64>::min())) return std::numeric_limits<qint64>::min();
  return qint64(r);
}

QString ShortestDecimal(double value) {
  // Whole numbers go through an integer because 'g' may write them with an exponent, such as 1e+06
  // for 1000000.
  if (value == std::floor(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace zuv
