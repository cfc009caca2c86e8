/*
 * Takes the .zlc column layout files from text to list and back: parsing, applying to a
 * ColumnState, capturing, saving under a name, and the start-up step that puts the two stock
 * layouts in place. A layout names its columns from 1 while a ColumnState indexes them from 0, so
 * many expected values differ by one. Tests that touch the disk work in a CoreFixture of their own
 * and compare the files byte for byte; what the user would be told or asked is read from the
 * fixture's prompter. The last tests cover the list view options taken from the ini file.
 */
#include "layouts/columnlayouts.h"
#include "program/core.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zuv;

namespace {

// One number stands on each CRLF line: sort key, sort order, then pairs of column and width. The
// order of the pairs is the display order, so column 7 (width 80) stands before column 5 (width
// 65). All 22 columns are named.
const QByteArray kDefaultFile =
    "0\r\n0\r\n"
    "1\r\n215\r\n2\r\n96\r\n3\r\n196\r\n4\r\n74\r\n7\r\n80\r\n5\r\n65\r\n8\r\n80\r\n6\r\n96\r\n18\r\n104\r\n"
    "10\r\n104\r\n15\r\n41\r\n9\r\n104\r\n11\r\n96\r\n12\r\n76\r\n13\r\n76\r\n14\r\n65\r\n16\r\n38\r\n17\r\n93\r\n"
    "19\r\n50\r\n20\r\n80\r\n21\r\n89\r\n22\r\n80\r\n";
// Six columns have a width and the other sixteen are named with width 0. They have to be named to
// be hidden, since applying a layout leaves the width of an unnamed column alone.
const QByteArray kAudioShortFile =
    "0\r\n0\r\n"
    "15\r\n40\r\n10\r\n200\r\n9\r\n200\r\n19\r\n50\r\n11\r\n160\r\n16\r\n38\r\n"
    "2\r\n0\r\n1\r\n0\r\n3\r\n0\r\n17\r\n0\r\n4\r\n0\r\n7\r\n0\r\n5\r\n0\r\n8\r\n0\r\n6\r\n0\r\n18\r\n0\r\n"
    "12\r\n0\r\n13\r\n0\r\n14\r\n0\r\n20\r\n0\r\n21\r\n0\r\n22\r\n0\r\n";

// Logical columns shown (width above 0) in display order, 1-based.
QList<int> Visible(const ColumnState& s) {
  QList<int> out;
  // The order list gives logical indexes by display position and widths is indexed by the logical
  // number, so index 14 with width 40 comes out as column 15.
  for (int logical : s.order)
    if (s.widths[logical] > 0) out.append(logical + 1);
  return out;
}

}  // namespace

TEST(ConfigFolders, FirstStartWritesTheDefaultLayoutsExactlyAndNeverRewritesThem) {
  zuvtest::CoreFixture fx;
  EnsureConfigFolders(*fx.core);
  EXPECT_TRUE(QDir(fx.path("CONFIG")).exists());
  EXPECT_TRUE(QDir(fx.path("PLUGINS")).exists());
  EXPECT_EQ(fx.read("CONFIG/Default.zlc"), kDefaultFile);
  EXPECT_EQ(fx.read("CONFIG/Audio-Short.zlc"), kAudioShortFile);

  // Two numbers are a complete layout without any pairs, so this edited file counts as usable and
  // has to survive the second call. Only the removed file is made again.
  fx.write("CONFIG/Default.zlc", "3\r\n1\r\n");
  ASSERT_TRUE(QFile::remove(fx.path("CONFIG/Audio-Short.zlc")));
  EnsureConfigFolders(*fx.core);
  EXPECT_EQ(fx.read("CONFIG/Default.zlc"), "3\r\n1\r\n");
  EXPECT_EQ(fx.read("CONFIG/Audio-Short.zlc"), kAudioShortFile);
}

// Files that must exist are written again when they are empty or unusable,
// and each repair is said once; something that is not a regular file (a FIFO)
// is never opened or replaced, only named.
TEST(ConfigFolders, EmptyOrDamagedDefaultLayoutsAreWrittenAgain) {
  // One column number out of range (99) spoils the whole file, not just its pair. The binary case
  // passes its length of 3 because it starts with a NUL byte; without the length it would be an
  // empty array and repeat the first case.
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {{"empty", ""}, {"garbage", "not a layout\r\n"}, {"bad column", "0\r\n0\r\n99\r\n10\r\n"},
               {"binary", QByteArray("\0\x01\x02", 3)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zuvtest::CoreFixture fx;
    QDir(fx.dir.path()).mkpath("CONFIG");
    // The damaged file has to be there before the first call, which would otherwise find nothing
    // and simply write a fresh one.
    fx.write("CONFIG/Default.zlc", c.bytes);
    const QStringList notes = EnsureConfigFolders(*fx.core);
    EXPECT_EQ(fx.read("CONFIG/Default.zlc"), kDefaultFile);
    EXPECT_EQ(fx.read("CONFIG/Audio-Short.zlc"), kAudioShortFile);
    // Two files are written here but only one is noted: Audio-Short.zlc was merely missing, and
    // making a missing file is not reported as a repair.
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(QStringLiteral("Default.zlc")));
    // The repaired file parses, so a second call has nothing to say.
    EXPECT_TRUE(EnsureConfigFolders(*fx.core).isEmpty());
  }
}

TEST(ConfigFolders, ALayoutThatIsNoFileIsNamedAndLeftAlone) {
  zuvtest::CoreFixture fx;
  QDir(fx.dir.path()).mkpath("CONFIG");
  // Opening a FIFO for reading normally waits until somebody opens it for writing. Code that
  // opened this one would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fx.path("CONFIG/Default.zlc")).constData(), 0600), 0);
  const QStringList notes = EnsureConfigFolders(*fx.core);
  ASSERT_EQ(notes.size(), 1);
  EXPECT_TRUE(notes[0].contains(QStringLiteral("FIFO"))) << qPrintable(notes[0]);
  // Still not a regular file, which shows that no default layout was put in its place.
  EXPECT_FALSE(QFileInfo(fx.path("CONFIG/Default.zlc")).isFile());
  // Reading it as a layout does not wait for a writer either.
  ColumnLayout layout;
  QString why;
  EXPECT_FALSE(ReadColumnLayout(fx.path("CONFIG/Default.zlc"), layout, &why));
  EXPECT_TRUE(why.contains(QStringLiteral("FIFO")));
}

TEST(ConfigFolders, DefaultStylesAreAppendedEachTime) {
  zuvtest::CoreFixture fx;
  ASSERT_TRUE(WriteDefaultStyles(*fx.core));
  const QByteArray once = fx.read("styles.lst");
  EXPECT_TRUE(once.startsWith("Aggressive\r\nCool\r\nFunny\r\n"));
  EXPECT_TRUE(once.endsWith("Road-Music\r\nElevator-Music\r\nParty\r\n"));
  // One style to a line, each line ended, the last one too. That is what lets a second call append
  // without running two names together.
  EXPECT_EQ(once.count("\r\n"), 26);
  ASSERT_TRUE(WriteDefaultStyles(*fx.core));
  EXPECT_EQ(fx.read("styles.lst"), once + once);
}

TEST(ColumnLayoutFile, ReadsNumbersWithBlanksAndPassesOverACutPair) {
  ColumnLayout l;
  QString why;
  // Seven numbers: 4 and 1 are the sort key and order, then come the pairs (3, 120) and (1, 96.6).
  // The width 96.6 is rounded to 97, and the last 7 has no width after it, so it is dropped
  // without refusing the file.
  ASSERT_TRUE(ParseColumnLayout(" 4 \r\n 1 \r\n 3 \r\n 120 \r\n 1 \r\n 96.6 \r\n 7 \r\n", l, &why)) << why.toStdString();
  EXPECT_EQ(l.sortKey, 4);
  EXPECT_EQ(l.sortOrder, 1);
  EXPECT_EQ(l.columns, (QList<ColumnPlacement>{{3, 120}, {1, 97}}));
  // The saved form reads back the same.
  ColumnLayout back;
  ASSERT_TRUE(ParseColumnLayout(SavedLayoutFileBytes(l), back));
  EXPECT_EQ(back, l);
  EXPECT_TRUE(SavedLayoutFileBytes(l).startsWith(" 4 \r\n 1 \r\n 3 \r\n 120 \r\n"));
}

// Parsing is all or nothing. Sort keys and columns go no higher than 22; 0 is good as a sort key
// but not as a column. A fraction is refused in a column number, though a width may have one and
// is rounded.
TEST(ColumnLayoutFile, BadNumbersMakeTheFileUnusable) {
  const char* bad[] = {
      "",                       // nothing at all
      "0\r\n",                  // no sort order
      "x\r\n0\r\n",             // not a number
      "23\r\n0\r\n",            // no such sort column
      "-1\r\n0\r\n",
      "0\r\n2\r\n",             // sort order other than 0 or 1
      "0\r\n0\r\n0\r\n50\r\n",  // column 0
      "0\r\n0\r\n23\r\n50\r\n", // column 23
      "0\r\n0\r\n2.5\r\n50\r\n",
      "0\r\n0\r\n2\r\n-5\r\n",  // negative width
      "0\r\n0\r\n2\r\n1e300\r\n",
      "0\r\n0\r\n2\r\nwide\r\n",
  };
  for (const char* b : bad) {
    ColumnLayout l;
    // A valid value that none of the bad texts holds, so a parser that stored its numbers before
    // checking them all would be noticed.
    l.sortKey = 9;
    QString why;
    EXPECT_FALSE(ParseColumnLayout(b, l, &why)) << b;
    EXPECT_FALSE(why.isEmpty()) << b;
    EXPECT_EQ(l.sortKey, 9) << "a refused file changes nothing: " << b;
  }
}

TEST(ColumnLayoutNames, OnlyPlainNamesInsideConfig) {
  zuvtest::CoreFixture fx;
  for (const QString& name : {QStringLiteral("../zuv"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                              QStringLiteral(".."), QStringLiteral(""), QStringLiteral("  "), QStringLiteral("x..y"),
                              QStringLiteral("tab\there")}) {
    // The check returns its objection as text, so an empty string means the name is good. Two dots
    // in a row are refused even inside a name, while single dots and inner blanks are allowed.
    EXPECT_FALSE(CheckLayoutName(name).isEmpty()) << name.toStdString();
    EXPECT_TRUE(LayoutFilePath(*fx.core, name).isEmpty()) << name.toStdString();
  }
  // The ending is added after the whole name; the part after the dot is not taken for an ending
  // and replaced.
  EXPECT_EQ(LayoutFilePath(*fx.core, QStringLiteral("My Wide.Layout")),
            QDir(fx.core->configFolder()).filePath(QStringLiteral("My Wide.Layout.zlc")));
  // Existing layouts are found without regard to case.
  fx.write("CONFIG/Audio-Short.zlc", kAudioShortFile);
  // The path comes back in the spelling on disk. One built from the typed name would lead to no
  // file where the file system tells upper from lower case.
  EXPECT_EQ(LayoutFilePath(*fx.core, QStringLiteral("audio-short")), fx.path("CONFIG/Audio-Short.zlc"));
}

TEST(ColumnLayoutApply, AudioShortShowsSixColumnsInItsOrder) {
  ColumnLayout l;
  ASSERT_TRUE(ParseColumnLayout(kAudioShortFile, l));
  const ColumnState s = ApplyColumnLayout(ColumnState::identity(22), l, false);
  EXPECT_EQ(Visible(s), (QList<int>{15, 10, 9, 19, 11, 16}));
  EXPECT_EQ(s.widths[14], 40);
  EXPECT_EQ(s.widths[9], 200);
}

TEST(ColumnLayoutApply, ColumnsNotNamedKeepTheirWidth) {
  ColumnLayout l;
  l.columns = {{3, 50}};
  ColumnState start = ColumnState::identity(22, 70);
  // Named columns move to the front and the others follow in the order they had: column 3 is index
  // 2, so the order starts 2, 0, 1.
  const ColumnState s = ApplyColumnLayout(start, l, false);
  EXPECT_EQ(s.order.first(), 2);
  EXPECT_EQ(s.widths[2], 50);
  EXPECT_EQ(s.widths[0], 70);
  EXPECT_EQ(s.order.mid(1, 2), (QList<int>{0, 1}));
}

TEST(ColumnLayoutApply, SaveAndLoadRoundTripOnBothLists) {
  for (bool search : {false, true}) {
    const int count = search ? 23 : 22;
    ColumnState arranged = ColumnState::identity(count, 60);
    // Some arrangement: reverse order after the first column, some hidden.
    arranged.order.clear();
    // The column put first is index 0 in the main list and the folder column, index 1, in the
    // search list. Applying a layout always puts the folder column first there, so another
    // arrangement could not come back unchanged.
    arranged.order.append(search ? 1 : 0);
    for (int l = count - 1; l >= 0; --l)
      if (l != (search ? 1 : 0)) arranged.order.append(l);
    // Indexes 3, 7, 11 and so on are hidden. The other widths all differ (40, 41, 42, 44 and on),
    // so a width that lands on the wrong column shows up.
    for (int l = 0; l < count; ++l) arranged.widths[l] = (l % 4 == 3) ? 0 : 40 + l;
    arranged.sortKey = 5;
    arranged.sortOrder = 1;
    const ColumnLayout saved = CaptureColumnLayout(arranged, search);
    // The search list has 23 columns, yet its layout also holds 22 because the folder column is
    // left out. This is what makes one file fit both lists.
    EXPECT_EQ(saved.columns.size(), 22);
    for (const auto& c : saved.columns) EXPECT_TRUE(c.column >= 1 && c.column <= 22);
    // The width 99 occurs nowhere in the arrangement, so any column still showing it was not set
    // by the layout.
    const ColumnState loaded = ApplyColumnLayout(ColumnState::identity(count, 99), saved, search);
    EXPECT_EQ(loaded.order, arranged.order) << search;
    QList<int> expectWidths = arranged.widths;
    if (search) expectWidths[1] = 99;  // the folder column's width is not part of a layout
    EXPECT_EQ(loaded.widths, expectWidths) << search;
    EXPECT_EQ(loaded.sortKey, 5);
    EXPECT_EQ(loaded.sortOrder, 1);
  }
}

TEST(ColumnLayoutApply, SearchListKeepsTheFolderColumnFirst) {
  ColumnLayout l;
  ASSERT_TRUE(ParseColumnLayout(kAudioShortFile, l));
  // The layout knows nothing of the folder column, so applying it has to place index 1 itself. It
  // also shifts what follows: column 15 is index 15 here but index 14 in the main list.
  ColumnState s = ApplyColumnLayout(ColumnState::identity(23), l, true);
  EXPECT_EQ(s.order.first(), 1);  // "ZUV-Folder"
  // Then track, artist, title, length, album, year, one index higher.
  EXPECT_EQ(s.order.mid(1, 6), (QList<int>{15, 10, 9, 19, 11, 16}));
  // Its file holds no pair for the folder column.
  const ColumnLayout saved = CaptureColumnLayout(s, true);
  EXPECT_EQ(saved.columns.mid(0, 6),
            (QList<ColumnPlacement>{{15, 40}, {10, 200}, {9, 200}, {19, 50}, {11, 160}, {16, 38}}));
}

TEST(ColumnLayoutSave, DefaultIsRefusedOthersAskBeforeReplacing) {
  zuvtest::CoreFixture fx;
  EnsureConfigFolders(*fx.core);
  ColumnLayout l;
  l.columns = {{2, 10}};
  // Blanks around the name and its case do not count, so none of these spellings gets past the ban
  // on replacing the default.
  for (const QString& name : {QStringLiteral("Default"), QStringLiteral(" default "), QStringLiteral("DEFAULT")}) {
    fx.prompter.told.clear();
    EXPECT_FALSE(SaveColumnLayoutFile(*fx.core, name, l));
    ASSERT_EQ(fx.prompter.told.size(), 1);
    EXPECT_EQ(fx.prompter.told[0].title, QStringLiteral("ZUV"));
    EXPECT_EQ(fx.prompter.told[0].text,
              QStringLiteral("You are not allowed to overwrite default setting.\nPlease save under another name and go "
                             "to the options-Dialogue if you want to make it your default-setting"));
  }
  EXPECT_EQ(fx.read("CONFIG/Default.zlc"), kDefaultFile);

  // A new name is written at once.
  EXPECT_TRUE(SaveColumnLayoutFile(*fx.core, QStringLiteral("Wide"), l));
  // Saving puts a blank on both sides of each number, unlike the stock files. The two zeros are
  // the sort key and order of a fresh ColumnLayout.
  EXPECT_EQ(fx.read("CONFIG/Wide.zlc"), " 0 \r\n 0 \r\n 2 \r\n 10 \r\n");
  EXPECT_TRUE(fx.prompter.asked.isEmpty());

  // An existing one: No keeps it and says so.
  fx.prompter.told.clear();
  // A different layout from the one on disk, so the bytes tell whether the old file was kept or
  // replaced.
  l.columns = {{3, 30}};
  fx.prompter.yesNoAnswers = {false};
  EXPECT_FALSE(SaveColumnLayoutFile(*fx.core, QStringLiteral("Wide"), l));
  ASSERT_EQ(fx.prompter.asked.size(), 1);
  EXPECT_EQ(fx.prompter.asked[0].text, QStringLiteral("Replace existing setting \"Wide.zlc\" ?"));
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].text, QStringLiteral("Setting has not been saved."));
  EXPECT_EQ(fx.read("CONFIG/Wide.zlc"), " 0 \r\n 0 \r\n 2 \r\n 10 \r\n");
  // Yes replaces it.
  fx.prompter.yesNoAnswers = {true};
  EXPECT_TRUE(SaveColumnLayoutFile(*fx.core, QStringLiteral("Wide"), l));
  EXPECT_EQ(fx.read("CONFIG/Wide.zlc"), " 0 \r\n 0 \r\n 3 \r\n 30 \r\n");
}

TEST(ColumnLayoutSave, NamesReachingOutsideConfigWriteNothing) {
  zuvtest::CoreFixture fx;
  EnsureConfigFolders(*fx.core);
  // A file written through "../zuv" would land beside CONFIG, so the parent folder is listed
  // before and after.
  const QStringList before = QDir(fx.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  EXPECT_FALSE(SaveColumnLayoutFile(*fx.core, QStringLiteral("../zuv"), ColumnLayout()));
  EXPECT_FALSE(SaveColumnLayoutFile(*fx.core, QStringLiteral("..\\..\\x"), ColumnLayout()));
  EXPECT_EQ(QDir(fx.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
  // Just the two stock layouts. A backslash is an ordinary character in file names here, so the
  // second name could have become a file inside CONFIG.
  EXPECT_EQ(QDir(fx.core->configFolder()).entryList(QDir::Files).size(), 2);
  EXPECT_EQ(fx.prompter.told.size(), 2);
}

TEST(ListLooks, OnlyExactYesSwitchesAnOptionOn) {
  zuvtest::CoreFixture fx;
  ListLooks l = ReadListLooks(fx.core->ini());
  EXPECT_TRUE(l.fullRowSelect);  // missing: the default "YES"
  EXPECT_FALSE(l.gridLines);
  EXPECT_EQ(l.view, 3);
  // The lower-case "yes" is not the same as a missing entry: missing leaves full row selection at
  // its default of on, while any text other than "YES" switches it off.
  fx.write("zuv.ini", "LISTVIEWSELROW=yes\r\nLISTVIEWSHOWGRID=YES\r\nLISTVIEWHOT=YES\r\nDEFAULTLISTSTYLE=Large Icons\r\n");
  l = ReadListLooks(fx.core->ini());
  EXPECT_FALSE(l.fullRowSelect);
  EXPECT_TRUE(l.gridLines);
  EXPECT_TRUE(l.hotTracking);
  EXPECT_FALSE(l.hoverSelection);
  EXPECT_EQ(l.view, 0);
}

TEST(ListLooks, ListStyleNames) {
  const struct {
    const char* text;
    int view;
  } cases[] = {{"Large Icons", 0}, {"Small Icons", 1}, {"List", 2}, {"Report", 3},
               {"list", 3},        {"", 3},            {"Small icons", 3}};
  // Names have to match in case as well. Anything else falls back to 3, the report view, so "list"
  // gives 3 and not 2.
  for (const auto& c : cases) EXPECT_EQ(ListStyleFromText(QString::fromLatin1(c.text)), c.view) << c.text;
}
