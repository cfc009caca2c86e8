/*
 * Checks how ID3v1 tags are read, from single values up to whole files. The first tests describe a
 * tag in TagFields, let tagBlock lay it out as a 128-byte block and pass that to ParseId3v1Tag;
 * the year and genre helpers are also called directly. The Id3v1File tests write such blocks to a
 * temporary directory and use ReadId3v1Tag, whose result tells whether the file could be read,
 * while present tells whether it had a tag. The last test reads MP3 files from the test data.
 */
#include "scanning/id3v1.h"

#include "testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zuv;

namespace {

// A tag block: fields are padded with NUL bytes unless given in full.
struct TagFields {
  QByteArray marker = "TAG";
  QByteArray title, artist, album, year, comment;
  int track = 0;
  int genre = 0;
};

// Cuts a longer value to width and fills a shorter one with NULs, so the fields behind it stay at
// their offsets.
QByteArray field(const QByteArray& v, int width) {
  QByteArray f = v.left(width);
  f.append(width - f.size(), '\0');
  return f;
}

// The sizes add up to 3 + 3 * 30 + 4 + 29 + 1 + 1 = 128 bytes. The comment has 29 bytes because
// the track number takes the one before the genre.
QByteArray tagBlock(const TagFields& s) {
  QByteArray t = field(s.marker, 3) + field(s.title, 30) + field(s.artist, 30) + field(s.album, 30) +
                 field(s.year, 4) + field(s.comment, 29);
  t.append(char(s.track));
  t.append(char(s.genre));
  return t;
}

QString dataFile(const char* name) { return QStringLiteral(ZUV_TEST_DATA "/mp3/") + QLatin1String(name); }

}  // namespace

TEST(Id3v1Text, FieldsEndAtNulLoseBlanksAndControlCharacters) {
  // The value with a NUL inside needs its length, 5 + 1 + 7 = 13: built from the bare literal it
  // would end at the NUL and the garbage would not reach the parser.
  struct Case {
    QByteArray bytes;
    QString expected;
  } cases[] = {
      {"Title", "Title"},
      {QByteArray("Title") + QByteArray(25, ' '), "Title"},        // blank padding
      {"  Title  ", "Title"},
      {QByteArray("Title\0garbage", 13), "Title"},                   // text after the NUL is not part of it
      {QByteArray(30, '\0'), ""},
      {QByteArray(30, ' '), ""},
      {"Line\nbreak\x01sep", "Line_break_sep"},                     // never reaches a record as is
      {"Caf\xe9", QString::fromUtf8("Caf\xc3\xa9")},                 // ISO-8859-1
      {"A Title That Fills All 30 Byte", "A Title That Fills All 30 Byte"},
  };
  for (const Case& c : cases) {
    TagFields s;
    s.title = c.bytes;
    s.artist = c.bytes;
    s.comment = c.bytes.left(29);
    const Id3v1Tag t = ParseId3v1Tag(tagBlock(s));
    ASSERT_TRUE(t.present);
    EXPECT_EQ(t.title, c.expected) << c.bytes.toHex().constData();
    EXPECT_EQ(t.artist, c.expected) << c.bytes.toHex().constData();
    // The comment field is one byte shorter, so the 30-character case must come back without its
    // last letter; the other texts are too short for left(29) to change them.
    EXPECT_EQ(t.comment, c.expected.left(29)) << c.bytes.toHex().constData();
  }
}

TEST(Id3v1Text, MarkerIsCaseInsensitiveAndRequired) {
  for (const char* m : {"TAG", "tag", "Tag"}) {
    TagFields s;
    s.marker = m;
    s.title = "x";
    EXPECT_TRUE(ParseId3v1Tag(tagBlock(s)).present) << m;
  }
  TagFields s;
  s.marker = "TAH";
  s.title = "x";
  const Id3v1Tag t = ParseId3v1Tag(tagBlock(s));
  EXPECT_FALSE(t.present);
  EXPECT_TRUE(t.title.isEmpty());
  // The genre byte is 0 here, which a real tag reports as "0". Empty means that a rejected block
  // gives no genre at all.
  EXPECT_TRUE(t.genreNumber.isEmpty());
  // Anything but a whole block is no tag either.
  EXPECT_FALSE(ParseId3v1Tag(tagBlock(TagFields()).left(127)).present);
  EXPECT_FALSE(ParseId3v1Tag(QByteArrayView()).present);
}

// Two digits get a century, with the border between 20 (2020) and 21 (1921); 10 becomes 2010, but
// 05 stays 5. An exponent is part of the number, so 1e3 is 1000, while 9e9 is too large and gives
// 0.
TEST(Id3v1Year, TwoDigitYearsAreWidenedAndNonsenseIsZero) {
  struct Case {
    QByteArray bytes;
    int year;
  } cases[] = {
      {QByteArray("99\0\0", 4), 1999}, {"20", 2020}, {"21", 1921}, {"10", 2010}, {"05", 5},
      {"2003", 2003},                  {QByteArray(4, '\0'), 0},  {"    ", 0},  {"abcd", 0},
      {"19x9", 19 + 2000},             // digits up to the first other character: "19" widens
      {" 1 9", 2019},                  // blanks inside are skipped
      {"9e99", 0},                     // far past 16 bits: no year, no failure
      {"9e9 ", 0},
      {"-5", 0},
      {"1e3", 1000},
  };
  for (const Case& c : cases) EXPECT_EQ(Id3v1Year(c.bytes), c.year) << c.bytes.toHex().constData();
}

// The edges of both ranges: track 30 is kept and 31 becomes 0, genre 115 is kept and 116 becomes
// "<unknown>".
TEST(Id3v1Numbers, TrackAndGenreBytes) {
  struct Case {
    int track, genre;
    int expectedTrack;
    QString expectedGenre;
  } cases[] = {
      {30, 0, 30, "0"}, {31, 115, 0, "115"}, {0, 116, 0, "<unknown>"}, {1, 255, 1, "<unknown>"}, {255, 17, 0, "17"},
  };
  for (const Case& c : cases) {
    TagFields s;
    s.track = c.track;
    s.genre = c.genre;
    const Id3v1Tag t = ParseId3v1Tag(tagBlock(s));
    EXPECT_EQ(t.track, c.expectedTrack) << c.track;
    EXPECT_EQ(t.genreNumber, c.expectedGenre) << c.genre;
  }
}

// GenreName takes the number as text, GenreText as an int, and they differ where there is no name:
// for 119 and 145 the first gives an empty string, the second "<unknown>".
TEST(Genres, NamesForEntriesAndForThePreview) {
  struct Case {
    QString number;
    QString name;
  } names[] = {
      {"0", "Blues"},         {"17", "Rock"},         {"40", "Alt. Rock"},        {"59", "Gangsta Rap"},
      {"81", "Folk/Rock"},    {"84", "Fast-Fusion"},  {"115", "Folklore"},        {"118", "Rhythmic Soul"},
      {"119", ""},            {"120", "Duet"},        {"123", "A Capella"},       {"136", "Christian Gansta"},
      {"140", ""},            {"141", "Christian Rock"}, {"144", "Trash Metal"},   {"145", ""},
      {"-1", ""},             {"1.5", ""},            {"<unknown>", "<unknown>"}, {"", "<unknown>"},
  };
  for (const Case& c : names) EXPECT_EQ(GenreName(c.number), c.name) << c.number.toStdString();

  EXPECT_EQ(GenreText(0), "<unknown>");
  EXPECT_EQ(GenreText(1), "Classic Rock");
  EXPECT_EQ(GenreText(119), "<unknown>");
  EXPECT_EQ(GenreText(144), "Trash Metal");
  EXPECT_EQ(GenreText(145), "<unknown>");
  EXPECT_EQ(GenreText(-3), "<unknown>");
}

class Id3v1File : public ::testing::Test {
 protected:
  QString write(const char* name, const QByteArray& bytes) {
    const QString p = dir.filePath(QLatin1String(name));
    zuvtest::WriteFile(p, bytes);
    return p;
  }
  QTemporaryDir dir;
};

TEST_F(Id3v1File, OnlyFilesLongerThanATagAreLookedAt) {
  TagFields s;
  s.title = "Found";
  Id3v1Tag t;
  // Exactly 128 bytes: the whole file would be the tag, which is not looked for.
  ASSERT_TRUE(ReadId3v1Tag(write("exact.mp3", tagBlock(s)), t));
  EXPECT_FALSE(t.present);
  ASSERT_TRUE(ReadId3v1Tag(write("short.mp3", "TAG"), t));
  EXPECT_FALSE(t.present);
  ASSERT_TRUE(ReadId3v1Tag(write("empty.mp3", QByteArray()), t));
  EXPECT_FALSE(t.present);
  // One byte in front makes 129, the smallest size at which a tag is looked for.
  ASSERT_TRUE(ReadId3v1Tag(write("one-more.mp3", "x" + tagBlock(s)), t));
  EXPECT_TRUE(t.present);
  EXPECT_EQ(t.title, "Found");
}

// Both reads fill the same t. The second must clear the title and genre of the first, or an
// untagged file would show the data of the one before it.
TEST_F(Id3v1File, AFileWithoutTagAfterATaggedOneHasNone) {
  TagFields s;
  s.title = "First";
  s.genre = 3;
  Id3v1Tag t;
  ASSERT_TRUE(ReadId3v1Tag(write("a.mp3", QByteArray(500, 'a') + tagBlock(s)), t));
  ASSERT_TRUE(t.present);
  ASSERT_TRUE(ReadId3v1Tag(write("b.mp3", QByteArray(500, 'b')), t));
  EXPECT_FALSE(t.present);
  EXPECT_TRUE(t.title.isEmpty());
  EXPECT_TRUE(t.genreNumber.isEmpty());
}

TEST_F(Id3v1File, GarbageBehindTheMarkerIsReadWithoutHarm) {
  QByteArray garbage(125, '\0');
  // The step 37 is odd, so the 125 bytes all differ: 11, 48, 85 and so on. None is NUL, which
  // would first come at i = 145, so no text field ends early. Byte 123 is the track and holds 210,
  // far above the limit of 30.
  for (int i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 37 + 11) & 0xFF);
  Id3v1Tag t;
  ASSERT_TRUE(ReadId3v1Tag(write("garbage.mp3", QByteArray(300, '\xff') + "TAG" + garbage), t));
  EXPECT_TRUE(t.present);
  for (const QString& f : {t.title, t.artist, t.album, t.comment})
    for (QChar c : f) EXPECT_GE(c.unicode(), 32);
  EXPECT_GE(t.track, 0);
  EXPECT_LE(t.track, 30);
}

TEST_F(Id3v1File, UnreadableFilesFailWithTheSystemsReason) {
  Id3v1Tag t;
  int err = 0;
  EXPECT_FALSE(ReadId3v1Tag(dir.filePath("missing.mp3"), t, &err));
  EXPECT_EQ(err, ENOENT);
  err = 0;
  EXPECT_FALSE(ReadId3v1Tag(dir.path(), t, &err));
  EXPECT_EQ(err, EISDIR);
}

// The fixtures were tagged by id3v2 (see tests/data/mp3/make_fixtures.sh):
// the reader must report what the tag writer was told.
TEST(Id3v1Fixtures, ReportWhatTheTagWriterWrote) {
  struct Case {
    const char* file;
    bool present;
    QString title, artist, album, comment;
    int year, track;
    QString genre;
  } cases[] = {
      {"cbr128_44100_joint.mp3", true, "Evening", "Some Band", "Some Album", "first take", 1999, 7, "17"},
      {"cbr320_48000_stereo.mp3", true, "A Title That Fills All 30 Byte", "Artist", "", "", 2003, 30, "115"},
      {"cbr48_16000_mono.mp3", true, "Low Rate", "Mono Voice", "", "", 5, 0, "101"},
      {"id3v2_cbr160_44100_joint.mp3", true, "Tagged Twice", "Front Tag", "Both Tags", "", 2010, 3, "8"},
      {"cbr192_44100_dual.mp3", false, "", "", "", "", 0, 0, ""},
  };
  // The second file has a title of all 30 bytes, track 30 and genre 115, the highest values kept.
  // The last has no tag, so its fields must be empty or 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Id3v1Tag t;
    ASSERT_TRUE(ReadId3v1Tag(dataFile(c.file), t));
    EXPECT_EQ(t.present, c.present);
    EXPECT_EQ(t.title, c.title);
    EXPECT_EQ(t.artist, c.artist);
    EXPECT_EQ(t.album, c.album);
    EXPECT_EQ(t.comment, c.comment);
    EXPECT_EQ(t.year, c.year);
    EXPECT_EQ(t.track, c.track);
    EXPECT_EQ(t.genreNumber, c.genre);
  }
}
