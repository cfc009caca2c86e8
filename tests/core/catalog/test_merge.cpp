/*
 * Runs ImportCatalog on small catalogs built in memory and compares the target file it leaves with
 * folders, IDs and entry lines worked out by hand. The fixture writes a working catalog and a
 * scratch import, runs the merge and reads the target back through Parse, which also checks the
 * header against the folder section. Merged folders come after the target's own, so the tests skip
 * the target's count to look at the new ones. The imported copy is gone after a merge, good or
 * failed, so both files are written afresh before the next one. Failures are judged by the
 * target's unchanged bytes and by the messages the scripted prompter collected.
 */
#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/folderids.h"
#include "catalog/foldersection.h"
#include "program/core.h"
#include "catalog/duplicates.h"
#include "catalog/entryindex.h"
#include "catalog/entryreader.h"
#include "catalog/merge.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>

using namespace zuv;
using namespace zuvtest;

namespace {

using Folders = QList<QStringList>;  // path, description, icon, id

// The folder ID and the name are the two parts that vary, so the line expected after a merge is
// the same call with the new ID.
QByteArray Entry(const char* id, const char* name) { return MakeEntry(id, {name, "1", "/p", "M"}); }

// A catalog file taken apart, with the raw bytes kept beside the parts for checks on line ends.
struct Merged {
  QList<TocEntry> folders;
  QList<QByteArray> entries;
  QByteArray bytes;
};

// Meant for a merge's result, not for its inputs: it expects a closed folder section and a header
// that agrees with it, which several of the imported shapes here lack. The checks are EXPECTs, so
// a malformed result is reported and still returned for the test to compare.
Merged Parse(const QByteArray& bytes) {
  Merged m;
  m.bytes = bytes;
  const FolderSection s = ParseFolderSection(bytes);
  m.folders = s.folders;
  // The closing empty line must be there even when neither source file had one.
  EXPECT_TRUE(s.terminated);
  // The header must point just past the folder section.
  qint64 offset = 0;
  int version = 0;
  EXPECT_TRUE(DecodeCatalogHeader(bytes, &version, &offset));
  EXPECT_EQ(version, 1);
  // Two independent ways to find the first entry must agree: the position stored in the header and
  // the one found by reading the folder lines.
  EXPECT_EQ(offset, s.entriesOffset);
  ForEachEntryLine(bytes, [&](QByteArrayView l, qint64) {
    // The line is a view into the catalog's bytes, so it is copied to stay valid on its own.
    // Returning true asks for the next line.
    m.entries.append(l.toByteArray());
    return true;
  });
  return m;
}

// Paths in file order, which is also what makes mid(n) give the merged folders when the target had
// n.
QStringList Paths(const Merged& m) {
  QStringList p;
  for (const TocEntry& t : m.folders) p << t.path;
  return p;
}

// IDs in the same order as Paths, so position i in both lists is one folder.
QStringList Ids(const Merged& m) {
  QStringList p;
  for (const TocEntry& t : m.folders) p << t.id;
  return p;
}

// The target is the window's own working file, which lets a test also see whether the merge marks
// the window as changed.
class MergeTest : public ::testing::Test {
 protected:
  CoreFixture fx;
  Core& core() { return *fx.core; }
  QString target() const { return fx.window.cfn; }
  QString imported() const { return fx.path("PLUGINS/imported.tmp"); }

  // Not the framework's SetUp hook: tests call it themselves, often once per case in a loop. It
  // replaces both files but leaves the prompter's messages and the changed flag alone, so a test
  // that counts messages over several cases has to clear them itself.
  void setUp(const QByteArray& targetBytes, const QByteArray& importedBytes) {
    WriteFile(target(), targetBytes);
    WriteFile(imported(), importedBytes);
  }
  // The folder is taken by value because ImportCatalog rewrites its argument to the normalised
  // path. A test that wants to see that path calls ImportCatalog directly.
  bool merge(QString folder) { return ImportCatalog(core(), target(), imported(), folder); }
  Merged result() { return Parse(ReadFile(target())); }
};

}  // namespace

// The highest target ID is 0, so the imported folders get 1, 2 and 3 in the order they are listed:
// 7 becomes 1, 9 becomes 2, 3 stays 3. The imported entries keep their own order, 9, 7, 3, and so
// come out as 2, 1, 3 behind the target's entry.
TEST_F(MergeTest, TopLevelClashGetsANumberAndSubFoldersFollow) {
  setUp(MakeCatalog({{"A\\", "old", "1", "00000000"}}, {Entry("00000000", "t.mp3")}),
        MakeCatalog({{"A\\", "new", "2", "00000007"}, {"A\\B\\", "sub", "3", "00000009"}, {"C\\", "c", "1", "00000003"}},
                    {Entry("00000009", "b.mp3"), Entry("00000007", "a.mp3"), Entry("00000003", "c.mp3")}));
  // Cleared first, so that finding it set below proves that the merge set it.
  fx.window.changedFlag = false;
  ASSERT_TRUE(merge(""));
  const Merged m = result();
  EXPECT_EQ(Paths(m), (QStringList{"A\\", "A (2)\\", "A (2)\\B\\", "C\\"}));
  EXPECT_EQ(Ids(m), (QStringList{"00000000", "00000001", "00000002", "00000003"}));
  EXPECT_EQ(m.folders[1].description, "new");
  EXPECT_EQ(m.folders[1].icon, 2);
  EXPECT_EQ(m.entries, (QList<QByteArray>{Entry("00000000", "t.mp3"), Entry("00000002", "b.mp3"),
                                          Entry("00000001", "a.mp3"), Entry("00000003", "c.mp3")}));
  EXPECT_FALSE(QFile::exists(imported()));
  EXPECT_FALSE(QFile::exists(fx.path("tmpadd.tmp")));
  EXPECT_TRUE(fx.window.changedFlag);
  EXPECT_TRUE(fx.prompter.told.isEmpty());
}

TEST_F(MergeTest, ClashesAtTheTargetFolderOnly) {
  const QByteArray tgt = MakeCatalog({{"Disc 1\\", "", "1", "00000000"},
                                      {"Disc 1\\X\\", "", "1", "00000001"},
                                      {"Disc 2\\", "", "1", "00000002"},
                                      {"Disc 2\\Y\\", "", "1", "00000003"},
                                      {"Z\\", "", "1", "00000004"}},
                                     {});
  // The lower-case z has a same-named folder only at the top level, so it is renamed in the two
  // top-level cases and nowhere else.
  const QByteArray imp = MakeCatalog({{"X\\", "Backup", "4", "00000000"},
                                      {"Y\\", "", "1", "00000001"},
                                      {"z\\", "", "1", "00000002"}},
                                     {});
  const struct {
    QString folder, normalised;
    QStringList newPaths;
  } cases[] = {
      {"Disc 1\\", "Disc 1\\", {"Disc 1\\X (2)\\", "Disc 1\\Y\\", "Disc 1\\z\\"}},
      {"Disc 1", "Disc 1\\", {"Disc 1\\X (2)\\", "Disc 1\\Y\\", "Disc 1\\z\\"}},
      {"Disc 2\\", "Disc 2\\", {"Disc 2\\X\\", "Disc 2\\Y (2)\\", "Disc 2\\z\\"}},
      // Folder paths compare without regard to case: z clashes with Z.
      {"", "", {"X\\", "Y\\", "z (2)\\"}},
      {"\\", "", {"X\\", "Y\\", "z (2)\\"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.toStdString());
    setUp(tgt, imp);
    // A fresh variable for each case, since the call writes the normalised path back into it:
    // "Disc 1" gains its backslash, and a lone backslash becomes the empty path of the top level.
    QString folder = c.folder;
    ASSERT_TRUE(ImportCatalog(core(), target(), imported(), folder));
    EXPECT_EQ(folder, c.normalised);
    const Merged m = result();
    // The first five folders are the target's own. Their highest ID is 4, so the new ones must be
    // 5, 6 and 7 wherever they are put.
    EXPECT_EQ(Paths(m).mid(5), c.newPaths);
    EXPECT_EQ(Ids(m).mid(5), (QStringList{"00000005", "00000006", "00000007"}));
    // The description line carries the target folder path in front.
    EXPECT_EQ(m.folders[5].description, c.normalised + "Backup");
    EXPECT_EQ(m.folders[5].icon, 4);
  }
}

// A renamed folder takes the first " (n)" that is free in the target and
// among the folders merged in the same run.
TEST_F(MergeTest, RenamedFoldersGetAFreeNumber) {
  const struct {
    const char* what;
    Folders target, imported;
    QStringList newPaths;
  } cases[] = {
      {"taken (2) in the target", {{"A\\", "", "1", "00000000"}, {"A (2)\\", "", "1", "00000001"}},
       {{"A\\", "", "1", "00000000"}, {"A\\S\\", "", "1", "00000001"}}, {"A (3)\\", "A (3)\\S\\"}},
      {"taken by an earlier merged folder", {{"A\\", "", "1", "00000000"}},
       {{"A (2)\\", "", "1", "00000000"}, {"A\\", "", "1", "00000001"}, {"A\\S\\", "", "1", "00000002"}},
       {"A (2)\\", "A (3)\\", "A (3)\\S\\"}},
      {"sub-folder listed before its parent", {{"A\\", "", "1", "00000000"}},
       {{"A\\S\\", "", "1", "00000005"}, {"A\\", "", "1", "00000004"}}, {"A (2)\\S\\", "A (2)\\"}},
      {"two imported folders of one name stay together", {},
       {{"A\\", "", "1", "00000000"}, {"a\\T\\", "", "1", "00000001"}}, {"A\\", "A\\T\\"}},
      {"path without its final backslash", {{"A\\", "", "1", "00000000"}}, {{"A", "", "1", "00000000"}}, {"A (2)\\"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setUp(MakeCatalog(c.target, {}), MakeCatalog(c.imported, {}));
    ASSERT_TRUE(merge(""));
    // The target's folders are skipped by their count, which is zero in the case with an empty
    // target.
    EXPECT_EQ(Paths(result()).mid(c.target.size()), c.newPaths);
  }
}

// The target holds IDs 0 to 4, so P, Q and R become 5, 6 and 7 whatever their old IDs were. P and
// R share the old ID 42, and the entry with 42 goes to P's new 5.
TEST_F(MergeTest, NewIdsCountOnFromTheHighestTargetId) {
  Folders tgt;
  for (int i = 0; i <= 4; ++i) tgt.append({QStringLiteral("T%1\\").arg(i), "", "1", FormatFolderId(i)});
  // The last imported entry names folder 4, which exists in the target but not in the import. It
  // must not slip into the target's folder of that number.
  setUp(MakeCatalog(tgt, {Entry("00000004", "t")}),
        MakeCatalog({{"P\\", "", "1", "00000042"}, {"Q\\", "", "1", "00000001"}, {"R\\", "", "1", "00000042"}},
                    {Entry("00000001", "q1"), Entry("00000001", "q2"), Entry("00000042", "p"), Entry("00000004", "x")}));
  ASSERT_TRUE(merge(""));
  const Merged m = result();
  EXPECT_EQ(Ids(m).mid(5), (QStringList{"00000005", "00000006", "00000007"}));
  // Entries of one old folder share its new ID; a repeated old ID means the
  // first folder that had it. The entry of folder 4 has no imported folder.
  EXPECT_EQ(m.entries, (QList<QByteArray>{Entry("00000004", "t"), Entry("00000006", "q1"), Entry("00000006", "q2"),
                                          Entry("00000005", "p")}));
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_TRUE(fx.prompter.told[0].text.contains("1 imported entries"));
}

// An entry whose folder ID names no imported folder is left out and reported;
// it never lands in the folder of the entry before it.
TEST_F(MergeTest, OrphanEntriesAreDroppedAndReported) {
  // Two entries carry the unknown ID 99, one before and one after a good entry, so a reader that
  // reused the previous folder would be caught. The too short line and the empty one are left out
  // as well but are not counted, which is why the message says 2 and not 4.
  setUp(MakeCatalog({{"T\\", "", "1", "00000000"}}, {}),
        MakeCatalog({{"A\\", "", "1", "00000010"}},
                    {Entry("00000099", "lost"), Entry("00000010", "a"), Entry("00000099", "lost2"),
                     QByteArray("short"), QByteArray(), Entry("00000010", "b")}));
  ASSERT_TRUE(merge(""));
  const Merged m = result();
  // Old ID 10 becomes 1, the next after the target's 0, and the two good entries keep their order.
  EXPECT_EQ(m.entries, (QList<QByteArray>{Entry("00000001", "a"), Entry("00000001", "b")}));
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_TRUE(fx.prompter.told[0].text.contains("2 imported entries"));
}

// A failed merge leaves the target as it was; the imported catalog is a
// scratch copy (PLUGINS/imported.tmp) and goes whatever happens.
TEST_F(MergeTest, TooHighIdsLeaveTheTargetAsItWasAndDropTheImportedCopy) {
  // IDs have eight digits, so after 99999998 just one number is left. Two imported folders would
  // need 99999999 and 100000000, and the second no longer fits.
  const QByteArray tgt = MakeCatalog({{"A\\", "", "1", "99999998"}}, {Entry("99999998", "a")});
  const QByteArray imp = MakeCatalog({{"B\\", "", "1", "00000000"}, {"C\\", "", "1", "00000001"}}, {Entry("00000000", "b")});
  setUp(tgt, imp);
  fx.window.changedFlag = false;
  EXPECT_FALSE(merge(""));
  // Compared byte for byte, so even a rewrite with equal meaning would fail here.
  EXPECT_EQ(ReadFile(target()), tgt);
  EXPECT_FALSE(QFile::exists(imported()));
  EXPECT_FALSE(fx.window.changedFlag);
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].title, "Error");
  EXPECT_EQ(fx.prompter.told[0].text, "Error during import: New TOC-IDs are too high.");
  EXPECT_EQ(fx.prompter.told[0].icon, MsgIcon::Critical);

  // One folder still fits.
  setUp(tgt, MakeCatalog({{"B\\", "", "1", "00000000"}}, {Entry("00000000", "b")}));
  ASSERT_TRUE(merge(""));
  // The last eight-digit ID is itself usable: the limit applies to what lies beyond it.
  EXPECT_EQ(Ids(result()), (QStringList{"99999998", "99999999"}));
}

// One side is sound in each case, so the text in the message can only come from the damaged one. A
// fault in the target has to remove the imported copy just as a fault in the import does.
TEST_F(MergeTest, BadInputLeavesTheTargetAsItWasAndDropsTheImportedCopy) {
  const QByteArray good = MakeCatalog({{"A\\", "", "1", "00000000"}}, {Entry("00000000", "a")});
  // The short headers are given with their lengths because they contain zero bytes, at which a
  // plain C string would end.
  const struct {
    const char* what;
    QByteArray target, imported;
    const char* says;
  } cases[] = {
      {"imported header damaged", good, QByteArray("\x01\x00\xc8\x00\x08\r\n", 7), "header is damaged"},
      {"imported shorter than a header", good, QByteArray("\x01\x00", 2), "shorter than a catalog header"},
      {"imported empty", good, QByteArray(), "shorter than a catalog header"},
      {"imported from a newer version", good, QByteArray("\x02\x00\x00\x00\x08\r\n", 7), "newer version"},
      {"imported folder record cut off", good, EncodeCatalogHeader(0) + "B\\\r\ndesc)\r\n", "middle of a folder record"},
      {"imported folder record cut after its path", good, EncodeCatalogHeader(0) + "B\\\r\n", "middle of a folder record"},
      {"target folder record cut off", EncodeCatalogHeader(0) + "A\\\r\n", good, "middle of a folder record"},
      {"target header damaged", QByteArray("\x01\xff\x00\x00\x08\r\n", 7), good, "header is damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setUp(c.target, c.imported);
    // The prompter lives as long as the fixture, so without this the count of one message would
    // fail from the second case on.
    fx.prompter.told.clear();
    EXPECT_FALSE(merge(""));
    // The damaged targets are compared too: a file that cannot be read is left exactly as found,
    // not repaired.
    EXPECT_EQ(ReadFile(target()), c.target);
    EXPECT_FALSE(QFile::exists(imported()));
    EXPECT_FALSE(QFile::exists(fx.path("tmpadd.tmp")));
    ASSERT_EQ(fx.prompter.told.size(), 1);
    EXPECT_EQ(fx.prompter.told[0].title, "Error");
    EXPECT_TRUE(fx.prompter.told[0].text.contains(c.says)) << fx.prompter.told[0].text.toStdString();
  }

  // Missing files and a catalog merged into itself (which is never removed).
  setUp(good, good);
  fx.prompter.told.clear();
  QString folder;
  // Three refusals, one message each. The first never names the imported copy, so it is the
  // second, with its missing target, that must remove it. The third passes the working file as its
  // own import, where removing the import would destroy the target.
  EXPECT_FALSE(ImportCatalog(core(), target(), fx.path("missing.zuv"), folder));
  EXPECT_FALSE(ImportCatalog(core(), fx.path("missing.zuv"), imported(), folder));
  EXPECT_FALSE(ImportCatalog(core(), target(), target(), folder));
  EXPECT_EQ(fx.prompter.told.size(), 3);
  EXPECT_EQ(ReadFile(target()), good);
  EXPECT_FALSE(QFile::exists(imported()));
}

// A merge that runs out of space says why (never "Unknown error") and leaves
// the target as it was and no scratch file (nor the imported copy) behind: on
// a disk that is really full, and where a file may not grow past a limit.
TEST_F(MergeTest, AMergeOutOfSpaceNamesTheCause) {
  // The same 4000 entries go into both files, so the merged catalog is about twice the size of the
  // target.
  QList<QByteArray> entries;
  for (int i = 0; i < 4000; ++i) entries << Entry("00000000", QByteArray("song number " + QByteArray::number(i)).constData());
  const QByteArray tgt = MakeCatalog({{"A\\", "", "1", "00000000"}}, entries);
  const QByteArray imp = MakeCatalog({{"B\\", "", "1", "00000000"}}, entries);
  ASSERT_GT(tgt.size(), 100 * 1024);

  // A file-size limit: the scratch file may not grow past half the merge.
  {
    // Both files are written before the limit is lowered, as it holds for the whole process and
    // not just for the merge.
    setUp(tgt, imp);
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Growing a file past the limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write fails with an error instead, and that is the error the message must
    // name.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be put back
    // without special rights.
    limit.rlim_cur = rlim_t(tgt.size());
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The result is kept and checked after the limit and the signal handler are restored, so that
    // the checks and their output do not run under them.
    const bool merged = merge("");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(merged);
    ASSERT_EQ(fx.prompter.told.size(), 1);
    const QString text = fx.prompter.told[0].text;
    EXPECT_TRUE(text.contains(QLatin1String("File too large"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("Unknown error"))) << text.toStdString();
    EXPECT_EQ(ReadFile(target()), tgt);
    EXPECT_FALSE(QFile::exists(imported()));
    // The working file has a .tmp name itself, so it is the one match that may remain.
    EXPECT_EQ(QDir(fx.dir.path()).entryList({"*.tmp*"}, QDir::Files), QStringList{"Document 1.tmp"});
  }

  // A full disk (where a small file system can be mounted).
  const QString disk = fx.path("disk");
  QDir().mkpath(disk + "/PLUGINS");
  // Mounting needs rights that an ordinary user lacks. The skip comes after the file-size part,
  // which has run by then.
  if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a small file system here";
  // Declared before the prompter and the core, so it is destroyed after them, and it runs however
  // the test is left. MNT_DETACH takes the mount out of the tree even if something on it is still
  // open, so the temporary directory can be cleared.
  struct Unmount {
    QString where;
    ~Unmount() { ::umount2(QFile::encodeName(where).constData(), MNT_DETACH); }
  } unmount{disk};
  // Made a second time on purpose: the mount hides the directory created above, and the new file
  // system starts empty.
  QDir().mkpath(disk + "/PLUGINS");
  // Two files of about 400 KiB leave roughly 200 KiB of the 1 MiB disk, while the merged catalog
  // needs about 800 KiB.
  QByteArray big = tgt;
  while (big.size() < 400 * 1024) big += Entry("00000000", "more") + "\r\n";
  // A second core rooted on the small disk, with a prompter of its own, as the fixture's already
  // holds the message from the first part.
  ScriptedPrompter prompter;
  Core full(disk, &prompter);
  const QString workingFile = disk + "/Document 1.tmp";
  WriteFile(workingFile, big);
  WriteFile(disk + "/PLUGINS/imported.tmp", big);
  QString folder;
  EXPECT_FALSE(ImportCatalog(full, workingFile, disk + "/PLUGINS/imported.tmp", folder));
  ASSERT_EQ(prompter.told.size(), 1);
  const QString text = prompter.told[0].text;
  EXPECT_TRUE(text.contains(QLatin1String("No space left on device: the file needs"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QLatin1String("Unknown error"))) << text.toStdString();
  EXPECT_EQ(ReadFile(workingFile), big);
  EXPECT_EQ(QDir(disk).entryList(QDir::Files), QStringList{"Document 1.tmp"});
}

// On a full disk the message names the free space the user can act on: the
// imported copy is gone by the time it is made, and its space counts.
TEST_F(MergeTest, AFullDiskMessageCountsTheSpaceOfTheRemovedImportedCopy) {
  const QString root = fx.path("disk");
  SmallFileSystem disk(root, "1m");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  QDir().mkpath(root + "/PLUGINS");
  // Builds a catalog with at least the given number of bytes in entry lines. The 2 added per entry
  // is its CR LF.
  const auto catalog = [](const char* folder, qsizetype bytes) {
    QList<QByteArray> entries;
    for (qsizetype size = 0; size < bytes;) {
      entries << Entry("00000000", QByteArray("song number " + QByteArray::number(entries.size())).constData());
      size += entries.last().size() + 2;
    }
    return MakeCatalog({{folder, "", "1", "00000000"}}, entries);
  };
  // About 700 KiB of the 1 MiB is in use while the merge runs, which leaves some 320 KiB. Once the
  // 400 KiB import is removed, about 720 KiB are free. The two figures lie far enough apart to
  // tell which one the message gives.
  const QByteArray working = catalog("A\\", 300 * 1024), importing = catalog("B\\", 400 * 1024);
  ScriptedPrompter prompter;
  Core full(root, &prompter);
  const QString workingFile = root + "/Document 1.tmp", importedFile = root + "/PLUGINS/imported.tmp";
  WriteFile(workingFile, working);
  WriteFile(importedFile, importing);
  ASSERT_LT(disk.freeBytes(), working.size() + importing.size());  // the merged catalog cannot fit beside both

  QString folder;
  EXPECT_FALSE(ImportCatalog(full, workingFile, importedFile, folder));
  ASSERT_EQ(prompter.told.size(), 1);
  const QString text = prompter.told[0].text;
  const DiskFull d = ReadDiskFull(text);
  ASSERT_TRUE(d.found) << text.toStdString();
  EXPECT_FALSE(QFile::exists(importedFile));
  // Measured after the merge, when the imported copy is already gone, so it is the amount the
  // message should have named.
  const qint64 freeNow = disk.freeBytes();
  // Before the removal less than the import's own size was free, so a figure this high can only
  // have been taken afterwards.
  EXPECT_GE(d.free, importing.size()) << text.toStdString();
  // The 16 KiB either way allow for space the file system uses in whole blocks and for small
  // changes between the two measurements.
  EXPECT_GE(d.free, freeNow - 16 * 1024) << text.toStdString();
  EXPECT_LE(d.free, freeNow + 16 * 1024) << text.toStdString();
  // The merged file has one header and one closing line where the sources have two, so it may be
  // slightly smaller than their sum.
  EXPECT_GE(d.needed, working.size() + importing.size() - 1024) << text.toStdString();
  EXPECT_EQ(ReadFile(workingFile), working);
  EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList{"Document 1.tmp"});
}

// Whatever line ends the two files use, the merged catalog has CR LF lines and
// a header that points at its first entry.
TEST_F(MergeTest, LineEndsAndUnfinishedFiles) {
  // The imported entry has old ID 5 and must come out with 1, the next after the target's 0.
  const QByteArray e0 = Entry("00000000", "t"), e1 = Entry("00000005", "i");
  for (const QByteArray& eol : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
    // Without a final line end the target's last entry stops at the end of the file. The merge has
    // to end that line before the imported entries follow, or the two would run together.
    for (const bool finalEol : {true, false}) {
      SCOPED_TRACE(eol.toHex().toStdString() + (finalEol ? " final" : " unfinished"));
      // Both headers are written with position 0, which is not where the entries start. The
      // expected bytes hold the right position, so the merge has to find it from the folder lines.
      const QByteArray tgt = EncodeCatalogHeader(0) + "T\\" + eol + "d)" + eol + "00000000" + eol + eol + e0 +
                             (finalEol ? eol : QByteArray());
      const QByteArray imp = EncodeCatalogHeader(0) + "I\\" + eol + "d)" + eol + "00000005" + eol + eol + e1 +
                             (finalEol ? eol : QByteArray());
      setUp(tgt, imp);
      ASSERT_TRUE(merge(""));
      const QByteArray expected = MakeCatalog({{"T\\", "d", "1", "00000000"}, {"I\\", "d", "1", "00000001"}},
                                              {e0, Entry("00000001", "i")});
      EXPECT_EQ(ReadFile(target()), expected);
    }
  }
  // Folder sections that end with the file: no end line, no entries.
  setUp(EncodeCatalogHeader(0) + "T\\\r\nd)\r\n00000000", EncodeCatalogHeader(0) + "I\\\r\nd)\r\n00000000\r\n");
  ASSERT_TRUE(merge(""));
  EXPECT_EQ(ReadFile(target()), MakeCatalog({{"T\\", "d", "1", "00000000"}, {"I\\", "d", "1", "00000001"}}, {}));
  // Two catalogs without folders or entries merge into the same bytes again: nothing is added, not
  // even a second closing line.
  setUp(NewCatalogBytes(), NewCatalogBytes());
  ASSERT_TRUE(merge(""));
  EXPECT_EQ(ReadFile(target()), NewCatalogBytes());
}

// Folder lines are decoded and written again, so byte FC in the folder's name comes out as a UTF-8
// ü. Entry lines are copied, so the same byte FC in the file name stays as it is.
TEST_F(MergeTest, WindowsTextIsMergedAsUtf8) {
  // A folder of a catalog written on Windows (Windows-1252), merged below a
  // folder whose name is not plain ASCII.
  const QByteArray imp = EncodeCatalogHeader(0) + QByteArray("M\xfcller\\\r\nB\xe4nde)\r\n00000000\r\n\r\n") +
                         QByteArray("00000000\x01S\xfc\xdf.mp3\x01") + "1\r\n";
  setUp(MakeCatalog({{"Föö\\", "", "1", "00000000"}}, {}), imp);
  ASSERT_TRUE(merge("Föö"));
  const Merged m = result();
  ASSERT_EQ(m.folders.size(), 2);
  EXPECT_EQ(m.folders[1].path, "Föö\\Müller\\");
  EXPECT_EQ(m.folders[1].description, "Föö\\Bände");
  // Entry lines keep their bytes; only the folder ID changes.
  ASSERT_EQ(m.entries.size(), 1);
  // The final 1 is joined on separately because a hex escape takes in each hex digit that follows:
  // \x011 would be one character.
  EXPECT_EQ(m.entries[0], QByteArray("00000001\x01S\xfc\xdf.mp3\x01") + "1");
}

// The duplicate check sees the merged entries at once: the merge drops the
// target's entry index.
TEST_F(MergeTest, DuplicateCheckSeesMergedEntries) {
  setUp(MakeCatalog({{"T\\", "", "1", "00000000"}}, {Entry("00000000", "t")}),
        MakeCatalog({{"I\\", "", "1", "00000000"}}, {Entry("00000000", "i")}));
  core().DuplicateMode = "keepall";
  // The entry is not there yet, so the check lets it through. This first call matters, since it
  // has the target's index made before the merge changes the file.
  EXPECT_TRUE(CheckDuplicateEntry(core(), target(), Entry("00000001", "i")));
  ASSERT_TRUE(merge(""));
  // The imported folder got ID 1, so this is exactly the line the merge added. An index left from
  // before the merge would answer true again.
  EXPECT_FALSE(CheckDuplicateEntry(core(), target(), Entry("00000001", "i")));
}

namespace {

// A catalog in one of the shapes catalogs come in from elsewhere: line ends
// CR LF, LF or CR; with or without the empty line that closes the folder
// section; with or without a line end after the last line.
struct Shape {
  const char* what;
  const char* eol;
  bool closingLine;
  bool finalLineEnd;
};

// Collects the lines without their ends first and joins them afterwards, so that one set of
// folders and entries can be written in any of the shapes.
QByteArray Shaped(const Folders& folders, const QList<QByteArray>& entries, const Shape& s) {
  QByteArray body;
  QList<QByteArray> lines;
  for (const QStringList& f : folders) {
    TocEntry t;
    t.path = f[0];
    t.description = f[1];
    t.icon = f[2].toInt();
    t.id = f[3];
    // The record comes with CR LF ends. Splitting at LF leaves a CR on each piece, which is cut
    // off, and an empty piece after the last LF, which is passed over.
    for (QByteArray l : t.toBytes().split('\n'))
      if (!l.isEmpty()) lines << l.chopped(1);  // without the CR
  }
  if (s.closingLine) lines << QByteArray();
  // Counted after the closing line is added, so that the header's position lies behind it.
  const qsizetype folderLines = lines.size();
  lines += entries;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    body += lines[i];
    // The last line gets its end only if the shape asks for it. If that line is the empty closing
    // one, it then leaves no bytes at all.
    if (i + 1 < lines.size() || s.finalLineEnd) body += s.eol;
  }
  // The header points just past the folder section, as its writer knew it.
  qint64 sectionBytes = 0;
  for (qsizetype i = 0; i < folderLines; ++i) sectionBytes += lines[i].size() + qstrlen(s.eol);
  // With no entries the last folder line is also the last line of the file. If it has no line end,
  // the one counted for it above has to come off again, or the header would point past the end of
  // the file's contents.
  if (folderLines > 0 && folderLines == lines.size() && !s.finalLineEnd) sectionBytes -= qstrlen(s.eol);
  return EncodeCatalogHeader(kHeaderSize + sectionBytes + 1) + body;
}

// The plain shape must stay first: the test below takes element 0 for the file whose shape is not
// under test.
const Shape kShapes[] = {
    {"CR LF", "\r\n", true, true},
    {"no closing empty line", "\r\n", false, true},
    {"no line end after the last line", "\r\n", true, false},
    {"no closing empty line and no last line end", "\r\n", false, false},
    {"LF only", "\n", true, true},
    {"CR only", "\r", true, true},
    {"CR only, no closing empty line, no last line end", "\r", false, false},
    {"LF only, no closing empty line", "\n", false, true},
};

}  // namespace

// Eight shapes, on either side, with and without entries, make 32 merges. The outcome may depend
// on the entries alone and never on the shape.
TEST_F(MergeTest, OddShapesKeepFoldersAndEveryEntry) {
  const Folders targetFolders = {{"T\\", "t", "10", "00000001"}, {"T\\Sub\\", "s", "10", "00000002"}};
  const QList<QByteArray> targetEntries = {Entry("00000001", "t1.mp3"), Entry("00000002", "t2.mp3")};
  const Folders importedFolders = {{"I\\", "i", "4", "00000005"}};
  const QList<QByteArray> importedEntries = {Entry("00000005", "i1.mp3"), Entry("00000005", "i2.mp3")};
  for (bool shapeTarget : {true, false}) {
    for (const Shape& shape : kShapes) {
      for (bool withEntries : {true, false}) {
        SCOPED_TRACE(std::string(shapeTarget ? "target: " : "imported: ") + shape.what +
                     (withEntries ? "" : ", no entries"));
        // Only the file under test loses its entries. The plain one keeps them, so lines lost or
        // joined at the border between the two would show.
        const QList<QByteArray> te = shapeTarget && !withEntries ? QList<QByteArray>() : targetEntries;
        const QList<QByteArray> ie = !shapeTarget && !withEntries ? QList<QByteArray>() : importedEntries;
        const Shape plain = kShapes[0];
        setUp(Shaped(targetFolders, te, shapeTarget ? shape : plain),
              Shaped(importedFolders, ie, shapeTarget ? plain : shape));
        ASSERT_TRUE(merge("")) << (fx.prompter.told.isEmpty() ? "" : fx.prompter.told.last().text.toStdString());
        const Merged m = result();
        EXPECT_EQ(Paths(m), QStringList({"T\\", "T\\Sub\\", "I\\"}));
        EXPECT_EQ(Ids(m), QStringList({"00000001", "00000002", "00000003"}));
        QList<QByteArray> want = te;
        // The folder ID is the first eight bytes of an entry, so mid(8) keeps the rest unchanged.
        // The target's highest ID is 2, hence 3 for the imported folder.
        for (const QByteArray& e : ie) want << "00000003" + e.mid(8);
        EXPECT_EQ(m.entries, want);
        // Every line ends in CR LF now.
        EXPECT_EQ(m.bytes.count('\r'), m.bytes.count('\n'));
        // This must hold even if the last line of the source had no end.
        EXPECT_TRUE(m.bytes.endsWith("\r\n"));
      }
    }
  }
}
