// The settings dialog's controls without the window: what its load shows for
// what the settings file holds, what the interlocks do, and what "Ok" writes.
#include "optionsform.h"

#include "testsupport.h"

#include "settings/options.h"

#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

using namespace zuv;
using zuvtest::CoreFixture;

namespace {

using Box = OptionsForm::Box;

// "Audio-Short" has mixed case so that a stored "audio-SHORT" can show that the lookup ignores
// case and gives back the spelling of this list. "Default" is the name a load falls back to when
// the stored layout isn't in the list.
const QStringList kLayouts = {QStringLiteral("Audio-Short"), QStringLiteral("Default")};

// What is left of one load after its fixture has gone: the form itself and, as plain text, what an
// immediate "Ok" would hand to the settings file. The tests may go on clicking in the form, but
// written and order are a snapshot from before those clicks.
struct Loaded {
  OptionsForm form;
  // The return value of settingsLoader, the renumbering level in force after the load: 1 for an
  // empty settings file, 0 for RENUMBERINGLEVEL=0.
  int level = 0;
  QMap<QString, QString> written;  // what "Ok" would write, as text
  // QMap sorts by key, so the sequence in which valuesToWrite lists its keys has to be kept apart.
  // The list would also show a key written twice, which the map would fold into one entry.
  QStringList order;
};

// Writes ini as the whole settings file, loads a form from it and asks at once for the values to
// write, with no click in between. The fixture is local and ends with the call, so the form that
// comes back must not read settings again.
Loaded Load(const QByteArray& ini, const QStringList& layouts = kLayouts) {
  CoreFixture fx;
  fx.write(QStringLiteral("zuv.ini"), ini);
  Loaded l;
  l.level = l.form.settingsLoader(fx.core->ini(), layouts);
  // Numbers come as numbers and are turned into text here, so that the tables below can compare
  // everything as strings: case mode 2 becomes "2".
  for (const auto& [key, value] : l.form.valuesToWrite()) {
    l.written.insert(key, value.toString());
    l.order << key;
  }
  return l;
}

// An empty settings file makes each control take its default. The test looks at the three sides of
// that separately: the state of the form, the order of the keys and the values written.
TEST(OptionsFormLoad, FreshSettingsShowTheDefaultsAndOkWritesThemInOrder) {
  const Loaded l = Load(QByteArray());
  EXPECT_EQ(l.form.caseMode, 2);
  EXPECT_EQ(l.form.listStyle, QStringLiteral("Report"));
  EXPECT_EQ(l.form.layout, QStringLiteral("Default"));
  EXPECT_FALSE(l.form.subViewing);
  EXPECT_EQ(l.form.audioType, QStringLiteral("Audio: Album"));
  EXPECT_EQ(l.form.comment, QString());
  EXPECT_EQ(l.form.scheme, QStringLiteral("$A - $S"));
  EXPECT_EQ(l.level, 1);
  EXPECT_EQ(l.form.renumberOption, 1);
  // The boxes ticked by default. Background and GridLines, checked after the loop, are the two
  // whose missing keys leave them unticked, and they are written as "NO" below.
  for (Box b : {Box::IgnoreEmptyFiles, Box::Renumber, Box::ScanFileNames, Box::ViewRenumbered, Box::TagIcons, Box::ExtensionIcons, Box::FolderNames,
                Box::TagOtherAudio, Box::TitleFirst, Box::ReadTags})
    EXPECT_TRUE(l.form.checked(b)) << b;
  EXPECT_FALSE(l.form.checked(Box::Background));
  EXPECT_FALSE(l.form.checked(Box::GridLines));
  EXPECT_TRUE(l.form.renumberingEnabled());
  EXPECT_TRUE(l.form.schemeEnabled());

  // The sequence is part of what is checked: keys that the settings file doesn't hold yet have no
  // line of their own to fix their place. It names the same 19 keys as the map below, so a new key
  // has to be added to both.
  const QStringList order = {"PUBCASEMODE",         "LISTVIEWSHOWBACK",     "LISTVIEWSHOWGRID", "DEFAULTREPORTCOLUMNS",
                             "DEFAULTSUBVIEWING",   "DEFAULTLISTSTYLE",     "DEFAULTAUDIOTYPE", "DEFAULTCOMMENT",
                             "ALLOWFOLDERSCAN",     "ALLOWFILESCAN",        "ALLOWDETAGGING",   "ALLOWNONMP3DETAGGING",
                             "SONGGOTPRIORITY",     "SCANSCHEME",           "IGNORENULLSIZEDFILES",
                             "RENUMBERINGLEVEL",    "VIEWRENUMBERING",      "USEENHANCEDVIEW",  "ENHANCENORMALVIEW"};
  EXPECT_EQ(l.order, order);
  // Compared as a whole map, so an additional key fails the test just as a missing or changed one
  // does.
  const QMap<QString, QString> want = {
      {"PUBCASEMODE", "2"},          {"LISTVIEWSHOWBACK", "NO"},      {"LISTVIEWSHOWGRID", "NO"},
      {"DEFAULTREPORTCOLUMNS", "Default"}, {"DEFAULTSUBVIEWING", "NO"}, {"DEFAULTLISTSTYLE", "Report"},
      {"DEFAULTAUDIOTYPE", "Audio: Album"}, {"DEFAULTCOMMENT", ""},   {"ALLOWFOLDERSCAN", "YES"},
      {"ALLOWFILESCAN", "YES"},      {"ALLOWDETAGGING", "YES"},       {"ALLOWNONMP3DETAGGING", "YES"},
      {"SONGGOTPRIORITY", "YES"},    {"SCANSCHEME", "$A - $S"},       {"IGNORENULLSIZEDFILES", "YES"},
      {"RENUMBERINGLEVEL", "1"},     {"VIEWRENUMBERING", "YES"},      {"USEENHANCEDVIEW", "YES"},
      {"ENHANCENORMALVIEW", "YES"}};
  EXPECT_EQ(l.written, want);
}

// One stored value (or a few) and what "Ok" then writes for the keys named.
TEST(OptionsFormLoad, EveryKeyIsReadAndWrittenAsTheTableSays) {
  // One row is a complete settings file and the keys worth looking at afterwards. Other keys
  // aren't compared. Out of range and unreadable are different things here: for RENUMBERINGLEVEL,
  // 9 ends as 1 but the word "none" ends as 0. Empty differs again: "PUBCASEMODE=" gives the
  // default 2, while 7 and "3x" give 0. A level of 2.5 gives 2, but 3.5 counts as out of range and
  // gives 1.
  struct Case {
    const char* ini;
    QMap<QString, QString> want;
  } cases[] = {
      // The case options.
      {"PUBCASEMODE=0\r\n", {{"PUBCASEMODE", "0"}}},
      {"PUBCASEMODE=1\r\n", {{"PUBCASEMODE", "1"}}},
      {"PUBCASEMODE=3\r\n", {{"PUBCASEMODE", "3"}}},
      {"PUBCASEMODE=4\r\n", {{"PUBCASEMODE", "4"}}},
      {"PUBCASEMODE=2.5\r\n", {{"PUBCASEMODE", "2"}}},
      {"PUBCASEMODE=7\r\n", {{"PUBCASEMODE", "0"}}},
      {"PUBCASEMODE=-1\r\n", {{"PUBCASEMODE", "0"}}},
      {"PUBCASEMODE=capitals\r\n", {{"PUBCASEMODE", "0"}}},
      {"PUBCASEMODE=3x\r\n", {{"PUBCASEMODE", "0"}}},
      {"PUBCASEMODE=\r\n", {{"PUBCASEMODE", "2"}}},
      // The drop-down lists take only their items.
      {"DEFAULTLISTSTYLE=List\r\n", {{"DEFAULTLISTSTYLE", "List"}}},
      {"DEFAULTLISTSTYLE=Small Icons\r\n", {{"DEFAULTLISTSTYLE", "Small Icons"}}},
      {"DEFAULTLISTSTYLE=list\r\n", {{"DEFAULTLISTSTYLE", "Report"}}},
      {"DEFAULTLISTSTYLE=3\r\n", {{"DEFAULTLISTSTYLE", "Report"}}},
      {"DEFAULTAUDIOTYPE=Audio: Vinyl\r\n", {{"DEFAULTAUDIOTYPE", "Audio: Vinyl"}}},
      {"DEFAULTAUDIOTYPE=Video: Film\r\n", {{"DEFAULTAUDIOTYPE", "Audio: Album"}}},
      {"DEFAULTREPORTCOLUMNS=audio-SHORT\r\n", {{"DEFAULTREPORTCOLUMNS", "Audio-Short"}}},
      {"DEFAULTREPORTCOLUMNS=Gone\r\n", {{"DEFAULTREPORTCOLUMNS", "Default"}}},
      {"DEFAULTSUBVIEWING=YES\r\n", {{"DEFAULTSUBVIEWING", "YES"}}},
      {"DEFAULTSUBVIEWING=yes\r\n", {{"DEFAULTSUBVIEWING", "NO"}}},
      // Texts as they stand (trimmed only when the box loses the focus).
      {"DEFAULTCOMMENT=  my rips \r\n", {{"DEFAULTCOMMENT", "  my rips "}}},
      {"DEFAULTCOMMENT=42\r\n", {{"DEFAULTCOMMENT", "42"}}},
      // Yes/no keys: only "YES" ticks.
      {"LISTVIEWSHOWBACK=YES\r\nLISTVIEWSHOWGRID=YES\r\n", {{"LISTVIEWSHOWBACK", "YES"}, {"LISTVIEWSHOWGRID", "YES"}}},
      {"LISTVIEWSHOWGRID=yes\r\nIGNORENULLSIZEDFILES=YES \r\n",
       {{"LISTVIEWSHOWGRID", "NO"}, {"IGNORENULLSIZEDFILES", "NO"}}},
      {"SONGGOTPRIORITY=NO\r\nIGNORENULLSIZEDFILES=NO\r\n",
       {{"SONGGOTPRIORITY", "NO"}, {"IGNORENULLSIZEDFILES", "NO"}}},
      {"ALLOWDETAGGING=NO\r\nALLOWNONMP3DETAGGING=NO\r\n",
       {{"ALLOWDETAGGING", "NO"}, {"ALLOWNONMP3DETAGGING", "NO"}}},
      // The scheme: upper case when valid, else the default.
      {"SCANSCHEME=$a-$s\r\n", {{"SCANSCHEME", "$A-$S"}}},
      {"SCANSCHEME=$P - $B - $I\r\n", {{"SCANSCHEME", "$P - $B - $I"}}},
      {"SCANSCHEME=$A/$S\r\n", {{"SCANSCHEME", "$A - $S"}}},
      {"SCANSCHEME=$N - $S\r\n", {{"SCANSCHEME", "$A - $S"}}},
      // Renumbering.
      {"RENUMBERINGLEVEL=2\r\n", {{"RENUMBERINGLEVEL", "2"}, {"VIEWRENUMBERING", "YES"}}},
      {"RENUMBERINGLEVEL=3\r\nVIEWRENUMBERING=NO\r\n", {{"RENUMBERINGLEVEL", "3"}, {"VIEWRENUMBERING", "NO"}}},
      {"RENUMBERINGLEVEL=9\r\n", {{"RENUMBERINGLEVEL", "1"}, {"VIEWRENUMBERING", "YES"}}},
      {"RENUMBERINGLEVEL=2.5\r\n", {{"RENUMBERINGLEVEL", "2"}}},
      {"RENUMBERINGLEVEL=3.5\r\n", {{"RENUMBERINGLEVEL", "1"}}},
      {"RENUMBERINGLEVEL=-1\r\n", {{"RENUMBERINGLEVEL", "1"}}},
      {"RENUMBERINGLEVEL=0\r\nVIEWRENUMBERING=YES\r\n", {{"RENUMBERINGLEVEL", "0"}, {"VIEWRENUMBERING", "NO"}}},
      {"RENUMBERINGLEVEL=none\r\n", {{"RENUMBERINGLEVEL", "0"}, {"VIEWRENUMBERING", "NO"}}},
      // Interlocks while loading.
      {"USEENHANCEDVIEW=NO\r\nENHANCENORMALVIEW=YES\r\n", {{"USEENHANCEDVIEW", "NO"}, {"ENHANCENORMALVIEW", "NO"}}},
      {"ENHANCENORMALVIEW=NO\r\n", {{"USEENHANCEDVIEW", "YES"}, {"ENHANCENORMALVIEW", "NO"}}},
      {"ALLOWFOLDERSCAN=YES\r\nALLOWFILESCAN=NO\r\n", {{"ALLOWFOLDERSCAN", "NO"}, {"ALLOWFILESCAN", "NO"}}},
      {"ALLOWFOLDERSCAN=NO\r\nALLOWFILESCAN=YES\r\n", {{"ALLOWFOLDERSCAN", "NO"}, {"ALLOWFILESCAN", "YES"}}},
      {"ALLOWDETAGGING=NO\r\nALLOWNONMP3DETAGGING=YES\r\n",
       {{"ALLOWDETAGGING", "YES"}, {"ALLOWNONMP3DETAGGING", "YES"}}},
  };
  // Each row gets its own fixture and form through Load, so no row sees what an earlier one
  // stored. The trace puts the settings text of the row into a failure message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    const Loaded l = Load(QByteArray(c.ini));
    // value() gives an empty string for a key that wasn't written. No row expects an empty string,
    // so a key that valuesToWrite leaves out fails here too.
    for (auto it = c.want.begin(); it != c.want.end(); ++it)
      EXPECT_EQ(l.written.value(it.key()), it.value()) << qPrintable(it.key());
  }
}

// Looks at the form where it differs from what gets written. A case mode of 7 leaves caseMode at
// -1, no option selected, although the table above has "Ok" write "0" for the same file.
TEST(OptionsFormLoad, WhatTheControlsShowForOddValues) {
  // PUBCASEMODE 7 or a word: no case option selected.
  EXPECT_EQ(Load("PUBCASEMODE=7\r\n").form.caseMode, -1);
  EXPECT_EQ(Load("PUBCASEMODE=abc\r\n").form.caseMode, -1);
  // Level 9 shows level 1 with its option; level 0 leaves both boxes unticked.
  Loaded nine = Load("RENUMBERINGLEVEL=9\r\n");
  // The stored 9 is replaced before the controls are set, so the box and the option agree on level
  // 1 as if 1 had been stored.
  EXPECT_TRUE(nine.form.checked(Box::Renumber));
  EXPECT_EQ(nine.form.renumberOption, 1);
  Loaded zero = Load("RENUMBERINGLEVEL=0\r\nVIEWRENUMBERING=YES\r\n");
  // Level 0 overrides the stored VIEWRENUMBERING=YES: the second box is cleared along with the
  // first, and renumberOption becomes 0, which stands for no option chosen.
  EXPECT_EQ(zero.level, 0);
  EXPECT_FALSE(zero.form.checked(Box::Renumber));
  EXPECT_FALSE(zero.form.checked(Box::ViewRenumbered));
  EXPECT_EQ(zero.form.renumberOption, 0);
  EXPECT_FALSE(zero.form.renumberingEnabled());
  // File scanning off: the folder box goes too and the scheme frame is off.
  Loaded scan = Load("ALLOWFOLDERSCAN=YES\r\nALLOWFILESCAN=NO\r\n");
  // FolderNames was stored as YES and is still cleared, because it depends on ScanFileNames. The
  // scheme follows the same box, since it is used only for scanning file names.
  EXPECT_FALSE(scan.form.checked(Box::FolderNames));
  EXPECT_FALSE(scan.form.checked(Box::ScanFileNames));
  EXPECT_FALSE(scan.form.schemeEnabled());
  // No layouts at all: nothing chosen, and "Ok" writes an empty value (read
  // back as missing).
  Loaded none = Load("DEFAULTREPORTCOLUMNS=Mine\r\n", {});
  // With an empty list not even "Default" can be chosen, so the fallback for an unknown name ends
  // in an empty layout instead of a name that isn't there.
  EXPECT_EQ(none.form.layout, QString());
  EXPECT_EQ(none.written.value("DEFAULTREPORTCOLUMNS"), QString());
}

// A settings file full of rubbish: the dialog opens with the fallbacks and
// "Ok" writes values that the option reader takes as they are.
TEST(OptionsFormLoad, GarbageSettingsOpenWithFallbacksAndOkWritesValidValues) {
  // Built as bytes, not as a QString, because some of the junk is not valid UTF-8 and has to reach
  // the settings reader unchanged.
  QByteArray ini;
  const QByteArray junk[] = {"\x01\x02\xff\xfe", "YES\tNO", "99999999999999999999999", "-0", "1e400", "&HFF",
                             "\xc3\x28", "$A\x07$S"};
  // The 19 keys go round the eight junk values by i % 8. DEFAULTCOMMENT is number 7 and gets the
  // text with the control character, and so does RENUMBERINGLEVEL as number 15. Putting a key in
  // the middle of the list shifts the junk of those after it.
  int i = 0;
  for (const char* key :
       {"PUBCASEMODE", "DEFAULTLISTSTYLE", "LISTVIEWSHOWBACK", "LISTVIEWSHOWGRID", "DEFAULTREPORTCOLUMNS",
        "DEFAULTSUBVIEWING", "DEFAULTAUDIOTYPE", "DEFAULTCOMMENT", "ALLOWFOLDERSCAN", "ALLOWFILESCAN",
        "ALLOWDETAGGING", "ALLOWNONMP3DETAGGING", "SONGGOTPRIORITY", "SCANSCHEME", "IGNORENULLSIZEDFILES",
        "RENUMBERINGLEVEL", "VIEWRENUMBERING", "USEENHANCEDVIEW", "ENHANCENORMALVIEW"})
    ini += QByteArray(key) + '=' + junk[i++ % 8] + "\r\n";
  // After the keys come a line of 100000 characters without an equals sign, an empty line and a
  // line with neither key nor value. None of them may upset the load.
  ini += QByteArray(100000, 'x') + "\r\n\r\n=\r\n";
  const Loaded l = Load(ini);
  const QStringList yesNo = {"LISTVIEWSHOWBACK", "LISTVIEWSHOWGRID", "DEFAULTSUBVIEWING", "ALLOWFOLDERSCAN",
                             "ALLOWFILESCAN", "ALLOWDETAGGING", "ALLOWNONMP3DETAGGING", "SONGGOTPRIORITY",
                             "IGNORENULLSIZEDFILES", "VIEWRENUMBERING", "USEENHANCEDVIEW", "ENHANCENORMALVIEW"};
  // From here on only membership and ranges are checked, not exact results: whichever fallback a
  // key takes, the value written must be one the dialog itself offers.
  for (const QString& k : yesNo)
    EXPECT_TRUE(l.written.value(k) == QLatin1String("YES") || l.written.value(k) == QLatin1String("NO")) << qPrintable(k);
  const int mode = l.written.value("PUBCASEMODE").toInt();
  EXPECT_TRUE(mode >= 0 && mode <= 4);
  EXPECT_TRUE(OptionsForm::ListStyleItems().contains(l.written.value("DEFAULTLISTSTYLE")));
  EXPECT_TRUE(OptionsForm::AudioTypeItems().contains(l.written.value("DEFAULTAUDIOTYPE")));
  EXPECT_TRUE(kLayouts.contains(l.written.value("DEFAULTREPORTCOLUMNS")));
  EXPECT_TRUE(OptionsForm::IsValidScheme(l.written.value("SCANSCHEME")));
  const int level = l.written.value("RENUMBERINGLEVEL").toInt();
  EXPECT_TRUE(level >= 0 && level <= 3);
  // The comment is free text and is written much as it was read, so it is the likeliest way for a
  // character below 32 to get back into the file. There it could break a line in two.
  for (const QString& v : l.written)
    for (QChar c : v) EXPECT_GE(c.unicode(), 32) << qPrintable(v);
}

// --- interlocks ------------------------------------------------------------------

TEST(OptionsFormInterlocks, ClicksFollowTheTable) {
  // Serves both as a click to make and as a state to find afterwards: the same pair of box and
  // tick is set in steps and compared in expect.
  struct Step {
    Box box;
    bool on;
  };
  // A row starts from a newly made form, not from a loaded one, and is judged only after its last
  // step. Boxes that aren't listed in expect go unchecked, so a row should name both ends of the
  // interlock it is about.
  struct Case {
    const char* what;
    QList<Step> steps;
    QList<Step> expect;
    bool schemeEnabled;
    bool renumberingEnabled;
  } cases[] = {
      {"unticking file scanning unticks folder names and disables the scheme",
       {{Box::ScanFileNames, false}}, {{Box::ScanFileNames, false}, {Box::FolderNames, false}}, false, true},
      {"ticking folder names ticks file scanning again",
       {{Box::ScanFileNames, false}, {Box::FolderNames, true}}, {{Box::ScanFileNames, true}, {Box::FolderNames, true}}, true, true},
      {"unticking file scanning alone keeps the folder box unticked afterwards",
       {{Box::ScanFileNames, false}, {Box::ScanFileNames, true}}, {{Box::ScanFileNames, true}, {Box::FolderNames, false}}, true, true},
      {"unticking ID3 tags unticks the other audio files",
       {{Box::ReadTags, false}}, {{Box::ReadTags, false}, {Box::TagOtherAudio, false}}, true, true},
      {"ticking the other audio files ticks ID3 tags",
       {{Box::ReadTags, false}, {Box::TagOtherAudio, true}}, {{Box::ReadTags, true}, {Box::TagOtherAudio, true}}, true, true},
      {"unticking icons by tagging unticks the extension fallback",
       {{Box::ExtensionIcons, true}, {Box::TagIcons, false}}, {{Box::TagIcons, false}, {Box::ExtensionIcons, false}}, true, true},
      {"ticking the extension fallback ticks icons by tagging",
       {{Box::ExtensionIcons, true}}, {{Box::TagIcons, true}, {Box::ExtensionIcons, true}}, true, true},
      {"unticking renumbering disables its options",
       {{Box::Renumber, false}}, {{Box::Renumber, false}, {Box::ViewRenumbered, true}}, true, false},
      {"a box set to the value it has runs no handler",
       {{Box::FolderNames, true}}, {{Box::FolderNames, true}, {Box::ScanFileNames, true}}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new form for each row; ticks left from the row before would change which handlers run,
    // since setting a box to the value it already has does nothing.
    OptionsForm f;
    for (const Step& s : c.steps) f.setChecked(s.box, s.on);
    for (const Step& s : c.expect) EXPECT_EQ(f.checked(s.box), s.on) << s.box;
    EXPECT_EQ(f.schemeEnabled(), c.schemeEnabled);
    EXPECT_EQ(f.renumberingEnabled(), c.renumberingEnabled);
  }
}

// Unticking Renumber doesn't clear renumberOption. Option 3 survives the round trip off and on,
// and only a form that has no option (0, after loading level 0) is given option 1 when the box is
// ticked.
TEST(OptionsFormInterlocks, TickingRenumberingKeepsTheChosenOptionOrPicksTheFirst) {
  OptionsForm f;
  f.selectRenumberOption(3);
  f.setChecked(Box::Renumber, false);
  f.setChecked(Box::Renumber, true);
  EXPECT_EQ(f.renumberOption, 3);
  EXPECT_EQ(f.renumberingLevel(), 3);

  Loaded zero = Load("RENUMBERINGLEVEL=0\r\n");
  EXPECT_EQ(zero.form.renumberOption, 0);
  zero.form.setChecked(Box::Renumber, true);
  EXPECT_EQ(zero.form.renumberOption, 1);
  EXPECT_TRUE(zero.form.renumberingEnabled());

  // Unticked: "0" and VIEWRENUMBERING "NO", whatever ViewRenumbered says.
  f.setChecked(Box::Renumber, false);
  // renumberOption may still be 3 at this point, but the level depends on the box first. Code that
  // needs the level should call renumberingLevel() and not read the option.
  EXPECT_EQ(f.renumberingLevel(), 0);
  QMap<QString, QString> w;
  for (const auto& [k, v] : f.valuesToWrite()) w.insert(k, v.toString());
  EXPECT_EQ(w.value("RENUMBERINGLEVEL"), QStringLiteral("0"));
  EXPECT_EQ(w.value("VIEWRENUMBERING"), QStringLiteral("NO"));
}

// --- the scheme box and the comment box ---------------------------------------------

TEST(OptionsFormBoxes, SchemeCheckOnFocusLoss) {
  // typed goes into the box, valid is the answer of checkScheme and shown is the text left behind.
  // A valid scheme keeps its blanks, "  $s  " becoming "  $S  "; a bad one is replaced as a whole
  // by "$A - $S" and not repaired.
  struct Case {
    const char* typed;
    bool valid;
    const char* shown;
  } cases[] = {
      {"$a-$s", true, "$A-$S"},
      {"$P - $A - $S - $B - $I", true, "$P - $A - $S - $B - $I"},
      {"  $s  ", true, "  $S  "},
      {"$A_$S", false, "$A - $S"},
      {"$A - $N", false, "$A - $S"},
      {"$A $S.", false, "$A - $S"},
      {"A - S", false, "$A - $S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    OptionsForm f;
    f.scheme = QString::fromLatin1(c.typed);
    // checkScheme changes scheme whatever it answers, so the text has to be compared after this
    // call. The typed text is gone by then, and a message about it can't quote it from the form.
    EXPECT_EQ(f.checkScheme(), c.valid);
    EXPECT_EQ(f.scheme, QString::fromLatin1(c.shown));
  }
  EXPECT_EQ(OptionsForm::IllegalSchemeTitle(), QStringLiteral("Error!"));
  EXPECT_EQ(OptionsForm::IllegalSchemeText(),
            QStringLiteral("Illegal Scan-Scheme Declaration!\rThe only characters allowed are: \r$A  $P  $S  $B  $I  -"));
}

// trimComment is a separate step that the dialog runs on leaving the box. valuesToWrite doesn't
// trim, but it puts one "_" in place of each control character.
TEST(OptionsFormBoxes, CommentLosesItsOuterBlanksAndNoWrittenValueHoldsAControlCharacter) {
  OptionsForm f;
  f.comment = QStringLiteral("   ripped by me  ");
  f.trimComment();
  EXPECT_EQ(f.comment, QStringLiteral("ripped by me"));
  // Tab, carriage return and line feed are replaced one by one, so the pair "\r\n" gives two
  // underscores and the result is "a_b__c". checkScheme isn't called here, so "$A_-$S" shows what
  // valuesToWrite does by itself: upper case and the same replacement.
  f.comment = QStringLiteral("a\tb\r\nc");
  f.scheme = QStringLiteral("$a\x01-$s");
  QMap<QString, QString> w;
  for (const auto& [k, v] : f.valuesToWrite()) w.insert(k, v.toString());
  EXPECT_EQ(w.value("DEFAULTCOMMENT"), QStringLiteral("a_b__c"));
  EXPECT_EQ(w.value("SCANSCHEME"), QStringLiteral("$A_-$S"));
}

// --- writing ----------------------------------------------------------------------

TEST(OptionsFormWrite, OkWritesAllKeysInOneRewriteThatTheOptionReaderTakes) {
  CoreFixture fx;
  // The file has a key with an empty value, a key that stands twice and MAINLEFT in two spellings.
  // The dialog owns the first two and has to leave both spellings of the third alone.
  fx.write(QStringLiteral("zuv.ini"), "MAINLEFT=5\r\nSCANSCHEME=\r\nPUBCASEMODE=7\r\nmainleft=1\r\nPUBCASEMODE=8\r\n");
  OptionsForm f;
  f.settingsLoader(fx.core->ini(), kLayouts);
  // Changes made after the load, as a user would make them: the stored 7 must not come back, and
  // keys the file lacks, such as the list style, have to be added.
  f.caseMode = 3;
  f.setChecked(Box::GridLines, true);
  f.setListStyle(QStringLiteral("List"));
  f.comment = QStringLiteral("mine");
  // An ASSERT, because the checks that follow read the file back and would mean nothing after a
  // failed write.
  ASSERT_TRUE(fx.core->ini().WriteIniKeys(f.valuesToWrite()));
  const QByteArray bytes = fx.read(QStringLiteral("zuv.ini"));
  // Lines of other keys stay where they were; every line of a key is replaced.
  EXPECT_TRUE(bytes.startsWith("MAINLEFT=5\r\nSCANSCHEME=$A - $S\r\nPUBCASEMODE=3\r\nmainleft=1\r\nPUBCASEMODE=3\r\n"))
      << bytes.constData();
  EXPECT_FALSE(QFileInfo::exists(fx.path(QStringLiteral("zuvini.tmp"))));
  // Read back through LoadOptions and not through the form, so that the writer is checked against
  // the reader the rest of the program uses.
  const Options o = LoadOptions(fx.core->ini());
  EXPECT_EQ(o.PUBCASEMODE, 3);
  EXPECT_EQ(o.DEFAULTLISTSTYLE, QStringLiteral("List"));
  EXPECT_EQ(o.DEFAULTCOMMENT, QStringLiteral("mine"));
  EXPECT_EQ(fx.core->ReadIni(QStringLiteral("LISTVIEWSHOWGRID"), QString()).toString(), QStringLiteral("YES"));
  EXPECT_EQ(o.RENUMBERINGLEVEL, 1);
}

// WriteIniKeys works through the scratch file zuvini.tmp. When that can't be made, it has to
// report the failure with a text and leave the real file untouched.
TEST(OptionsFormWrite, AFailedWriteLeavesTheSettingsFileAsItWas) {
  CoreFixture fx;
  const QByteArray before = "PUBCASEMODE=1\r\n";
  fx.write(QStringLiteral("zuv.ini"), before);
  // The scratch copy cannot be replaced: a folder with something in it.
  ASSERT_TRUE(QDir(fx.dir.path()).mkpath(QStringLiteral("zuvini.tmp/x")));
  OptionsForm f;
  f.settingsLoader(fx.core->ini(), kLayouts);
  // Differs from the stored 1, so a write that got through in spite of the error would show in the
  // comparison of the bytes.
  f.caseMode = 4;
  QString error;
  EXPECT_FALSE(fx.core->ini().WriteIniKeys(f.valuesToWrite(), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(fx.read(QStringLiteral("zuv.ini")), before);
}

}  // namespace
