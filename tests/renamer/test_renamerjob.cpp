// A whole job on real files: the selection read entry by entry, files tagged
// and renamed, and the working file rewritten with exact bytes.
#include "catalogupdate.h"
#include "renamerjob.h"

#include "catalog/catalogheader.h"

#include "renamertestsupport.h"

using namespace quillset;
using renamertest::Entry;
using renamertest::EntryRow;
using renamertest::ProgramFolder;
using zuvtest::MakeCatalog;
using zuvtest::ReadFile;

namespace {

// Records what the job shows. The headline, second line and progress keep the last value set,
// while setCurrent and logLine append, so tests can check the final screen and the sequence before
// it.
class RecordingView : public WorkerView {
 public:
  void setHeadline(const QString& t, bool b) override { headline = t, headlineBold = b; }
  void setSecondLine(const QString& t, bool b) override { second = t, secondBold = b; }
  void setCurrent(const QString& t) override { currents << t; }
  void setProgress(qint64 v, qint64 m) override { value = v, max = m; }
  void logLine(const QString& t) override { log << t; }
  void showFinished() override { finished = true; }
  QString headline, second;
  bool headlineBold = false, secondBold = false, finished = false;
  QStringList currents, log;
  qint64 value = 0, max = 0;
};

const QList<QStringList> kFolders = {{"Disc 1\\", "First disc", "1", "00000001"},
                                     {"Disc 1\\Music\\", "", "4", "00000002"}};

// Tests put real files in the media folder, describe them with writeWorking and writeSelected,
// call run and compare disk, log and working file. An entry needs the same line in both files,
// since the update finds records by their old line.
class Job : public ::testing::Test {
 protected:
  // capitalsMode 2 turns "the night owls" into "The Night Owls"; the switches drop the empty
  // brackets of "rain song (  )" and read the underscore of "the_night owls" as a blank. The
  // expected file names rest on these settings.
  void SetUp() override {
    engine.options = RenamerOptions();
    CleanUpSwitches& s = engine.options.cleanUps;
    s.capitalsMode = 2;
    s.dashes = s.spaces = s.brackets = s.underscoreIsBlank = s.noUnderscores = true;
    engine.options.trackRenumbering = true;
    working = folder.program() + "/Document 1.tmp";
  }
  void writeWorking(const QList<QByteArray>& entries) {
    zuvtest::WriteFile(working, MakeCatalog(kFolders, entries));
  }
  void writeSelected(const QList<QByteArray>& entries) {
    QByteArray s = "00000002\r\n0\r\n";
    for (const QByteArray& e : entries) s += e + "\r\n";
    folder.write("program/selected.zui", s);
  }
  // Returns false when the job refuses to start, does not end, or ends without being finished. The
  // job lives just in this call, so its update count is copied to the fixture before it goes.
  bool run() {
    RenamerJob job(folder.plugins(), working, engine, view, prompter);
    if (!job.startTick()) return false;
    // A job whose step kept returning true would hang the tests; the 1001st such step fails the
    // run instead.
    int guard = 0;
    while (job.step())
      if (++guard > 1000) return false;
    updated = job.updated();
    return job.finished();
  }
  QString media() const { return folder.media(); }

  ProgramFolder folder;
  RenameEngine engine;
  RecordingView view;
  zuvtest::ScriptedPrompter prompter;
  QString working;
  int updated = -1;
};

}  // namespace

TEST_F(Job, RenamesTagsAndRewritesTheCatalog) {
  const QString a = folder.copyFixture("cbr192_44100_dual.mp3", "track01.mp3");
  const QString b = folder.copyFixture("cbr128_44100_joint.mp3", "b.mp3");
  folder.mediaFile("notes.txt", "text");
  const EntryRow ea{"track01.mp3", media() + "/", "Audio: Album", "rain song (  )", "the_night owls", "first light",
                     "Trash Metal", "", "07", "2001", "live", "4000"};
  const EntryRow eb{"b.mp3", media(), "Audio: Single", "evening", "some band", "", "Rock", "", "", "", "", "4128"};
  const EntryRow doc{"notes.txt", media(), "Document: Text", "", "readme", "", "", "", "", "", "", "4"};
  const EntryRow gone{"gone.mp3", media(), "Audio: Album", "x", "y", "", "", "", "", "", "", "9"};
  const EntryRow other{"other.mp3", "/elsewhere", "Audio: Album", "o", "p", "", "", "", "", "", "", "5"};
  const QByteArray la = Entry(ea, "00000002"), lb = Entry(eb, "00000002"), ld = Entry(doc, "00000002"),
                   lg = Entry(gone, "00000002"), lo = Entry(other, "00000001");
  // la stands twice in the catalog but once in the selection. The file is renamed once and both
  // lines are updated, which is why 2 renamed entries make 3 updated ones.
  writeWorking({lo, la, lb, ld, lg, la});
  writeSelected({la, lb, ld, lg, "", "short"});

  ASSERT_TRUE(run());

  EXPECT_EQ(folder.mediaNames(), (QStringList{"07 The Night Owls - Rain Song.mp3", "Some Band - Evening.mp3",
                                              "notes.txt"}));
  const QString na = media() + "/07 The Night Owls - Rain Song.mp3", nb = media() + "/Some Band - Evening.mp3";
  // The whole log is compared, so an extra or missing line fails too. Each file is tagged before
  // it is renamed, hence the tagging lines give the old path. notes.txt gets a renaming line and
  // no tagging line, and gone.mp3 gets one error for both jobs.
  EXPECT_EQ(view.log,
            (QStringList{
                "ID3-Tagging OK: \"" + a + "\"",
                "Renaming OK: \"track01.mp3\" --> \"07 The Night Owls - Rain Song.mp3\"",
                "ID3-Tagging OK: \"" + b + "\"",
                "Renaming OK: \"b.mp3\" --> \"Some Band - Evening.mp3\"",
                "Renaming skipped of\"" + media() + "/notes.txt\" : Not An Audio Entry!",
                "! - Unable To Rename/ID3-Tag \"" + media() + "/gone.mp3\" : File Not Found / Not Accessable!",
                "! - Malformed ZUV-Entry skipped (line 8 of selected.zui)",
                "INFO: Starting Update Of ZUV...",
                "INFO: 2 Files ID3-Tagged.",
                "INFO: 2 Entries Renamed, 3 Entries Updated in ZUV.",
                "OPERATION COMPLETED!",
            }));
  EXPECT_EQ(updated, 3);

  // Only name, size and path change; the folder ID and all 22 fields stay.
  EntryRow na2 = ea;
  na2.name = "07 The Night Owls - Rain Song.mp3";
  na2.size = QString::number(QFileInfo(na).size());
  // ea had a trailing slash; a renamed entry gets its path written without it.
  na2.path = media();
  EntryRow nb2 = eb;
  nb2.name = "Some Band - Evening.mp3";
  nb2.size = QString::number(QFileInfo(nb).size());
  const QByteArray expected =
      MakeCatalog(kFolders, {lo, Entry(na2, "00000002"), Entry(nb2, "00000002"), ld, lg, Entry(na2, "00000002")});
  EXPECT_EQ(ReadFile(working), expected);
  EXPECT_EQ(na2.size, "4128");  // the tag made the file 128 bytes longer
  // The header's offset points at the first entry line.
  int version = 0;
  qint64 offset = 0;
  ASSERT_TRUE(zuv::DecodeCatalogHeader(ReadFile(working), &version, &offset));
  // The stored offset counts from 1, so the entry it points at begins at index offset - 1. That
  // entry is lo, whose line starts with folder ID 00000001.
  EXPECT_EQ(ReadFile(working).mid(offset - 1, 8), "00000001");
  EXPECT_FALSE(QFileInfo::exists(folder.plugins() + "/qsetzuv.tmp"));

  EXPECT_EQ(view.headline, "Ready...");
  EXPECT_EQ(view.second, "COMPLETED!");
  EXPECT_TRUE(view.secondBold);
  EXPECT_TRUE(view.finished);
  EXPECT_TRUE(view.currents.contains("File: " + a));
  EXPECT_TRUE(view.currents.contains("Updating ZUV..."));
  EXPECT_EQ(view.currents.last(), "");
  EXPECT_TRUE(prompter.told.isEmpty());
}

// A file that was tagged but could not be renamed (its new name is taken, or
// it is no audio entry) has grown by its tag: its record gets the size the
// file has now, and nothing else of it changes.
TEST_F(Job, ATaggedFileThatWasNotRenamedGetsItsNewSize) {
  engine.options.scheme = QStringLiteral("$A - $S");
  const QString a = folder.copyFixture("cbr192_44100_dual.mp3", "a.mp3");
  const QString b = folder.copyFixture("cbr192_44100_dual.mp3", "b.mp3");
  folder.mediaFile("Band - Song.mp3", "taken");
  const qint64 aBefore = QFileInfo(a).size(), bBefore = QFileInfo(b).size();
  const EntryRow ea{"a.mp3", media() + "/", "Audio: Album", "song", "band", "", "", "", "", "", "", "4000"};
  // A Document type stops the renaming but not the tagging: the file still grows by the 128 bytes
  // of an ID3v1 tag.
  const EntryRow eb{"b.mp3", media(), "Document: Other", "t", "x", "", "", "", "", "", "", "4128"};
  const QByteArray la = Entry(ea, "00000002"), lb = Entry(eb, "00000002");
  writeWorking({la, lb});
  writeSelected({la, lb});
  ASSERT_TRUE(run());
  EXPECT_EQ(folder.mediaNames(), (QStringList{"Band - Song.mp3", "a.mp3", "b.mp3"}));
  EXPECT_EQ(QFileInfo(a).size(), aBefore + 128);
  EXPECT_EQ(QFileInfo(b).size(), bBefore + 128);
  // The copies keep their other fields, so the trailing slash in the path of ea has to survive
  // here. A renamed entry would lose it.
  EntryRow ea2 = ea, eb2 = eb;
  ea2.size = QString::number(aBefore + 128);
  eb2.size = QString::number(bBefore + 128);
  EXPECT_EQ(ReadFile(working), MakeCatalog(kFolders, {Entry(ea2, "00000002"), Entry(eb2, "00000002")}));
  EXPECT_EQ(updated, 2);
  EXPECT_TRUE(view.log.contains("INFO: 0 Entries Renamed, 2 Entries Updated in ZUV.")) << qPrintable(view.log.join(u'\n'));
  EXPECT_FALSE(QFileInfo::exists(folder.plugins() + "/qsetzuv.tmp"));
}

// With renaming off the working file is not rewritten, so the record keeps its size of 4000 even
// though the file was tagged.
TEST_F(Job, TaggingOnlyLeavesTheCatalogAlone) {
  engine.options.renaming = false;
  folder.copyFixture("cbr192_44100_dual.mp3", "a.mp3");
  const EntryRow ea{"a.mp3", media(), "Audio: Album", "t", "x", "", "", "", "", "", "", "4000"};
  writeWorking({Entry(ea)});
  writeSelected({Entry(ea)});
  const QByteArray before = ReadFile(working);
  ASSERT_TRUE(run());
  EXPECT_EQ(ReadFile(working), before);
  EXPECT_EQ(folder.mediaNames(), QStringList{"a.mp3"});
  EXPECT_EQ(view.log.mid(1), (QStringList{"INFO: 1 Files ID3-Tagged.", "INFO: 0 Entries Renamed, 0 Entries Updated in ZUV.",
                                          "OPERATION COMPLETED!"}));
}

TEST_F(Job, AbortUpdatesTheCatalogForWhatWasRenamed) {
  engine.options.tagging = false;
  QList<QByteArray> lines;
  for (int i = 0; i < 5; ++i) {
    folder.mediaFile(QStringLiteral("f%1.mp3").arg(i), "x");
    lines << Entry({QStringLiteral("f%1.mp3").arg(i), media(), "Audio: Album", QStringLiteral("song %1").arg(i), "band"});
  }
  writeWorking(lines);
  writeSelected(lines);
  RenamerJob job(folder.plugins(), working, engine, view, prompter);
  ASSERT_TRUE(job.startTick());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(job.step());
  // The argument true asks for the abort. This one call leaves f3 and f4 alone, still writes the
  // three renamed records to the catalog and finishes the job, so the next step returns false.
  job.step(true);
  EXPECT_TRUE(job.finished());
  EXPECT_FALSE(job.step());
  EXPECT_EQ(job.updated(), 3);
  EXPECT_EQ(folder.mediaNames(),
            (QStringList{"Band - Song 0.mp3", "Band - Song 1.mp3", "Band - Song 2.mp3", "f3.mp3", "f4.mp3"}));
  const QByteArray w = ReadFile(working);
  // The literal is split after \x01 because a hex escape takes in the hex digits that follow: in
  // "\x01Band" the B and the a would be read as part of the number.
  EXPECT_TRUE(w.contains("\x01" "Band - Song 2.mp3\x01"));
  EXPECT_TRUE(w.contains("\x01" "f3.mp3\x01"));
  EXPECT_EQ(view.log.last(), "OPERATION COMPLETED!");
}

// The working file is replaced only by a complete new file.
TEST_F(Job, FailedUpdateLeavesTheWorkingFileAsItWas) {
  engine.options.tagging = false;
  folder.mediaFile("a.mp3", "x");
  const QByteArray la = Entry({"a.mp3", media(), "Audio: Album", "song", "band"});
  writeWorking({la});
  writeSelected({la});
  const QByteArray before = ReadFile(working);
  // No place for qsetzuv.tmp: a folder stands where the scratch file goes.
  QDir(folder.plugins()).mkpath(QStringLiteral("qsetzuv.tmp/blocked"));
  // The run still counts as finished: a failed update is logged, and the file already renamed on
  // disk keeps its new name.
  ASSERT_TRUE(run());
  EXPECT_EQ(ReadFile(working), before);
  EXPECT_EQ(folder.mediaNames(), QStringList{"Band - Song.mp3"});
  EXPECT_TRUE(view.log.contains("! - Unable To Update ZUV! Please (Re-)Insert All Renamed Files manually."));
  EXPECT_EQ(view.log.at(view.log.size() - 2), "INFO: 1 Entries Renamed, 0 Entries Updated in ZUV.");
}

TEST_F(Job, WorkingFileThatIsNoLongerACatalog) {
  engine.options.tagging = false;
  folder.mediaFile("a.mp3", "x");
  const QByteArray la = Entry({"a.mp3", media(), "Audio: Album", "song", "band"});
  writeSelected({la});
  // Two bytes are fewer than the five of a catalog header, so the update has to give up and leave
  // the file alone.
  zuvtest::WriteFile(working, "ab");
  ASSERT_TRUE(run());
  EXPECT_EQ(ReadFile(working), "ab");
  EXPECT_TRUE(view.log.contains("! - Unable To Update ZUV! Please (Re-)Insert All Renamed Files manually."));
}

TEST_F(Job, SelectionFileMissingShortOrEmpty) {
  // A missing file and one that stops within the two head lines bring a message, but an empty file
  // ends the start quietly. QByteArray() is null and QByteArray("") is empty but not null, which
  // keeps the first and last case apart.
  const struct {
    QByteArray content;  // null: no file
    bool message;
  } cases[] = {{QByteArray(), true}, {QByteArray("00000001\r\n"), true}, {QByteArray(""), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content.toStdString());
    QFile::remove(folder.program() + "/selected.zui");
    if (!c.content.isNull()) folder.write("program/selected.zui", c.content);
    prompter.told.clear();
    RenamerJob job(folder.plugins(), working, engine, view, prompter);
    EXPECT_FALSE(job.startTick());
    EXPECT_FALSE(job.running());
    ASSERT_EQ(prompter.told.size(), c.message ? 1 : 0);
    if (c.message) {
      EXPECT_EQ(prompter.told[0].text, "There were no files found to mass-rename/tag!");
      EXPECT_EQ(prompter.told[0].title, "Quillset");
    }
  }
}

TEST_F(Job, EntryLinesWithMissingFieldsOrForeignNames) {
  engine.options.tagging = false;
  folder.mediaFile("a.mp3", "x");
  // Fields after the path are missing: they read as empty, so the entry is
  // no audio entry and is not renamed; a name with "/" is refused.
  const QByteArray fewFields = "00000001\x01" "a.mp3\x01" "1\x01" + media().toUtf8();
  // The joined path would lead back to the existing a.mp3, so the refusal comes from the name
  // itself and not from a file that cannot be found.
  const QByteArray climbs = Entry({"../media/a.mp3", media(), "Audio: Album", "s", "b"});
  const QByteArray noPath = Entry({"a.mp3", "  ", "Audio: Album", "s", "b"});
  writeWorking({});
  writeSelected({fewFields, climbs, noPath});
  ASSERT_TRUE(run());
  EXPECT_EQ(folder.mediaNames(), QStringList{"a.mp3"});
  EXPECT_EQ(view.log.mid(0, 2), (QStringList{"Renaming skipped of\"" + media() + "/a.mp3\" : Not An Audio Entry!",
                                             "! - Malformed ZUV-Entry skipped (line 4 of selected.zui)"}));
  EXPECT_EQ(view.log.size(), 5);
}

TEST(UpdateWorkingFile, ExactBytes) {
  ProgramFolder f;
  const QString newPath = f.mediaFile("New Name.mp3", "12345");
  const QByteArray old = "00000007\x01old.mp3\x01" "99\x01" + f.media().toUtf8() + "/\x01M\x01" "0\x01" "D\x01" "x";
  const QByteArray untouched = "00000007\x01keep.mp3\x01" "1\x01/p\x01M";
  // Blanks around a line do not stop the match; LF-only lines come out CR LF.
  const QByteArray data = QByteArray("\x01\x00\x00\x00\x08", 5) + "Disc\\\nd(\n00000007\n\n" + untouched + "\n  " + old +
                          " \n" + old;
  const QString working = f.write("program/Document 2.tmp", data);
  // The two lists are read as pairs: the line at index i gets the name, size and folder of the
  // file at index i. The second pair matches no line, which is no error and adds nothing to the
  // count.
  const CatalogUpdateResult r =
      UpdateWorkingFile(working, f.plugins() + "/qsetzuv.tmp", {old, "never in the file"}, {newPath, "/x/y.mp3"});
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(r.updated, 2);
  const QByteArray rebuilt = "00000007\x01New Name.mp3\x01" "5\x01" + f.media().toUtf8() + "\x01M\x01" "0\x01" "D\x01" "x";
  const QByteArray body = "Disc\\\r\nd(\r\n00000007\r\n\r\n";
  // The offset is written as two base-100 digits and counts from 1. With CR LF the body is 7 + 4 +
  // 10 + 2 = 23 bytes, so the first entry is at 5 + 23 + 1 = 29, stored as 0 and 29 in place of
  // the 0 and 8 of the input.
  const QByteArray expected = QByteArray("\x01\x00\x00", 3) + char((5 + body.size() + 1) / 100) +
                              char((5 + body.size() + 1) % 100) + body + untouched + "\r\n  " +
                              rebuilt.mid(0) + "\r\n" + rebuilt + "\r\n";
  // The first rebuilt line keeps its leading blanks: only the fields change.
  QByteArray got = ReadFile(working);
  // The blank behind the first copy survives as well. The search text begins with the two leading
  // blanks, so replace adds the blank to that line and not to the second copy.
  EXPECT_EQ(got, QByteArray(expected).replace("\r\n  " + rebuilt + "\r\n", "\r\n  " + rebuilt + " \r\n"));
}

// A last line without a line end is still matched and comes out with CR LF. With no folders the
// header bytes stay as NewCatalogBytes gave them.
TEST(UpdateWorkingFile, CatalogWithoutFoldersAndLineWithoutEnd) {
  ProgramFolder f;
  const QString newPath = f.mediaFile("b.mp3", "xy");
  const QByteArray old = "00000000\x01" "a.mp3\x01" "1\x01" + f.media().toUtf8();
  const QString working = f.write("program/w.tmp", zuv::NewCatalogBytes() + old);
  const CatalogUpdateResult r = UpdateWorkingFile(working, f.plugins() + "/qsetzuv.tmp", {old}, {newPath});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(ReadFile(working), zuv::NewCatalogBytes() + "00000000\x01" "b.mp3\x01" "2\x01" + f.media().toUtf8() + "\r\n");
}

TEST(RebuildEntryLine, OnlyTheFirstThreeFields) {
  EXPECT_EQ(RebuildEntryLine("00000001\x01" "a\x01" "1\x01/p\x01" "rest\x01" "more", "b", "22", "/q"),
            "00000001\x01" "b\x01" "22\x01/q\x01" "rest\x01" "more");
  // A line that stops after the name gets the missing size and path added. The tab in the new name
  // becomes an underscore.
  EXPECT_EQ(RebuildEntryLine("00000001\x01" "a", "b\tc", "3", "/q"), "00000001\x01" "b_c\x01" "3\x01/q");
}
