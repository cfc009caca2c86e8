/*
 * Turns the settings file into one Options value. Each option is a separate ReadIni lookup with
 * its own default, and values that would be out of range are replaced here, so later code can use
 * them unchecked. No error is passed on: when the file cannot be read, the defaults come back.
 */
#include "settings/options.h"

#include "text/numeric.h"

namespace zuv {

// Strikes out the permitted tokens and hyphens and accepts the value if only white space is left.
// "$a - $s" gives "$A - $S"; "$A_$S" leaves "_" and falls back.
QString ValidateScanScheme(const QString& value) {
  const QString upper = value.toUpper();
  QString rest = upper;
  rest.remove(QStringLiteral("$P"));
  for (const char* t : {"$A", "$S", "$B", "$I"}) rest.remove(QLatin1String(t));
  rest.remove(QLatin1Char('-'));
  if (rest.trimmed().isEmpty()) return upper;
  return QStringLiteral("$A - $S");
}

Options LoadOptions(const IniFile& ini) {
  Options o;
  // isYes compares exactly, so a stored "yes" in lower case or a number reads as off.
  auto flag = [&](const char* key, const IniValue& def) { return ini.ReadIni(QLatin1String(key), def).isYes(); };
  auto text = [&](const char* key, const IniValue& def) { return ini.ReadIni(QLatin1String(key), def).toString(); };

  const qint64 caseMode = ini.ReadIni(QLatin1String(keys::PUBCASEMODE), defaults::PUBCASEMODE).toInt();
  o.PUBCASEMODE = (caseMode >= 0 && caseMode <= 4) ? int(caseMode) : 0;
  o.FLATTENCONTROLS = flag(keys::FLATTENCONTROLS, defaults::FLATTENCONTROLS);
  o.ALLOWVIEWBUFFERING = flag(keys::ALLOWVIEWBUFFERING, defaults::ALLOWVIEWBUFFERING);
  o.DEFAULTSUBVIEWING = text(keys::DEFAULTSUBVIEWING, defaults::DEFAULTSUBVIEWING);
  o.DEFAULTLISTSTYLE = text(keys::DEFAULTLISTSTYLE, defaults::DEFAULTLISTSTYLE);
  o.DEFAULTAUDIOTYPE = text(keys::DEFAULTAUDIOTYPE, defaults::DEFAULTAUDIOTYPE);
  o.DEFAULTCOMMENT = text(keys::DEFAULTCOMMENT, defaults::DEFAULTCOMMENT);
  o.USEENHANCEDVIEW = flag(keys::USEENHANCEDVIEW, defaults::USEENHANCEDVIEW);
  o.ENHANCENORMALVIEW = flag(keys::ENHANCENORMALVIEW, defaults::ENHANCENORMALVIEW);
  o.ALLOWFOLDERSCAN = flag(keys::ALLOWFOLDERSCAN, defaults::ALLOWFOLDERSCAN);
  o.ALLOWFILESCAN = flag(keys::ALLOWFILESCAN, defaults::ALLOWFILESCAN);
  o.ALLOWDETAGGING = flag(keys::ALLOWDETAGGING, defaults::ALLOWDETAGGING);
  o.ALLOWNONMP3DETAGGING = flag(keys::ALLOWNONMP3DETAGGING, defaults::ALLOWNONMP3DETAGGING);
  o.SONGGOTPRIORITY = flag(keys::SONGGOTPRIORITY, defaults::SONGGOTPRIORITY);
  o.SCANSCHEME = ValidateScanScheme(text(keys::SCANSCHEME, defaults::SCANSCHEME));
  o.IGNORENULLSIZEDFILES = flag(keys::IGNORENULLSIZEDFILES, defaults::IGNORENULLSIZEDFILES);
  const qint64 level = RoundHalfEven(NumericValue(text(keys::RENUMBERINGLEVEL, defaults::RENUMBERINGLEVEL)));
  // The range is tested after rounding: 3.5 rounds to 4 and therefore becomes 1, not 3.
  o.RENUMBERINGLEVEL = (level >= 0 && level <= 3) ? int(level) : 1;
  // At level 0 this is off whatever the file says, and its key is not even read.
  o.VIEWRENUMBERING = o.RENUMBERINGLEVEL != 0 && flag(keys::VIEWRENUMBERING, defaults::VIEWRENUMBERING);
  return o;
}

}  // namespace zuv
