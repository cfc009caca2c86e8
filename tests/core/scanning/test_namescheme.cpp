#include "scanning/namescheme.h"

#include "settings/options.h"

#include <gtest/gtest.h>

using namespace zuv;

namespace zuv {
// For readable failure messages.
static std::ostream& operator<<(std::ostream& o, const SchemeFields& f) {
  return o << "{track '" << f.track.toStdString() << "', title '" << f.title.toStdString() << "', artist '"
           << f.artist.toStdString() << "', album '" << f.album.toStdString() << "', producer '"
           << f.producer.toStdString() << "'}";
}
}  // namespace zuv

namespace {

struct Case {
  const char* path;
  SchemeFields expected;  // track, title, artist, album, producer
};

void check(const Options& o, const std::initializer_list<Case>& cases) {
  for (const Case& c : cases) {
    const SchemeFields got = ParseNameByScheme(QString::fromUtf8(c.path), o);
    EXPECT_EQ(got, c.expected) << c.path << "\n  got " << got << "\n  expected " << c.expected;
  }
}

}  // namespace

TEST(SchemeToken, PartsOfTheScheme) {
  struct T {
    const char* scheme;
    int k;
    const char* token;
  } cases[] = {
      {"$A - $S", 1, "$A"}, {"$A - $S", 2, "$S"},   {"$A - $S", 3, "NONE"}, {"$a-$s", 2, "$S"},
      {"$A-", 1, "$A"},     {"$A-", 2, "NONE"},     // no empty last part
      {"", 1, ""},          {"", 2, "NONE"},        // one empty part
      {"$A--$S", 2, ""},    {"$A--$S", 3, "$S"},    {"-$S", 1, ""},         {"-$S", 2, "$S"},
      {"$A - $S", 0, "NONE"},
  };
  for (const T& c : cases) EXPECT_EQ(SchemeToken(QLatin1String(c.scheme), c.k), c.token) << c.scheme << " " << c.k;
}

TEST(LeadingDigitCount, CountsDigitsButAtLeastTwo) {
  EXPECT_EQ(LeadingDigitCount(""), 2);
  EXPECT_EQ(LeadingDigitCount("abc"), 2);
  EXPECT_EQ(LeadingDigitCount("5Song"), 2);
  EXPECT_EQ(LeadingDigitCount("123abc"), 3);
  EXPECT_EQ(LeadingDigitCount("12345"), 5);
  EXPECT_EQ(LeadingDigitCount(" 12"), 2);
}

TEST(AssignNamePart, FirstFreeSchemePositionThenTheFallbackOrder) {
  const QString scheme = "$A - $S - $B";
  SchemeFields f;
  f.artist = "taken";
  AssignNamePart(" Part ", scheme, f);
  EXPECT_EQ(f.title, "Part");  // $S is the first position with room

  SchemeFields full;
  full.artist = full.title = full.album = "taken";
  AssignNamePart("Part", scheme, full);
  EXPECT_EQ(full.producer, "Part");  // fallback: artist, title, producer, album

  SchemeFields none;
  none.artist = none.title = none.album = none.producer = "taken";
  AssignNamePart("Part", scheme, none);
  EXPECT_EQ(none.producer, "taken");  // nowhere to go: dropped

  SchemeFields ignoring;
  AssignNamePart("Part", "$I - $P", ignoring);
  EXPECT_EQ(ignoring.producer, "Part");  // $I is passed over
  EXPECT_TRUE(ignoring.artist.isEmpty());
}

TEST(ParseNameByScheme, DefaultSchemeWithFolderScanAndSongPriority) {
  const Options o;  // "$A - $S", folder scan and song priority on
  check(o, {
               {"C:\\Music\\Some Band - Some Album\\07 - Evening.mp3", {"7", "Evening", "Some Band", "Some Album", ""}},
               {"D:\\Mix\\Some_Artist - Some_Title.mp3", {"", "Some Title", "Some Artist", "Mix", ""}},
               {"C:\\Intro.mp3", {"", "Intro", "", "", ""}},
               {"D:\\Live\\01 Intro.mp3", {"1", "Intro", "", "Live", ""}},
               {"C:\\Artist - Album - 03 - Title.mp3", {"3", "Album", "Artist", "", "Title"}},
               {"C:\\2000 Hits.mp3", {"2000", "Hits", "", "", ""}},
               {"C:\\0 Intro.mp3", {"", "0 Intro", "", "", ""}},
               {"C:\\5Song.mp3", {"5", "ong", "", "", ""}},
               {"C:\\5 Song.mp3", {"5", "Song", "", "", ""}},
               {"C:\\3.5 - Half.mp3", {"3.5", "Half", "", "", ""}},
               {"C:\\12345 - Long.mp3", {"1234", "Long", "5", "", ""}},
               {"C:\\ - - Artist -  - Title - .mp3", {"", "Title", "Artist", "", ""}},  // blank parts skipped
               {"C:\\07 - 08 - Song.mp3", {"7", "Song", "08", "", ""}},  // only the first number is the track
           });
}

TEST(ParseNameByScheme, NativePaths) {
  const Options o;
  check(o, {
               {"/media/u/DISC1/Some Band - Some Album/07 - Evening.mp3",
                {"7", "Evening", "Some Band", "Some Album", ""}},
               {"/Intro.mp3", {"", "Intro", "", "", ""}},  // the root names no album
               {"/music/Live: 1999/Song.mp3", {"", "Song", "", "Live: 1999", ""}},  // ":" is a plain character
               {"/music/A - B - C/x.mp3", {"", "x", "A", "B - C", ""}},
               // a folder split that finds no artist leaves the album as it was
               {"/music/Band -/x.mp3", {"", "x", "", "Band -", ""}},
           });
}

TEST(ParseNameByScheme, FolderArtistOnlyWhenTheNameGaveNone) {
  const Options o;
  check(o, {{"/m/Folder Band - Folder Album/Name Band - Name Song.mp3",
             {"", "Name Song", "Name Band", "Folder Album", ""}}});
}

TEST(ParseNameByScheme, OptionsChangeTheReading) {
  Options noFolder;
  noFolder.ALLOWFOLDERSCAN = false;
  check(noFolder, {{"/m/Some Band - Some Album/07 - Evening.mp3", {"7", "Evening", "", "", ""}}});

  Options noPriority;
  noPriority.SONGGOTPRIORITY = false;
  check(noPriority, {{"/m/Live/01 Intro.mp3", {"1", "", "Intro", "Live", ""}},
                     // without song priority the folder artist does not replace the name's
                     {"/m/Some Band - Some Album/07 - Evening.mp3", {"7", "", "Evening", "Some Album", ""}}});

  Options reversed;
  reversed.SCANSCHEME = "$S - $A";
  check(reversed, {{"/m/x/Title - Artist.mp3", {"", "Title", "Artist", "x", ""}}});

  Options ignoring;
  ignoring.SCANSCHEME = "$I - $A - $S";
  check(ignoring, {{"/m/x/CD1 - Artist - Title.mp3", {"", "Title", "Artist", "x", ""}}});

  Options album;
  album.SCANSCHEME = "$P - $B - $S";
  album.ALLOWFOLDERSCAN = false;
  check(album, {{"/m/x/Prod - Album - Title - Extra.mp3", {"", "Title", "Extra", "Album", "Prod"}}});

  Options folderTaken;
  folderTaken.SCANSCHEME = "$B - $S";
  // The folder already gave the album: the name's album part goes elsewhere.
  check(folderTaken, {{"/m/Folder/Album - Song.mp3", {"", "Album", "Song", "Folder", ""}}});

  Options numbered;
  numbered.SCANSCHEME = "$N - $A";
  // A part at a $N position that is no bare number goes to the next free position.
  check(numbered, {{"/m/x/Word - Artist.mp3", {"", "Artist", "Word", "x", ""}}});
}

TEST(ParseNameByScheme, ControlCharactersAndOddNamesDoNotBreakIt) {
  const Options o;
  for (const char* p : {"", "/", "/.mp3", "/-.mp3", "/---/---.mp3", "/m/x/\n\t - \x01.mp3", "C:", "C:\\"}) {
    const SchemeFields f = ParseNameByScheme(QString::fromUtf8(p), o);
    (void)f;
  }
  const SchemeFields f = ParseNameByScheme("/m/x/Tab\there - Song.mp3", o);
  EXPECT_EQ(f.artist, "Tab\there");  // the record writer replaces control characters
}
