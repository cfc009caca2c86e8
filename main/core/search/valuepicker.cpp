/*
 * Supplies the value picker's categories and the texts offered for each, and turns the picked
 * texts into one quoted string. Most lists are fixed in the code or come from shared tables; the
 * styles alone are read from a file, afresh on each call.
 */
#include "search/valuepicker.h"

#include "files/linereader.h"
#include "program/core.h"
#include "catalog/contenttypes.h"
#include "scanning/id3v1.h"
#include "layouts/columnlayouts.h"
#include "text/paths.h"
#include "text/text.h"

#include <QFile>

namespace zuv {

const QStringList& PickerCategories() {
  // PickerValues compares against these same spellings, case included; a name changed here alone
  // would get an empty list.
  static const QStringList c = {QStringLiteral("Content-Type"), QStringLiteral("Bitrate (kbps)"),
                                QStringLiteral("Frequency (hz)"), QStringLiteral("Mode"),
                                QStringLiteral("Genre"),        QStringLiteral("Read-Only"),
                                QStringLiteral("Style")};
  return c;
}

QString PickerPreset(const QString& fieldName) {
  // "Genre" stays "Genre", while a field such as "Title" falls back to the bitrates, so the result
  // is a category in every case.
  return PickerCategories().contains(fieldName) ? fieldName : QStringLiteral("Bitrate (kbps)");
}

QStringList PickerValues(const Core& core, const QString& category) {
  QStringList v;
  if (category == QLatin1String("Content-Type")) {
    for (const ContentTypeInfo& t : kContentTypes) v << QString::fromLatin1(t.name);
  } else if (category == QLatin1String("Bitrate (kbps)")) {
    for (const char* b : {"32", "40", "48", "56", "64", "80", "96", "112", "128", "160", "192", "224", "256", "320"})
      v << QString::fromLatin1(b);
  } else if (category == QLatin1String("Frequency (hz)")) {
    for (const char* f : {"16000", "22050", "24000", "32000", "44100", "48000"}) v << QString::fromLatin1(f);
  } else if (category == QLatin1String("Mode")) {
    v << QStringLiteral("Stereo") << QStringLiteral("Joint-Stereo") << QStringLiteral("Dual Channel")
      << QStringLiteral("Mono");
  } else if (category == QLatin1String("Genre")) {
    // The catalog's genre names by number; 119 and 140 have none.
    for (int n = 0; n <= 144; ++n) {
      // An empty name marks a number without a genre; skipping it keeps blank rows out of the
      // list.
      const QString name = GenreName(QString::number(n));
      if (!name.isEmpty()) v << name;
    }
    v << QStringLiteral("<unknown>");
  } else if (category == QLatin1String("Read-Only")) {
    v << QStringLiteral("1") << QStringLiteral("0");
  } else if (category == QLatin1String("Style")) {
    const QString path = core.file(QStringLiteral("styles.lst"));
    // This must come before the open, so that a first use already lists the default names. If the
    // file still cannot be opened, the list stays empty.
    if (!FileExists(path)) WriteDefaultStyles(core);
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
      LineReader r(&f);
      QByteArray line;
      while (r.readLine(line)) v << DecodeLine(line);
    }
  }
  return v;
}

QString JoinPickedValues(const QStringList& picked) {
  QString out;
  for (const QString& p : picked) {
    // Picking Rock and Pop gives "Rock" "Pop", with no blank at either end.
    if (!out.isEmpty()) out += u' ';
    out += u'"' + p + u'"';
  }
  return out;
}

}  // namespace zuv
