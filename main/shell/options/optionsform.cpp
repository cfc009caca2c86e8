#include "optionsform.h"

#include "settings/options.h"
#include "text/numeric.h"
#include "text/text.h"

#include <cmath>

namespace zuv {

const OptionsForm::CaseOption OptionsForm::kCaseOptions[5] = {
    {"Option10", "Leave Untouched", 0},
    {"Option8", "First letter of every Word", 2},
    {"Option9", "First letter of whole filename", 1},
    {"Option4", "Capitals Only", 3},
    {"Option3", "Lowecase only", 4},
};

const QStringList& OptionsForm::ListStyleItems() {
  static const QStringList items = {QStringLiteral("Small Icons"), QStringLiteral("Large Icons"),
                                    QStringLiteral("List"), QStringLiteral("Report")};
  return items;
}

const QStringList& OptionsForm::AudioTypeItems() {
  static const QStringList items = {
      QStringLiteral("Audio: Album"),      QStringLiteral("Audio: CD Single"), QStringLiteral("Audio: Compilation"),
      QStringLiteral("Audio: Single-Track"), QStringLiteral("Audio: Soundtrack"), QStringLiteral("Audio: MixTape"),
      QStringLiteral("Audio: Vinyl"),      QStringLiteral("Audio: Cassette"),  QStringLiteral("Audio: unknown")};
  return items;
}

OptionsForm::OptionsForm() {
  for (bool& b : boxes_) b = true;
  boxes_[Check5] = false;
  boxes_[Check6] = false;
  scheme = DefaultScheme();
}

void OptionsForm::setChecked(Box b, bool on) {
  if (boxes_[b] == on) return;
  boxes_[b] = on;
  clicked(b);
}

void OptionsForm::clicked(Box b) {
  switch (b) {
    case Check11:
      if (!boxes_[Check11]) setChecked(Check9, false);
      break;
    case Check9:
      if (boxes_[Check9]) setChecked(Check11, true);
      break;
    case Check3:
      if (!boxes_[Check3]) setChecked(Check8, false);
      updateEnabledBoxes();
      break;
    case Check8:
      if (boxes_[Check8]) setChecked(Check3, true);
      updateEnabledBoxes();
      break;
    case Check5:
      if (!boxes_[Check5]) setChecked(Check6, false);
      break;
    case Check6:
      if (boxes_[Check6]) setChecked(Check5, true);
      break;
    case Check2:
      updateEnabledBoxes();
      if (boxes_[Check2] && renumberOption == 0) renumberOption = 1;
      break;
    default:
      break;
  }
}

void OptionsForm::updateEnabledBoxes() {
  if (!boxes_[Check3]) setChecked(Check8, false);
  if (!boxes_[Check11]) setChecked(Check9, false);
  renumberingEnabled_ = boxes_[Check2];
  schemeEnabled_ = boxes_[Check3];
}

bool OptionsForm::setListStyle(const QString& text) {
  if (!ListStyleItems().contains(text)) return false;
  listStyle = text;
  return true;
}

bool OptionsForm::setLayout(const QString& text) {
  if (!layoutItems.contains(text)) return false;
  layout = text;
  return true;
}

bool OptionsForm::setAudioType(const QString& text) {
  if (!AudioTypeItems().contains(text)) return false;
  audioType = text;
  return true;
}

int OptionsForm::CaseModeOf(const IniValue& stored) {
  double n = 0;
  if (stored.isNumber()) {
    n = stored.number();
  } else {
    // A text counts only when it is a number as a whole ("0", "2.5").
    bool ok = false;
    n = stored.toString().trimmed().toDouble(&ok);
    if (!ok) return -1;
  }
  if (!std::isfinite(n) || n < -1e9 || n > 1e9) return -1;
  const qint64 mode = RoundHalfEven(n);
  return (mode >= 0 && mode <= 4) ? int(mode) : -1;
}

int OptionsForm::RenumberingLevelOf(const IniValue& stored) {
  const double n = NumericValue(stored.toString());
  if (!std::isfinite(n) || n < -1e9 || n > 1e9) return 1;
  const qint64 level = RoundHalfEven(n);
  return (level >= 0 && level <= 3) ? int(level) : 1;
}

int OptionsForm::settingsLoader(const IniFile& ini, const QStringList& layoutNames) {
  auto read = [&ini](const char* key, const IniValue& def) { return ini.ReadIni(QLatin1String(key), def); };
  auto yes = [&](const char* key, const IniValue& def) { return read(key, def).isYes(); };

  caseMode = CaseModeOf(read(keys::PUBCASEMODE, defaults::PUBCASEMODE));

  listStyle = QStringLiteral("Report");
  setListStyle(read(keys::DEFAULTLISTSTYLE, defaults::DEFAULTLISTSTYLE).toString());

  setChecked(Check12, yes(keys::LISTVIEWSHOWBACK, defaults::LISTVIEWSHOWBACK));
  setChecked(Check14, yes(keys::LISTVIEWSHOWGRID, defaults::LISTVIEWSHOWGRID));

  // The layout as its file spells it; else "Default", when there is one.
  layoutItems = layoutNames;
  layout.clear();
  const QString storedLayout = read(keys::DEFAULTREPORTCOLUMNS, defaults::DEFAULTREPORTCOLUMNS).toString();
  QString match;
  for (const QString& name : layoutNames)
    if (name.compare(storedLayout, Qt::CaseInsensitive) == 0) match = name;
  if (match.isEmpty()) match = QStringLiteral("Default");
  setLayout(match);

  if (read(keys::DEFAULTSUBVIEWING, defaults::DEFAULTSUBVIEWING).toString() == QLatin1String("YES"))
    subViewing = true;

  audioType = QStringLiteral("Audio: Album");
  setAudioType(read(keys::DEFAULTAUDIOTYPE, defaults::DEFAULTAUDIOTYPE).toString());

  comment = read(keys::DEFAULTCOMMENT, defaults::DEFAULTCOMMENT).toString();

  setChecked(Check8, yes(keys::ALLOWFOLDERSCAN, defaults::ALLOWFOLDERSCAN));
  setChecked(Check3, yes(keys::ALLOWFILESCAN, defaults::ALLOWFILESCAN));
  setChecked(Check11, yes(keys::ALLOWDETAGGING, defaults::ALLOWDETAGGING));
  setChecked(Check9, yes(keys::ALLOWNONMP3DETAGGING, defaults::ALLOWNONMP3DETAGGING));
  setChecked(Check10, yes(keys::SONGGOTPRIORITY, defaults::SONGGOTPRIORITY));

  const QString storedScheme = read(keys::SCANSCHEME, defaults::SCANSCHEME).toString().toUpper();
  scheme = IsValidScheme(storedScheme) ? storedScheme : DefaultScheme();

  setChecked(Check1, yes(keys::IGNORENULLSIZEDFILES, defaults::IGNORENULLSIZEDFILES));

  const int level = RenumberingLevelOf(read(keys::RENUMBERINGLEVEL, defaults::RENUMBERINGLEVEL));
  renumberOption = 0;
  if (level == 0) {
    setChecked(Check2, false);
  } else {
    setChecked(Check2, true);
    renumberOption = level;
  }

  setChecked(Check4, level != 0 && yes(keys::VIEWRENUMBERING, defaults::VIEWRENUMBERING));

  if (!yes(keys::USEENHANCEDVIEW, defaults::USEENHANCEDVIEW)) {
    setChecked(Check6, false);
    setChecked(Check5, false);
  } else {
    setChecked(Check5, true);
    setChecked(Check6, yes(keys::ENHANCENORMALVIEW, defaults::ENHANCENORMALVIEW));
  }
  return level;
}

bool OptionsForm::IsValidScheme(const QString& text) {
  // The option reader turns every invalid scheme into the default; a valid
  // one comes back as it was, upper-cased.
  return ValidateScanScheme(text) == text.toUpper();
}

QString OptionsForm::IllegalSchemeText() {
  return QStringLiteral("Illegal Scan-Scheme Declaration!\rThe only characters allowed are: \r$A  $P  $S  $B  $I  -");
}

bool OptionsForm::checkScheme() {
  scheme = scheme.toUpper();
  if (IsValidScheme(scheme)) return true;
  scheme = DefaultScheme();
  return false;
}

void OptionsForm::trimComment() {
  qsizetype begin = 0, end = comment.size();
  while (begin < end && comment.at(begin) == u' ') ++begin;
  while (end > begin && comment.at(end - 1) == u' ') --end;
  comment = comment.mid(begin, end - begin);
}

int OptionsForm::renumberingLevel() const {
  if (!boxes_[Check2]) return 0;
  return renumberOption >= 1 && renumberOption <= 3 ? renumberOption : 1;
}

QList<QPair<QString, IniValue>> OptionsForm::valuesToWrite() const {
  QList<QPair<QString, IniValue>> out;
  auto put = [&out](const char* key, const IniValue& v) { out.append({QLatin1String(key), v}); };
  // Texts from the boxes and the layout names are made safe for one line.
  auto text = [](const QString& t) { return IniValue(ReplaceControlChars(t)); };
  put(keys::PUBCASEMODE, IniValue(caseMode >= 0 ? caseMode : 0));
  put(keys::LISTVIEWSHOWBACK, YesNoOf(boxes_[Check12]));
  put(keys::LISTVIEWSHOWGRID, YesNoOf(boxes_[Check14]));
  put(keys::DEFAULTREPORTCOLUMNS, text(layout));
  put(keys::DEFAULTSUBVIEWING, YesNoOf(subViewing));
  put(keys::DEFAULTLISTSTYLE, text(listStyle));
  put(keys::DEFAULTAUDIOTYPE, text(audioType));
  put(keys::DEFAULTCOMMENT, text(comment));
  put(keys::ALLOWFOLDERSCAN, YesNoOf(boxes_[Check8]));
  put(keys::ALLOWFILESCAN, YesNoOf(boxes_[Check3]));
  put(keys::ALLOWDETAGGING, YesNoOf(boxes_[Check11]));
  put(keys::ALLOWNONMP3DETAGGING, YesNoOf(boxes_[Check9]));
  put(keys::SONGGOTPRIORITY, YesNoOf(boxes_[Check10]));
  put(keys::SCANSCHEME, text(scheme.toUpper()));
  put(keys::IGNORENULLSIZEDFILES, YesNoOf(boxes_[Check1]));
  put(keys::RENUMBERINGLEVEL, IniValue(QString::number(renumberingLevel())));
  put(keys::VIEWRENUMBERING, boxes_[Check2] ? YesNoOf(boxes_[Check4]) : QStringLiteral("NO"));
  put(keys::USEENHANCEDVIEW, YesNoOf(boxes_[Check5]));
  put(keys::ENHANCENORMALVIEW, YesNoOf(boxes_[Check6]));
  return out;
}

}  // namespace zuv
