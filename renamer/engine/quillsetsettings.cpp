/*
 * Carries the renamer's settings between quilcfg.ini, the QuillsetSettings struct and the
 * RenamerOptions of a run. Load starts from the struct's defaults and checks each stored number
 * before taking it; Save writes the struct back key by key. toOptions then links each numbered
 * option to the switch it controls, which the key names do not tell. NormalizeStepField applies
 * the same 32-bit limits to typed step values as Load does to stored ones.
 */
#include "quillsetsettings.h"

#include "text/numeric.h"

#include <QDir>

#include <cmath>
#include <limits>

namespace quillset {
namespace {

constexpr qint64 kInt32Min = std::numeric_limits<qint32>::min();
constexpr qint64 kInt32Max = std::numeric_limits<qint32>::max();

// A stored value as a whole number: a number with no fraction, or a text of
// digits with an optional sign. False for anything else.
bool wholeNumber(const zuv::IniValue& v, qint64* out) {
  if (v.isNumber()) {
    const double n = v.number();
    // Up to 9e15 a double holds whole numbers exactly, so the conversion loses nothing: 3.0 gives
    // 3, while 3.5 is refused.
    if (!std::isfinite(n) || n != std::floor(n) || std::fabs(n) > 9e15) return false;
    *out = qint64(n);
    return true;
  }
  // Text must be an integer once trimmed: " 2 " passes, "2.0" and an empty text do not.
  const QString t = v.toString().trimmed();
  bool ok = false;
  const qint64 n = t.toLongLong(&ok);
  if (!ok) return false;
  *out = n;
  return true;
}

// value comes in holding the default and goes out holding the result, so it must be initialised.
// lo and hi must fit an int. A stored "renumbering" of 7, above its limit 3, leaves the default 2.
void readRange(const zuv::IniFile& ini, const char* key, int& value, qint64 lo, qint64 hi) {
  const int def = value;
  qint64 n = 0;
  const zuv::IniValue v = ini.ReadIni(QLatin1String(key), def);
  value = (wholeNumber(v, &n) && n >= lo && n <= hi) ? int(n) : def;
}

void readCheck(const zuv::IniFile& ini, const char* key, int& value) { readRange(ini, key, value, 0, 2); }

void readStep(const zuv::IniFile& ini, const char* key, qint64& value) {
  const qint64 def = value;
  qint64 n = 0;
  // The default passes through int here; the struct's 0 and 1 fit.
  const zuv::IniValue v = ini.ReadIni(QLatin1String(key), int(def));
  value = (wholeNumber(v, &n) && n >= kInt32Min && n <= kInt32Max) ? n : def;
}

bool on(int v) { return v == 1; }

}  // namespace

zuv::IniFile QuillsetIniFile(const QString& renamerFolder) {
  const QDir d(renamerFolder);
  return zuv::IniFile(d.filePath(QStringLiteral("quilcfg.ini")), d.filePath(QStringLiteral("zuvini.tmp")));
}

QuillsetSettings QuillsetSettings::Load(const zuv::IniFile& ini) {
  QuillsetSettings s;
  readRange(ini, "renumbering", s.renumbering, 0, 3);
  s.scheme = ini.ReadIni(QStringLiteral("scheme"), s.scheme).toString();
  readCheck(ini, "option1", s.option1);
  readCheck(ini, "option2", s.option2);
  readCheck(ini, "option5", s.option5);
  readCheck(ini, "option6", s.option6);
  readCheck(ini, "option7", s.option7);
  readCheck(ini, "option8", s.option8);
  readCheck(ini, "option9", s.option9);
  readCheck(ini, "option10", s.option10);
  readCheck(ini, "option11", s.option11);
  readStep(ini, "startstep", s.startstep);
  readStep(ini, "stepsize", s.stepsize);
  readCheck(ini, "option4", s.option4);
  readCheck(ini, "option12", s.option12);
  readCheck(ini, "option13", s.option13);
  readCheck(ini, "option14", s.option14);
  readCheck(ini, "option15", s.option15);
  readCheck(ini, "option16", s.option16);
  readCheck(ini, "option17", s.option17);
  readCheck(ini, "option19", s.option19);
  // Any whole number is kept: one outside 0..4 simply selects no button.
  {
    qint64 n = 0;
    const zuv::IniValue v = ini.ReadIni(QStringLiteral("capitals"), s.capitals);
    // Unlike readRange, a value that is no whole number in the 32-bit range gives -1 and not the
    // default, so it selects no button either.
    s.capitals = wholeNumber(v, &n) && n >= kInt32Min && n <= kInt32Max ? int(n) : -1;
  }
  return s;
}

bool QuillsetSettings::Save(const zuv::IniFile& ini, QString* error) const {
  const auto text = [](const QString& t) { return zuv::IniValue(t); };
  const auto num = [](qint64 n) { return zuv::IniValue(QString::number(n)); };
  // The keys must match those Load reads. They are written in this order.
  const std::pair<const char*, zuv::IniValue> keys[] = {
      {"scheme", text(scheme)},
      {"option1", num(option1)},
      {"option2", num(option2)},
      {"option5", num(option5)},
      {"option6", num(option6)},
      {"option7", num(option7)},
      {"option8", num(option8)},
      {"option9", num(option9)},
      {"option10", num(option10)},
      {"option11", num(option11)},
      {"capitals", capitals >= 0 && capitals <= 4 ? num(capitals) : text(QString())},
      {"renumbering", num(renumbering)},
      {"startstep", num(startstep)},
      {"stepsize", num(stepsize)},
      {"option4", num(option4)},
      {"option12", num(option12)},
      {"option13", num(option13)},
      {"option14", num(option14)},
      {"option15", num(option15)},
      {"option16", num(option16)},
      {"option17", num(option17)},
      {"option19", num(option19)},
  };
  // A failure part way leaves the keys before it already written.
  for (const auto& [key, value] : keys)
    if (!ini.WriteIni(QLatin1String(key), value, error)) return false;
  return true;
}

RenamerOptions QuillsetSettings::toOptions() const {
  RenamerOptions o;
  o.scheme = scheme;
  o.cleanUps.capitalsMode = (capitals >= 0 && capitals <= 4) ? capitals : 0;
  o.cleanUps.dashes = on(option2);
  o.cleanUps.spaces = on(option5);
  o.cleanUps.brackets = on(option6);
  o.cleanUps.underscoreIsBlank = on(option7);
  o.cleanUps.noUnderscores = on(option11);
  o.renameNonAudio = on(option1);
  o.trackRenumbering = on(option8);
  o.tagging = on(option9);
  o.renaming = on(option10);
  o.tag.leaveExisting = on(option19);
  o.tag.overwriteEmpty = on(option17);
  // The numbers do not follow the tag's field order: title is 13, artist 4, album 12.
  o.tag.title = on(option13);
  o.tag.artist = on(option4);
  o.tag.album = on(option12);
  o.tag.year = on(option15);
  o.tag.comment = on(option16);
  o.tag.genre = on(option14);
  o.stepStart = startstep;
  o.stepSize = stepsize;
  o.zeroRenumberLevel = renumbering;
  return o;
}

QString NormalizeStepField(const QString& text, const QString& fallback) {
  const QString t = text.trimmed();
  const double v = zuv::NumericValue(t);
  // Checked as a double before rounding, so the value fits the qint64, and once more after it, as
  // rounding may cross a limit. A value of -7 ends as "0", 3000000000 as the fallback, which is
  // returned unchecked.
  if (!std::isfinite(v) || v < double(kInt32Min) - 0.5 || v >= double(kInt32Max) + 0.5) return fallback;
  const qint64 n = zuv::RoundHalfEven(v);
  if (n < kInt32Min || n > kInt32Max) return fallback;
  return n < 0 ? QStringLiteral("0") : QString::number(n);
}

}  // namespace quillset
