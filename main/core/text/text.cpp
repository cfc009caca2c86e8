/*
 * Decodes the bytes of a line into text and replaces control characters in values. DecodeLine
 * tries the cheapest reading first: plain ASCII, then UTF-8, and DecodeWindows1252 last, since
 * that one accepts any byte and so can never report a mismatch.
 */
#include "text/text.h"

#include <QStringDecoder>

namespace zuv {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unassigned
// codes there map to the C1 controls, as Windows itself does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isAscii(QByteArrayView b) {
  for (char c : b)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

QString DecodeWindows1252(QByteArrayView bytes) {
  QString out(bytes.size(), Qt::Uninitialized);
  QChar* d = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // Byte 0x80 takes entry 0, U+20AC; bytes outside the table's range are their own code point.
    d[i] = (c >= 0x80 && c < 0xA0) ? QChar(kCp1252High[c - 0x80]) : QChar(c);
  }
  return out;
}

QString DecodeLine(QByteArrayView bytes) {
  if (isAscii(bytes)) return QString::fromLatin1(bytes);
  // Stateless makes a sequence cut off at the end of the line count as an error instead of waiting
  // for more bytes.
  QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = dec.decode(bytes);
  if (!dec.hasError()) return s;
  return DecodeWindows1252(bytes);
}

bool HasControlChars(QStringView value) {
  for (QChar c : value)
    if (c.unicode() < 32) return true;
  return false;
}

QString ReplaceControlChars(QString value) {
  if (!HasControlChars(value)) return value;
  for (QChar& c : value)
    if (c.unicode() < 32) c = u'_';
  return value;
}

}  // namespace zuv
