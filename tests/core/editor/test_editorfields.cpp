/*
 * Checks the rules between an entry's stored bytes and what the editor shows and writes back:
 * display formats, splitting a line into fields, the rules applied to typed values, the genre,
 * medium and style lists, and the texts of the navigation bar. Most cases are tables or direct
 * calls of functions that take text and return text, so they share no state and can run in any
 * order. The style list case is the exception: it works on a file in its own fixture's folder, and
 * each of its steps builds on the file the step before left.
 */
#include "editor/editorfields.h"

#include "program/core.h"
#include "scanning/id3v1.h"
#include "layouts/columnlayouts.h"
#include "settings/options.h"
#include "testsupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace zuv;

namespace {

// Each row pairs a formatter with stored text and the text to show. Empty and zero are separate
// cases: a bitrate of "0" shows "n/a" while an empty one stays empty, yet a size of "0" shows
// nothing. Sizes are grouped in threes from the right, so "12345" gives "12 345"; text that is no
// number passes through.
TEST(EditorDisplay, FormatsOfStoredValues) {
  struct Case {
    QString (*format)(const QString&);
    const char* stored;
    const char* shown;
  } cases[] = {
      {EditorSizeText, "12345", "12 345"},
      {EditorSizeText, "1234567", "1 234 567"},
      {EditorSizeText, "999", "999"},
      {EditorSizeText, "0", ""},
      {EditorSizeText, "", ""},
      {EditorSizeText, "12345678901234567", "12 345 678 901 234 567"},
      {EditorSizeText, "abc", "abc"},
      {ReadOnlyText, "1", "Read-only: Yes"},
      {ReadOnlyText, "   1", "Read-only: Yes"},
      {ReadOnlyText, "0", "Read-only: No"},
      {ReadOnlyText, "x", "Read-only: No"},
      {ReadOnlyText, "", "Read-only: n/a"},
      {EditorTrackText, "7", "7"},
      {EditorTrackText, "07", "7"},
      {EditorTrackText, "x", "0"},
      {EditorTrackText, "", "00"},
      // Tracks above 9999 are shown in full, not cut to their last digits.
      {EditorTrackText, "12345", "12345"},
      {LengthText, "0", "n/a"},
      {LengthText, "3:12", "3:12"},
      {LengthText, "", ""},
      {BitrateText, "0", "n/a"},
      {BitrateText, "128", "128 kbps"},
      {BitrateText, "", ""},
      {FrequencyText, "44100", "44100 hz"},
      {FrequencyText, "0", "n/a"},
      {FrequencyText, "", ""},
      {EditorDateText, "12-24-2003", "12-24-2003"},
      {EditorDateText, "24.12.03 10:11", "12-24-2003"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.format(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown)) << c.stored;
  }
  // The result changes with the day, so only its presence can be checked.
  EXPECT_FALSE(EditorDateText(QString()).isEmpty());  // today's date
}

TEST(EditorDisplay, FieldsOfShortLongAndOldLines) {
  // A line with fewer fields leaves the rest empty; text after a 23rd
  // separator is not shown.
  const QByteArray shortLine("00000001\x01" "a.mp3\x01" "12");
  auto f = EditorFieldsOf(shortLine);
  EXPECT_EQ(f[FieldName], "a.mp3");
  EXPECT_EQ(f[FieldSize], "12");
  EXPECT_EQ(f[FieldMode], "");
  QByteArray longLine = zuvtest::MakeEntry("00000001", {"a"});
  // The literal is in two parts because a hex escape takes in every hex digit after it: "\x01e"
  // would be a single character.
  longLine += "\x01" "extra";
  f = EditorFieldsOf(longLine);
  EXPECT_EQ(f[FieldMode], "");
  // Windows-1252 text, as catalogs written on Windows hold it.
  const QByteArray old("00000001\x01" "caf\xe9.txt\x01" "1");
  // The byte E9 followed by a full stop is not valid UTF-8, which is what tells such a line from a
  // UTF-8 one.
  EXPECT_EQ(EditorFieldsOf(old)[FieldName], QString::fromUtf8("café.txt"));
  // What the fields show for an empty entry.
  const auto t = EditorDisplayTexts(zuvtest::MakeEntry("00000001", {}));
  EXPECT_EQ(t[FieldContentType], "unknown");
  EXPECT_EQ(t[FieldGenre], "<unknown>");
  EXPECT_EQ(t[FieldTrack], "00");
  EXPECT_EQ(t[FieldReadOnly], "Read-only: n/a");
  // An empty year is shown empty, though StoredValueOf turns it into "0" on the way back.
  EXPECT_EQ(t[FieldYear], "");
}

// One digit up to 3 falls in the 2000s and from 4 in the 1900s; with two digits the turn lies
// between 29 and 30. Four digits stand from 1001 to 2999. Anything else, such as "123", "-5" or no
// text, becomes 2000.
TEST(EditorRules, YearOnLeavingTheField) {
  const char* const cases[][2] = {
      {"7", "1997"},    {"3", "2003"},    {"0", "2000"},    {"9", "1999"},    {"4", "1994"},
      {"29", "2029"},   {"30", "1930"},   {"05", "2005"},   {"99", "1999"},   {"-5", "2000"},
      {"12.5", "2000"}, {"123", "2000"},  {"1000", "2000"}, {"1001", "1001"}, {"2999", "2999"},
      {"3000", "2000"}, {"", "2000"},     {"ab", "2000"},   {"19999", "2000"}, {"1997", "1997"},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplyYearRule(QString::fromLatin1(c[0])), QLatin1String(c[1])) << c[0];
}

TEST(EditorRules, TrackSpinStaysWithin0To9999) {
  EXPECT_EQ(TrackNumberUp("9998"), "9999");
  EXPECT_EQ(TrackNumberUp("9999"), "9999");
  // The text is read as a number, so leading zeros go: "007" is 7, and one up is "8".
  EXPECT_EQ(TrackNumberUp("007"), "8");
  EXPECT_EQ(TrackNumberUp(""), "1");
  EXPECT_EQ(TrackNumberDown("0"), "0");
  // Down leaves an empty field empty, whereas up counts it as 0 and gives "1".
  EXPECT_EQ(TrackNumberDown(""), "");
  EXPECT_EQ(TrackNumberDown("12"), "11");
  EXPECT_EQ(TrackNumberDown("1"), "0");
}

// Text is trimmed and each control character becomes one underscore. The last argument decides the
// padding of tracks: with 1, "7" is stored as "07"; with 0 it stays "7".
TEST(EditorRules, StoredValuesOfControlTexts) {
  EXPECT_EQ(StoredValueOf(FieldTitle, "  Song  ", 1), "Song");
  EXPECT_EQ(StoredValueOf(FieldComment, "a\tb\nc", 1), "a_b_c");
  EXPECT_EQ(StoredValueOf(FieldTrack, "7", 1), "07");
  EXPECT_EQ(StoredValueOf(FieldTrack, "7", 0), "7");
  EXPECT_EQ(StoredValueOf(FieldTrack, "", 1), "00");
  EXPECT_EQ(StoredValueOf(FieldYear, "1997", 1), "1997");
  EXPECT_EQ(StoredValueOf(FieldYear, "", 1), "0");
}

TEST(EditorRules, AudioTypesBeginWithAudioColon) {
  EXPECT_TRUE(IsAudioContentType(u"Audio: Album"));
  // The prefix is matched with its case and needs its colon.
  EXPECT_FALSE(IsAudioContentType(u"audio: Album"));
  EXPECT_FALSE(IsAudioContentType(u"Audio"));
  EXPECT_FALSE(IsAudioContentType(u"Document: Text"));
}

TEST(EditorVocabulary, GenresPresetsAndIcons) {
  const QStringList& genres = EditorGenreItems();
  // A wrong size ends the test here, before the loop below indexes the list.
  ASSERT_EQ(genres.size(), 144);
  EXPECT_EQ(genres.first(), "Blues");
  EXPECT_EQ(genres.last(), "<unknown>");
  for (const char* g : {"Trash Metal", "Christian Gansta", "A Capella", "Negerpunk"})
    EXPECT_TRUE(genres.contains(QString::fromLatin1(g))) << g;
  // The same names as the tag reader's genre numbers (119 and 140 have none).
  int i = 0;
  // These 145 numbers less the two without a name give 143 genres; "<unknown>" is the 144th item.
  // The list has no gaps, so i falls behind n: number 120 is item 119, and 141 is item 139.
  for (int n = 0; n <= 144; ++n) {
    if (n == 119 || n == 140) {
      EXPECT_TRUE(GenreName(QString::number(n)).isEmpty());
      continue;
    }
    EXPECT_EQ(genres[i++], GenreName(QString::number(n))) << n;
  }
  const QStringList sorted = SortedGenreItems();
  ASSERT_EQ(sorted.size(), 144);
  for (qsizetype k = 1; k < sorted.size(); ++k)
    EXPECT_LE(sorted[k - 1].compare(sorted[k], Qt::CaseInsensitive), 0) << sorted[k].toStdString();

  ASSERT_EQ(MediumPresets().size(), 12);
  EXPECT_EQ(MediumPresets().first(), "HD");
  EXPECT_EQ(MediumPresets().last(), "<unknown>");

  Options o;
  o.USEENHANCEDVIEW = false;  // the box shows each type's own icon all the same
  o.ENHANCENORMALVIEW = true;
  EXPECT_EQ(EditorContentTypeIcon("Document: Text", o), 4);
  EXPECT_EQ(EditorContentTypeIcon("Audio: Vinyl", o), 1);
  EXPECT_EQ(EditorContentTypeIcon("Document: Help File", o), 20);
  EXPECT_EQ(EditorContentTypeIcon("Software: Tool", o), 9);
  EXPECT_EQ(EditorContentTypeIcon("unknown", o), 18);
  // The lookup must not switch the caller's own option on to get its icons.
  EXPECT_FALSE(o.USEENHANCEDVIEW);
}

TEST(EditorVocabulary, StyleListFileIsMadeWhenMissingAndReadAsItStands) {
  zuvtest::CoreFixture fx;
  // The fixture has no list yet, so this call both returns the default styles and writes them to
  // the file.
  QStringList styles = LoadStyleList(*fx.core);
  EXPECT_EQ(styles, DefaultStyles());
  EXPECT_EQ(styles.size(), 26);
  EXPECT_TRUE(QFile::exists(fx.path("styles.lst")));
  // An existing list is read as it stands: its own order, an empty line as an
  // empty row, a last line without its line end.
  fx.write("styles.lst", "Cool\r\n\r\nFast\nPop");
  EXPECT_EQ(LoadStyleList(*fx.core), (QStringList{"Cool", "", "Fast", "Pop"}));
  // An empty file is a list without rows; only a missing one brings the defaults.
  fx.write("styles.lst", "");
  EXPECT_TRUE(LoadStyleList(*fx.core).isEmpty());
  // A list that cannot be read gives no rows, and no failure.
  QFile::remove(fx.path("styles.lst"));
  // A folder of that name exists but cannot be read as a file. The file has to be removed first,
  // or the folder could not be made.
  QDir(fx.dir.path()).mkdir("styles.lst");
  EXPECT_TRUE(LoadStyleList(*fx.core).isEmpty());
}

// A row is ticked when the text begins with it, even inside a longer word ("Pop" in "Popular"), or
// when it follows a comma and a space. Without the space "Fast" is not found, so JoinStyles has to
// write ", " for its rows to be ticked again.
TEST(EditorStyles, RowsTickedByTheStylesText) {
  struct Case {
    const char* styles;
    const char* row;
    bool ticked;
  } cases[] = {
      {"Cool, Fast", "Cool", true}, {"Cool, Fast", "Fast", true}, {"Popular", "Pop", true},
      {"Cool,Fast", "Cool", true},  {"Cool,Fast", "Fast", false}, {"cool", "Cool", false},
      {"", "Cool", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StyleIsTicked(QString::fromLatin1(c.styles), QString::fromLatin1(c.row)), c.ticked)
        << c.styles << " / " << c.row;
  EXPECT_EQ(JoinStyles({"Cool", "Fast"}), "Cool, Fast");
  EXPECT_EQ(JoinStyles({}), "");
}

TEST(EditorTexts, NavigationBarLines) {
  EXPECT_EQ(EntryPositionText(3, 10), "Entry 3 of 10");
  EXPECT_EQ(EntryPositionText(2, 10, true), "Entry 2 of 10 (changed)");
  // The total is beyond 32 bits, and positions are not grouped in threes as sizes are.
  EXPECT_EQ(EntryPositionText(70000, 5000000000LL), "Entry 70000 of 5000000000");
  EXPECT_EQ(ChangedCountText(0), "(no changes made yet)");
  EXPECT_EQ(ChangedCountText(1), "(1 entry was changed)");
  EXPECT_EQ(ChangedCountText(40000), "(40000 entries were changed)");
  // Numbers are padded to four digits, and longer ones are kept whole.
  EXPECT_EQ(JumpListNumber(1), "0001");
  EXPECT_EQ(JumpListNumber(9999), "9999");
  EXPECT_EQ(JumpListNumber(123456), "123456");
}

}  // namespace
