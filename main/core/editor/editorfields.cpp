/*
 * Turns a catalog line into the texts an entry editor shows, and edited texts back into values to
 * store. EditorDisplayTexts has EditorFieldsOf split and decode the line, then rewrites single
 * fields into readable forms such as "n/a" or "192 kbps". On the way back StoredValueOf cleans one
 * field at a time; it does not call ApplyYearRule or the track steppers, which work on the text by
 * themselves. The rest supplies choice lists and label wording. Apart from two lists built once,
 * nothing is remembered between calls.
 */
#include "editor/editorfields.h"

#include "catalog/catalog.h"
#include "catalog/entrydisplay.h"
#include "files/linesplitter.h"
#include "program/core.h"
#include "catalog/contenttypes.h"
#include "scanning/id3v1.h"
#include "settings/casemode.h"
#include "layouts/columnlayouts.h"
#include "settings/options.h"
#include "text/numeric.h"
#include "text/paths.h"
#include "text/text.h"

#include <QDate>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace zuv {

// Independent of IsEditableField: length, bitrate, frequency and mode count as audio here but
// cannot be edited there. Fields not named in the switch, the producer and comment among them, are
// Always.
FieldKind KindOfField(int field) {
  switch (field) {
    case FieldTitle: case FieldArtist: case FieldAlbum: case FieldGenre: case FieldStyles: case FieldTrack:
    case FieldYear: case FieldLength: case FieldBitrate: case FieldFrequency: case FieldMode:
      return FieldKind::Audio;
    case FieldDescription:
      return FieldKind::Other;
    default:
      return FieldKind::Always;
  }
}

bool IsEditableField(int field) {
  switch (field) {
    case FieldMediumDescription: case FieldContentType: case FieldTitle: case FieldArtist: case FieldAlbum:
    case FieldGenre: case FieldProducer: case FieldStyles: case FieldTrack: case FieldYear: case FieldComment:
    case FieldDescription:
      return true;
    default:
      return false;
  }
}

// Case counts and the colon is part of the match, so "Audio: x" passes while "audio: x" and plain
// "Audio" do not.
bool IsAudioContentType(QStringView contentType) { return contentType.left(6) == QLatin1String("Audio:"); }

// --- vocabularies ------------------------------------------------------------

const QStringList& MediumPresets() {
  static const QStringList presets = {
      QStringLiteral("HD"),      QStringLiteral("CD: Software"), QStringLiteral("CD: Backup"),
      QStringLiteral("CD: MP3"), QStringLiteral("CD: Utilities"), QStringLiteral("Audio-CD"),
      QStringLiteral("Zip:"),    QStringLiteral("LS-120:"),      QStringLiteral("Video:"),
      QStringLiteral("Ditto:"),  QStringLiteral("Jazz:"),        QStringLiteral("<unknown>")};
  return presets;
}

const QStringList& EditorGenreItems() {
  static const QStringList items = [] {
    QStringList out;
    // The same names as the genre lookup of the tag reader, by number.
    for (int n = 0; n <= 144; ++n) {
      // Numbers without a name are skipped, so a position in this list need not equal the genre
      // number.
      const QString name = GenreName(QString::number(n));
      if (!name.isEmpty()) out << name;
    }
    // The same text EditorDisplayTexts puts in for an empty genre, so that the shown value is also
    // found in the list.
    out << QStringLiteral("<unknown>");
    return out;
  }();
  return items;
}

QStringList SortedGenreItems() {
  QStringList items = EditorGenreItems();
  // Sorts a copy, leaving the shared list in number order. "<unknown>" does not stay last: '<'
  // sorts before letters.
  std::stable_sort(items.begin(), items.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return items;
}

int EditorContentTypeIcon(const QString& name, const Options& options) {
  // EditorDisplayTexts shows an empty content type as "unknown", so this name is answered before
  // any lookup.
  if (name == QLatin1String("unknown")) return kUnknownContentTypeIcon;
  // The box shows each type's own icon, whatever the list option says: the
  // lookup is made with the enhanced view on, on a copy of the options.
  Options enhanced = options;
  enhanced.USEENHANCEDVIEW = true;
  QString type = name;
  return ContentTypeIcon(QStringLiteral("c:\\test.zuv"), type, enhanced);
}

QStringList LoadStyleList(const Core& core) {
  const QString path = core.file(QStringLiteral("styles.lst"));
  // A missing list is first written with the defaults and then read like any other. If the file
  // still cannot be opened, the result is an empty list, with no error reported.
  if (!FileExists(path)) WriteDefaultStyles(core);
  QStringList out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return out;
  // One row per line; a last line without its line end still counts, a
  // final line end does not start an empty row.
  ForEachLine(f.readAll(), 0, [&out](QByteArrayView line, qsizetype) {
    out << ReplaceControlChars(DecodeLine(line));
    return true;
  });
  return out;
}

// --- display ---------------------------------------------------------------

std::array<QString, kEditorFieldCount + 1> EditorFieldsOf(QByteArrayView line) {
  // Fields the line does not reach stay empty strings, so a short line still gives a full array.
  std::array<QString, kEditorFieldCount + 1> out;
  QByteArrayView rest = Sub(line, kFolderIdLength);
  // Decided once for the whole line after the folder ID, so that all its fields are decoded the
  // same way. A single field may be too short to tell.
  const bool utf8 = IsUtf8(rest);
  for (int k = 0; k <= kEditorFieldCount; ++k) {
    const qsizetype s = rest.indexOf(kFieldSeparator);
    const QByteArrayView piece = s < 0 ? rest : rest.first(s);
    rest = s < 0 ? QByteArrayView() : rest.sliced(s + 1);
    out[size_t(k)] = utf8 ? DecodeLine(piece) : DecodeWindows1252(piece);
    if (s < 0) break;
  }
  return out;
}

namespace {

// A text that is a plain number (blanks around it allowed): its value.
bool PlainNumber(const QString& text, double* value) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

}  // namespace

QString EditorSizeText(const QString& stored) {
  // Digits are grouped as they stand (sizes past 2^53 keep every digit);
  // other numbers are rounded first.
  QString digits = stored.trimmed();
  bool negative = false;
  const bool plainDigits = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
    return c >= u'0' && c <= u'9';
  });
  if (!plainDigits) {
    double v = 0;
    // Text that is no number, the empty string included, is shown as stored.
    if (!PlainNumber(stored, &v)) return stored;
    negative = v < 0;
    // Halves round upwards: 2.5 gives 3, -2.5 gives -2. The sign is kept aside so that the
    // grouping below sees digits only.
    digits = QString::number(std::abs(std::floor(v + 0.5)), 'f', 0);
  }
  // Stops before the last digit, so "000" becomes "0" and is then shown as empty.
  qsizetype lead = 0;
  while (lead < digits.size() - 1 && digits[lead] == u'0') ++lead;
  digits = digits.mid(lead);
  if (digits == QLatin1String("0")) return QString();
  // The first group takes what is left over from groups of three: "1234567" starts with one digit
  // and gives "1 234 567", "123456" starts with three and gives "123 456".
  const qsizetype first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  QString out = digits.left(first);
  for (qsizetype i = first; i < digits.size(); i += 3) {
    out += u' ';
    out += QStringView(digits).mid(i, 3);
  }
  return negative ? QStringLiteral("-") + out : out;
}

QString ReadOnlyText(const QString& stored) {
  if (stored.isEmpty()) return QStringLiteral("Read-only: n/a");
  // Only the value 1 means yes; any other text that is not empty reads as No.
  return NumericValue(stored) == 1 ? QStringLiteral("Read-only: Yes") : QStringLiteral("Read-only: No");
}

QString EditorTrackText(const QString& stored) {
  if (stored.isEmpty()) return QStringLiteral("00");
  return QString::number(RoundHalfEven(NumericValue(stored)));
}

QString LengthText(const QString& stored) {
  // Only the exact text "0" becomes "n/a"; an empty length stays empty.
  return stored == QLatin1String("0") ? QStringLiteral("n/a") : stored;
}

QString BitrateText(const QString& stored) {
  if (stored.isEmpty()) return QString();
  return stored == QLatin1String("0") ? QStringLiteral("n/a") : stored + QStringLiteral(" kbps");
}

QString FrequencyText(const QString& stored) {
  if (stored.isEmpty()) return QString();
  return stored == QLatin1String("0") ? QStringLiteral("n/a") : stored + QStringLiteral(" hz");
}

QString EditorDateText(const QString& stored) {
  // An entry without a date shows today's, so the text depends on the day it is asked for.
  if (stored.isEmpty()) return NormalizeDate(QDate::currentDate().toString(QStringLiteral("MM-dd-yyyy")));
  return NormalizeDate(stored);
}

std::array<QString, kEditorFieldCount + 1> EditorDisplayTexts(QByteArrayView line) {
  // The results are for display only: "n/a", units and grouped digits are not in stored form.
  // Fields not rewritten below pass through as decoded.
  std::array<QString, kEditorFieldCount + 1> t = EditorFieldsOf(line);
  t[FieldSize] = EditorSizeText(t[FieldSize]);
  t[FieldReadOnly] = ReadOnlyText(t[FieldReadOnly]);
  t[FieldDate] = EditorDateText(t[FieldDate]);
  if (t[FieldContentType].isEmpty()) t[FieldContentType] = QStringLiteral("unknown");
  if (t[FieldGenre].isEmpty()) t[FieldGenre] = QStringLiteral("<unknown>");
  t[FieldTrack] = EditorTrackText(t[FieldTrack]);
  t[FieldLength] = LengthText(t[FieldLength]);
  t[FieldBitrate] = BitrateText(t[FieldBitrate]);
  t[FieldFrequency] = FrequencyText(t[FieldFrequency]);
  return t;
}

// --- input rules -----------------------------------------------------------

QString ApplyYearRule(const QString& text) {
  const QString fallback = QStringLiteral("2000");
  const double v = NumericValue(text);
  // Fractions, and NaN, which is unequal to itself, get the fallback.
  if (v != std::floor(v)) return fallback;
  // The number of characters typed picks the rule, not the value: "5" becomes 1995 but "05"
  // becomes 2005. An empty text, or one of three or more than four characters, gives 2000.
  switch (text.size()) {
    case 1:
      if (v < 0 || v > 9) return fallback;
      // 0 to 3 become 2000 to 2003, 4 to 9 become 1994 to 1999.
      return (v < 4 ? QStringLiteral("200") : QStringLiteral("199")) + QString::number(int(v));
    case 2:
      if (v < 0 || v > 99) return fallback;
      // The century turns at 30: "29" gives 2029, "30" gives 1930. Padding to two digits keeps
      // "07" from becoming "207".
      return (v < 30 ? QStringLiteral("20") : QStringLiteral("19")) +
             QStringLiteral("%1").arg(int(v), 2, 10, QLatin1Char('0'));
    case 4:
      // Both bounds are excluded, so 1001 to 2999 are kept as typed.
      return (v > 1000 && v < 3000) ? text : fallback;
    default:
      return fallback;
  }
}

QString TrackNumberDown(const QString& text) {
  const double v = NumericValue(text);
  // Stepping down ends at 0. Written as a negation so that NaN also leaves the text alone.
  if (!(v >= 1)) return text;
  return ShortestDecimal(v - 1);
}

QString TrackNumberUp(const QString& text) {
  const double v = NumericValue(text);
  // The highest value reached is 9999, from 9998; anything above 9998 stays as it is.
  if (!(v <= 9998)) return text;
  return ShortestDecimal(v + 1);
}

QString StoredValueOf(int field, const QString& controlText, int renumberingLevel) {
  switch (field) {
    case FieldTrack: {
      // A copy, so the caller's text stays as it is whatever the formatting does. Only this field
      // uses renumberingLevel.
      QString t = controlText;
      return FormatTrackNumber(t, renumberingLevel);
    }
    case FieldYear:
      return ShortestDecimal(NumericValue(controlText));
    default:
      // Control characters are replaced because the field separator is one: left in the text, it
      // would split the field when the line is read again.
      return ReplaceControlChars(TrimAll(controlText));
  }
}

// --- style picker ------------------------------------------------------------

bool StyleIsTicked(const QString& stylesText, const QString& style) {
  return (QStringLiteral(", ") + stylesText).contains(QStringLiteral(", ") + style, Qt::CaseSensitive);
}

QString JoinStyles(const QStringList& tickedStyles) {
  QString out;
  for (const QString& s : tickedStyles) {
    // StyleIsTicked looks for this same separator, comma and blank, in front of a style; the two
    // must change together.
    if (!out.isEmpty()) out += QStringLiteral(", ");
    out += s;
  }
  return out;
}

// --- navigation texts ----------------------------------------------------------

QString EntryPositionText(qint64 position, qint64 count, bool changed) {
  // The position is shown as given, so the caller counts from 1.
  QString t = QStringLiteral("Entry %1 of %2").arg(position).arg(count);
  if (changed) t += QStringLiteral(" (changed)");
  return t;
}

QString ChangedCountText(qint64 changedEntries) {
  if (changedEntries <= 0) return QStringLiteral("(no changes made yet)");
  if (changedEntries == 1) return QStringLiteral("(1 entry was changed)");
  return QStringLiteral("(%1 entries were changed)").arg(changedEntries);
}

// Pads to at least four digits without cutting longer numbers: 7 gives "0007", 12345 stays
// "12345".
QString JumpListNumber(qint64 n) { return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); }

}  // namespace zuv
