#include "catalog/entrydisplay.h"

#include "settings/casemode.h"
#include "catalog/contenttypes.h"
#include "text/numeric.h"
#include "settings/options.h"
#include "text/text.h"

#include <QStringDecoder>

#include <cmath>

namespace zuv {

bool IsUtf8(QByteArrayView bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) {
      QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      const QString decoded = dec.decode(bytes);
      return !dec.hasError();
    }
  return true;
}

EntryPieces SplitEntryPieces(QByteArrayView line) {
  EntryPieces p;
  QByteArrayView rest = Sub(line, kFolderIdLength);
  for (size_t k = 0; k < p.piece.size(); ++k) {
    const qsizetype s = rest.indexOf(kFieldSeparator);
    if (s >= 0) {
      p.piece[k] = rest.first(s);
      rest = rest.sliced(s + 1);
    } else {
      p.piece[k] = rest;
    }
  }
  return p;
}

QString DisplaySize(QStringView stored) {
  // The stored size behind twelve zeros, read as a number and written in
  // four groups of three digits; what does not read as a number stays as it is.
  // Sizes are nearly always plain digits; up to twelve significant ones fill
  // the four groups as they stand (a double holds them exactly).
  {
    qsizetype lead = 0;
    while (lead < stored.size() && stored[lead] == u'0') ++lead;
    bool digits = stored.size() - lead <= 12;
    for (qsizetype k = lead; digits && k < stored.size(); ++k) digits = stored[k] >= u'0' && stored[k] <= u'9';
    if (digits) {
      char out[] = "000 000 000 000";
      int at = 14;  // right-aligned, skipping the blanks between the groups
      for (qsizetype k = stored.size() - 1; k >= lead; --k) {
        if (out[at] == ' ') --at;
        out[at--] = char(stored[k].unicode());
      }
      return QString::fromLatin1(out, 15);
    }
  }
  const QString padded = QStringLiteral("000000000000") + stored.toString();
  // Digits, a fraction, an exponent and trailing blanks read as a number.
  qsizetype i = 0;
  const qsizetype n = padded.size();
  auto readDigits = [&] {
    const qsizetype from = i;
    while (i < n && padded[i].isDigit() && padded[i].unicode() < 128) ++i;
    return i > from;
  };
  readDigits();
  if (i < n && padded[i] == u'.') {
    ++i;
    readDigits();
  }
  if (i < n && (padded[i] == u'e' || padded[i] == u'E')) {
    ++i;
    if (i < n && (padded[i] == u'+' || padded[i] == u'-')) ++i;
    if (!readDigits()) return padded;
  }
  while (i < n && padded[i].isSpace()) ++i;
  if (i != n) return padded;
  bool ok = false;
  const double v = padded.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return padded;
  QString digits = QString::number(std::floor(v + 0.5), 'f', 0);
  if (digits.size() < 12) digits = QString(12 - digits.size(), u'0') + digits;
  // Digits beyond the twelve placeholders stay in front of the first group.
  QString out = digits.left(digits.size() - 9);
  for (qsizetype i = digits.size() - 9; i < digits.size(); i += 3) {
    out += u' ';
    out += QStringView(digits).mid(i, 3);
  }
  return out;
}

QByteArrayView EntryPiece(QByteArrayView line, int k) {
  QByteArrayView rest = Sub(line, kFolderIdLength);
  for (int i = 0; i < k; ++i) {
    const qsizetype s = rest.indexOf(kFieldSeparator);
    if (s < 0) break;
    rest = rest.sliced(s + 1);
  }
  const qsizetype s = rest.indexOf(kFieldSeparator);
  return s < 0 ? rest : rest.first(s);
}

double EntrySizeValue(QByteArrayView line) {
  const QByteArrayView stored = EntryPiece(line, 2);
  if (!stored.isEmpty() && stored.size() <= 15) {
    qint64 v = 0;
    bool digits = true;
    for (char c : stored) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      v = v * 10 + (c - '0');
    }
    if (digits) return double(v);
  }
  const QString shown = DisplaySize(IsUtf8(line) ? QString::fromUtf8(stored) : DecodeWindows1252(stored));
  return NumericValue(shown);
}

QString DisplayTrack(const QString& stored, const Options& options) {
  QString text = stored;
  if (options.VIEWRENUMBERING) {
    QString value = stored;
    text = FormatTrackNumber(value, options.RENUMBERINGLEVEL);
  }
  if (NumericValue(text) == 0) return QString();
  return text;
}

QString DisplayYear(const QString& stored) { return NumericValue(stored) == 0 ? QString() : stored; }

EntryDisplay DisplayEntry(QByteArrayView line, const Options& options) {
  EntryDisplay d;
  const EntryPieces pieces = SplitEntryPieces(line);
  // A line that is not UTF-8 as a whole comes from a catalog written on
  // Windows, in Windows-1252.
  const bool utf8 = IsUtf8(line);
  auto field = [&](int n) -> QString {
    const QByteArrayView b = pieces.field(n);
    return utf8 ? QString::fromUtf8(b) : DecodeWindows1252(b);
  };
  for (int c = 0; c < kEntryFieldCount; ++c) {
    const QString stored = field(c + 1);
    QString& out = d.text[size_t(c)];
    switch (c) {
      case ColSize:
        out = DisplaySize(stored);
        break;
      case ColReadOnly:
        out = stored == QLatin1String("1") ? QStringLiteral("Yes") : QStringLiteral("No");
        break;
      case ColContentType: {
        QString type = stored;
        d.icon = ContentTypeIcon(d.text[ColName], type, options);
        out = type;
        break;
      }
      case ColTrack:
        out = DisplayTrack(stored, options);
        break;
      case ColYear:
        out = DisplayYear(stored);
        break;
      case ColLength:
      case ColBitrate:
      case ColFrequency:
        out = stored == QLatin1String("0") ? QStringLiteral("n/a") : stored;
        break;
      case ColMode:
        out = stored.isEmpty() ? QStringLiteral("n/a") : stored;
        break;
      default:
        out = stored;
    }
  }
  return d;
}

}  // namespace zuv
