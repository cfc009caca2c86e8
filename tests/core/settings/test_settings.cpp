/*
 * Exercises the settings store and the options built on it, working on a real zuv.ini in the
 * fixture's folder. Tests seed the file with raw bytes, go through IniFile or LoadOptions, then
 * compare the returned values and the exact bytes left on disk. That pins down line ends, key case
 * and line order as well as values. One test also injects file errors to show that a failed write
 * changes nothing.
 */
#include "settings/options.h"
#include "settings/settings.h"
#include "testsupport.h"

#include "files/filefaults.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>

using namespace zuv;
using namespace zuvtest;

class SettingsTest : public ::testing::Test {
 protected:
  CoreFixture fx;
  // Must stay declared after fx, because members are initialised in declaration order and this one
  // takes its folder from fx.
  IniFile ini = IniFile::forProgramFolder(fx.dir.path());
  void setFile(const QByteArray& b) { fx.write("zuv.ini", b); }
  QByteArray file() { return fx.read("zuv.ini"); }
};

// A read with no file present creates an empty one and returns the default without storing it.
TEST_F(SettingsTest, MissingFileIsCreatedAndDefaultReturned) {
  EXPECT_FALSE(QFile::exists(ini.path()));
  EXPECT_EQ(ini.ReadIni("MainLeft", 1000), IniValue(1000));
  EXPECT_TRUE(QFile::exists(ini.path()));
  EXPECT_EQ(file(), QByteArray());
}

TEST_F(SettingsTest, NumberRuleTable) {
  // Text that would not survive a round trip as a number, such as "07" or "2.50", stays text and
  // is returned unchanged. "0" stays text too, while a leading blank is accepted.
  const struct {
    const char* stored;
    bool number;
    double value;
  } cases[] = {{"2", true, 2},       {"1.5", true, 1.5},   {"-3", true, -3},  {"0", false, 0},
               {"07", false, 0},     {"2.50", false, 0},   {"1e3", false, 0}, {"YES", false, 0},
               {" 5", true, 5},      {"a=b", false, 0}};
  for (const auto& c : cases) {
    const IniValue v = ApplyNumberRule(QString::fromUtf8(c.stored));
    EXPECT_EQ(v.isNumber(), c.number) << c.stored;
    if (c.number) EXPECT_DOUBLE_EQ(v.number(), c.value) << c.stored;
    else EXPECT_EQ(v.toString(), QString::fromUtf8(c.stored));
  }
}

// A key with nothing after the equals sign yields the default on reading, yet its line is still
// found on writing, so the value is filled in there and not appended as a second line.
TEST_F(SettingsTest, EmptyValueCountsAsMissingAndWriteReplacesIt) {
  setFile("SCANSCHEME=\r\n");
  EXPECT_EQ(ini.ReadIni("ScanScheme", "$A - $S").toString(), "$A - $S");
  ASSERT_TRUE(ini.WriteIni("scanscheme", "$S"));
  EXPECT_EQ(file(), "SCANSCHEME=$S\r\n");
}

// With duplicate keys the first line wins on reading, but a write updates both, so they can't
// disagree afterwards.
TEST_F(SettingsTest, FirstMatchReadEveryMatchReplaced) {
  setFile("MAINLEFT=1\r\nOTHER=x\r\nMAINLEFT=2\r\n");
  EXPECT_EQ(ini.ReadIni("MainLeft", 0), IniValue(1));
  ASSERT_TRUE(ini.WriteIni("MainLeft", 3));
  EXPECT_EQ(file(), "MAINLEFT=3\r\nOTHER=x\r\nMAINLEFT=3\r\n");
}

// The requested name is upper-cased before the search, but keys in the file are compared as they
// stand. The lower-case line is therefore not found, and the write appends a new line and leaves
// the old one alone.
TEST_F(SettingsTest, KeysAreMatchedUpperCaseOnly) {
  setFile("mainleft=5\r\n");
  EXPECT_EQ(ini.ReadIni("MainLeft", 7), IniValue(7));
  ASSERT_TRUE(ini.WriteIni("MainLeft", 9));
  EXPECT_EQ(file(), "mainleft=5\r\nMAINLEFT=9\r\n");
}

// The line splits at its first equals sign, and trailing blanks belong to the value. "YES " is
// thus not "YES", and the option loads as false although its default is true.
TEST_F(SettingsTest, ValueWithEqualsSignAndTrailingBlank) {
  setFile("A=a=b\r\nFLATTENCONTROLS=YES \r\n");
  EXPECT_EQ(ini.ReadIni("A", "").toString(), "a=b");
  EXPECT_EQ(ini.ReadIni("FLATTENCONTROLS", "NO").toString(), "YES ");
  EXPECT_FALSE(LoadOptions(ini).FLATTENCONTROLS);
}

// A successful write leaves no second copy of the settings behind, also
// when an earlier run left one; a failed one leaves none either.
TEST_F(SettingsTest, AWriteLeavesNoScratchCopy) {
  fx.write("zuvini.tmp", "STALE=1\r\n");
  ASSERT_TRUE(ini.WriteIni("Firststart", "no"));
  EXPECT_FALSE(QFile::exists(fx.path("zuvini.tmp")));
  ASSERT_TRUE(ini.WriteIni("MainTop", 12));
  ASSERT_TRUE(ini.WriteIniKeys({{"A", "1"}, {"B", 2}}));
  EXPECT_EQ(file(), "FIRSTSTART=no\r\nMAINTOP=12\r\nA=1\r\nB=2\r\n");
  // Hidden files are listed too, so a leftover under a dot name would also fail the check.
  EXPECT_EQ(QDir(fx.dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"zuv.ini"}));

  // The hook returns an error number to make a step fail and 0 to let it proceed, so here only the
  // flush reports a full disk.
  SetFileFaultHook([](FileStep step, const QString&) { return step == FileStep::Flush ? ENOSPC : 0; });
  EXPECT_FALSE(ini.WriteIni("MainTop", 13));
  EXPECT_FALSE(ini.WriteIniKeys({{"A", "3"}}));
  SetFileFaultHook(nullptr);
  EXPECT_EQ(file(), "FIRSTSTART=no\r\nMAINTOP=12\r\nA=1\r\nB=2\r\n");
  EXPECT_EQ(QDir(fx.dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"zuv.ini"}));
}

TEST_F(SettingsTest, ForeignLineEndsAndCp1252AreRead) {
  // LF, CR and CRLF each end a line on reading. The write then rewrites the whole file with CRLF,
  // and é stays the single byte E9.
  setFile("A=1\nB=caf\xe9\rC=x\r\n");
  EXPECT_EQ(ini.ReadIni("B", "").toString(), QString::fromUtf8("caf\xc3\xa9"));
  ASSERT_TRUE(ini.WriteIni("C", "y"));
  EXPECT_EQ(file(), "A=1\r\nB=caf\xe9\r\nC=y\r\n");
}

TEST_F(SettingsTest, ControlCharactersNeverSplitALine) {
  // CR and LF each turn into an underscore, so the text after them can't become a setting of its
  // own.
  ASSERT_TRUE(ini.WriteIni("X", QStringLiteral("a\r\nB=evil")));
  EXPECT_EQ(file(), "X=a__B=evil\r\n");
  EXPECT_EQ(ini.ReadIni("B", "none").toString(), "none");
}

TEST_F(SettingsTest, FailedWriteLeavesOldFile) {
  setFile("A=1\r\n");
  // A directory where the scratch file should go makes the write fail.
  QDir(fx.dir.path()).mkdir("zuvini.tmp");
  QString why;
  EXPECT_FALSE(ini.WriteIni("A", 2, &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_EQ(file(), "A=1\r\n");
}

TEST_F(SettingsTest, DefaultOptions) {
  // No zuv.ini has been written at this point, so these are the fallback values.
  const Options o = LoadOptions(ini);
  EXPECT_EQ(o.PUBCASEMODE, 2);
  EXPECT_TRUE(o.FLATTENCONTROLS);
  EXPECT_FALSE(o.ALLOWVIEWBUFFERING);
  EXPECT_EQ(o.DEFAULTSUBVIEWING, "NO");
  EXPECT_EQ(o.DEFAULTLISTSTYLE, "Report");
  EXPECT_EQ(o.DEFAULTAUDIOTYPE, "Audio: Album");
  EXPECT_EQ(o.DEFAULTCOMMENT, "");
  EXPECT_EQ(o.SCANSCHEME, "$A - $S");
  EXPECT_TRUE(o.IGNORENULLSIZEDFILES);
  EXPECT_EQ(o.RENUMBERINGLEVEL, 1);
  EXPECT_TRUE(o.VIEWRENUMBERING);
}

TEST_F(SettingsTest, OptionRulesTable) {
  // A bad value does not always mean the default: PUBCASEMODE falls to 0, not 2, and
  // RENUMBERINGLEVEL gives 1 when out of range but 0 for text. Level 0 also forces VIEWRENUMBERING
  // off, even against an explicit YES. A scheme is upper-cased, or replaced by the default if it
  // is not accepted.
  const struct {
    const char* line;
    int caseMode, level;
    const char* scheme;
    bool viewRenumbering, ignoreNull;
  } cases[] = {
      {"PUBCASEMODE=3", 3, 1, "$A - $S", true, true},
      {"PUBCASEMODE=7", 0, 1, "$A - $S", true, true},
      {"PUBCASEMODE=-1", 0, 1, "$A - $S", true, true},
      {"PUBCASEMODE=abc", 0, 1, "$A - $S", true, true},
      {"PUBCASEMODE=2.5", 2, 1, "$A - $S", true, true},
      {"RENUMBERINGLEVEL=2.5", 2, 2, "$A - $S", true, true},
      {"RENUMBERINGLEVEL=3.5", 2, 1, "$A - $S", true, true},
      {"RENUMBERINGLEVEL=-1", 2, 1, "$A - $S", true, true},
      {"RENUMBERINGLEVEL=xyz", 2, 0, "$A - $S", false, true},
      {"RENUMBERINGLEVEL=0\r\nVIEWRENUMBERING=YES", 2, 0, "$A - $S", false, true},
      {"SCANSCHEME=$a-$s", 2, 1, "$A-$S", true, true},
      {"SCANSCHEME=$A - $N", 2, 1, "$A - $S", true, true},
      {"SCANSCHEME=$A / $S", 2, 1, "$A - $S", true, true},
      {"SCANSCHEME=$p - $i - $b", 2, 1, "$P - $I - $B", true, true},
      {"IGNORENULLSIZEDFILES=yes", 2, 1, "$A - $S", true, false},
  };
  // Each row replaces the whole file, so the options it does not name must show their defaults.
  for (const auto& c : cases) {
    setFile(QByteArray(c.line) + "\r\n");
    const Options o = LoadOptions(ini);
    EXPECT_EQ(o.PUBCASEMODE, c.caseMode) << c.line;
    EXPECT_EQ(o.RENUMBERINGLEVEL, c.level) << c.line;
    EXPECT_EQ(o.SCANSCHEME, QString::fromUtf8(c.scheme)) << c.line;
    EXPECT_EQ(o.VIEWRENUMBERING, c.viewRenumbering) << c.line;
    EXPECT_EQ(o.IGNORENULLSIZEDFILES, c.ignoreNull) << c.line;
  }
}
