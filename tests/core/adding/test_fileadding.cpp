/*
 * Tests the adding of a list of chosen files to a catalog: the add dialog's text becomes rows of
 * name and folder, and the rows go one by one to a scanner function. One fixture passes a
 * recording scanner, so that call order, progress and messages can be compared as text. The other
 * passes the program's scanner, with real files and a real catalog. Both read the outcome from the
 * scripted prompter, which keeps questions in asked and messages in told. A last test covers drive
 * lookup and the folder names proposed from it.
 */
#include "adding/drives.h"
#include "adding/fileadding.h"

#include "filesizelimit.h"
#include "testsupport.h"
#include "program/core.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace zuv;
using namespace zuvtest;

namespace zuv {
// Rows in failure messages as name and folder.
inline void PrintTo(const FileRow& r, std::ostream* os) {
  *os << "{" << r.name.toStdString() << ", " << r.directory.toStdString() << "}";
}
}  // namespace zuv

// The selection is one string with NUL between its parts. A lone part is read as a full path; with
// more parts, the first is the folder and the rest are items in it.
TEST(AddDialogSelectionTest, AnswersOfTheAddDialog) {
  const QChar nul(0);
  // A NUL inside a C string literal would end the text there, so selections of several parts are
  // joined from a list.
  auto join = [&](const QStringList& parts) { return parts.join(nul); };
  const struct {
    const char* what;
    QString selection;
    QList<FileRow> rows;
  } cases[] = {
      {"one full path", "/music/a/song.mp3", {{"song.mp3", "/music/a"}}},
      {"one path with dots in its name", "/m/a.b.c.mp3", {{"a.b.c.mp3", "/m"}}},
      {"one path without extension gets a trailing dot", "/music/a/README", {{"README.", "/music/a"}}},
      {"a folder and names; a bare name keeps its text",
       join({"/music/a", "x.mp3", "README", "y.wav"}),
       {{"x.mp3", "/music/a"}, {"README", "/music/a"}, {"y.wav", "/music/a"}}},
      {"the root folder loses its slash", join({"/", "x.mp3", "y.mp3"}), {{"x.mp3", ""}, {"y.mp3", ""}}},
      {"one trailing slash goes", join({"/music/", "x.mp3"}), {{"x.mp3", "/music"}}},
      {"an item with its own folder keeps it for its row only",
       join({"/music", "x.mp3", "/other/z.ogg", "w.mp3"}),
       {{"x.mp3", "/music"}, {"z.ogg", "/other"}, {"w.mp3", "/music"}}},
      {"a trailing NUL gives no item", join({"/music", "x.mp3", ""}), {{"x.mp3", "/music"}}},
      {"nothing chosen", "", {}},
      {"a bare name alone has no folder to go with", "x.mp3", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddDialogSelection(c.selection), c.rows) << c.what;
  }
  // A file in "/" is scanned as "/name".
  EXPECT_EQ(AddDialogSelection(join({"/", "x.mp3"})).first().fullPath(), "/x.mp3");
}

// Only exactly 1 takes the singular verb and noun; 0 goes with the plural.
TEST(FileRowsTest, CountTextSaysOneOrMany) {
  EXPECT_EQ(CountText(0), "Currently are 0 files selected for inserting.");
  EXPECT_EQ(CountText(1), "Currently is 1 file selected for inserting.");
  EXPECT_EQ(CountText(2), "Currently are 2 files selected for inserting.");
  EXPECT_EQ(CountText(120), "Currently are 120 files selected for inserting.");
}

class AddFileRowsTest : public ::testing::Test {
 protected:
  AddFileRowsTest() {
    fx.core->statusHook = [this](const QString& t) { statuses << t; };
  }
  // The returned scanner reads no file. It notes its arguments and the progress at the moment of
  // the call as path|id|tags|check|value/max. The entry is appended before the count is compared,
  // so abortAt 2 raises the flag during the second call, and the default -1 never matches.
  FileScanner recorder(int abortAt = -1) {
    return [this, abortAt](Core& c, const ScanPath& file, const QString& id, bool tags, bool check, AddingRun&) {
      const QString& path = file.text;
      seen << QStringLiteral("%1|%2|%3|%4|%5/%6")
                  .arg(path, id)
                  .arg(tags)
                  .arg(check)
                  .arg(c.ProgressValue)
                  .arg(c.ProgressMax);
      if (seen.size() == abortAt) c.AbortAdding = true;
    };
  }
  CoreFixture fx;
  QStringList statuses, seen;
  // The names are out of alphabetical order, so sorting would show. The empty folder stands for
  // the root and gives "/a.mp3".
  const QList<FileRow> rows = {{"b.mp3", "/m"}, {"a.mp3", ""}, {"c.txt", "/x y"}};
};

// Progress is raised before the scanner is called, and its maximum is one more than the number of
// rows, so three rows read 1/4, 2/4 and 3/4. The empty second status is the idle text set at the
// end of a full run.
TEST_F(AddFileRowsTest, EveryRowInListOrderWithTheDuplicateCheck) {
  EXPECT_TRUE(AddFileRows(*fx.core, rows, "00000007", true, recorder()));
  EXPECT_EQ(seen, QStringList({"/m/b.mp3|00000007|1|1|1/4", "/a.mp3|00000007|1|1|2/4", "/x y/c.txt|00000007|1|1|3/4"}));
  EXPECT_EQ(statuses, QStringList({"Adding Entries To ZUV...", ""}));
  EXPECT_TRUE(fx.prompter.told.isEmpty());
}

// The flag goes up during the second of three calls, so the third row must not reach the scanner.
// The run answers with false and a single message.
TEST_F(AddFileRowsTest, StoppingEndsTheRunAtOnce) {
  EXPECT_FALSE(AddFileRows(*fx.core, rows, "00000007", false, recorder(2)));
  EXPECT_EQ(seen.size(), 2);
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].text, "Skipped Rest Of Adding-Procedure!");
  EXPECT_EQ(fx.prompter.told[0].title, "Error.");
  EXPECT_EQ(fx.prompter.told[0].icon, MsgIcon::Critical);
  // The run lowers the flag itself before it returns, so the stop does not carry over into the
  // next run.
  EXPECT_FALSE(fx.core->AbortAdding);
  // The status is not set idle: the document's refresh sets its own texts.
  EXPECT_EQ(statuses, QStringList({"Adding Entries To ZUV..."}));
}

// The list with the program's scanner on a real catalog.
class AddFileRowsStormTest : public ::testing::Test {
 protected:
  // Five real files of four bytes each, and a catalog whose one folder has the id 00000003 that
  // the tests add to.
  AddFileRowsStormTest() {
    for (int i = 0; i < 5; ++i) {
      const QString name = QStringLiteral("f%1.txt").arg(i);
      WriteFile(media.filePath(name), "data");
      rows.append({name, media.path()});
    }
    fx.write("Document 1.tmp", MakeCatalog({{"Old\\", "old", "10", "00000003"}}, {}));
  }
  CoreFixture fx;
  QTemporaryDir media;
  QList<FileRow> rows;
};

// The first missing file brings the question, and its answer Ignore then stands for the other
// four. The report counts only those skipped unasked: 5 - 1 = 4.
TEST_F(AddFileRowsStormTest, MissingFilesAreAskedAboutOnceAndReportedOnce) {
  for (const FileRow& r : rows) QFile::remove(r.fullPath());
  EXPECT_TRUE(AddFileRows(*fx.core, rows, "00000003", true, DefaultFileScanner()));
  ASSERT_EQ(fx.prompter.asked.size(), 1);  // answered Ignore
  EXPECT_TRUE(fx.prompter.asked[0].text.contains(rows[0].fullPath()));
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_TRUE(fx.prompter.told[0].text.contains("<The selected file was not found!> (4 files)"))
      << fx.prompter.told[0].text.toStdString();
}

// Both answers to the question are tried on the same catalog. This works because a failed run
// leaves the catalog as it was.
TEST_F(AddFileRowsStormTest, AFullDiskAsksOnceWhetherToStop) {
  const QByteArray before = fx.read("Document 1.tmp");
  for (bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stop" : "go on");
    // Both passes share one prompter, so the records of the first are cleared before the second is
    // counted.
    fx.prompter.asked.clear();
    fx.prompter.told.clear();
    fx.prompter.yesNoAnswers = {stop};
    bool done = false;
    {
      // The limit leaves ten bytes of room, too few for an entry that holds a full path. It
      // applies to every file the process writes, so the enclosing block lifts it before the
      // results are checked.
      addingtest::FileSizeLimit full(before.size() + 10);
      ASSERT_TRUE(full.ok());
      done = AddFileRows(*fx.core, rows, "00000003", true, DefaultFileScanner());
    }
    EXPECT_EQ(done, !stop);
    // Some bytes still fit under the limit before a write fails, so equal contents show that no
    // part of a record stays behind.
    EXPECT_EQ(fx.read("Document 1.tmp"), before);
    ASSERT_EQ(fx.prompter.asked.size(), 1);
    EXPECT_TRUE(fx.prompter.asked[0].text.contains("File too large")) << fx.prompter.asked[0].text.toStdString();
    if (stop) {
      EXPECT_TRUE(fx.prompter.told.isEmpty());
    } else {
      // Going on reports all five rows, the one asked about included, because none of them was
      // stored. After a stop the question has already said enough, and no message follows.
      ASSERT_EQ(fx.prompter.told.size(), 1);
      EXPECT_EQ(fx.prompter.told[0].text, "5 entries could not be stored: File too large.");
    }
  }
}

// With false the proposal is the label with the mount point in brackets, or "Drive /" when there
// is no label. With true it is the last folder of the path; at the drive's own root the label
// takes its place, and without a label the root path itself.
TEST(DrivesTest, ProposedNames) {
  const Drive music{"/media/u/MUSIC", "MUSIC"};
  const Drive root{"/", ""};
  EXPECT_EQ(ProposedFolderName(false, "/media/u/MUSIC/x", music), "MUSIC (/media/u/MUSIC)");
  EXPECT_EQ(ProposedFolderName(false, "/", root), "Drive /");
  EXPECT_EQ(ProposedFolderName(true, "/media/u/MUSIC/Rock/", music), "Rock");
  EXPECT_EQ(ProposedFolderName(true, "/media/u/MUSIC", music), "MUSIC");
  EXPECT_EQ(ProposedFolderName(true, "/", root), "/");
  const QList<Drive> drives = {root, music, {"/media/u/MUSIC2", "M2"}};
  // "/media/u/MUSIC" is also the start of this text, and "/" is the start of every absolute path.
  // The match therefore has to end at a folder boundary, and the longest root wins.
  EXPECT_EQ(DriveOfPath(drives, "/media/u/MUSIC2/a"), "/media/u/MUSIC2");
  EXPECT_EQ(DriveOfPath(drives, "/media/u/MUSIC"), "/media/u/MUSIC");
  EXPECT_EQ(DriveOfPath(drives, "/home/x"), "/");
  // The list holds at least the root file system.
  const QList<Drive> mounted = MountedDrives();
  // Calling first() on an empty list is not allowed, so this check must end the test rather than
  // just note a failure.
  ASSERT_FALSE(mounted.isEmpty());
  EXPECT_EQ(mounted.first().root, "/");
}
