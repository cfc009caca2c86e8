/*
 * Decodes raw bytes from a CDDB server into text, tidies that text, and checks or reduces strings
 * used in the protocol. DecodeServerLine works on bytes and comes first; CleanServerText works on
 * the decoded characters. The functions keep no state between calls and leave their arguments
 * unchanged.
 */
#include "cddbtext.h"

#include <QStringDecoder>

namespace tunefetch {
namespace {

// Windows-1252 in 0x80..0x9F; the rest of the byte range is Latin-1.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isControl(char16_t c) { return c < 32 || c == 127 || (c >= 0x80 && c < 0xA0); }

}  // namespace

QString DecodeServerLine(QByteArrayView bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = utf8.decode(bytes);
  // One malformed sequence sends the whole line to the fallback. Stateless makes a sequence cut
  // off at the end count as an error too, instead of waiting for more bytes.
  if (!utf8.hasError()) return s;
  s = QString(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // Byte 0x93 picks entry 19, U+201C; byte 0xE9 lies outside the table and becomes U+00E9.
    s[i] = (c >= 0x80 && c < 0xA0) ? QChar(kCp1252High[c - 0x80]) : QChar(c);
  }
  return s;
}

QString CleanServerText(const QString& text) {
  QString out;
  out.reserve(qMin<qsizetype>(text.size(), kMaxServerText + 1));
  for (QChar c : text)
    if (!isControl(c.unicode())) out += c;
  out = out.trimmed();
  if (out.size() > kMaxServerText) {
    qsizetype cut = kMaxServerText;
    // A high surrogate at index 254 would lose its partner at 255, so the text then ends at 254
    // characters.
    if (out.at(cut - 1).isHighSurrogate()) --cut;
    out.truncate(cut);
    // The cut can leave a blank at the new end.
    out = out.trimmed();
  }
  return out;
}

bool IsUsableCategory(const QString& category) {
  if (category.isEmpty() || category.size() > 64) return false;
  for (QChar c : category) {
    const char16_t u = c.unicode();
    const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
    if (!ok) return false;
  }
  return true;
}

bool IsDiscId(const QString& text) {
  if (text.size() != 8) return false;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))) return false;
  }
  return true;
}

QString HelloField(const QString& text) {
  QString out;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u > 32 && u < 127) out += c;
  }
  // Only printable ASCII is left here, so a plain cut cannot split a surrogate pair.
  if (out.size() > 64) out.truncate(64);
  return out.isEmpty() ? QStringLiteral("unknown") : out;
}

}  // namespace tunefetch
