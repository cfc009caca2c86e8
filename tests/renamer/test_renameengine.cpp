// The rename engine on real files in a temporary folder: names by scheme,
// the counter, collisions and names that would leave their folder.
#include "renameengine.h"
#include "saferename.h"

#include "renamertestsupport.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

using namespace quillset;
using renamertest::ProgramFolder;
using zuvtest::ReadFile;

namespace {

// Tests set the scheme, fill the entry with setEntry() and hand a path to RenameByScheme(). The
// outcome is read from three places: the names in the media folder, the log lines and what the
// engine remembers for the catalog.
class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.setLog([this](const QString& t) { log << t; });
    engine.options = RenamerOptions();
    // The options window's defaults.
    CleanUpSwitches& s = engine.options.cleanUps;
    // Mode 2 begins each word with a capital, so "band" becomes "Band" in the expected names
    // below. Mode 1 raises the first letter of the name and lowers the rest, and 0 leaves case
    // alone.
    s.capitalsMode = 2;
    s.dashes = s.spaces = s.brackets = s.underscoreIsBlank = s.noUnderscores = true;
    engine.options.trackRenumbering = true;
    // Comes after the options are set, since a run takes its starting count from them. Tests that
    // change the counter options call it again.
    engine.startRun();
  }
  void setEntry(const QString& artist, const QString& title, const QString& track = QString(),
                const QString& contentType = QStringLiteral("Audio: Album")) {
    // Starts from empty values, so year, album or track of an earlier entry cannot slip into the
    // next name.
    engine.entry = EntryValues();
    engine.entry.artist = artist;
    engine.entry.title = title;
    engine.entry.track = track;
    engine.entry.contentType = contentType;
    engine.entry.line = ("line of " + artist + "/" + title).toUtf8();
  }
  QString file(const QString& name, const QByteArray& bytes = "data") { return folder.mediaFile(name, bytes); }

  ProgramFolder folder;
  RenameEngine engine;
  QStringList log;
};

}  // namespace

TEST_F(Engine, SchemeTable) {
  // Worth knowing when changing a row: an empty field takes its separator along ("$N - $A" without
  // a track gives "Solo"), a year counts from 1201 on, and placeholders are case-sensitive.
  // Inserted text is searched again: artist "$Bob" with album "Al" gives "Alob". The extension
  // keeps its case, and a bare dot at the end stays.
  const struct {
    const char* scheme;
    const char* artist;
    const char* title;
    const char* track;
    const char* year;
    const char* album;
    int capitals;
    bool renumbering;
    const char* oldName;
    const char* newName;
  } cases[] = {
      {"$N $A - $S", "the_night owls", "rain song (  )", "07", "", "", 2, true, "x.mp3", "07 The Night Owls - Rain Song.mp3"},
      {"$N $A - $S", "the night owls", "rain song", "7", "", "", 2, false, "x.mp3", "7 The Night Owls - Rain Song.mp3"},
      {"$N $A - $S", "the night owls", "rain song", "7", "", "", 2, true, "x.mp3", "07 The Night Owls - Rain Song.mp3"},
      {"$N $A - $S", "a", "b", "12", "", "", 2, true, "x.mp3", "12 A - B.mp3"},
      {"$N - $A", "solo", "", "0", "", "", 2, true, "x.mp3", "Solo.mp3"},
      {"$N - $A", "solo", "", "", "", "", 2, true, "x.mp3", "Solo.mp3"},
      {"$A $Y", "x", "", "", "99", "", 0, true, "x.mp3", "x.mp3"},
      {"$A $Y", "x", "", "", "1200", "", 0, true, "y.mp3", "x.mp3"},
      {"$A $Y", "x", "", "", "1201", "", 0, true, "y.mp3", "x 1201.mp3"},
      {"$a - $S", "x", "song", "", "", "", 0, true, "y.mp3", "$a - song.mp3"},
      {"$A", "$Bob", "", "", "", "Al", 0, true, "y.mp3", "Alob.mp3"},
      {"$A", "new", "", "", "", "", 0, true, "track", "new"},
      {"$A", "new", "", "", "", "", 0, true, "song.", "new."},
      {"$A", "new", "", "", "", "", 0, true, "a.b.Mp3", "new.Mp3"},
      {"$A - $B", "HELLO World", "", "", "", "", 1, true, "y.mp3", "Hello world.mp3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scheme + std::string(" / ") + c.artist + " -> " + c.newName);
    ProgramFolder f;
    RenameEngine e;
    QStringList lines;
    e.setLog([&](const QString& t) { lines << t; });
    // Takes the fixture's clean-ups and then sets the three options that a row varies. Folder and
    // engine are new for each row, so neither files nor remembered renames carry over.
    e.options = engine.options;
    e.options.scheme = QString::fromUtf8(c.scheme);
    e.options.cleanUps.capitalsMode = c.capitals;
    e.options.trackRenumbering = c.renumbering;
    e.startRun();
    e.entry.artist = QString::fromUtf8(c.artist);
    e.entry.title = QString::fromUtf8(c.title);
    e.entry.track = QString::fromUtf8(c.track);
    e.entry.year = QString::fromUtf8(c.year);
    e.entry.album = QString::fromUtf8(c.album);
    // Written in small letters, unlike the type that setEntry() uses: the test for audio must not
    // depend on case.
    e.entry.contentType = QStringLiteral("audio: mp3");
    e.entry.line = "the line";
    const QString old = f.mediaFile(QString::fromUtf8(c.oldName), "payload");
    const QString result = e.RenameByScheme(old);
    EXPECT_EQ(f.mediaNames(), QStringList{QString::fromUtf8(c.newName)});
    EXPECT_EQ(result, f.media(QString::fromUtf8(c.newName)));
    EXPECT_EQ(ReadFile(f.media(QString::fromUtf8(c.newName))), "payload");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("Renaming OK: \"") + QString::fromUtf8(c.oldName) + "\" --> \"" +
                            QString::fromUtf8(c.newName) + "\"");
    ASSERT_EQ(e.RenamedCount(), 1);
    // The entry's line is remembered unchanged beside the new path. It is what identifies the
    // entry when the catalog is updated later.
    EXPECT_EQ(e.RenamedLines()[0], "the line");
    EXPECT_EQ(e.RenamedPaths()[0], f.media(QString::fromUtf8(c.newName)));
  }
}

// The counter advances once per file that reaches the placeholders, with
// the leading zeros of its level.
TEST_F(Engine, CounterLevels) {
  // The step is added before the number is given out, so start 5 with step 10 begins at 15. The
  // level is the number of digits less one: level 1 gives "01", while 100 is longer than that and
  // is not cut. A step of 0 repeats the same number.
  const struct {
    qint64 start, step;
    int level;
    const char* first;
    const char* second;
  } cases[] = {
      {0, 1, 0, "1", "2"},   {0, 1, 1, "01", "02"}, {0, 1, 2, "001", "002"}, {0, 1, 3, "0001", "0002"},
      {5, 10, 1, "15", "25"}, {98, 1, 1, "99", "100"}, {-3, 1, 1, "-2", "-1"}, {7, 0, 2, "007", "007"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    engine.options.stepStart = c.start;
    engine.options.stepSize = c.step;
    engine.options.zeroRenumberLevel = c.level;
    // Sets the counter back to the start of this row; without it the row would go on from the last
    // number of the row before.
    engine.startRun();
    EXPECT_EQ(engine.NextCounterText(), c.first);
    EXPECT_EQ(engine.NextCounterText(), c.second);
  }
  engine.options.zeroRenumberLevel = 1;
  // The zeros go between the sign and the digits here, whereas the counter above gives "-2"
  // without zeros at the same level.
  EXPECT_EQ(engine.ZeroRenumber(-5), "-05");
  engine.options.zeroRenumberLevel = 0;
  EXPECT_EQ(engine.ZeroRenumber(7), "7");
}

TEST_F(Engine, CounterRunsOnlyForFilesThatGetANewName) {
  // The counter options keep their defaults in this test, which start at 1 with three digits.
  // "One" and "Two" must get 001 and 002 although two other files are tried between them.
  engine.options.scheme = QStringLiteral("$C $A");
  const QString a = file("a.mp3"), b = file("b.txt"), c = file("c.mp3");
  setEntry("one", "");
  engine.RenameByScheme(a);
  setEntry("doc", "", "", QStringLiteral("Document: Text"));
  engine.RenameByScheme(b);  // skipped: not audio
  setEntry("gone", "");
  engine.RenameByScheme(folder.media("missing.mp3"));
  setEntry("two", "");
  engine.RenameByScheme(c);
  EXPECT_EQ(folder.mediaNames(), (QStringList{"001 One.mp3", "002 Two.mp3", "b.txt"}));
  // Lines about skipped and missing files give the full path, while those about renames give bare
  // file names. Index 0 is the successful rename of a.mp3.
  EXPECT_EQ(log[1], QStringLiteral("Renaming skipped of\"") + b + "\" : Not An Audio Entry!");
  EXPECT_EQ(log[2], QStringLiteral("! - Unable To Rename \"") + folder.media("missing.mp3") +
                        "\" : File Not Found / Not Accessable!");
  // Without a "$C" in the scheme the counter still moves per renamed file.
  engine.options.scheme = QStringLiteral("$A");
  setEntry("three", "");
  engine.RenameByScheme(folder.media("002 Two.mp3"));
  // Two numbers were used with "$C" in the scheme and this rename used a third, though its name
  // does not show it.
  EXPECT_EQ(engine.StepCounter, 3);
}

TEST_F(Engine, NonAudioEntriesAreRenamedOnlyWhenAsked) {
  engine.options.scheme = QStringLiteral("$A");
  engine.options.renameNonAudio = true;
  // The content type of the entry decides whether it is audio, not the extension of the file.
  setEntry("readme", "", "", QStringLiteral("Document: Text"));
  engine.RenameByScheme(file("r.txt"));
  EXPECT_EQ(folder.mediaNames(), QStringList{"Readme.txt"});
}

// A name never leaves its folder and never replaces another file.
TEST_F(Engine, RefusedNamesLeaveEveryFileAsItWas) {
  engine.options.scheme = QStringLiteral("$A");
  // With the clean-ups off, the artist reaches the checks exactly as written in the table.
  engine.options.cleanUps = CleanUpSwitches();
  // The log line names the reason after the names.
  const struct {
    QString artist;
    const char* oldName;
    // Null where the name is not compared, because it holds a NUL or is 300 letters long. For
    // those rows just the beginning and the reason of the log line are checked.
    const char* shown;
    QString why;
  } cases[] = {
      {QStringLiteral("a/b band"), "x.mp3", "a/b band.mp3", "the new name holds \"/\""},
      {QStringLiteral("../../escape"), "x.mp3", "../../escape.mp3", "the new name holds \"/\""},
      {QString(), "x.mp3", ".mp3", "the new name is empty"},
      {QStringLiteral("."), "noext", ".", "\".\" and \"..\" name folders, not files"},
      {QStringLiteral(".."), "noext", "..", "\".\" and \"..\" name folders, not files"},
      {QStringLiteral("nul") + QChar(0) + QStringLiteral("x"), "x.mp3", nullptr, "the new name holds a NUL character"},
      // Longer than a file name may be: the file system's own words.
      {QString(300, u'a'), "x.mp3", nullptr,
       "the file system refused: " + QString::fromLocal8Bit(std::strerror(ENAMETOOLONG))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.artist.toStdString());
    ProgramFolder f;
    const QString old = f.mediaFile(QString::fromUtf8(c.oldName), "keep me");
    log.clear();
    // The engine and the log are shared by the rows, so both are reset before the next name is
    // tried.
    engine.startRun();
    setEntry(c.artist, "");
    // An empty string is the sign that no rename took place; on success the new path comes back.
    EXPECT_EQ(engine.RenameByScheme(old), QString());
    EXPECT_EQ(f.mediaNames(), QStringList{QString::fromUtf8(c.oldName)});
    EXPECT_EQ(ReadFile(old), "keep me");
    // Looks one level above the media folder as well, where a new entry would mean that a name had
    // left its folder.
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"media", "program"}));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("! - Renaming FAILED: \"") + QString::fromUtf8(c.oldName) + "\" --> \""))
        << log[0].toStdString();
    if (c.shown) {
      EXPECT_EQ(log[0].section(QStringLiteral(" --> "), 1),
                QStringLiteral("\"%1\" : %2").arg(QString::fromUtf8(c.shown), c.why));
    }
    // Also covers the rows without a name to compare. The reason must stand at the very end, after
    // the closing quote of the new name.
    EXPECT_TRUE(log[0].endsWith(QStringLiteral("\" : ") + c.why)) << log[0].toStdString();
    EXPECT_EQ(engine.RenamedCount(), 0);
  }
}

TEST_F(Engine, TwoEntriesWithOneNameKeepBothFiles) {
  engine.options.scheme = QStringLiteral("$A - $S");
  const QString a = file("first.mp3", "first"), b = file("second.mp3", "second");
  setEntry("band", "song");
  engine.RenameByScheme(a);
  // Word capitals turn "BAND" and "SONG" into the name the first file has just been given. The
  // second file must keep its old name and content, and its entry must not be remembered.
  setEntry("BAND", "SONG");
  engine.RenameByScheme(b);
  EXPECT_EQ(folder.mediaNames(), (QStringList{"Band - Song.mp3", "second.mp3"}));
  EXPECT_EQ(ReadFile(folder.media("Band - Song.mp3")), "first");
  EXPECT_EQ(ReadFile(b), "second");
  EXPECT_EQ(log[1], QStringLiteral("! - Renaming FAILED: \"second.mp3\" --> \"Band - Song.mp3\" : another file has that name"));
  EXPECT_EQ(engine.RenamedCount(), 1);
}

// No control character (C0, DEL, C1), no line or paragraph separator and no
// invisible format character (Unicode category Cf, which can make a listing
// show another name and extension) ever reaches a new name: each becomes one
// "_", also beyond the 16-bit range. Other characters stay as they are.
TEST_F(Engine, ControlSeparatorAndFormatCharactersBecomeUnderscores) {
  engine.options.scheme = QStringLiteral("$A");
  // With the clean-ups off, what changes in these names comes from the replacement of characters
  // alone.
  engine.options.cleanUps = CleanUpSwitches();
  // The replacement works on whole characters. The two tag characters take two 16-bit units each
  // but give "__", not four underscores. The musical note is also outside the 16-bit range and
  // stays, as do accented letters, the dash and the no-break space.
  const struct {
    QString artist;
    QString name;
  } cases[] = {
      {QStringLiteral("tab\there\r"), QStringLiteral("tab_here_.mp3")},
      {QStringLiteral("esc\x1b[31m"), QStringLiteral("esc_[31m.mp3")},
      {QStringLiteral("del") + QChar(0x7f) + QStringLiteral("x"), QStringLiteral("del_x.mp3")},
      {QStringLiteral("next") + QChar(0x85) + QStringLiteral("line"), QStringLiteral("next_line.mp3")},
      {QStringLiteral("c1") + QChar(0x9f) + QChar(0x80), QStringLiteral("c1__.mp3")},
      {QStringLiteral("line") + QChar(0x2028) + QStringLiteral("sep"), QStringLiteral("line_sep.mp3")},
      {QStringLiteral("para") + QChar(0x2029) + QStringLiteral("sep"), QStringLiteral("para_sep.mp3")},
      {QStringLiteral("Ar") + QChar(0x202e) + QStringLiteral("tist - Ti") + QChar(0x202e) + QStringLiteral("tle"),
       QStringLiteral("Ar_tist - Ti_tle.mp3")},  // right-to-left override
      {QStringLiteral("zero") + QChar(0x200b) + QStringLiteral("width"), QStringLiteral("zero_width.mp3")},
      {QChar(0xfeff) + QStringLiteral("bom"), QStringLiteral("_bom.mp3")},
      {QStringLiteral("a") + QChar(0x200e) + QChar(0x200f) + QChar(0x2066) + QChar(0x2069) + QStringLiteral("b"),
       QStringLiteral("a____b.mp3")},  // marks and isolates of direction
      {QStringLiteral("join") + QChar(0x200d) + QChar(0x2060) + QStringLiteral("er"), QStringLiteral("join__er.mp3")},
      {QStringLiteral("soft") + QChar(0x00ad) + QStringLiteral("hyphen") + QChar(0x061c) + QChar(0xfff9),
       QStringLiteral("soft_hyphen__.mp3")},
      {QStringLiteral("tag") + QString::fromUcs4(U"\U000E0041\U000E007F") + QStringLiteral("s"),
       QStringLiteral("tag__s.mp3")},  // tag characters, each one "_"
      {QStringLiteral("beam") + QString::fromUcs4(U"\U0001D173") + QStringLiteral("x"), QStringLiteral("beam_x.mp3")},
      {QStringLiteral("note") + QString::fromUcs4(U"\U0001F3B5"),
       QStringLiteral("note") + QString::fromUcs4(U"\U0001F3B5") + QStringLiteral(".mp3")},  // a symbol stays
      {QString::fromUtf8("Bj\xc3\xb6rk \xe2\x80\x93 S\xc3\xb8ng\xc2\xa0\xe2\x9c\x93"),
       QString::fromUtf8("Bj\xc3\xb6rk \xe2\x80\x93 S\xc3\xb8ng\xc2\xa0\xe2\x9c\x93.mp3")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    ProgramFolder f;
    const QString old = f.mediaFile(QStringLiteral("x.mp3"), "x");
    engine.startRun();
    setEntry(c.artist, "");
    engine.RenameByScheme(old);
    EXPECT_EQ(f.mediaNames(), QStringList{c.name});
  }
}

TEST_F(Engine, UnchangedNameIsNoFailure) {
  engine.options.scheme = QStringLiteral("$A");
  setEntry("same", "");
  // Word capitals make "Same" from the entry, which is the name the file already has. This must
  // not count as a collision with itself: it is logged as a success and remembered like a real
  // rename.
  const QString p = file("Same.mp3", "x");
  engine.RenameByScheme(p);
  EXPECT_EQ(log, QStringList{"Renaming OK: \"Same.mp3\" --> \"Same.mp3\""});
  EXPECT_EQ(engine.RenamedCount(), 1);
  EXPECT_EQ(ReadFile(p), "x");
}

TEST_F(Engine, RenameThatCannotBeRememberedIsStillDone) {
  engine.options.scheme = QStringLiteral("$A");
  // Room for one rename. The second file is still renamed, but its entry will not be updated in
  // the catalog.
  engine.setRememberLimit(1);
  setEntry("one", "");
  engine.RenameByScheme(file("a.mp3"));
  setEntry("two", "");
  engine.RenameByScheme(file("b.mp3"));
  EXPECT_EQ(folder.mediaNames(), (QStringList{"One.mp3", "Two.mp3"}));
  ASSERT_EQ(log.size(), 3);
  // The warning comes before the success line of the same file, so b.mp3 accounts for the last two
  // lines of the log.
  EXPECT_EQ(log[1], "! - Internal Update ZUV-Buffer-Writing Failed! - This ZUV-Entry will not be updated!");
  EXPECT_EQ(log[2], "Renaming OK: \"b.mp3\" --> \"Two.mp3\"");
  // The count covers the renames that are remembered, not those done: two files have new names
  // here, but it stays at 1.
  EXPECT_EQ(engine.RenamedCount(), 1);
  EXPECT_EQ(engine.RenamedPaths()[0], folder.media("One.mp3"));
}

TEST_F(Engine, RenameOnAFileSystemThatRefuses) {
  // /proc takes no renames: the refusal is logged and nothing is remembered.
  engine.options.scheme = QStringLiteral("$A");
  setEntry("other", "");
  engine.RenameByScheme(QStringLiteral("/proc/version"));
  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].startsWith("! - Renaming FAILED: \"version\" --> \"Other\" : the file system refused: "))
      << log[0].toStdString();
  // The text after the colon comes from the system. The test asks that there is some, without
  // fixing its words.
  EXPECT_GT(log[0].size(), QStringLiteral("! - Renaming FAILED: \"version\" --> \"Other\" : the file system refused: ").size());
  EXPECT_EQ(engine.RenamedCount(), 0);
}

TEST_F(Engine, SplitFilePath) {
  // The path is cut at its last slash and the name at its last dot, so a dot in a folder name is
  // no extension. "song." has an empty extension but still counts as having one, which is how the
  // dot survives a rename. For a file in the root the folder is empty, so folder, slash and name
  // give the path again.
  const struct {
    const char* path;
    const char* folder;
    const char* base;
    const char* ext;
    bool has;
  } cases[] = {
      {"/music/a.b.mp3", "/music", "a.b", "mp3", true},
      {"/music.old/track", "/music.old", "track", "", false},
      {"/music/song.", "/music", "song", "", true},
      {"/a.mp3", "", "a", "mp3", true},
  };
  for (const auto& c : cases) {
    const FileParts p = RenameEngine::SplitFilePath(QString::fromUtf8(c.path));
    EXPECT_EQ(p.folder, c.folder) << c.path;
    EXPECT_EQ(p.baseName, c.base) << c.path;
    EXPECT_EQ(p.extension, c.ext) << c.path;
    EXPECT_EQ(p.hasExtension, c.has) << c.path;
  }
}

TEST(RenameNoReplace, NeverReplacesAndKeepsCaseChanges) {
  ProgramFolder f;
  const QString a = f.mediaFile("a", "A"), b = f.mediaFile("b", "B");
  int err = 0;
  // The target exists and is another file, so the call must fail with EEXIST and leave both
  // contents alone, where a plain rename would replace "b".
  EXPECT_FALSE(RenameNoReplace(a, b, &err));
  EXPECT_EQ(err, EEXIST);
  EXPECT_EQ(ReadFile(a), "A");
  EXPECT_EQ(ReadFile(b), "B");
  EXPECT_TRUE(RenameNoReplace(a, f.media("c")));
  EXPECT_EQ(ReadFile(f.media("c")), "A");
  EXPECT_FALSE(QFileInfo::exists(a));
  // Renaming a file to its own path succeeds and does not report that the target exists.
  EXPECT_TRUE(RenameNoReplace(b, b));
  // A second name of the same file (what a case-insensitive file system
  // shows for a case change) is no other file.
  ASSERT_EQ(::link(QFile::encodeName(f.media("c")).constData(), QFile::encodeName(f.media("d")).constData()), 0);
  EXPECT_TRUE(RenameNoReplace(f.media("c"), f.media("d")));
  EXPECT_EQ(ReadFile(f.media("d")), "A");
  // A missing source gives the system's ENOENT, which keeps it distinct from a name that is taken.
  EXPECT_FALSE(RenameNoReplace(f.media("missing"), f.media("x"), &err));
  EXPECT_EQ(err, ENOENT);
}
