#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zuv {

// A clamped slice of a byte view: never reads outside it.
inline QByteArrayView Sub(QByteArrayView v, qsizetype pos, qsizetype n = -1) {
  if (pos < 0) pos = 0;
  if (pos > v.size()) pos = v.size();
  if (n < 0 || n > v.size() - pos) n = v.size() - pos;
  return v.sliced(pos, n);
}

// Catalog, settings and declaration lines are written as UTF-8. Catalogs
// written on Windows are in Windows-1252: a line that is not valid UTF-8 is
// decoded as that code page instead.
QString DecodeLine(QByteArrayView bytes);
QString DecodeWindows1252(QByteArrayView bytes);
inline QByteArray EncodeLine(const QString& text) { return text.toUtf8(); }

// A value bound for a catalog record never carries a control character (code
// below 32): each becomes "_", so no record can be split or shifted.
QString ReplaceControlChars(QString value);
bool HasControlChars(QStringView value);

}  // namespace zuv
