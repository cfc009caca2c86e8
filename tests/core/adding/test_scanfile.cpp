/*
 * Tests the scan of one file into one catalog entry. The fixture puts files below a temporary
 * media folder, scans them and splits the lines appended to the working file back into fields, so
 * the stored bytes themselves are checked. Tag values come first, the file and folder names fill
 * what the tag left empty, and defaults stand for the rest. On a file error the scan asks the
 * prompter, whose scripted answer skips the file, repeats the step or stops the run. The last
 * tests check error texts and volume labels on their own.
 */
#include "adding/scanfile.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/entryfields.h"
#include "program/core.h"
#include "scanning/volumelabel.h"

#include "filerights.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zuv;

namespace {

QString dataFile(const char* name) { return QStringLiteral(ZUV_TEST_DATA "/mp3/") + QLatin1String(name); }

// Field numbers of an entry record (1-based, as EntryField counts them).
enum Field {
  // Only Name has a number and the others count on from it up to Mode, 22, so the order here must
  // stay that of the record. The folder id at the start of a line is not among the fields.
  Name = 1, Size, Path, MediumId, ReadOnly, MediumDescription, Date, ContentType, Title, Artist, Album, Genre,
  Producer, Styles, Track, Year, Comment, Description, Length, Bitrate, Frequency, Mode
};

// Records whether the question named the error, and can act before answering.
class RecordingPrompter : public zuvtest::ScriptedPrompter {
 public:
  // The flag is stored and the hook run first; then the call goes on to askFileError, so scripted
  // answers and the list of questions work as for any other file question.
  FileErrorAnswer askScanError(const QString& title, const QString& text, bool knownError) override {
    known.append(knownError);
    if (beforeAnswer) beforeAnswer();
    return askFileError(title, text);
  }
  QList<bool> known;
  // Runs while the question is open. A test can change the disk here, so that a Retry meets a new
  // state.
  std::function<void()> beforeAnswer;
};

class ScanFileTest : public ::testing::Test, public zuvtest::CoreFixture {
 protected:
  ScanFileTest() {
    // This prompter takes the place of the one in CoreFixture, so tests have to look at prompter2
    // for questions and messages.
    core->setPrompter(&prompter2);
    core->statusHook = [this](const QString& t) { statuses.append(t); };
    // The working file starts as an empty catalog; entries() relies on exactly these bytes at its
    // front.
    zuvtest::WriteFile(window.cfn, NewCatalogBytes());
  }

  QString media(const QString& relative) const { return dir.filePath(QStringLiteral("media/") + relative); }
  QString put(const QString& relative, const QByteArray& bytes) const {
    const QString p = media(relative);
    zuvtest::WriteFile(p, bytes);
    return p;
  }
  QString copy(const char* fixture, const QString& relative) const {
    return put(relative, zuvtest::ReadFile(dataFile(fixture)));
  }

  // The entry lines appended to the working file (after the new catalog's bytes).
  QList<QByteArray> entries() const {
    QByteArray data = zuvtest::ReadFile(window.cfn);
    const QByteArray start = NewCatalogBytes();
    // Scanning may only append, so the bytes of the new catalog must still be there unchanged.
    EXPECT_TRUE(data.startsWith(start));
    data = data.mid(start.size());
    QList<QByteArray> lines = data.split('\n');
    // Splitting after the last line feed leaves an empty part, which is no entry.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QByteArray& l : lines) {
      // Each record ends in CR LF. Any further CR would have come from a name or a tag and would
      // break the line format.
      EXPECT_TRUE(l.endsWith('\r'));
      l.chop(1);
      EXPECT_FALSE(l.contains('\r'));
    }
    return lines;
  }
  QStringList onlyEntry() const {
    const QList<QByteArray> e = entries();
    EXPECT_EQ(e.size(), 1);
    // Without an entry this gives an empty list, and f() then yields empty strings, so a test
    // fails on its comparisons and does not crash.
    return e.isEmpty() ? QStringList() : EntryFields(e.first());
  }
  // Field numbers count from 1 and the list from 0. value() gives an empty string past the end.
  static QString f(const QStringList& fields, Field n) { return fields.value(n - 1); }

  // Scans without an AddingRun, so no answer is remembered from one call to the next, and without
  // the duplicate check.
  ScanResult scan(const QString& path, bool readTags = true) {
    return ScanFile(*core, path, QStringLiteral("00000003"), readTags, false);
  }

  RecordingPrompter prompter2;
  QStringList statuses;
};

TEST_F(ScanFileTest, TagWinsOverTheNameAndTheNameKeepsItsCase) {
  // Folder and file name differ from the tag in artist, album, title and track, so each value
  // shows which source it came from.
  const QString p = copy("cbr128_44100_joint.mp3", "Other Band - Other Album/01 - Name Title.MP3");
  ASSERT_EQ(scan(p), ScanResult::Added);
  const QList<QByteArray> e = entries();
  ASSERT_EQ(e.size(), 1);
  EXPECT_TRUE(e.first().startsWith("00000003\x01"));
  const QStringList x = EntryFields(e.first());
  EXPECT_EQ(f(x, Name), "01 - Name Title.MP3");
  EXPECT_EQ(f(x, Size), "4128");
  EXPECT_EQ(f(x, Path), QFileInfo(p).absolutePath());
  EXPECT_EQ(f(x, ContentType), "Audio: Album");
  EXPECT_EQ(f(x, Title), "Evening");
  EXPECT_EQ(f(x, Artist), "Some Band");
  EXPECT_EQ(f(x, Album), "Some Album");
  EXPECT_EQ(f(x, Genre), "Rock");
  EXPECT_EQ(f(x, Producer), "");
  EXPECT_EQ(f(x, Styles), "");
  EXPECT_EQ(f(x, Track), "07");
  EXPECT_EQ(f(x, Year), "1999");
  EXPECT_EQ(f(x, Comment), "First Take");  // the case mode applies
  EXPECT_EQ(f(x, Description), "");
  // 4128 bytes at 128 kbit/s last about a quarter of a second, which is shown as 0:00.
  EXPECT_EQ(f(x, Length), "0:00");
  EXPECT_EQ(f(x, Bitrate), "128");
  EXPECT_EQ(f(x, Frequency), "44100");
  EXPECT_EQ(f(x, Mode), "Joint-Stereo");
  EXPECT_TRUE(window.changedFlag);
  EXPECT_TRUE(prompter2.asked.isEmpty());
}

// The name offers track 05, an artist and a title, but the tag has all three and wins. Only the
// album is missing, and it comes from the part of the folder name after the dash.
TEST_F(ScanFileTest, TheNameFillsOnlyWhatTheTagLeftEmpty) {
  // Tagged title, artist and track 30; the tag's album is empty.
  const QString p = copy("cbr320_48000_stereo.mp3", "Folder Band - Folder Album/05 - Name Artist - Name Song.mp3");
  ASSERT_EQ(scan(p), ScanResult::Added);
  const QStringList x = onlyEntry();
  EXPECT_EQ(f(x, Title), "A Title That Fills All 30 Byte");
  EXPECT_EQ(f(x, Artist), "Artist");
  EXPECT_EQ(f(x, Album), "Folder Album");
  EXPECT_EQ(f(x, Track), "30");
  EXPECT_EQ(f(x, Genre), "Folklore");
  EXPECT_EQ(f(x, Mode), "Stereo");
}

// The folder gives artist and album, the file name gives track and title. Neither can give a year
// or a genre, so those keep their defaults.
TEST_F(ScanFileTest, UntaggedMp3TakesItsFieldsFromTheName) {
  const QString p = copy("cbr192_44100_dual.mp3", "Some Band - Some Album/07 - Evening.mp3");
  ASSERT_EQ(scan(p), ScanResult::Added);
  const QStringList x = onlyEntry();
  EXPECT_EQ(f(x, Title), "Evening");
  EXPECT_EQ(f(x, Artist), "Some Band");
  EXPECT_EQ(f(x, Album), "Some Album");
  EXPECT_EQ(f(x, Track), "07");
  EXPECT_EQ(f(x, Year), "0");
  EXPECT_EQ(f(x, Genre), "<unknown>");
  EXPECT_EQ(f(x, Bitrate), "192");
  EXPECT_EQ(f(x, Mode), "Dual Channel");
}

// An ID3v2 tag stands in front of the sound, so the first frame has to be looked for behind it and
// not at the start of the file.
TEST_F(ScanFileTest, Id3v2TaggedFileGetsTheAudioDataOfItsFirstFrame) {
  const QString p = copy("id3v2_cbr160_44100_joint.mp3", "x/song.mp3");
  ASSERT_EQ(scan(p), ScanResult::Added);
  const QStringList x = onlyEntry();
  EXPECT_EQ(f(x, Bitrate), "160");
  EXPECT_EQ(f(x, Frequency), "44100");
  EXPECT_EQ(f(x, Mode), "Joint-Stereo");
  EXPECT_EQ(f(x, Title), "Tagged Twice");
}

// Turning tags off turns off the name as a source too: this path would give artist, album, track
// and title, yet all of them stay at their defaults. The MPEG header is read all the same.
TEST_F(ScanFileTest, WithoutReadingTagsOnlyTheAudioDataIsRead) {
  const QString p = copy("cbr128_44100_joint.mp3", "Some Band - Some Album/07 - Evening.mp3");
  ASSERT_EQ(scan(p, false), ScanResult::Added);
  const QStringList x = onlyEntry();
  for (Field n : {Title, Artist, Album, Producer, Comment}) EXPECT_EQ(f(x, n), "") << n;
  EXPECT_EQ(f(x, Genre), "<unknown>");
  EXPECT_EQ(f(x, Track), "00");
  EXPECT_EQ(f(x, Year), "0");
  EXPECT_EQ(f(x, Bitrate), "128");
  EXPECT_EQ(f(x, Frequency), "44100");
}

// Each option closes one source. Without ALLOWDETAGGING the values come from the name alone, and
// without ALLOWFILESCAN from the tag alone. Options count at the time of each scan, so both cases
// fit in one test.
TEST_F(ScanFileTest, OptionsThatTurnTagsAndNamesOff) {
  core->options.ALLOWDETAGGING = false;
  ASSERT_EQ(scan(copy("cbr128_44100_joint.mp3", "A - B/01 - Song.mp3")), ScanResult::Added);
  core->options.ALLOWDETAGGING = true;
  core->options.ALLOWFILESCAN = false;
  ASSERT_EQ(scan(copy("cbr128_44100_joint.mp3", "A - B/02 - Other.mp3")), ScanResult::Added);
  const QList<QByteArray> e = entries();
  ASSERT_EQ(e.size(), 2);
  const QStringList nameOnly = EntryFields(e[0]), tagOnly = EntryFields(e[1]);
  EXPECT_EQ(f(nameOnly, Title), "Song");
  EXPECT_EQ(f(nameOnly, Artist), "A");
  EXPECT_EQ(f(nameOnly, Genre), "<unknown>");
  EXPECT_EQ(f(tagOnly, Title), "Evening");
  EXPECT_EQ(f(tagOnly, Album), "Some Album");
}

// With three parts in the name, the middle one is the artist and the last the title, so "Song"
// takes precedence over "Band" from the folder. The album still comes from the folder. With
// ALLOWNONMP3DETAGGING off the name is not used, but the extension still makes the file a sound
// file.
TEST_F(ScanFileTest, SoundFilesOtherThanMp3UseOnlyTheName) {
  const QString p = put("Band - Album/03 - Song - Extra.wav", QByteArray(64, 'w'));
  ASSERT_EQ(scan(p), ScanResult::Added);
  core->options.ALLOWNONMP3DETAGGING = false;
  ASSERT_EQ(scan(put("Band - Album/04 - Quiet.WAV", QByteArray(64, 'w'))), ScanResult::Added);
  const QList<QByteArray> e = entries();
  ASSERT_EQ(e.size(), 2);
  const QStringList named = EntryFields(e[0]), plain = EntryFields(e[1]);
  EXPECT_EQ(f(named, ContentType), "Audio: Album");
  EXPECT_EQ(f(named, Title), "Extra");
  EXPECT_EQ(f(named, Artist), "Song");
  EXPECT_EQ(f(named, Album), "Album");
  EXPECT_EQ(f(named, Producer), "");
  EXPECT_EQ(f(named, Track), "03");
  EXPECT_EQ(f(named, Bitrate), "0");  // no MPEG header is read
  EXPECT_EQ(f(named, Length), "");
  EXPECT_EQ(f(plain, ContentType), "Audio: Album");
  EXPECT_EQ(f(plain, Title), "");
  EXPECT_EQ(f(plain, Track), "00");
}

// The kind follows from the extension without regard to case, and a name without one is "unknown".
// The .mod file counts as sound and so takes DEFAULTAUDIOTYPE. The default comment passes through
// the case mode like a comment from a tag, which capitalizes its words.
TEST_F(ScanFileTest, OtherFilesGetEmptyAudioFieldsAndTheDefaultComment) {
  core->options.DEFAULTCOMMENT = "from my shelf";
  core->options.DEFAULTAUDIOTYPE = "Audio: Vinyl";
  ASSERT_EQ(scan(put("docs/readme.xyz", "text")), ScanResult::Added);
  ASSERT_EQ(scan(put("docs/LICENSE", "text")), ScanResult::Added);
  ASSERT_EQ(scan(put("docs/notes.TXT", "text")), ScanResult::Added);
  ASSERT_EQ(scan(put("docs/a.mod", "text")), ScanResult::Added);
  const QList<QByteArray> e = entries();
  ASSERT_EQ(e.size(), 4);
  const QStringList unknown = EntryFields(e[0]);
  EXPECT_EQ(f(unknown, ContentType), "unknown");
  EXPECT_EQ(f(unknown, Comment), "From My Shelf");
  EXPECT_EQ(f(unknown, Genre), "<unknown>");
  EXPECT_EQ(f(unknown, Track), "00");
  EXPECT_EQ(f(unknown, Year), "0");
  EXPECT_EQ(f(unknown, Length), "");
  EXPECT_EQ(f(unknown, Bitrate), "0");
  EXPECT_EQ(f(unknown, Frequency), "0");
  EXPECT_EQ(f(unknown, Mode), "");
  EXPECT_EQ(f(EntryFields(e[1]), ContentType), "unknown");
  // The bare name is stored as it is, without the trailing dot that the add dialog's rows give to
  // a single path.
  EXPECT_EQ(f(EntryFields(e[1]), Name), "LICENSE");
  EXPECT_EQ(f(EntryFields(e[2]), ContentType), "Document: Text");
  EXPECT_EQ(f(EntryFields(e[3]), ContentType), "Audio: Vinyl");
}

// By default an empty file is passed over without a question or a message. With
// IGNORENULLSIZEDFILES off it gets an entry of size 0 without audio data.
TEST_F(ScanFileTest, EmptyFiles) {
  const QString p = put("empty.mp3", QByteArray());
  EXPECT_EQ(scan(p), ScanResult::NotAdded);
  EXPECT_TRUE(entries().isEmpty());
  EXPECT_TRUE(prompter2.asked.isEmpty());
  EXPECT_TRUE(prompter2.told.isEmpty());

  core->options.IGNORENULLSIZEDFILES = false;
  EXPECT_EQ(scan(p), ScanResult::Added);
  const QStringList x = onlyEntry();
  EXPECT_EQ(f(x, Size), "0");
  EXPECT_EQ(f(x, Bitrate), "0");
  EXPECT_EQ(f(x, Mode), "");
}

TEST_F(ScanFileTest, ShortAndDamagedFilesGiveEntriesWithoutAudioData) {
  QByteArray garbage(125, '\0');
  // The same bytes come out on each run: 7, 60, 113 and so on. At i = 82 the sum is 4353, which
  // leaves 1 after the mask. That is the byte that separates fields in a record, so the garbage
  // really puts the format to the test.
  for (int i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 53 + 7) & 0xFF);
  // Literals with zero bytes need their length given, or they would end at the first zero. In the
  // third case the four 7f bytes give a tag size with 7 bits each, 268435455 bytes, in a file of
  // 12.
  const QByteArray cases[] = {
      "\xff",                                   // one byte
      QByteArray("\xff\xfb\x90", 3),            // a header cut short
      QByteArray("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10) + "xx",  // a tag announcing far more than is there
      "TAG" + garbage,                         // a "tag" of garbage and nothing else (128 bytes)
      QByteArray(20, '\0') + "TAG" + garbage,  // the same behind some bytes
  };
  int n = 0;
  for (const QByteArray& data : cases)
    ASSERT_EQ(scan(put(QStringLiteral("bad%1.mp3").arg(n++), data)), ScanResult::Added) << n;
  const QList<QByteArray> e = entries();
  ASSERT_EQ(e.size(), n);
  // Only the first three cases are sure to have no audio data. For the two with garbage just the
  // number of fields is checked below.
  for (int i = 0; i < 3; ++i) {
    const QStringList x = EntryFields(e[i]);
    EXPECT_EQ(f(x, Bitrate), "0") << i;
    EXPECT_EQ(f(x, Frequency), "0") << i;
    EXPECT_EQ(f(x, Mode), "") << i;
    EXPECT_EQ(f(x, Length), "") << i;
  }
  // A separator byte that got through from a tag would add a field, and a line break would already
  // have changed the number of entries.
  for (const QByteArray& line : e) EXPECT_EQ(EntryFields(line).size(), kEntryFieldCount);
  EXPECT_TRUE(prompter2.asked.isEmpty());
}

TEST_F(ScanFileTest, ControlCharactersNeverReachTheRecord) {
  // With this mode the words keep their case, so the title can be compared with just the control
  // characters replaced.
  core->options.PUBCASEMODE = 0;
  // An ID3v1 tag has fixed places: the title is 12 + 18 = 30 bytes, then come 30 each for artist
  // and album, 4 for the year, 30 for the comment and 1 for the genre. Genre 17 (hex 11) is Rock.
  QByteArray tag = "TAG" + QByteArray("Tab\there\nnew", 12) + QByteArray(18, '\0');  // title
  tag += QByteArray(30, '\0') + QByteArray(30, '\0') + "1999" + QByteArray(29, '\0') + '\0' + '\x11';
  ASSERT_EQ(tag.size(), 128);
  // The tag must be the last 128 bytes of the file to be found. In the file name a line feed, a
  // carriage return and the separator byte each become one underscore.
  ASSERT_EQ(scan(put(QStringLiteral("line\nbreak\rin\x01name.mp3"), QByteArray(300, '\0') + tag)),
            ScanResult::Added);
  const QStringList x = onlyEntry();
  EXPECT_EQ(f(x, Name), "line_break_in_name.mp3");
  EXPECT_EQ(f(x, Title), "Tab_here_new");
  EXPECT_EQ(f(x, Genre), "Rock");
}

TEST_F(ScanFileTest, AttributesDateSizeAndMedium) {
  const QString rw = put("attrs/rw.txt", "12345");
  const QString ro = put("attrs/ro.txt", "1234567");
  ASSERT_TRUE(QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
  QFile stamp(rw);
  ASSERT_TRUE(stamp.open(QIODevice::ReadWrite));
  // Noon keeps the date on the same day even if the time is shifted by some hours. The stamp comes
  // after the file is written, because writing would set the time anew.
  ASSERT_TRUE(stamp.setFileTime(QDateTime(QDate(2003, 7, 4), QTime(12, 0)), QFileDevice::FileModificationTime));
  stamp.close();
  ASSERT_EQ(scan(rw), ScanResult::Added);
  ASSERT_EQ(scan(ro), ScanResult::Added);
  const QList<QByteArray> e = entries();
  ASSERT_EQ(e.size(), 2);
  const QStringList a = EntryFields(e[0]), b = EntryFields(e[1]);
  const bool readOnlyMedium = VolumeOf(rw).readOnly;
  // The field is 1 for a file without write permission and also for any file on a read-only
  // medium, so the value for the writable file depends on where the temporary folder lies.
  EXPECT_EQ(f(a, ReadOnly), readOnlyMedium ? "1" : "0");
  EXPECT_EQ(f(b, ReadOnly), "1");
  // The date is stored as month, day and year.
  EXPECT_EQ(f(a, Date), "07-04-2003");
  EXPECT_EQ(f(a, Size), "5");
  EXPECT_EQ(f(b, Size), "7");
  EXPECT_EQ(f(a, Path), media("attrs"));
  // The scan has only the volume label to go by and puts it into both medium fields.
  EXPECT_EQ(f(a, MediumId), VolumeLabel(rw));
  EXPECT_EQ(f(a, MediumDescription), VolumeLabel(rw));
}

// The size is past what 32 bits can hold. 6442450944 bytes at 128 kbit/s are 402653 seconds, or
// 6710 minutes and 53 seconds; the length has no hours, so the minutes run on.
TEST_F(ScanFileTest, LargeFilesKeepTheirSizeAndLength) {
  const QString p = put("huge.mp3", QByteArray("\xff\xfb\x90\x64", 4));
  QFile f6(p);
  // The suffix LL is needed, as 6 << 30 does not fit an int. The added part takes up no disk
  // space.
  ASSERT_TRUE(f6.resize(6LL << 30));  // sparse
  ASSERT_EQ(scan(p, false), ScanResult::Added);
  const QStringList x = onlyEntry();
  EXPECT_EQ(f(x, Size), "6442450944");
  EXPECT_EQ(f(x, Length), "6710:53");
  EXPECT_TRUE(prompter2.asked.isEmpty());
}

TEST_F(ScanFileTest, AFifoWithAMediaNameDoesNotHangTheScan) {
  // A pipe reports size 0 and would be dropped before its audio data is looked for, so that option
  // has to be off here.
  core->options.IGNORENULLSIZEDFILES = false;
  QDir().mkpath(media("special"));
  const QString p = media("special/pipe.mp3");
  // Opening a pipe for reading normally waits for a writer, and none ever comes here. The scan has
  // to return without one.
  ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0644), 0);
  EXPECT_EQ(scan(p), ScanResult::Added);
  EXPECT_EQ(f(onlyEntry(), Bitrate), "0");
}

TEST_F(ScanFileTest, AMissingFileIsAskedAboutAndCanBeSkipped) {
  core->ProgressValue = 5;
  const QString p = media("gone/song.mp3");
  // The folder has to exist: the same system error in a missing folder gives the text for a path
  // that was not found.
  QDir().mkpath(media("gone"));
  EXPECT_EQ(scan(p), ScanResult::NotAdded);  // the script answers Ignore
  ASSERT_EQ(prompter2.asked.size(), 1);
  EXPECT_EQ(prompter2.asked[0].title, "ZUV - Error!!!");
  EXPECT_EQ(prompter2.asked[0].text,
            "The following error occured during the File-Operation:\r<The selected file was not found!>\r" + p +
                "\rMaybe you changed the device, renamed or deleted the file...\rHow do you want to proceed?");
  EXPECT_EQ(prompter2.known, QList<bool>{true});
  // Skipping clears the status text once. The progress stays at 5, so that a run can go on from
  // there; Abort sets it to 0 instead.
  EXPECT_EQ(statuses, QStringList{QString()});
  EXPECT_FALSE(core->AbortAdding);
  EXPECT_EQ(core->ProgressValue, 5);
  EXPECT_TRUE(entries().isEmpty());
}

// Abort differs from Ignore in three ways: the result is Aborted, AbortAdding is raised for the
// run to see, and the progress goes back to 0.
TEST_F(ScanFileTest, AbortStopsTheRun) {
  core->ProgressValue = 5;
  prompter2.fileErrorAnswers = {FileErrorAnswer::Abort};
  EXPECT_EQ(scan(media("nowhere/song.mp3")), ScanResult::Aborted);
  ASSERT_EQ(prompter2.asked.size(), 1);
  EXPECT_TRUE(prompter2.asked[0].text.contains("\r<Path / directory not found!>\r"));
  EXPECT_TRUE(core->AbortAdding);
  EXPECT_EQ(core->ProgressValue, 0);
  EXPECT_EQ(statuses, QStringList{QString()});
  EXPECT_TRUE(entries().isEmpty());
}

TEST_F(ScanFileTest, RetryRepeatsTheFailedStep) {
  const QString p = media("later/song.txt");
  QDir().mkpath(media("later"));
  // The first Retry finds the file still missing and leads to a second question. The file is
  // written before that one is answered, so the next attempt succeeds.
  prompter2.fileErrorAnswers = {FileErrorAnswer::Retry, FileErrorAnswer::Retry};
  int asked = 0;
  prompter2.beforeAnswer = [&] {
    if (++asked == 2) zuvtest::WriteFile(p, "arrived");  // the medium is back
  };
  EXPECT_EQ(scan(p), ScanResult::Added);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(f(onlyEntry(), Size), "7");
  // A Retry that ends well leaves the status text alone.
  EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(ScanFileTest, WithinARunACauseIsAskedAboutOnce) {
  // The run object carries answers from file to file, which is why the same one goes into each
  // call below.
  AddingRun run(*core);
  QDir().mkpath(media("later"));
  const QString p = media("later/song.txt");
  // Retry is an answer for that file only: it is asked again until the file
  // is there, and the question for the same cause comes again later.
  prompter2.fileErrorAnswers = {FileErrorAnswer::Retry, FileErrorAnswer::Retry, FileErrorAnswer::Ignore};
  int asked = 0;
  prompter2.beforeAnswer = [&] {
    if (++asked == 2) zuvtest::WriteFile(p, "arrived");
  };
  EXPECT_EQ(ScanFile(*core, ScanPath::fromText(p), "00000003", true, false, &run), ScanResult::Added);
  EXPECT_EQ(asked, 2);
  // Ignore stands for the cause: the next missing files are skipped unasked.
  for (const char* gone : {"later/a.txt", "later/b.txt", "later/c.txt"})
    EXPECT_EQ(ScanFile(*core, ScanPath::fromText(media(gone)), "00000003", true, false, &run), ScanResult::NotAdded);
  // Two questions were for song.txt and the third for a.txt, which was answered with Ignore. The
  // files b.txt and c.txt follow that answer.
  EXPECT_EQ(asked, 3);
  // The report counts only files skipped without a question, so a.txt is missing from it and b.txt
  // is the first one named.
  EXPECT_TRUE(run.skippedReport().contains("<The selected file was not found!> (2 files)\n" + media("later/b.txt")))
      << run.skippedReport().toStdString();
  // Another cause is a question of its own.
  QDir().mkpath(media("dir.mp3"));
  // The script has run out of answers by now, and the prompter then falls back to Ignore.
  EXPECT_EQ(ScanFile(*core, ScanPath::fromText(media("dir.mp3")), "00000003", true, false, &run), ScanResult::NotAdded);
  EXPECT_EQ(asked, 4);
  EXPECT_EQ(entries().size(), 1);
}

// A directory can have a media name too. It gets the text for directory errors and no entry.
TEST_F(ScanFileTest, ADirectoryIsAnAccessError) {
  QDir().mkpath(media("folder.mp3"));
  EXPECT_EQ(scan(media("folder.mp3")), ScanResult::NotAdded);
  ASSERT_EQ(prompter2.asked.size(), 1);
  EXPECT_TRUE(prompter2.asked[0].text.contains("\r<Error while accessing a directory!>\r"));
}

TEST_F(ScanFileTest, UnreadableFileIsAccessDenied) {
  const QString p = copy("cbr128_44100_joint.mp3", "locked.mp3");
  // The owner may write but not read, so the file is found and only opening it for reading fails.
  ASSERT_TRUE(QFile::setPermissions(p, QFileDevice::WriteOwner));
  zuvtest::WithoutFileRights asEverybody;  // root, too, is refused the file
  ASSERT_TRUE(asEverybody.ok());
  EXPECT_EQ(scan(p), ScanResult::NotAdded);
  ASSERT_EQ(prompter2.asked.size(), 1);
  EXPECT_TRUE(prompter2.asked[0].text.contains("\r<Access Denied!>\r"));
}

// The search window has no working file to append to. That is no file error, so the scan returns
// NotAdded without a question.
TEST_F(ScanFileTest, TheSearchWindowTakesNoEntries) {
  window.search = true;
  window.cfn.clear();
  EXPECT_EQ(scan(put("a.txt", "x")), ScanResult::NotAdded);
  EXPECT_TRUE(prompter2.asked.isEmpty());
}

TEST_F(ScanFileTest, UnnamedErrorsOfferRetryAndCancelOnly) {
  core->ProgressValue = 9;
  // Ignore is no choice for them: it counts as Cancel.
  EXPECT_EQ(AskFileError(*core, E2BIG, "/x"), FileErrorAnswer::Abort);
  EXPECT_EQ(prompter2.known, QList<bool>{false});
  EXPECT_EQ(core->ProgressValue, 0);
  ASSERT_EQ(prompter2.asked.size(), 1);
  EXPECT_EQ(prompter2.asked[0].text,
            QStringLiteral("The following error occured during the File-Operation:\r<Unexpected Error (%1) !>\r/x\r"
                           "What the h... have you done???\rHow do you want to proceed?")
                .arg(E2BIG));
  prompter2.fileErrorAnswers = {FileErrorAnswer::Retry};
  // The flag is raised by hand to show that Retry lowers it again. Left up, it would mark a run as
  // stopped although the user chose to go on.
  core->AbortAdding = true;
  EXPECT_EQ(AskFileError(*core, E2BIG, "/x"), FileErrorAnswer::Retry);
  EXPECT_FALSE(core->AbortAdding);
}

TEST_F(ScanFileTest, ANameThatIsNotUtf8IsReadByItsBytesAndRecordedAsWindows1252) {
  // An mp3 whose name holds Windows-1252 bytes: it is opened by those bytes,
  // so its audio data and tag are read, and its name is recorded as text.
  const QString d = media("old disc");
  QDir().mkpath(d);
  // The bytes fc, c9 and e9 are ü, É and é in Windows-1252. None of them forms valid UTF-8 here.
  const QByteArray native = QFile::encodeName(d) + "/M\xfcller - \xc9t\xe9.mp3";
  {
    const QByteArray mp3 = zuvtest::ReadFile(dataFile("cbr128_44100_joint.mp3"));
    // The copy is written with system calls because QFile would encode the name as UTF-8 and so
    // make a different file.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, mp3.constData(), size_t(mp3.size())), mp3.size());
    ::close(fd);
  }
  // The two forms do separate work: the native bytes open the file, and the text goes into the
  // record and into messages.
  const ScanPath file{native, d + QString::fromUtf8("/Müller - Été.mp3")};
  EXPECT_EQ(ScanFile(*core, file, QStringLiteral("00000003"), true, false), ScanResult::Added);
  EXPECT_TRUE(prompter2.asked.isEmpty()) << prompter2.asked.value(0).text.toStdString();
  const QStringList e = onlyEntry();
  EXPECT_EQ(f(e, Name), QString::fromUtf8("Müller - Été.mp3"));
  EXPECT_EQ(f(e, Path), d);
  EXPECT_EQ(f(e, Bitrate), "128");

  // A failure names the file as the catalog would.
  ::unlink(native.constData());
  EXPECT_EQ(ScanFile(*core, file, QStringLiteral("00000003"), true, false), ScanResult::NotAdded);
  ASSERT_EQ(prompter2.asked.size(), 1);
  // The question must show the readable text, not the raw bytes that failed to open.
  EXPECT_TRUE(prompter2.asked[0].text.contains(QString::fromUtf8("\r") + file.text + "\r"))
      << prompter2.asked[0].text.toStdString();
}

// Only ENOENT needs the path: whether the folder around the file exists decides between a missing
// file and a missing path. The other errors map by number alone and get an empty path.
TEST(FileErrors, SystemErrorsMapOntoTheNamedOnes) {
  QTemporaryDir dir;
  const QString inExisting = dir.filePath("missing.mp3");
  const QString inMissing = dir.filePath("no/such/dir/missing.mp3");
  struct Case {
    int errnum;
    QString path;
    const char* message;
  } cases[] = {
      {ENOENT, inExisting, "<The selected file was not found!>"},
      {ENOENT, inMissing, "<Path / directory not found!>"},
      {ETXTBSY, "", "<The file was already opened!>"},
      {EAGAIN, "", "<The file was already opened!>"},
      {EIO, "", "<Error while reading the file!>"},
      {ENOSPC, "", "<The device is full!>"},
      {EDQUOT, "", "<The device is full!>"},
      {ENXIO, "", "<The device is not avaible!>"},
      {EBUSY, "", "<The device is not avaible!>"},
      {EACCES, "", "<Access Denied!>"},
      {EPERM, "", "<Access Denied!>"},
      {ENOMEDIUM, "", "<The device is not ready!>"},
      {ENOTCONN, "", "<The device is not ready!>"},
      {ENOTDIR, "", "<Error while accessing a directory!>"},
      {ELOOP, "", "<Error while accessing a directory!>"},
      {EISDIR, "", "<Error while accessing a directory!>"},
  };
  for (const Case& c : cases) {
    const FileErrorDescription d = DescribeFileError(c.errnum, c.path);
    EXPECT_EQ(d.message, c.message) << c.errnum;
    EXPECT_TRUE(d.known) << c.errnum;
    EXPECT_FALSE(d.hint.isEmpty()) << c.errnum;
  }
  // An error outside the table is not known, so its number goes into the text, and the hint is the
  // general one.
  const FileErrorDescription other = DescribeFileError(EOVERFLOW);
  EXPECT_FALSE(other.known);
  EXPECT_EQ(other.message, QStringLiteral("<Unexpected Error (%1) !>").arg(EOVERFLOW));
  EXPECT_EQ(other.hint, "What the h... have you done???");
}

// The label wins if there is one. Otherwise the last part of the mount point is used, with a slash
// at the end ignored, and "/" has no such part and gives an empty label.
TEST(VolumeLabels, LabelElseTheMountPointsLastPart) {
  EXPECT_EQ(VolumeLabelFrom("DISC1", "/media/u/whatever"), "DISC1");
  EXPECT_EQ(VolumeLabelFrom("", "/media/u/DISC1"), "DISC1");
  EXPECT_EQ(VolumeLabelFrom("", "/media/u/DISC1/"), "DISC1");
  EXPECT_EQ(VolumeLabelFrom("", "/"), "");
  EXPECT_EQ(VolumeLabelFrom("", ""), "");
  // A file's volume is the one its mount point names, the same for the whole medium.
  QTemporaryDir dir;
  zuvtest::WriteFile(dir.filePath("a"), "a");
  const QStorageInfo s(dir.path());
  EXPECT_EQ(VolumeLabel(dir.filePath("a")), VolumeLabelFrom(s.name(), s.rootPath()));
  // The file and its folder lie on the same volume, so both must give the same label.
  EXPECT_EQ(VolumeLabel(dir.filePath("a")), VolumeLabel(dir.path()));
}

}  // namespace
