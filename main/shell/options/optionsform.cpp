/*
 * Keeps the option controls' state as plain values and carries it from the settings file and back.
 * settingsLoader reads the stored values and replaces unusable ones with fallbacks; valuesToWrite
 * turns the state into key and value pairs for the caller to store. After construction, box
 * changes go through setChecked, which runs clicked, which may call setChecked again on a
 * dependent box. The interlocks therefore act during loading just as on a user's click, and the
 * order of the calls in settingsLoader matters.
 */
#include "optionsform.h"

#include "settings/options.h"
#include "text/numeric.h"
#include "text/text.h"

#include <cmath>

namespace zuv {

// Rows follow the screen order, not the mode: the second carries 2 and the third 1, so a row index
// must not serve as a case mode.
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
  // Written straight into the array, since setChecked would compare against values not yet set and
  // run the interlocks on them.
  for (bool& b : boxes_) b = true;
  boxes_[TagIcons] = false;
  boxes_[ExtensionIcons] = false;
  scheme = DefaultScheme();
}

// The new value is stored before clicked runs, and an unchanged value returns at once; together
// these end the mutual calls. Ticking FolderNames ticks ScanFileNames, whose handler then finds
// nothing left to change.
void OptionsForm::setChecked(Box b, bool on) {
  if (boxes_[b] == on) return;
  boxes_[b] = on;
  clicked(b);
}

void OptionsForm::clicked(Box b) {
  switch (b) {
    case ReadTags:
      if (!boxes_[ReadTags]) setChecked(TagOtherAudio, false);
      break;
    case TagOtherAudio:
      if (boxes_[TagOtherAudio]) setChecked(ReadTags, true);
      break;
    case ScanFileNames:
      if (!boxes_[ScanFileNames]) setChecked(FolderNames, false);
      updateEnabledBoxes();
      break;
    case FolderNames:
      if (boxes_[FolderNames]) setChecked(ScanFileNames, true);
      updateEnabledBoxes();
      break;
    case TagIcons:
      if (!boxes_[TagIcons]) setChecked(ExtensionIcons, false);
      break;
    case ExtensionIcons:
      if (boxes_[ExtensionIcons]) setChecked(TagIcons, true);
      break;
    case Renumber:
      updateEnabledBoxes();
      // A ticked box needs a digit count, so two digits step in when none is chosen; an earlier
      // choice is kept.
      if (boxes_[Renumber] && renumberOption == 0) renumberOption = 1;
      break;
    default:
      break;
  }
}

void OptionsForm::updateEnabledBoxes() {
  // Clearing FolderNames re-enters this method through clicked, but the box is already off by
  // then, so the nested call does not clear it again.
  if (!boxes_[ScanFileNames]) setChecked(FolderNames, false);
  if (!boxes_[ReadTags]) setChecked(TagOtherAudio, false);
  renumberingEnabled_ = boxes_[Renumber];
  schemeEnabled_ = boxes_[ScanFileNames];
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

// Half to even makes 2.5 select mode 2 and 3.5 mode 4, while 5 is out of range and gives -1.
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
  // Infinities, NaN and huge values are dropped before rounding, so the result fits the integer
  // that receives it.
  if (!std::isfinite(n) || n < -1e9 || n > 1e9) return -1;
  const qint64 mode = RoundHalfEven(n);
  return (mode >= 0 && mode <= 4) ? int(mode) : -1;
}

// Unlike CaseModeOf, this accepts text after the number, so "2x" is level 2. A stored 0.5 rounds
// to 0, which means no renumbering, and 7 falls back to 1.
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

  // The fallback goes in first, because setListStyle leaves the field alone when the stored text
  // is not an item. The audio type below works the same way.
  listStyle = QStringLiteral("Report");
  setListStyle(read(keys::DEFAULTLISTSTYLE, defaults::DEFAULTLISTSTYLE).toString());

  setChecked(Background, yes(keys::LISTVIEWSHOWBACK, defaults::LISTVIEWSHOWBACK));
  setChecked(GridLines, yes(keys::LISTVIEWSHOWGRID, defaults::LISTVIEWSHOWGRID));

  // The layout as its file spells it; else "Default", when there is one.
  layoutItems = layoutNames;
  layout.clear();
  const QString storedLayout = read(keys::DEFAULTREPORTCOLUMNS, defaults::DEFAULTREPORTCOLUMNS).toString();
  QString match;
  // The match keeps the list's own spelling, which setLayout needs because it compares exactly.
  // Among names differing only in case, the last one wins.
  for (const QString& name : layoutNames)
    if (name.compare(storedLayout, Qt::CaseInsensitive) == 0) match = name;
  if (match.isEmpty()) match = QStringLiteral("Default");
  setLayout(match);

  if (read(keys::DEFAULTSUBVIEWING, defaults::DEFAULTSUBVIEWING).toString() == QLatin1String("YES"))
    subViewing = true;

  audioType = QStringLiteral("Audio: Album");
  setAudioType(read(keys::DEFAULTAUDIOTYPE, defaults::DEFAULTAUDIOTYPE).toString());

  comment = read(keys::DEFAULTCOMMENT, defaults::DEFAULTCOMMENT).toString();

  // FolderNames goes before ScanFileNames, so file scanning decides: with YES stored for folders
  // and NO for files, both end up off.
  setChecked(FolderNames, yes(keys::ALLOWFOLDERSCAN, defaults::ALLOWFOLDERSCAN));
  setChecked(ScanFileNames, yes(keys::ALLOWFILESCAN, defaults::ALLOWFILESCAN));
  setChecked(ReadTags, yes(keys::ALLOWDETAGGING, defaults::ALLOWDETAGGING));
  // Here the dependent box comes last and decides: a stored YES ticks ReadTags again even if that
  // was just cleared.
  setChecked(TagOtherAudio, yes(keys::ALLOWNONMP3DETAGGING, defaults::ALLOWNONMP3DETAGGING));
  setChecked(TitleFirst, yes(keys::SONGGOTPRIORITY, defaults::SONGGOTPRIORITY));

  const QString storedScheme = read(keys::SCANSCHEME, defaults::SCANSCHEME).toString().toUpper();
  scheme = IsValidScheme(storedScheme) ? storedScheme : DefaultScheme();

  setChecked(IgnoreEmptyFiles, yes(keys::IGNORENULLSIZEDFILES, defaults::IGNORENULLSIZEDFILES));

  const int level = RenumberingLevelOf(read(keys::RENUMBERINGLEVEL, defaults::RENUMBERINGLEVEL));
  // Cleared first so that no earlier choice survives level 0. For other levels the assignment must
  // follow setChecked, whose handler may have put 1 here.
  renumberOption = 0;
  if (level == 0) {
    setChecked(Renumber, false);
  } else {
    setChecked(Renumber, true);
    renumberOption = level;
  }

  setChecked(ViewRenumbered, level != 0 && yes(keys::VIEWRENUMBERING, defaults::VIEWRENUMBERING));

  if (!yes(keys::USEENHANCEDVIEW, defaults::USEENHANCEDVIEW)) {
    setChecked(ExtensionIcons, false);
    setChecked(TagIcons, false);
  } else {
    // ENHANCENORMALVIEW counts only in this branch; ticking ExtensionIcons with tag icons off
    // would switch TagIcons back on.
    setChecked(TagIcons, true);
    setChecked(ExtensionIcons, yes(keys::ENHANCENORMALVIEW, defaults::ENHANCENORMALVIEW));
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

// The scheme is valid on either return, as the replacement happens before false is reported.
bool OptionsForm::checkScheme() {
  scheme = scheme.toUpper();
  if (IsValidScheme(scheme)) return true;
  scheme = DefaultScheme();
  return false;
}

// Strips the space character only, so tabs stay; a comment of nothing but spaces becomes empty.
void OptionsForm::trimComment() {
  qsizetype begin = 0, end = comment.size();
  while (begin < end && comment.at(begin) == u' ') ++begin;
  while (end > begin && comment.at(end - 1) == u' ') --end;
  comment = comment.mid(begin, end - begin);
}

// An unticked box wins over any remembered option, and a ticked one never yields 0.
int OptionsForm::renumberingLevel() const {
  if (!boxes_[Renumber]) return 0;
  return renumberOption >= 1 && renumberOption <= 3 ? renumberOption : 1;
}

QList<QPair<QString, IniValue>> OptionsForm::valuesToWrite() const {
  QList<QPair<QString, IniValue>> out;
  auto put = [&out](const char* key, const IniValue& v) { out.append({QLatin1String(key), v}); };
  // Texts from the boxes and the layout names are made safe for one line.
  auto text = [](const QString& t) { return IniValue(ReplaceControlChars(t)); };
  // No selected option (-1) is written as 0, the "Leave Untouched" mode.
  put(keys::PUBCASEMODE, IniValue(caseMode >= 0 ? caseMode : 0));
  put(keys::LISTVIEWSHOWBACK, YesNoOf(boxes_[Background]));
  put(keys::LISTVIEWSHOWGRID, YesNoOf(boxes_[GridLines]));
  put(keys::DEFAULTREPORTCOLUMNS, text(layout));
  put(keys::DEFAULTSUBVIEWING, YesNoOf(subViewing));
  put(keys::DEFAULTLISTSTYLE, text(listStyle));
  put(keys::DEFAULTAUDIOTYPE, text(audioType));
  put(keys::DEFAULTCOMMENT, text(comment));
  put(keys::ALLOWFOLDERSCAN, YesNoOf(boxes_[FolderNames]));
  put(keys::ALLOWFILESCAN, YesNoOf(boxes_[ScanFileNames]));
  put(keys::ALLOWDETAGGING, YesNoOf(boxes_[ReadTags]));
  put(keys::ALLOWNONMP3DETAGGING, YesNoOf(boxes_[TagOtherAudio]));
  put(keys::SONGGOTPRIORITY, YesNoOf(boxes_[TitleFirst]));
  put(keys::SCANSCHEME, text(scheme.toUpper()));
  put(keys::IGNORENULLSIZEDFILES, YesNoOf(boxes_[IgnoreEmptyFiles]));
  put(keys::RENUMBERINGLEVEL, IniValue(QString::number(renumberingLevel())));
  // With renumbering off this is NO whatever the box shows, matching how settingsLoader treats
  // level 0.
  put(keys::VIEWRENUMBERING, boxes_[Renumber] ? YesNoOf(boxes_[ViewRenumbered]) : QStringLiteral("NO"));
  put(keys::USEENHANCEDVIEW, YesNoOf(boxes_[TagIcons]));
  put(keys::ENHANCENORMALVIEW, YesNoOf(boxes_[ExtensionIcons]));
  return out;
}

}  // namespace zuv
