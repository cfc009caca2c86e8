// quilcfg.ini, the step fields, the context files and the lock.
#include "context.h"
#include "quillsetsettings.h"

#include "renamertestsupport.h"

using namespace quillset;
using renamertest::ProgramFolder;
using zuvtest::ReadFile;

// Load on a missing file gives the defaults and also writes quilcfg.ini, as the last check shows.
TEST(QuillsetSettings, DefaultsWithoutAFile) {
  ProgramFolder f;
  const QuillsetSettings s = QuillsetSettings::Load(QuillsetIniFile(f.plugins()));
  const RenamerOptions o = s.toOptions();
  EXPECT_TRUE(o.renaming);
  EXPECT_TRUE(o.tagging);
  EXPECT_FALSE(o.renameNonAudio);
  EXPECT_TRUE(o.cleanUps.dashes && o.cleanUps.spaces && o.cleanUps.brackets && o.cleanUps.underscoreIsBlank &&
              o.cleanUps.noUnderscores);
  EXPECT_TRUE(o.tag.title && o.tag.artist && o.tag.album && o.tag.year && o.tag.comment && o.tag.genre);
  EXPECT_TRUE(o.tag.overwriteEmpty);
  EXPECT_FALSE(o.tag.leaveExisting);
  EXPECT_EQ(o.cleanUps.capitalsMode, 2);
  EXPECT_EQ(o.scheme, "$N $A - $S");
  EXPECT_EQ(o.stepStart, 0);
  EXPECT_EQ(o.stepSize, 1);
  EXPECT_EQ(o.zeroRenumberLevel, 2);
  EXPECT_TRUE(QFileInfo::exists(f.plugins() + "/quilcfg.ini"));
}

TEST(QuillsetSettings, SavedInItsOrderAndReadBack) {
  ProgramFolder f;
  QuillsetSettings s;
  s.scheme = QStringLiteral("$A - $S");
  s.option1 = 1;
  s.option19 = 1;
  s.capitals = 4;
  s.startstep = -5;
  s.stepsize = 10;
  s.renumbering = 3;
  ASSERT_TRUE(s.Save(QuillsetIniFile(f.plugins())));
  // The whole file is compared, so the order of the keys is fixed: OPTION4 comes after STEPSIZE,
  // not after OPTION2. Fields the test did not set are written too, with their defaults.
  EXPECT_EQ(ReadFile(f.plugins() + "/quilcfg.ini"),
            "SCHEME=$A - $S\r\nOPTION1=1\r\nOPTION2=1\r\nOPTION5=1\r\nOPTION6=1\r\nOPTION7=1\r\nOPTION8=1\r\n"
            "OPTION9=1\r\nOPTION10=1\r\nOPTION11=1\r\nCAPITALS=4\r\nRENUMBERING=3\r\nSTARTSTEP=-5\r\nSTEPSIZE=10\r\n"
            "OPTION4=1\r\nOPTION12=1\r\nOPTION13=1\r\nOPTION14=1\r\nOPTION15=1\r\nOPTION16=1\r\nOPTION17=1\r\n"
            "OPTION19=1\r\n");
  const QuillsetSettings r = QuillsetSettings::Load(QuillsetIniFile(f.plugins()));
  EXPECT_EQ(r.scheme, s.scheme);
  EXPECT_EQ(r.option1, 1);
  EXPECT_EQ(r.option19, 1);
  EXPECT_EQ(r.capitals, 4);
  EXPECT_EQ(r.startstep, -5);
  EXPECT_EQ(r.stepsize, 10);
  EXPECT_EQ(r.renumbering, 3);
  EXPECT_EQ(r.option2, 1);

  // No button selected is stored as an empty value, which reads as missing.
  s.capitals = -1;
  s.scheme.clear();
  ASSERT_TRUE(s.Save(QuillsetIniFile(f.plugins())));
  EXPECT_TRUE(ReadFile(f.plugins() + "/quilcfg.ini").contains("\r\nCAPITALS=\r\n"));
  const QuillsetSettings e = QuillsetSettings::Load(QuillsetIniFile(f.plugins()));
  // An unselected button or cleared scheme therefore does not survive saving: -1 comes back as 2,
  // and the empty scheme as the default one.
  EXPECT_EQ(e.capitals, 2);
  EXPECT_EQ(e.scheme, "$N $A - $S");
}

TEST(QuillsetSettings, UnusableValuesCountAsMissing) {
  ProgramFolder f;
  f.write("program/PLUGINS/quilcfg.ini",
          "OPTION2=0\r\nOPTION5=3\r\nOPTION6=yes\r\nOPTION7=2\r\nOPTION1=-1\r\nRENUMBERING=4\r\nSTARTSTEP=1.5\r\n"
          "STEPSIZE=99999999999\r\nCAPITALS=7\r\nOPTION19=1\r\n");
  // Each key falls back on its own: 3, "yes" and -1 are no states of a box, 4 is no renumbering
  // level, 1.5 is no whole number and 99999999999 does not fit 32 bits. The usable keys beside
  // them keep their stored values.
  const QuillsetSettings s = QuillsetSettings::Load(QuillsetIniFile(f.plugins()));
  EXPECT_EQ(s.option2, 0);
  EXPECT_EQ(s.option5, 1);
  EXPECT_EQ(s.option6, 1);
  EXPECT_EQ(s.option7, 2);
  EXPECT_EQ(s.option1, 0);
  EXPECT_EQ(s.renumbering, 2);
  EXPECT_EQ(s.startstep, 0);
  EXPECT_EQ(s.stepsize, 1);
  // CAPITALS is treated differently: 7 is kept when loading and becomes 0 in toOptions.
  EXPECT_EQ(s.capitals, 7);
  const RenamerOptions o = s.toOptions();
  EXPECT_EQ(o.cleanUps.capitalsMode, 0);     // no button: the text as it is
  EXPECT_FALSE(o.cleanUps.underscoreIsBlank);  // a greyed box is not on
  EXPECT_TRUE(o.tag.leaveExisting);
}

TEST(NormalizeStepField, Table) {
  const struct {
    const char* in;
    const char* fallback;
    const char* out;
  } cases[] = {
      {"abc", "0", "0"},  {" 12 ", "0", "12"}, {"-5", "0", "0"},  {"2.5", "0", "2"},   {"3.5", "0", "4"},
      {"12abc", "0", "12"}, {"0", "1", "0"},  {"", "1", "0"},    {"99999999999", "1", "1"},
      {"99999999999", "0", "0"}, {"2147483647", "1", "2147483647"}, {"2147483648", "1", "1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NormalizeStepField(QString::fromUtf8(c.in), QString::fromUtf8(c.fallback)), c.out) << c.in;
}

// Arguments are joined with a blank, trimmed and put in lower case, so the result can be compared
// with "/st" or "/i" directly.
TEST(CommandLine, Normalised) {
  EXPECT_EQ(NormalizedCommandLine({QStringLiteral(" /ST ")}), "/st");
  EXPECT_EQ(NormalizedCommandLine({QStringLiteral("/I")}), "/i");
  EXPECT_EQ(NormalizedCommandLine({}), "");
  EXPECT_EQ(NormalizedCommandLine({QStringLiteral("/i"), QStringLiteral("x")}), "/i x");
}

TEST(CatalogContext, CurrentZuiStates) {
  ProgramFolder f;
  // The Named cases need a file that really is a catalog, since a path that leads nowhere or to
  // other bytes gives NoCatalog.
  const QString working = f.write("program/Document 1.tmp", zuvtest::MakeCatalog({}, {}));
  const QByteArray w = working.toUtf8();
  // A complete current.zui has three lines: a marker, the working file and the name the document
  // was saved under. With an empty third line the working file serves as the name; with just two
  // lines the state is NotNamed. CR, LF and CR LF each end a line, and the last line may lack its
  // end.
  const struct {
    const char* what;
    QByteArray content;  // null: no file
    CatalogContext::State state;
    QString name;
  } cases[] = {
      {"missing", QByteArray(), CatalogContext::State::NotNamed, {}},
      {"empty", QByteArray(""), CatalogContext::State::NoCatalog, {}},
      {"two lines", "*USER-CALL*\r\n" + w + "\r\n", CatalogContext::State::NotNamed, {}},
      {"search window", "*USER-CALL*\r\n\r\n\r\n", CatalogContext::State::NoCatalog, {}},
      {"unsaved", "*USER-CALL*\r\n" + w + "\r\n\r\n", CatalogContext::State::Named, working},
      {"saved", "*USER-CALL*\r\n" + w + "\r\n/home/u/media.zuv\r\n", CatalogContext::State::Named,
       QStringLiteral("/home/u/media.zuv")},
      {"CR only", "*USER-CALL*\r" + w + "\r/c/x.zuv\r", CatalogContext::State::Named, QStringLiteral("/c/x.zuv")},
      {"no terminator", "*USER-CALL*\n" + w + "\n/c/y.zuv", CatalogContext::State::Named, QStringLiteral("/c/y.zuv")},
      {"gone working file", "*USER-CALL*\r\n/nowhere/Document 9.tmp\r\n\r\n", CatalogContext::State::NoCatalog, {}},
      {"not a catalog", "*USER-CALL*\r\n" + f.write("program/x.tmp", "abc").toUtf8() + "\r\n\r\n",
       CatalogContext::State::NoCatalog, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(f.program() + "/current.zui");
    if (!c.content.isNull()) f.write("program/current.zui", c.content);
    const CatalogContext ctx = ReadCatalogContext(f.plugins());
    EXPECT_EQ(int(ctx.state), int(c.state));
    EXPECT_EQ(ctx.documentName, c.name);
    EXPECT_EQ(ctx.workingFile, c.state == CatalogContext::State::Named ? working : QString());
  }
}

// The two head lines are not counted. A missing file or one with just the head gives -1, an empty
// file 0. Blank lines do count, so a, blank, b is 3. With lone CRs, "\r1\ra\rb" is an empty line
// and "1" as the head, then two entries.
TEST(CatalogContext, SelectedEntryCount) {
  ProgramFolder f;
  const struct {
    QByteArray content;
    qint64 count;
  } cases[] = {
      {QByteArray(), -1},
      {QByteArray(""), 0},
      {"00000001\r\n0\r\n", -1},
      {"00000001\r\n0\r\nline\r\n", 1},
      {"00000001\r\n0\r\na\r\n\r\nb\r\n", 3},
      {"\r1\ra\rb", 2},
  };
  for (const auto& c : cases) {
    QFile::remove(f.program() + "/selected.zui");
    if (!c.content.isNull()) f.write("program/selected.zui", c.content);
    EXPECT_EQ(CountSelectedEntries(f.plugins()), c.count) << c.content.toStdString();
  }
}

TEST(ExtensionLock, OnlyTheRunThatMadeItDeletesIt) {
  ProgramFolder f;
  const QString lock = f.plugins() + "/extlock.tmp";
  {
    ExtensionLockFile l(f.plugins());
    l.acquire();
    EXPECT_TRUE(l.madeByThisRun());
    EXPECT_TRUE(QFileInfo::exists(lock));
    l.release();
    EXPECT_FALSE(QFileInfo::exists(lock));
  }
  // Another run's lock stays.
  f.write("program/PLUGINS/extlock.tmp", "");
  // The file is already there, so this lock did not make it, and release must leave it for the run
  // that did.
  ExtensionLockFile l(f.plugins());
  l.acquire();
  EXPECT_FALSE(l.madeByThisRun());
  l.release();
  EXPECT_TRUE(QFileInfo::exists(lock));
}

TEST(RenamerFolder, FollowsTheMainProgramsFolder) {
  // qgetenv gives a null array for an unset variable and an empty one for a variable set to
  // nothing; the end of the test uses this to put back the exact state. The checks are EXPECT, not
  // ASSERT, so that a failure cannot skip that.
  const QByteArray old = qgetenv("ZUV_HOME");
  qunsetenv("ZUV_HOME");
  EXPECT_EQ(RenamerFolder(QStringLiteral("/opt/zuv/PLUGINS")), "/opt/zuv/PLUGINS");
  qputenv("ZUV_HOME", "/tmp/home");
  EXPECT_EQ(RenamerFolder(QStringLiteral("/opt/zuv/PLUGINS")), "/tmp/home/PLUGINS");
  if (old.isNull()) qunsetenv("ZUV_HOME");
  else qputenv("ZUV_HOME", old);
}
