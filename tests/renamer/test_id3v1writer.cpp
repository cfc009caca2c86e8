// The ID3v1 writer: the 128 bytes it builds, where it puts them, what it
// refuses, and what real tag readers (TagLib, the id3v2 tool) read back.
#include "id3v1writer.h"
#include "renameengine.h"

#include "filerights.h"
#include "patience.h"
#include "renamertestsupport.h"

#include <QProcess>
#include <QStandardPaths>

#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>

#include <csignal>

#include <sys/resource.h>

using namespace quillset;
using renamertest::ProgramFolder;
using zuvtest::ReadFile;

namespace {

// Pads with NULs to the full width of a tag field. The text must not be longer than the width: it
// is never cut here, so a longer one would shift whatever is joined after it.
QByteArray field(const char* text, int width) {
  QByteArray b(text);
  return b + QByteArray(width - b.size(), '\0');
}

// The defaults let a test spell out only the fields it is about. The order of the arguments is
// that of TagTexts, which is filled by position, so the two have to change together.
TagTexts texts(const char* title, const char* artist = "Artist", const char* album = "Album",
               const char* year = "1999", const char* comment = "Comment", const char* genre = "Rock") {
  return TagTexts{QString::fromUtf8(title), QString::fromUtf8(artist), QString::fromUtf8(album),
                  QString::fromUtf8(year),  QString::fromUtf8(comment), QString::fromUtf8(genre)};
}

// Takes the last 128 bytes whether or not they are a tag, so it means something only after a write
// that succeeded or on a fixture known to carry one.
QByteArray lastTag(const QString& path) { return ReadFile(path).right(kTagSize); }

// When present is false the other members keep their empty or zero defaults and say nothing about
// the file.
struct TagLibView {
  bool present = false;
  QString title, artist, album, comment, genre;
  unsigned year = 0, genreNumber = 0;
};
TagLibView readWithTagLib(const QString& path) {
  TagLibView v;
  // The false switches off the reading of audio properties, which these checks do not need.
  TagLib::MPEG::File f(QFile::encodeName(path).constData(), false);
  if (!f.isValid() || !f.hasID3v1Tag()) return v;
  // The tag belongs to f and dies with it, so its values are copied into v before the return.
  TagLib::ID3v1::Tag* t = f.ID3v1Tag();
  const auto q = [](const TagLib::String& s) { return QString::fromStdWString(s.toWString()); };
  v.present = true;
  v.title = q(t->title());
  v.artist = q(t->artist());
  v.album = q(t->album());
  v.comment = q(t->comment());
  v.genre = q(t->genre());
  v.year = t->year();
  v.genreNumber = t->genreNumber();
  return v;
}

// "id3v2 -l": the fixed-width listing of the ID3v1 tag.
struct ToolView {
  QString title, artist, album, year, genre, comment;
};
// Gives false when the tool does not finish in time or when its output has neither a title nor an
// album line, so callers assert on it before they look at the fields.
bool readWithId3v2Tool(const QString& path, ToolView& v) {
  QProcess p;
  p.start(QStringLiteral("id3v2"), {QStringLiteral("-l"), path});
  if (!p.waitForFinished(zuvtest::kPatienceMs)) return false;
  const QStringList lines = QString::fromLatin1(p.readAllStandardOutput()).split(u'\n');
  for (const QString& l : lines) {
    if (l.startsWith(QLatin1String("Title  : "))) {
      // "Title  : " is 9 characters long and the value fills the next 30 columns. The artist
      // follows on the same line, so without the width limit it would end up in the title.
      v.title = l.mid(9, 30).trimmed();
      v.artist = l.section(QStringLiteral("Artist: "), 1).trimmed();
    } else if (l.startsWith(QLatin1String("Album  : "))) {
      v.album = l.mid(9, 30).trimmed();
      // The year ends at the comma that leads on to the genre, so the text after "Year: " is cut
      // there.
      v.year = l.section(QStringLiteral("Year: "), 1).section(u',', 0, 0).trimmed();
      v.genre = l.section(QStringLiteral("Genre: "), 1).trimmed();
    } else if (l.startsWith(QLatin1String("Comment: "))) {
      v.comment = l.mid(9, 30).trimmed();
    }
  }
  // isNull, not isEmpty: a line that was found but holds only blanks still counts as read. The
  // test that empties a tag relies on this.
  return !v.title.isNull() || !v.album.isNull();
}

// Lets the tests leave out the checks that need the tool on machines without it.
bool haveId3v2Tool() { return !QStandardPaths::findExecutable(QStringLiteral("id3v2")).isEmpty(); }

}  // namespace

// Text that is too long loses enough to make room for three dots inside the width: 31 characters
// become 27 plus "...", and "19999" in 4 bytes becomes "1...". A character outside Latin-1 becomes
// one '?', even when it takes two UTF-16 units as the emoji does, and tabs and line feeds become
// '_'.
TEST(FitTagField, WidthsAndCharacters) {
  const struct {
    QString text;
    int width;
    QByteArray out;
  } cases[] = {
      {QStringLiteral("Hello"), 30, field("Hello", 30)},
      {QString(30, u'x'), 30, QByteArray(30, 'x')},
      {QString(31, u'x'), 30, QByteArray(27, 'x') + "..."},
      {QStringLiteral("19999"), 4, "1..."},
      {QStringLiteral("1999"), 4, "1999"},
      {QString(), 4, QByteArray(4, '\0')},
      {QStringLiteral("\u00c4rger \u20ac"), 10, QByteArray("\xc4rger ?") + QByteArray(3, '\0')},
      {QStringLiteral("a\U0001F600b"), 4, QByteArray("a?b") + QByteArray(1, '\0')},
      {QStringLiteral("a\tb\nc"), 5, "a_b_c"},
  };
  for (const auto& c : cases) EXPECT_EQ(FitTagField(c.text, c.width), c.out) << c.text.toStdString();
}

// Names must match the catalog's spelling and case: "Rock" is 17, but "rock" and "Thrash Metal"
// fall to 0, the same number as "Blues". Numeric text is rounded with halves going to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4. Empty text and "<unknown>" give 255, the value for no
// genre, and a number outside 0 to 255 gives -1.
TEST(GenreNumber, CatalogNamesNumbersAndFailures) {
  const struct {
    const char* text;
    int number;
  } cases[] = {
      {"Trash Metal", 144}, {"Christian Gansta", 136}, {"Alt. Rock", 40}, {"A Capella", 123}, {"Blues", 0},
      {"Rock", 17},         {"rock", 0},               {"Thrash Metal", 0}, {"17", 17},       {"<unknown>", 255},
      {"", 255},            {"255", 255},              {"2.5", 2},        {"3.5", 4},         {"300", -1},
      {"-1", -1},           {"1e9", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(GenreNumber(QString::fromUtf8(c.text)), c.number) << c.text;
}

TEST(BuildId3v1Tag, WholeTagFromTextsAndOptions) {
  QByteArray tag;
  // The empty first argument stands for a file without an old tag.
  ASSERT_TRUE(BuildId3v1Tag(QByteArray(), texts("Hello"), TagOptions(), tag));
  // The widths add up to the whole tag: 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128.
  EXPECT_EQ(tag, QByteArray("TAG") + field("Hello", 30) + field("Artist", 30) + field("Album", 30) + "1999" +
                     field("Comment", 30) + char(17));

  // Each old value differs from the new ones, so the result shows where every field came from.
  QByteArray old = QByteArray("TAG") + field("Old Song", 30) + field("Old Artist", 30) + field("Old Album", 30) +
                   "1980" + field("Old Comment", 30) + char(9);
  TagOptions keep;
  keep.overwriteEmpty = false;
  // Texts of blanks only count as empty, just like "", so the title and the genre keep their old
  // values and the album alone changes.
  ASSERT_TRUE(BuildId3v1Tag(old, texts("  ", "", "New Album", "", "", " "), keep, tag));
  EXPECT_EQ(tag, QByteArray("TAG") + field("Old Song", 30) + field("Old Artist", 30) + field("New Album", 30) + "1980" +
                     field("Old Comment", 30) + char(9));

  // Overwriting with empty values; fields switched off are NULs, genre 255.
  TagOptions some;
  some.comment = false;
  some.genre = false;
  // A field switched off is cleared whatever else there is: neither the new "x" and "Rock" nor the
  // old comment and genre get through.
  ASSERT_TRUE(BuildId3v1Tag(old, texts("", "", "", "", "x", "Rock"), some, tag));
  // Three texts of 30, the year's 4 and the comment's 30 make 124 NULs between the marker and the
  // genre byte.
  EXPECT_EQ(tag, QByteArray("TAG") + QByteArray(30 * 3 + 4 + 30, '\0') + char(255));

  // Without an old tag an empty value is written as it is.
  ASSERT_TRUE(BuildId3v1Tag(QByteArray(), texts(""), keep, tag));
  // The option to keep old values has nothing to fall back on here, so the title is all NULs.
  EXPECT_EQ(tag.mid(3, 30), QByteArray(30, '\0'));

  // Genre "300" has no byte value, and that one field makes the whole build fail.
  EXPECT_FALSE(BuildId3v1Tag(old, texts("x", "", "", "", "", "300"), TagOptions(), tag));
}

class TagFileTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so every test works in a ProgramFolder
  // of its own.
  ProgramFolder folder;
};

TEST_F(TagFileTest, NewTagIsAppendedAndReadBackByRealTools) {
  // This recording has no ID3v1 tag, so the writer has to append one; cbr128_44100_joint.mp3 is
  // the fixture used where an old tag is wanted.
  const QString p = folder.copyFixture("cbr192_44100_dual.mp3", "new.mp3");
  const QByteArray before = ReadFile(p);
  ASSERT_EQ(WriteId3v1TagFile(p, texts("Hello", "Night Owls", "First Light", "2001", "live take", "Trash Metal"),
                              TagOptions()),
            TagWriteResult::Written);
  const QByteArray after = ReadFile(p);
  ASSERT_EQ(after.size(), before.size() + kTagSize);
  // The audio in front of the new tag has to stay the same byte for byte.
  EXPECT_EQ(after.left(before.size()), before);
  EXPECT_EQ(after.right(kTagSize), QByteArray("TAG") + field("Hello", 30) + field("Night Owls", 30) +
                                       field("First Light", 30) + "2001" + field("live take", 30) + char(144));

  const TagLibView t = readWithTagLib(p);
  ASSERT_TRUE(t.present);
  EXPECT_EQ(t.title, "Hello");
  EXPECT_EQ(t.artist, "Night Owls");
  EXPECT_EQ(t.album, "First Light");
  EXPECT_EQ(t.year, 2001u);
  EXPECT_EQ(t.comment, "live take");
  EXPECT_EQ(t.genreNumber, 144u);

  // The skip comes after the TagLib checks so that those run on every machine.
  if (!haveId3v2Tool()) GTEST_SKIP() << "id3v2 is not installed";
  ToolView v;
  ASSERT_TRUE(readWithId3v2Tool(p, v));
  EXPECT_EQ(v.title, "Hello");
  EXPECT_EQ(v.artist, "Night Owls");
  EXPECT_EQ(v.album, "First Light");
  EXPECT_EQ(v.year, "2001");
  EXPECT_EQ(v.comment, "live take");
  // Only the number is compared, as the name printed before it is the tool's own and need not
  // match the catalog's spelling "Trash Metal".
  EXPECT_TRUE(v.genre.endsWith(QLatin1String("(144)"))) << v.genre.toStdString();
}

TEST_F(TagFileTest, SecondTagIsWrittenInPlace) {
  const QString p = folder.copyFixture("cbr192_44100_dual.mp3", "twice.mp3");
  ASSERT_EQ(WriteId3v1TagFile(p, texts("One"), TagOptions()), TagWriteResult::Written);
  // Measured after the first write, so it already includes the tag; a second tag appended instead
  // of written over the first would add another 128 bytes.
  const qint64 size = QFileInfo(p).size();
  const QByteArray audio = ReadFile(p).left(size - kTagSize);
  ASSERT_EQ(WriteId3v1TagFile(p, texts("Two", "B", "C", "2002", "D", "Blues"), TagOptions()), TagWriteResult::Written);
  EXPECT_EQ(QFileInfo(p).size(), size);
  EXPECT_EQ(ReadFile(p).left(size - kTagSize), audio);
  EXPECT_EQ(readWithTagLib(p).title, "Two");
  // 0 is a real genre, "Blues", and must not be mistaken for the 255 of an unset one.
  EXPECT_EQ(readWithTagLib(p).genreNumber, 0u);
}

TEST_F(TagFileTest, ExistingTagKeepsOldFieldsOrIsOverwritten) {
  // The fixture carries "Evening" / "Some Band" / "Some Album" / 1999 / Rock.
  const QString p = folder.copyFixture("cbr128_44100_joint.mp3", "old.mp3");
  // Kept as raw bytes, so that preserved fields can be compared with their padding and not just as
  // text.
  const QByteArray oldTag = lastTag(p);
  const qint64 size = QFileInfo(p).size();
  TagOptions keep;
  keep.overwriteEmpty = false;
  ASSERT_EQ(WriteId3v1TagFile(p, texts("", "New Band", "", "", "", ""), keep), TagWriteResult::Written);
  EXPECT_EQ(QFileInfo(p).size(), size);
  QByteArray tag = lastTag(p);
  // Offsets in the tag: title 3, artist 33, album 63, year 93, comment 97, genre 127.
  EXPECT_EQ(tag.mid(3, 30), oldTag.mid(3, 30));  // the title, first byte too
  EXPECT_EQ(tag.mid(33, 30), field("New Band", 30));
  // 64 bytes from the album on cover album, year and comment together (30 + 4 + 30).
  EXPECT_EQ(tag.mid(63, 64), oldTag.mid(63, 64));
  EXPECT_EQ(tag.at(127), oldTag.at(127));
  TagLibView t = readWithTagLib(p);
  EXPECT_EQ(t.title, "Evening");
  EXPECT_EQ(t.artist, "New Band");
  EXPECT_EQ(t.genreNumber, 17u);

  // Overwrite with empty texts: NULs and no genre.
  ASSERT_EQ(WriteId3v1TagFile(p, texts("", "", "", "", "", ""), TagOptions()), TagWriteResult::Written);
  tag = lastTag(p);
  EXPECT_EQ(tag, QByteArray("TAG") + QByteArray(124, '\0') + char(255));
  t = readWithTagLib(p);
  // A tag without any text is still a tag: the marker stays, and the file does not shrink.
  EXPECT_TRUE(t.present);
  EXPECT_EQ(t.title, "");
  if (haveId3v2Tool()) {
    ToolView v;
    ASSERT_TRUE(readWithId3v2Tool(p, v));
    EXPECT_EQ(v.title, "");
    EXPECT_EQ(v.artist, "");
  }
}

TEST_F(TagFileTest, SwitchedOffFieldsAndGenre) {
  const QString p = folder.copyFixture("cbr128_44100_joint.mp3", "off.mp3");
  TagOptions o;
  o.genre = false;
  o.comment = false;
  ASSERT_EQ(WriteId3v1TagFile(p, texts("T", "A", "B", "2000", "C", "Rock"), o), TagWriteResult::Written);
  const QByteArray tag = lastTag(p);
  EXPECT_EQ(tag.mid(97, 30), QByteArray(30, '\0'));
  // Where char is signed the byte reads as -1, so it is cast before it is compared with 255.
  EXPECT_EQ(quint8(tag.at(127)), 255);
  EXPECT_EQ(readWithTagLib(p).comment, "");
}

TEST_F(TagFileTest, LeaveExistingTagUntouched) {
  const QString p = folder.copyFixture("cbr128_44100_joint.mp3", "keep.mp3");
  const QByteArray before = ReadFile(p);
  TagOptions o;
  // This goes before every other option: the new title is not merged in, and the result is a value
  // of its own rather than Written.
  o.leaveExisting = true;
  EXPECT_EQ(WriteId3v1TagFile(p, texts("Other"), o), TagWriteResult::LeftUntouched);
  EXPECT_EQ(ReadFile(p), before);
  // Without a tag the option does not hold anything back.
  const QString q = folder.copyFixture("cbr192_44100_dual.mp3", "none.mp3");
  EXPECT_EQ(WriteId3v1TagFile(q, texts("Other"), o), TagWriteResult::Written);
}

TEST_F(TagFileTest, LowerCaseMarkerCountsAsTag) {
  QByteArray bytes = ReadFile(renamertest::Fixture("cbr128_44100_joint.mp3"));
  // The marker is the first three of the last 128 bytes.
  bytes[bytes.size() - 128] = 't';
  bytes[bytes.size() - 127] = 'a';
  bytes[bytes.size() - 126] = 'g';
  const QString p = folder.mediaFile("lower.mp3", bytes);
  ASSERT_EQ(WriteId3v1TagFile(p, texts("X"), TagOptions()), TagWriteResult::Written);
  EXPECT_EQ(QFileInfo(p).size(), bytes.size());
  // The marker is put back in capitals and the title starts right behind it. With the unchanged
  // size this shows that the old tag was replaced and no second one added.
  EXPECT_EQ(lastTag(p).left(4), "TAGX");
}

TEST_F(TagFileTest, FileBehindAnId3v2TagGetsItsTag) {
  QByteArray bytes = ReadFile(renamertest::Fixture("id3v2_cbr160_44100_joint.mp3"));
  // Without the cut the file would end in an ID3v1 tag, and the writer would replace that instead
  // of appending.
  bytes.chop(kTagSize);  // only the ID3v2 tag is left
  const QString p = folder.mediaFile("v2only.mp3", bytes);
  ASSERT_EQ(WriteId3v1TagFile(p, texts("Behind"), TagOptions()), TagWriteResult::Written);
  EXPECT_EQ(QFileInfo(p).size(), bytes.size() + kTagSize);
  EXPECT_EQ(readWithTagLib(p).title, "Behind");
}

// Nothing is written when the tag cannot be built whole, or when the file
// is no MPEG audio file whatever its name says.
TEST_F(TagFileTest, RefusalsLeaveTheFileAsItWas) {
  // The two genre rows cover a file without and a file with an old tag, so both appending and
  // replacing must stop before the first byte is written. "tagonly.mp3" is exactly 128 bytes, a
  // tag with no audio before it. The "ID3" header is given with its length of 10 because it holds
  // NULs, at which a plain C string would end.
  const struct {
    const char* name;
    QByteArray bytes;
    const char* genre;
    TagWriteResult result;
  } cases[] = {
      {"genre-new.mp3", ReadFile(renamertest::Fixture("cbr192_44100_dual.mp3")), "300", TagWriteResult::Failed},
      {"genre-old.mp3", ReadFile(renamertest::Fixture("cbr128_44100_joint.mp3")), "-7", TagWriteResult::Failed},
      {"text.mp3", QByteArray("just some text, not audio at all\n").repeated(10), "Rock", TagWriteResult::NotMpeg},
      {"empty.mp3", QByteArray(), "Rock", TagWriteResult::NotMpeg},
      {"tagonly.mp3", QByteArray("TAG") + QByteArray(125, 'x'), "Rock", TagWriteResult::NotMpeg},
      {"zeros.mp3", QByteArray(4096, '\0'), "Rock", TagWriteResult::NotMpeg},
      {"broken-v2.mp3", QByteArray("ID3\x03\x00\x00\x00\x00\x00\x20", 10) + QByteArray(64, 'z'), "Rock",
       TagWriteResult::NotMpeg},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString p = folder.mediaFile(QString::fromLatin1(c.name), c.bytes);
    QString error;
    EXPECT_EQ(WriteId3v1TagFile(p, texts("New", "A", "B", "2000", "C", c.genre), TagOptions(), &error), c.result);
    // The result alone would not show a partial write, so the whole content is compared.
    EXPECT_EQ(ReadFile(p), c.bytes);
  }
  // A file that cannot be found is Failed, not NotMpeg, and the error argument may be left out.
  EXPECT_EQ(WriteId3v1TagFile(folder.media("missing.mp3"), texts("x"), TagOptions()), TagWriteResult::Failed);
}

TEST_F(TagFileTest, AppendCutShortLeavesTheOldLength) {
  const QString p = folder.copyFixture("cbr192_44100_dual.mp3", "full.mp3");
  const QByteArray before = ReadFile(p);
  // A file size limit at the present size: the append fails part-way.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with an error that the writer can handle.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit lim = old;
  // Leaves room for 10 of the tag's 128 bytes, so the writer has to take back a started append and
  // not merely report a refused one.
  lim.rlim_cur = rlim_t(before.size() + 10);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
  QString error;
  const TagWriteResult r = WriteId3v1TagFile(p, texts("Hello"), TagOptions(), &error);
  // The limit holds for the whole process, so it is lifted before any check can write output or
  // leave the test.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(r, TagWriteResult::Failed);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(ReadFile(p), before);
}

TEST_F(TagFileTest, ReadOnlyFileIsAGeneralError) {
  const QString p = folder.copyFixture("cbr192_44100_dual.mp3", "ro.mp3");
  const QByteArray before = ReadFile(p);
  // Reading stays allowed, so the failure comes from the writing and not from a file that cannot
  // be examined.
  ASSERT_TRUE(QFile::setPermissions(p, QFileDevice::ReadOwner));
  {
    // The guard lives only inside this block; the final comparison runs after it is gone.
    zuvtest::WithoutFileRights asEverybody;  // root, too, is refused the write
    ASSERT_TRUE(asEverybody.ok());
    QString error;
    EXPECT_EQ(WriteId3v1TagFile(p, texts("x"), TagOptions(), &error), TagWriteResult::Failed);
    EXPECT_FALSE(error.isEmpty());
  }
  EXPECT_EQ(ReadFile(p), before);
}

TEST_F(TagFileTest, LatinOneTextReadBack) {
  const QString p = folder.copyFixture("cbr192_44100_dual.mp3", "latin.mp3");
  ASSERT_EQ(WriteId3v1TagFile(p, TagTexts{QStringLiteral("\u00c4rger \u00fcber \u20ac"), QStringLiteral("Caf\u00e9"),
                                          QString(), QString(), QString(), QString()},
                              TagOptions()),
            TagWriteResult::Written);
  const TagLibView t = readWithTagLib(p);
  // The umlauts have a Latin-1 byte and come back unchanged. The euro sign has none and comes back
  // as '?'.
  EXPECT_EQ(t.title, QStringLiteral("\u00c4rger \u00fcber ?"));
  EXPECT_EQ(t.artist, QStringLiteral("Caf\u00e9"));
}

// The engine's tagging pass: which files, which texts, which log lines.
class TaggingPass : public ::testing::Test {
 protected:
  // Gives the entry texts that each need some clean-up, so a tag written from the raw texts would
  // not pass. The log callback collects the lines in order, which lets the tests compare the whole
  // list and notice a surplus line too.
  void SetUp() override {
    engine.setLog([this](const QString& t) { log << t; });
    CleanUpSwitches& s = engine.options.cleanUps;
    s.capitalsMode = 2;
    s.dashes = s.spaces = s.brackets = s.underscoreIsBlank = s.noUnderscores = true;
    engine.startRun();
    engine.entry.title = QStringLiteral("rain song (  )");
    engine.entry.artist = QStringLiteral("the_night  owls");
    engine.entry.album = QStringLiteral("- first light -");
    engine.entry.year = QStringLiteral("2001");
    engine.entry.comment = QStringLiteral("live");
    engine.entry.genre = QStringLiteral("Trash Metal");
    engine.entry.track = QStringLiteral("7");
  }
  ProgramFolder folder;
  RenameEngine engine;
  QStringList log;
};

TEST_F(TaggingPass, CapitalsAndCleanUpsReachTheTag) {
  // The mixed case of the extension is intended: ".Mp3" has to be accepted like ".mp3".
  const QString p = folder.copyFixture("cbr192_44100_dual.mp3", "song.Mp3");
  engine.ProcessFile(p, true);
  EXPECT_EQ(log, QStringList{QStringLiteral("ID3-Tagging OK: \"") + p + "\""});
  EXPECT_EQ(engine.TaggedCount, 1);
  const TagLibView t = readWithTagLib(p);
  // The emptied brackets leave a blank at the end, which goes as well, and then "rain song" gets
  // its capitals.
  EXPECT_EQ(t.title, "Rain Song");
  EXPECT_EQ(t.artist, "The Night Owls");
  EXPECT_EQ(t.album, "First Light");
  EXPECT_EQ(t.comment, "Live");
  // The genre must still match the catalog name after the clean-ups, or it would not come out as
  // 144.
  EXPECT_EQ(t.genreNumber, 144u);
}

TEST_F(TaggingPass, OnlyMp3NamesAndExistingFiles) {
  // The content is a valid recording, so only the name can be the reason for passing it over, and
  // that happens without a log line. A missing .mp3 file, by contrast, is reported.
  const QString mp2 = folder.copyFixture("cbr192_44100_dual.mp3", "song.mp2");
  const QByteArray before = ReadFile(mp2);
  engine.ProcessFile(mp2, true);
  EXPECT_TRUE(log.isEmpty());
  EXPECT_EQ(ReadFile(mp2), before);
  engine.ProcessFile(folder.media("gone.mp3"), true);
  EXPECT_EQ(log, QStringList{QStringLiteral("! - Unable To ID3-Tag \"") + folder.media("gone.mp3") +
                             "\" : File Not Found / Not Accessable!"});
  EXPECT_EQ(engine.TaggedCount, 0);
}

TEST_F(TaggingPass, FailuresAndKeptTagsAreNotCounted) {
  const QString fake = folder.mediaFile("fake.mp3", "not audio");
  engine.ProcessFile(fake, true);
  const QString tagged = folder.copyFixture("cbr128_44100_joint.mp3", "tagged.mp3");
  // A genre without a byte value fails in the writer and is logged as a general error.
  engine.entry.genre = QStringLiteral("300");
  const QByteArray before = ReadFile(tagged);
  engine.ProcessFile(tagged, true);
  EXPECT_EQ(ReadFile(tagged), before);
  engine.entry.genre = QStringLiteral("Rock");
  // A kept tag is logged as OK although nothing was written, so the log and TaggedCount differ on
  // purpose here.
  engine.options.tag.leaveExisting = true;
  engine.ProcessFile(tagged, true);
  EXPECT_EQ(ReadFile(tagged), before);
  // A track no byte can hold ends the tagging of the file without a word.
  engine.options.tag.leaveExisting = false;
  engine.entry.track = QStringLiteral("300");
  engine.ProcessFile(tagged, true);
  EXPECT_EQ(ReadFile(tagged), before);
  // Four calls give three lines: wrong content, bad genre and kept tag. The track of 300 adds
  // none.
  EXPECT_EQ(log, (QStringList{QStringLiteral("! - Unable To ID3-Tag \"") + fake + "\" : Not An MPEG Audio File!",
                              QStringLiteral("! - Unable To ID3-Tag \"") + tagged + "\" : General Error!",
                              QStringLiteral("ID3-Tagging OK: \"") + tagged + "\""}));
  EXPECT_EQ(engine.TaggedCount, 0);
}
