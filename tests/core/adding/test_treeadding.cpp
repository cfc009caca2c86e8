/*
 * Drives tree adding end to end: a temporary directory tree is walked, directories become folder
 * records in a catalog's working file, and files become entries merged behind the old ones. Most
 * tests go through the fixture's run(), which plugs in a recording scanner, so both the hand-over
 * of each file and the resulting bytes can be compared with a catalog built from scratch. The rest
 * use the program's own scanner to reach duplicates, unreadable names, vanished files and full
 * disks. The fixture's lists of calls and written entries grow across runs, so a test that runs
 * more than once has to clear them itself before comparing. Scratch files are removed by
 * KillTempFiles after AddTree, which is why the two calls come as a pair.
 */
#include "adding/treeadding.h"

#include "filesizelimit.h"
#include "testsupport.h"
#include "catalog/addentry.h"
#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/entrybuilding.h"
#include "catalog/entryfields.h"
#include "catalog/foldersection.h"
#include "files/linesplitter.h"
#include "program/core.h"
#include "adding/scanfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace zuv;
using namespace zuvtest;

namespace {

// One hand-over from the walk to the scanner. Tests compare whole lists of these, so the order of
// the walk is checked together with the values.
struct ScanCall {
  QString rel;  // path below the tree's root
  QString folderId;
  // Follows autoDetag of the options.
  bool tags;
  // Whether the file must be compared with entries already there. It is false while the target
  // folder has just been created and so cannot hold a duplicate.
  bool check;
  bool operator==(const ScanCall& o) const {
    return rel == o.rel && folderId == o.folderId && tags == o.tags && check == o.check;
  }
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a failed list comparison
// in readable form, so it has to stay in the same namespace as ScanCall.
std::ostream& operator<<(std::ostream& os, const ScanCall& c) {
  return os << c.rel.toStdString() << " -> " << c.folderId.toStdString() << (c.tags ? " tags" : "")
            << (c.check ? " check" : "");
}

// path, description, icon, id
using Folder = QStringList;

// Lies in folder 3, the folder oldCatalog() creates. The fields start with name, size and path, so
// entriesByFolder() shows it as "/old/old.txt".
const QByteArray kOldEntry = MakeEntry("00000003", {"old.txt", "5", "/old"});

// Writes a file under a name given as bytes (which need not be valid text).
void writeNative(const QByteArray& path, const QByteArray& data) {
  // The raw system call takes the bytes as they are; going through a QString would re-encode the
  // name and lose bytes that are not valid UTF-8.
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path.constData();
  // A failed ASSERT leaves this helper but not the calling test, which goes on with the file
  // absent or incomplete.
  ASSERT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
  ::close(fd);
}

// The entries of a catalog as "folder path | entry path/name", in file order,
// with the folder found through the entry's folder ID ("?" for none).
QStringList entriesByFolder(const QByteArray& catalog) {
  // The section is parsed first because entries carry just a folder ID; the path for it has to be
  // looked up.
  const FolderSection s = ParseFolderSection(catalog);
  QHash<QString, QString> pathOfId;
  for (const TocEntry& t : s.folders) pathOfId.insert(t.id, t.path);
  QStringList out;
  // entriesOffset counts from one, so one is taken off to get an index into the byte array.
  ForEachLine(QByteArrayView(catalog), s.entriesOffset - 1, [&](QByteArrayView l, qsizetype) {
    // A line shorter than the eight bytes of a folder ID cannot be an entry. Returning true goes
    // on to the next line.
    if (l.size() < 8) return true;
    const QStringList f = EntryFields(l);
    // EntryFields counts from zero: f[0] is the name and f[2] the path. An ID without a folder
    // record gives "?", so a misfiled entry shows up in the comparison instead of vanishing.
    out << pathOfId.value(QString::fromUtf8(EntryFolderId(l).toByteArray()), "?") + " | " + f[2] + "/" + f[0];
    return true;
  });
  return out;
}

}  // namespace

// Each test gets its own tree, core and catalog, but several tests run a table of cases inside one
// fixture; what one case leaves in these members is still there for the next.
class TreeAddingTest : public ::testing::Test {
 protected:
  TreeAddingTest() {
    // The expected scan order follows from these names: a directory's own files come before its
    // sub-directories, and names sort without regard to letter case, so "jazz" precedes "Rock" and
    // r2.mp3 precedes Live/l1.mp3.
    for (const char* f : {"a.mp3", "Rock/r1.mp3", "Rock/r2.mp3", "Rock/Live/l1.mp3", "jazz/j1.txt"}) file(f);
    // The selected folder is the target when addAsSubData is on; it matches the ID of "Old\" in
    // oldCatalog().
    fx.window.folderId = "00000003";
  }
  Core& core() { return *fx.core; }
  // The content is four bytes long, which is the size recorder() puts into its entries.
  void file(const QString& rel) { WriteFile(tree.filePath(rel), "data"); }
  QString root() const { return tree.path(); }
  // The catalog with one old folder "Old\" (ID 3) and one entry in it.
  void oldCatalog() { fx.write("Document 1.tmp", MakeCatalog({{"Old\\", "old", "10", "00000003"}}, {kOldEntry})); }
  // Read afresh from disk on each call, so a copy taken before a run stays usable for a comparison
  // afterwards.
  QByteArray working() { return fx.read("Document 1.tmp"); }

  // Records every file the run hands over and appends an entry for it as
  // the scanner would (no entry for the file that stops the run).
  FileScanner recorder() {
    // The lambda holds the fixture's this pointer and reads abortOn and base at call time, so a
    // test may set them at any point before the run.
    return [this](Core& c, const ScanPath& file, const QString& id, bool tags, bool check, AddingRun& run) {
      const QString& path = file.text;
      // Cuts the tree's root and the slash after it: with root "/tmp/t", "/tmp/t/Rock/r1.mp3" is
      // recorded as "Rock/r1.mp3". A walk of another tree must set base first, or the cut is made
      // with the wrong length.
      calls.append({path.mid((base.isEmpty() ? root() : base).size() + 1), id, tags, check});
      // The call is recorded before this test, so the file that stops the run appears in calls but
      // never in written.
      if (!abortOn.isEmpty() && path.endsWith(abortOn)) {
        c.AbortAdding = true;
        return;
      }
      EntryValues v;
      v.folderId = id;
      v.fullPath = path;
      v.size = "4";
      ASSERT_NE(run.sink(), nullptr);
      // Just the entries the sink really wrote are kept, built with the same renumbering level. A
      // duplicate the sink turns down is left out, so written can serve as the expected tail of
      // the merged catalog.
      if (run.sink()->put(c, v, check, nullptr) == AddResult::Written)
        written.append(BuildEntry(v, c.options.RENUMBERINGLEVEL));
    };
  }
  // Runs one tree adding with the recording scanner; an empty start means the fixture's tree. The
  // result says whether the run was carried out, not whether the merge succeeded:
  // FailedMergeLeavesTheFileExactlyAndSaysWhy gets true here.
  bool run(const TreeAddOptions& o, const QString& start = QString()) {
    TreeAdder a(core(), o, recorder());
    a.refresh = [this] { ++refreshes; };
    const bool ok = a.AddTree(start.isEmpty() ? root() : start);
    // Read after the walk, because AddTree replaces a pattern it finds invalid.
    usedPattern = a.options().pattern;
    a.KillTempFiles();
    return ok;
  }
  // Lets a test compare all messages at once and print them when an unexpected one turns up.
  QStringList toldTexts() const {
    QStringList t;
    for (const auto& m : fx.prompter.told) t << m.text;
    return t;
  }

  CoreFixture fx;
  QTemporaryDir tree;
  // In walk order, added to by each run until a test clears it.
  QList<ScanCall> calls;
  // Entry lines in the order the sink took them, which is also their order in the merged file.
  QList<QByteArray> written;
  // Ending of the path at which recorder() sets AbortAdding; empty means no stop.
  QString abortOn;
  QString base;  // the walked tree when it is not the main one
  QString usedPattern;
  // Counts how often a run asked for the view to be refreshed. A refused run leaves it alone,
  // while a run whose merge fails still raises it.
  int refreshes = 0;
};

// Runs the same tree over the same old catalog with different options and compares the complete
// file, so a wrong ID, icon, description or order in any record fails the case.
TEST_F(TreeAddingTest, FoldersIdsAndEntriesForEachOption) {
  const QString own = "my desc";
  const QString r = tree.path();
  struct Case {
    const char* what;
    bool parental, subData, realFolders, ownDesc, onlyPattern, tags;
    // The records expected after "Old\", in the order the walk creates them. IDs go on from the
    // highest one in use, so the first is 4.
    QList<Folder> newFolders;
    QList<ScanCall> calls;
  };
  // The check flags follow the target folder. Without a parental folder a.mp3 goes into "Old\",
  // which existed before, and is checked, while files in newly made folders are not. In the
  // pattern case "Old\CD 1\jazz\" is still created although its one file is filtered out: the
  // pattern applies to files, not to directories.
  const Case cases[] = {
      {"parental folder under the selected one, a folder per directory",
       true, true, true, true, false, true,
       {{"Old\\CD 1\\", own, "4", "00000004"}, {"Old\\CD 1\\jazz\\", own, "10", "00000005"},
        {"Old\\CD 1\\Rock\\", own, "10", "00000006"}, {"Old\\CD 1\\Rock\\Live\\", own, "10", "00000007"}},
       {{"a.mp3", "00000004", true, false}, {"jazz/j1.txt", "00000005", true, false},
        {"Rock/r1.mp3", "00000006", true, false}, {"Rock/r2.mp3", "00000006", true, false},
        {"Rock/Live/l1.mp3", "00000007", true, false}}},
      {"no parental folder: the start directory's files go into the selected folder, checked",
       false, true, true, false, false, false,
       {{"Old\\jazz\\", r + "/jazz", "10", "00000004"}, {"Old\\Rock\\", r + "/Rock", "10", "00000005"},
        {"Old\\Rock\\Live\\", r + "/Rock/Live", "10", "00000006"}},
       {{"a.mp3", "00000003", false, true}, {"jazz/j1.txt", "00000004", false, false},
        {"Rock/r1.mp3", "00000005", false, false}, {"Rock/r2.mp3", "00000005", false, false},
        {"Rock/Live/l1.mp3", "00000006", false, false}}},
      {"root target without parental folder: the start directory's own files have no folder",
       false, false, true, true, false, true,
       {{"jazz\\", own, "10", "00000004"}, {"Rock\\", own, "10", "00000005"}, {"Rock\\Live\\", own, "10", "00000006"}},
       {{"jazz/j1.txt", "00000004", true, false}, {"Rock/r1.mp3", "00000005", true, false},
        {"Rock/r2.mp3", "00000005", true, false}, {"Rock/Live/l1.mp3", "00000006", true, false}}},
      {"one folder for everything: checks start after the first path down ends",
       true, false, false, false, false, true,
       {{"CD 1\\", r, "4", "00000004"}},
       {{"a.mp3", "00000004", true, false}, {"jazz/j1.txt", "00000004", true, false},
        {"Rock/r1.mp3", "00000004", true, true}, {"Rock/r2.mp3", "00000004", true, true},
        {"Rock/Live/l1.mp3", "00000004", true, true}}},
      {"pattern applied",
       true, true, true, true, true, true,
       {{"Old\\CD 1\\", own, "4", "00000004"}, {"Old\\CD 1\\jazz\\", own, "10", "00000005"},
        {"Old\\CD 1\\Rock\\", own, "10", "00000006"}, {"Old\\CD 1\\Rock\\Live\\", own, "10", "00000007"}},
       {{"a.mp3", "00000004", true, false}, {"Rock/r1.mp3", "00000006", true, false},
        {"Rock/r2.mp3", "00000006", true, false}, {"Rock/Live/l1.mp3", "00000007", true, false}}},
  };
  // The cases share one fixture, so everything they compare is reset here. The refresh counter is
  // left to add up and is compared after the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oldCatalog();
    calls.clear();
    written.clear();
    fx.prompter.told.clear();
    fx.window.changedFlag = false;
    TreeAddOptions o;
    o.makeParental = c.parental;
    o.parentalName = "CD 1";
    o.addAsSubData = c.subData;
    o.realFolders = c.realFolders;
    o.useOwnDescription = c.ownDesc;
    o.ownDescription = own;
    o.onlyPattern = c.onlyPattern;
    // Upper case on purpose: the tree's names end in ".mp3" and must match all the same. With
    // onlyPattern off the pattern has no effect, so jazz/j1.txt is scanned in the other cases that
    // hand it a folder.
    o.pattern = "*.MP3";
    o.autoDetag = c.tags;
    // The parental folder gets icon 4 and the folders below it icon 10. Without a parental folder
    // the directories of the first level get 10 as well.
    o.topLevelImage = 4;
    o.subLevelImage = 10;
    ASSERT_TRUE(run(o));
    EXPECT_EQ(calls, c.calls);
    QList<Folder> all = {{"Old\\", "old", "10", "00000003"}};
    all += c.newFolders;
    // The whole file: header, old and new folder records, the empty line,
    // the old entry, then the new entries in scan order.
    EXPECT_EQ(working(), MakeCatalog(all, QList<QByteArray>{kOldEntry} + written));
    EXPECT_TRUE(fx.prompter.told.isEmpty()) << toldTexts().join("; ").toStdString();
    EXPECT_TRUE(fx.window.changedFlag);
  }
  // One refresh for each of the five cases.
  EXPECT_EQ(refreshes, 5);
  EXPECT_FALSE(QFile::exists(fx.path("temptoc.tmp")));
  EXPECT_FALSE(QFile::exists(fx.path("tempfil.tmp")));
}

// With no ID in use numbering starts at 00000000 rather than one above a highest ID.
TEST_F(TreeAddingTest, EmptyCatalogStartsAtIdZero) {
  fx.write("Document 1.tmp", NewCatalogBytes());
  // Nothing is selected, which is allowed because the target is the root of the catalog and not a
  // selected folder.
  fx.window.folderId.clear();
  TreeAddOptions o;
  o.addAsSubData = false;
  o.parentalName = "Disc";
  o.useOwnDescription = false;
  ASSERT_TRUE(run(o));
  const FolderSection s = ParseFolderSection(working());
  // Must stop the test on a mismatch, since folders[3] is read below.
  ASSERT_EQ(s.folders.size(), 4);
  EXPECT_EQ(s.folders[0].path, "Disc\\");
  EXPECT_EQ(s.folders[0].id, "00000000");
  EXPECT_EQ(s.folders[3].path, "Disc\\Rock\\Live\\");
  EXPECT_EQ(s.folders[3].id, "00000003");
  // With the own description off, each folder is described by the full path of its directory. The
  // icons 4 and 10 are the defaults of TreeAddOptions.
  EXPECT_EQ(working(), MakeCatalog({{"Disc\\", root(), "4", "00000000"},
                                    {"Disc\\jazz\\", root() + "/jazz", "10", "00000001"},
                                    {"Disc\\Rock\\", root() + "/Rock", "10", "00000002"},
                                    {"Disc\\Rock\\Live\\", root() + "/Rock/Live", "10", "00000003"}},
                                   written));
}

// A repeated run must find its folders again instead of adding a second set, and must then compare
// each file, because the folders may already hold it.
TEST_F(TreeAddingTest, SecondIdenticalRunReusesEveryFolderAndChecksEveryFile) {
  oldCatalog();
  // Relies on the defaults: parental folder, real folders, sub-data of the selected folder and
  // tags are all on.
  TreeAddOptions o;
  o.parentalName = "CD 1";
  ASSERT_TRUE(run(o));
  const FolderSection first = ParseFolderSection(working());
  ASSERT_EQ(first.folders.size(), 5);
  // Without this the calls of the first run would stand in front of those compared below.
  calls.clear();
  written.clear();

  o.parentalName = "cd 1";  // found without regard to letter case
  ASSERT_TRUE(run(o));
  const FolderSection second = ParseFolderSection(working());
  ASSERT_EQ(second.folders.size(), 5);
  // Both lists were asserted to hold five folders, so the fixed bound is within range.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(second.folders[i].path, first.folders[i].path);
    EXPECT_EQ(second.folders[i].id, first.folders[i].id);
  }
  // The same IDs as in the first run, now all with the check flag set.
  const QList<ScanCall> expected = {{"a.mp3", "00000004", true, true}, {"jazz/j1.txt", "00000005", true, true},
                                    {"Rock/r1.mp3", "00000006", true, true}, {"Rock/r2.mp3", "00000006", true, true},
                                    {"Rock/Live/l1.mp3", "00000007", true, true}};
  EXPECT_EQ(calls, expected);
}

// A match that ignores letter case takes over the stored spelling, and new folders below it must
// be built on that spelling too. Otherwise "Old\CD 1\ROCK\Live\" would stand under a parent that
// is spelled "cd 1".
TEST_F(TreeAddingTest, ReusedFolderKeepsItsStoredLetterCase) {
  fx.write("Document 1.tmp", MakeCatalog({{"Old\\", "old", "10", "00000003"}, {"Old\\cd 1\\", "x", "4", "00000009"},
                                          {"Old\\cd 1\\ROCK\\", "y", "10", "00000010"}},
                                         {}));
  TreeAddOptions o;
  o.parentalName = "CD 1";
  ASSERT_TRUE(run(o));
  const FolderSection s = ParseFolderSection(working());
  QStringList paths;
  for (const TocEntry& t : s.folders) paths << t.path + "=" + t.id;
  // The highest stored ID is 00000010, so the new folders get 11 and 12; IDs count in decimal
  // although they are padded text.
  EXPECT_EQ(paths, QStringList({"Old\\=00000003", "Old\\cd 1\\=00000009", "Old\\cd 1\\ROCK\\=00000010",
                                "Old\\cd 1\\jazz\\=00000011", "Old\\cd 1\\ROCK\\Live\\=00000012"}));
  // The outer parentheses keep the commas inside the braces from splitting the macro's arguments.
  // The reused folder 9 is why the file is checked.
  EXPECT_EQ(calls.first(), (ScanCall{"a.mp3", "00000009", true, true}));
}

TEST_F(TreeAddingTest, UnusualDirectoryNames) {
  fx.write("Document 1.tmp", NewCatalogBytes());
  QTemporaryDir t2;
  // A backslash is an ordinary character in a Linux file name but separates levels in a folder
  // path, so it cannot be kept as it is. "Rock" and "rock" are two directories only on a file
  // system that distinguishes letter case.
  for (const char* f : {"My Music/a b.mp3", "Ünïcødé/ü.mp3", "a\\b/x.mp3", "x\x01y/c.mp3", "Rock/1.mp3", "rock/2.mp3"})
    WriteFile(t2.filePath(QString::fromUtf8(f)), "d");
  TreeAddOptions o;
  o.addAsSubData = false;
  o.parentalName = "P";
  auto runOn = [&] {
    TreeAdder a(core(), o, recorder());
    EXPECT_TRUE(a.AddTree(t2.path()));
    a.KillTempFiles();
  };
  // Has to be set before the walk; recorder() cuts paths by the length of this root.
  base = t2.path();
  runOn();
  const FolderSection s = ParseFolderSection(working());
  QStringList paths;
  for (const TocEntry& t : s.folders) paths << t.path;
  // "\" and control characters become "_"; "Rock" and "rock" share a folder.
  EXPECT_EQ(paths, QStringList({"P\\", "P\\a_b\\", "P\\My Music\\", "P\\Rock\\", "P\\x_y\\", "P\\Ünïcødé\\"}));
  ASSERT_EQ(calls.size(), 6);
  // Calls 2 and 3 are the files of "Rock" and "rock", in whichever order the walk takes them, so
  // the test looks at the shared folder ID and not at the names.
  EXPECT_EQ(calls[3].folderId, calls[2].folderId);
  EXPECT_TRUE(calls[3].check);  // the second directory goes into a folder that now exists
  // Only the folder path is altered for the catalog; the scanner gets the real name of the file.
  EXPECT_EQ(calls[1].rel, "My Music/a b.mp3");

  // A second run finds every one of them again.
  const QByteArray before = working();
  // The lookup must use the altered names: searching for "a\b" as it stands on disk would miss
  // "P\a_b\" and add a second folder.
  runOn();
  EXPECT_EQ(ParseFolderSection(working()).folders.size(), 6);
  // Compares the header and the folder section byte for byte. The part with the entries is left
  // out of the comparison.
  EXPECT_EQ(working().left(ParseFolderSection(working()).entriesOffset - 1),
            before.left(ParseFolderSection(before).entriesOffset - 1));
}

TEST_F(TreeAddingTest, LinksAreNotFollowed) {
  oldCatalog();
  // A link back up the tree would make the walk endless; a link to a file
  // elsewhere would catalog what is not on the medium.
  QTemporaryDir elsewhere;
  WriteFile(elsewhere.filePath("secret.txt"), "x");
  // QFile::link takes the target first and the link's own name second, so Rock/back points up to
  // the root of the tree.
  ASSERT_TRUE(QFile::link(root(), tree.filePath("Rock/back")));
  // The target lies inside the tree and is cataloged under its own name; the link must not add it
  // a second time.
  ASSERT_TRUE(QFile::link(tree.filePath("a.mp3"), tree.filePath("jazz/link.mp3")));
  ASSERT_TRUE(QFile::link(elsewhere.filePath("secret.txt"), tree.filePath("jazz/secret.txt")));
  ASSERT_TRUE(QFile::link("/etc/passwd", tree.filePath("passwd")));
  TreeAddOptions o;
  o.parentalName = "CD 1";
  ASSERT_TRUE(run(o));
  // "Old\", "CD 1", jazz, Rock and Live. The directory link adds no folder of its own.
  EXPECT_EQ(ParseFolderSection(working()).folders.size(), 5);
  QStringList rels;
  for (const ScanCall& c : calls) rels << c.rel;
  EXPECT_EQ(rels, QStringList({"a.mp3", "jazz/j1.txt", "Rock/r1.mp3", "Rock/r2.mp3", "Rock/Live/l1.mp3"}));
  EXPECT_FALSE(working().contains("secret")) << working().constData();
  EXPECT_FALSE(working().contains("passwd"));
}

// One bad part makes the whole pattern invalid. The run is not refused: it reports once and goes
// on with "*.*", so jazz/j1.txt is taken although "*.mp3" alone would have left it out.
TEST_F(TreeAddingTest, InvalidPatternTakesEveryFile) {
  oldCatalog();
  TreeAddOptions o;
  o.parentalName = "CD 1";
  o.onlyPattern = true;
  o.pattern = "*.mp3;music/*";
  ASSERT_TRUE(run(o));
  EXPECT_EQ(toldTexts(), QStringList({"Invalid file-pattern!"}));
  EXPECT_EQ(fx.prompter.told[0].title, "Error.");
  EXPECT_EQ(usedPattern, "*.*");
  EXPECT_EQ(calls.size(), 5);
}

// Stopping at r1.mp3 drops r2.mp3, the rest of Rock, but the walk still goes down into Rock/Live.
TEST_F(TreeAddingTest, CancelSkipsOnlyTheRestOfThatDirectory) {
  oldCatalog();
  abortOn = "r1.mp3";
  TreeAddOptions o;
  o.parentalName = "CD 1";
  ASSERT_TRUE(run(o));
  QStringList rels;
  for (const ScanCall& c : calls) rels << c.rel;
  EXPECT_EQ(rels, QStringList({"a.mp3", "jazz/j1.txt", "Rock/r1.mp3", "Rock/Live/l1.mp3"}));
  EXPECT_EQ(toldTexts(), QStringList({"Skipped File-Adding Of Directory " + root() + "/Rock!"}));
  EXPECT_EQ(fx.prompter.told[0].icon, MsgIcon::Critical);
  // The flag must be cleared once the directory is skipped, or the files of the next directory
  // would be skipped as well.
  EXPECT_FALSE(core().AbortAdding);
  // The catalog stays whole: every folder merged, every entry in a folder.
  const QByteArray w = working();
  const FolderSection s = ParseFolderSection(w);
  EXPECT_EQ(s.folders.size(), 5);
  QSet<QString> ids;
  for (const TocEntry& t : s.folders) ids.insert(t.id);
  qint64 off = 0;
  // The offset stored in the header must agree with where the parser found the end of the folder
  // section.
  ASSERT_TRUE(DecodeCatalogHeader(w, nullptr, &off));
  EXPECT_EQ(off, s.entriesOffset);
  const QList<QByteArray> lines = w.mid(off - 1).split('\n');
  int entries = 0;
  for (QByteArray l : lines) {
    // Splitting at LF leaves the CR of each CRLF on the line; without the cut an empty line would
    // count as an entry.
    if (l.endsWith('\r')) l.chop(1);
    if (l.isEmpty()) continue;
    ++entries;
    EXPECT_TRUE(ids.contains(QString::fromUtf8(EntryFolderId(l).toByteArray())));
  }
  // The old entry plus a.mp3, j1.txt and l1.mp3. The file that stopped the run has no entry.
  EXPECT_EQ(entries, 1 + 3);
  EXPECT_EQ(refreshes, 1);
}

TEST_F(TreeAddingTest, StatusTextsAndProgress) {
  oldCatalog();
  QStringList statuses;
  int estimates = 0;
  qint64 maxSeen = 0;
  // The hook gets each text as it is set; the empty one at the end clears the status line. The
  // texts are compared letter for letter, so a changed wording has to be changed here too.
  core().statusHook = [&](const QString& t) { statuses << t; };
  core().progressHook = [&] {
    ++estimates;
    maxSeen = qMax(maxSeen, core().ProgressValue);
  };
  TreeAddOptions o;
  o.parentalName = "CD 1";
  ASSERT_TRUE(run(o));
  EXPECT_EQ(statuses, QStringList({"Tree-Adding in progress (cashing used Folder IDs)...",
                                   "Tree-Adding in progress (creating parental-folder)...",
                                   "Tree-Adding in progress (recursive directory-adding)...",
                                   "Tree-Adding in progress (toc-editing)...",
                                   "Tree-Adding in progress (writing new entries to zuv)...", ""}));
  EXPECT_EQ(core().ProgressMax, 3);  // two sub-directories of the root, plus one
  // Rises by one for each sub-directory of the root, jazz and Rock, and stays below the maximum of
  // 3; the nested Live does not count.
  EXPECT_EQ(maxSeen, 2);
  // Put back to zero when the run is over.
  EXPECT_EQ(core().ProgressValue, 0);
  EXPECT_GT(estimates, 0);
}

// Each refusal must come before anything is touched: one message, no scanner call, no refresh, no
// scratch file and a working file with the same bytes as before.
TEST_F(TreeAddingTest, RefusedRunsChangeNothing) {
  struct Case {
    const char* what;
    QByteArray catalog;
    QString selected;
    bool subData;
    // Empty stands for the fixture's own tree, as in run().
    QString start;
    bool noDocument;
  };
  const QByteArray ok = MakeCatalog({{"Old\\", "old", "10", "00000003"}}, {kOldEntry});
  // A folder record takes three lines, and the cut-short one lacks its ID line. Its header is
  // built with an explicit length because it contains zero bytes, at which a plain literal would
  // end.
  const Case cases[] = {
      {"no folder selected", ok, "", true, "", false},
      {"selected folder not in the catalog", ok, "00000077", true, "", false},
      {"folder record cut short", QByteArray("\x01\x00\x00\x00\x00", 5) + "Old\\\r\nold2\r\n", "00000003", true, "",
       false},
      {"damaged header", "\x01\x00", "", false, "", false},
      {"start directory missing", ok, "00000003", true, "/nonexistent/dir", false},
      {"no document", ok, "00000003", true, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx.write("Document 1.tmp", c.catalog);
    fx.window.folderId = c.selected;
    fx.prompter.told.clear();
    calls.clear();
    refreshes = 0;
    // Stays in force once set, so this case has to be the last in the table.
    if (c.noDocument) core().setActiveChildSource([] { return nullptr; });
    TreeAddOptions o;
    o.parentalName = "CD 1";
    o.addAsSubData = c.subData;
    EXPECT_FALSE(run(o, c.start));
    EXPECT_EQ(working(), c.catalog);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(refreshes, 0);
    ASSERT_EQ(fx.prompter.told.size(), 1);
    EXPECT_EQ(fx.prompter.told[0].title, "Error.");
    EXPECT_FALSE(QFile::exists(fx.path("temptoc.tmp")));
  }
}

// The entry editor's pending edits go into the working file before the run
// reads it, so the merge keeps them; when they cannot be written (the editor
// has said why) nothing is added and the file stays as it was.
TEST_F(TreeAddingTest, PendingEditorEditsGoInFirstAndAFailedWriteStopsTheRun) {
  // Differs from kOldEntry in its last field, so the two can be told apart in the merged file.
  const QByteArray edited = MakeEntry("00000003", {"old.txt", "5", "/old", "", "", "edited in the editor"});
  // Hides the fixture's list of the same name inside the loop; here it is the answer the editor
  // gives.
  for (const bool written : {true, false}) {
    SCOPED_TRACE(written ? "edits written" : "edits not written");
    oldCatalog();
    const QByteArray before = working();
    calls.clear();
    refreshes = 0;
    fx.prompter.told.clear();
    fx.window.flushes = 0;
    // Stands in for the editor: on success it replaces the working file before the run reads it,
    // and a result of false must stop the run.
    fx.window.onFlush = [&] {
      if (written) fx.write("Document 1.tmp", MakeCatalog({{"Old\\", "old", "10", "00000003"}}, {edited}));
      return written;
    };
    TreeAddOptions o;
    o.parentalName = "CD 1";
    o.addAsSubData = true;
    EXPECT_EQ(run(o), written);
    // Asked once per run, whether the write succeeds or not.
    EXPECT_EQ(fx.window.flushes, 1);
    if (written) {
      EXPECT_FALSE(calls.isEmpty());
      EXPECT_TRUE(working().contains(edited));
      EXPECT_FALSE(working().contains(kOldEntry));
    } else {
      EXPECT_TRUE(calls.isEmpty());
      EXPECT_EQ(working(), before);
      EXPECT_EQ(refreshes, 0);
      // The editor has already given its own message, so a second one from the run would be noise.
      EXPECT_TRUE(fx.prompter.told.isEmpty());
    }
  }
  // The callback refers to locals of the loop and the test, while fx lives on until the fixture is
  // destroyed.
  fx.window.onFlush = nullptr;
}

TEST_F(TreeAddingTest, FailedMergeLeavesTheFileExactlyAndSaysWhy) {
  oldCatalog();
  const QByteArray before = working();
  // A directory where the merge wants its scratch file.
  ASSERT_TRUE(QDir(fx.dir.path()).mkdir("tempfil.tmp"));
  TreeAddOptions o;
  o.parentalName = "CD 1";
  // The walk itself succeeds, so the result is true; the failed merge is reported through the
  // message alone.
  ASSERT_TRUE(run(o));
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].title, "Error");
  EXPECT_EQ(fx.prompter.told[0].icon, MsgIcon::Critical);
  EXPECT_TRUE(fx.prompter.told[0].text.contains("nothing of this run was added"));
  // Entries and folders together, or neither: the file is as it was.
  EXPECT_EQ(working(), before);
  // The document must not be marked as changed when none of the run reached it.
  EXPECT_FALSE(fx.window.changedFlag);
  EXPECT_EQ(refreshes, 1);
}

// Old line ends are normalized while copying, and a line must neither be lost nor split where one
// read block ends and the next begins.
TEST_F(TreeAddingTest, MergeEndsEveryLineWithCrLf) {
  // More than one read block of old entries, some ending in LF or CR alone,
  // as in catalogs edited elsewhere.
  QByteArray cat = MakeCatalog({{"Old\\", "old", "10", "00000003"}}, {});
  QList<QByteArray> old;
  for (int i = 0; i < 60000; ++i) {
    old << MakeEntry("00000003", {QStringLiteral("file %1 with a longer name to fill the line.txt").arg(i), "1", "/old"});
    cat += old.last() + (i % 7001 == 5 ? "\n" : i == 33333 ? "\r" : "\r\n");
  }
  fx.write("Document 1.tmp", cat);
  TreeAddOptions o;
  o.parentalName = "CD 1";
  ASSERT_TRUE(run(o));
  // The own description is on by default and empty, hence the empty descriptions of the new
  // folders.
  EXPECT_EQ(working(), MakeCatalog({{"Old\\", "old", "10", "00000003"}, {"Old\\CD 1\\", "", "4", "00000004"},
                                    {"Old\\CD 1\\jazz\\", "", "10", "00000005"},
                                    {"Old\\CD 1\\Rock\\", "", "10", "00000006"},
                                    {"Old\\CD 1\\Rock\\Live\\", "", "10", "00000007"}},
                                   old + written));
}

// CheckParentalName trims the name in place, also when it refuses it: "   " comes back empty and
// then counts as no name.
TEST(ParentalNameTest, Checks) {
  const struct {
    const char* in;
    bool ok;
    const char* out;
    const char* message;
  } cases[] = {
      {"  CD 1 ", true, "CD 1", nullptr},
      {"", false, "", "Please enter a name for the parental-folder."},
      {"   ", false, "", "Please enter a name for the parental-folder."},
      {"\\lead", false, "\\lead", "Backslashes are not allowed in a (parental-)foldername."},
      {"a\\b", false, "a\\b", "Backslashes are not allowed in a (parental-)foldername."},
  };
  for (const auto& c : cases) {
    // A new prompter for each case, so the message count is that of this name alone.
    ScriptedPrompter p;
    QString name = QString::fromUtf8(c.in);
    EXPECT_EQ(CheckParentalName(name, p), c.ok) << c.in;
    EXPECT_EQ(name, QString::fromUtf8(c.out));
    if (c.message) {
      ASSERT_EQ(p.told.size(), 1);
      EXPECT_EQ(p.told[0].text, c.message);
      EXPECT_EQ(p.told[0].title, "Error.");
    } else {
      EXPECT_TRUE(p.told.isEmpty());
    }
  }
}

// With no scanner passed to TreeAdder the program's own one is used, so these entries come from
// real files.
TEST_F(TreeAddingTest, WithTheProgramsScanner) {
  oldCatalog();
  TreeAddOptions o;
  o.parentalName = "CD 1";
  {
    TreeAdder a(core(), o);
    ASSERT_TRUE(a.AddTree(root()));
    a.KillTempFiles();
  }
  const QByteArray w = working();
  const FolderSection s = ParseFolderSection(w);
  ASSERT_EQ(s.folders.size(), 5);
  QStringList got;
  // EntryField counts from one, unlike EntryFields: field 1 is the name and field 3 the path.
  ForEachLine(QByteArrayView(w), s.entriesOffset - 1, [&](QByteArrayView l, qsizetype) {
    if (l.size() >= 8)
      got << QString::fromUtf8(EntryFolderId(l).toByteArray()) + " " + QString::fromUtf8(EntryField(l, 3).toByteArray()) +
                 "/" + QString::fromUtf8(EntryField(l, 1).toByteArray());
    return true;
  });
  const QString r = root();
  EXPECT_EQ(got, QStringList({"00000003 /old/old.txt", "00000004 " + r + "/a.mp3", "00000005 " + r + "/jazz/j1.txt",
                              "00000006 " + r + "/Rock/r1.mp3", "00000006 " + r + "/Rock/r2.mp3",
                              "00000007 " + r + "/Rock/Live/l1.mp3"}));
  // The same tree again: every file is offered as a duplicate (a standing
  // answer from before does not carry over); keeping the old entries leaves
  // the catalog as it was.
  core().DuplicateMode = "keepall";
  {
    TreeAdder a(core(), o);
    ASSERT_TRUE(a.AddTree(root()));
    a.KillTempFiles();
  }
  // One question for each file of the tree, although "keepall" was set before the run. If the old
  // answer carried over, there would be none.
  EXPECT_EQ(fx.prompter.duplicateQuestions.size(), 5);
  EXPECT_EQ(working(), w);
}

TEST_F(TreeAddingTest, NamesThatAreNotUtf8BecomeOneEntryEachWithoutAMessage) {
  fx.write("Document 1.tmp", NewCatalogBytes());
  QTemporaryDir t2;
  // The root is turned into the bytes the file system uses, so that names which are not UTF-8 can
  // be appended to it directly.
  const QByteArray b = QFile::encodeName(t2.path());
  // Windows-1252 bytes as old discs and archives carry them, beside UTF-8.
  ASSERT_EQ(::mkdir((b + "/Caf\xe9").constData(), 0755), 0);
  writeNative(b + "/Caf\xe9/M\xfcsic.mp3", "not really mp3");
  // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this name
  // shows which of the two is used for decoding.
  writeNative(b + "/Caf\xe9/\xc9t\xe9 \x80.txt", "text");
  // Valid UTF-8 beside the other names: each name must be judged by itself, or this one would come
  // out with two wrong characters in place of "ü".
  writeNative(b + "/Caf\xe9/utf8-\xc3\xbc.txt", "text");
  writeNative(b + "/top \xe9.txt", "text");
  TreeAddOptions o;
  o.addAsSubData = false;
  o.parentalName = "P";
  o.useOwnDescription = false;
  {
    TreeAdder a(core(), o);
    ASSERT_TRUE(a.AddTree(t2.path()));
    a.KillTempFiles();
  }
  EXPECT_TRUE(fx.prompter.told.isEmpty()) << toldTexts().join("; ").toStdString();
  EXPECT_TRUE(fx.prompter.asked.isEmpty()) << fx.prompter.asked.value(0).text.toStdString();
  const QByteArray w = working();
  const FolderSection s = ParseFolderSection(w);
  ASSERT_EQ(s.folders.size(), 2);
  EXPECT_EQ(s.folders[1].path, QString::fromUtf8("P\\Café\\"));
  EXPECT_EQ(s.folders[1].description, t2.path() + QString::fromUtf8("/Café"));
  const QString r = t2.path();
  // "Été" comes last because letters outside ASCII sort after the ASCII ones. A "?" in front would
  // show an entry whose folder ID has no record.
  EXPECT_EQ(entriesByFolder(w), QStringList({QString::fromUtf8("P\\ | ") + r + QString::fromUtf8("/top é.txt"),
                                             QString::fromUtf8("P\\Café\\ | ") + r + QString::fromUtf8("/Café/Müsic.mp3"),
                                             QString::fromUtf8("P\\Café\\ | ") + r + QString::fromUtf8("/Café/utf8-ü.txt"),
                                             QString::fromUtf8("P\\Café\\ | ") + r + QString::fromUtf8("/Café/Été €.txt")}));
  // The records are UTF-8 throughout.
  EXPECT_TRUE(QString::fromUtf8(w.mid(5)).toUtf8() == w.mid(5));
}

// IDs have eight digits, so 99999999 is the last one. The walk has to end there without reusing an
// ID, and still merge what it has.
TEST_F(TreeAddingTest, FolderIdsRunningOutStopTheRunWithOneMessage) {
  fx.write("Document 1.tmp", MakeCatalog({{"Old\\", "old", "10", "99999998"}}, {kOldEntry}));
  fx.window.folderId = "99999998";
  TreeAddOptions o;
  o.parentalName = "CD 1";
  ASSERT_TRUE(run(o));
  // The parental folder takes the last ID; the first sub-directory finds none.
  ASSERT_EQ(fx.prompter.told.size(), 1) << toldTexts().join("; ").toStdString();
  EXPECT_TRUE(fx.prompter.told[0].text.startsWith("Warning! FolderID is over the 99999999 limit!!!!"));
  EXPECT_TRUE(fx.prompter.told[0].text.contains(root() + "/jazz")) << fx.prompter.told[0].text.toStdString();
  QStringList rels;
  for (const ScanCall& c : calls) rels << c.rel;
  // jazz is where the IDs run out, and Rock behind it is not walked either.
  EXPECT_EQ(rels, QStringList({"a.mp3"}));
  // What was walked is merged whole: the folder with its entry.
  EXPECT_EQ(working(), MakeCatalog({{"Old\\", "old", "10", "99999998"}, {"Old\\CD 1\\", "", "4", "99999999"}},
                                   QList<QByteArray>{kOldEntry} + written));
  EXPECT_EQ(refreshes, 1);
}

// With no parental folder, no selected folder and no folder per directory there is no ID to give
// to any file, so the run is refused before the walk.
TEST_F(TreeAddingTest, RootTargetWithoutAnyFolderIsRefusedAndChangesNothing) {
  oldCatalog();
  const QByteArray before = working();
  TreeAddOptions o;
  o.makeParental = false;
  o.addAsSubData = false;
  o.realFolders = false;
  EXPECT_FALSE(run(o));
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_TRUE(fx.prompter.told[0].text.contains("Nothing was added.")) << fx.prompter.told[0].text.toStdString();
  EXPECT_EQ(working(), before);
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_EQ(refreshes, 0);
  EXPECT_FALSE(fx.window.changedFlag);
  EXPECT_FALSE(QFile::exists(fx.path("temptoc.tmp")));
  // Either way of giving the files a folder is enough.
  o.realFolders = true;
  // The other way, a parental folder with real folders off, is the "one folder for everything"
  // case of the options table.
  EXPECT_TRUE(run(o));
}

// Limits the size of files to imitate a full disk at different stages, then runs again without the
// limit. A leftover of the failed run, such as a half-written scratch file, would show in the
// second run as an entry under a wrong folder.
TEST_F(TreeAddingTest, ARunThatCannotFinishLeavesTheDocumentAsItWasAndTheNextRunFilesEveryEntryRight) {
  // An old catalog large enough that its rewrite is the biggest write.
  QList<QByteArray> old;
  for (int i = 0; i < 400; ++i)
    old << MakeEntry("00000003", {QStringLiteral("old file %1.txt").arg(i), "5", "/old/place"});
  const QByteArray start = MakeCatalog({{"Old\\", "old", "10", "00000003"}}, old);
  const QString r = root();
  QStringList expected;
  // Old entries first, new ones behind them in walk order, as the merge writes them.
  for (const QByteArray& l : old) expected << "Old\\ | /old/place/" + EntryFields(l)[0];
  expected << "Old\\Disc\\ | " + r + "/a.mp3" << "Old\\Disc\\jazz\\ | " + r + "/jazz/j1.txt"
           << "Old\\Disc\\Rock\\ | " + r + "/Rock/r1.mp3" << "Old\\Disc\\Rock\\ | " + r + "/Rock/r2.mp3"
           << "Old\\Disc\\Rock\\Live\\ | " + r + "/Rock/Live/l1.mp3";

  struct Case {
    const char* what;
    rlim_t limit;          // bytes a file may grow to during the run
    QString parental;      // a long name makes the folder records the first to fail
    // Copied into the prompter for each case, as scripted answers may be used up by a run.
    std::deque<bool> stop; // answers to "stop adding?"
    int asked;             // questions expected
    int told;              // messages expected
  };
  // Makes the parental folder's record longer than the 150 bytes that case allows.
  const QString longName = QString(300, u'n');
  // In the last case the scratch files for the new records fit, but the 400 old entries alone need
  // over 13,000 bytes, so the limit of 4096 is hit during the merge.
  const Case cases[] = {
      {"entries cannot be written, the user stops", 60, "Disc", {true}, 1, 0},
      {"entries cannot be written, the user goes on", 60, "Disc", {false}, 1, 1},
      {"folder records cannot be written", 150, longName, {false}, 1, 1},
      {"the merge cannot write the new document", 4096, "Disc", {}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx.write("Document 1.tmp", start);
    fx.prompter.told.clear();
    fx.prompter.asked.clear();
    fx.prompter.yesNoAnswers = c.stop;
    fx.window.changedFlag = false;
    TreeAddOptions o;
    o.parentalName = c.parental;
    {
      // Lives in this block together with the adder, so the limit covers the walk, the merge and
      // the cleanup, and ends before the second run.
      addingtest::FileSizeLimit full(c.limit);
      ASSERT_TRUE(full.ok());
      TreeAdder a(core(), o);
      // The result is left aside; what counts is that the document, the questions and the messages
      // are right.
      a.AddTree(r);
      a.KillTempFiles();
    }
    EXPECT_EQ(working(), start);
    EXPECT_FALSE(fx.window.changedFlag);
    EXPECT_EQ(fx.prompter.asked.size(), c.asked);
    EXPECT_EQ(fx.prompter.told.size(), c.told) << toldTexts().join("; ").toStdString();
    // "File too large" is the system's text for a write beyond the size limit. The merge case has
    // its own wording and is not held to it.
    for (const auto& m : fx.prompter.told + fx.prompter.asked)
      if (c.limit < 4096) {
        EXPECT_TRUE(m.text.contains("File too large")) << m.text.toStdString();
      }
    for (const char* scratch : {"temptoc.tmp", "tempent.tmp", "tempfil.tmp"})
      EXPECT_FALSE(QFile::exists(fx.path(scratch))) << scratch;

    // With room again, the next run gives every file its own folder and
    // leaves every old entry where it was.
    fx.prompter.told.clear();
    // The case with the long name must go back to the name the expected list is built with.
    o.parentalName = "Disc";
    {
      TreeAdder a(core(), o);
      ASSERT_TRUE(a.AddTree(r));
      a.KillTempFiles();
    }
    EXPECT_TRUE(fx.prompter.told.isEmpty()) << toldTexts().join("; ").toStdString();
    EXPECT_EQ(entriesByFolder(working()), expected);
  }
}

TEST_F(TreeAddingTest, AnErrorStormAsksOnceAndReportsTheRestOnce) {
  oldCatalog();
  // Brings the tree to 35 files: one for the question and 34 for the closing report.
  for (int i = 0; i < 30; ++i) file(QStringLiteral("Rock/more%1.txt").arg(i));
  // Every file vanishes between the listing and its scan, as when a disc is
  // taken out.
  FileScanner vanishing = [](Core& c, const ScanPath& f, const QString& id, bool tags, bool check, AddingRun& run) {
    // Removing the file just before the real scanner opens it gives a genuine "not found" error
    // for each one.
    QFile::remove(f.text);
    ScanFile(c, f, id, tags, check, &run);
  };
  TreeAddOptions o;
  o.parentalName = "CD 1";
  TreeAdder a(core(), o, vanishing);
  ASSERT_TRUE(a.AddTree(root()));
  a.KillTempFiles();
  // Having been told to ignore the first error, the run must not ask again but collect the others
  // for one message at the end.
  ASSERT_EQ(fx.prompter.asked.size(), 1);  // the script answers Ignore
  EXPECT_TRUE(fx.prompter.asked[0].text.contains(root() + "/a.mp3")) << fx.prompter.asked[0].text.toStdString();
  ASSERT_EQ(fx.prompter.told.size(), 1) << toldTexts().join("; ").toStdString();
  EXPECT_TRUE(fx.prompter.told[0].text.contains("<The selected file was not found!> (34 files)"))
      << fx.prompter.told[0].text.toStdString();
  // The folders of the walk are there; no file became an entry.
  EXPECT_EQ(ParseFolderSection(working()).folders.size(), 5);
  EXPECT_EQ(entriesByFolder(working()), QStringList({"Old\\ | /old/old.txt"}));
}

// Old duplicates are marked during the walk but must not disappear from the working file until the
// merge has put their replacements in.
TEST_F(TreeAddingTest, DeletedDuplicatesGoOnlyWithASuccessfulMerge) {
  oldCatalog();
  TreeAddOptions o;
  o.parentalName = "CD 1";
  {
    TreeAdder a(core(), o);
    ASSERT_TRUE(a.AddTree(root()));
    a.KillTempFiles();
  }
  const QByteArray first = working();
  const QStringList firstEntries = entriesByFolder(first);
  // The old entry and the five files of the tree.
  ASSERT_EQ(firstEntries.size(), 6);

  // The same tree with "delete the old ones": a merge that fails keeps them.
  ASSERT_TRUE(QDir(fx.dir.path()).mkdir("tempfil.tmp"));
  core().DuplicateMode.clear();
  fx.prompter.duplicateAnswers = {"delall"};
  {
    TreeAdder a(core(), o);
    ASSERT_TRUE(a.AddTree(root()));
    // Clears the way for the merge of the next run, which needs a plain file under this name.
    QDir(fx.path("tempfil.tmp")).removeRecursively();
    a.KillTempFiles();
  }
  // Although the answer was to delete, the failed merge leaves the file as it was, byte for byte.
  EXPECT_EQ(working(), first);

  // With a merge that works, every file stands once, the new entry in place
  // of the old one.
  fx.prompter.duplicateAnswers = {"delall"};
  {
    TreeAdder a(core(), o);
    ASSERT_TRUE(a.AddTree(root()));
    a.KillTempFiles();
  }
  QStringList now = entriesByFolder(working());
  // old.txt has no duplicate and stays first; the five replacements follow in walk order, so the
  // list reads the same as after the first run.
  EXPECT_EQ(now, firstEntries);
}

TEST_F(TreeAddingTest, OddlyShapedCatalogsKeepTheirFoldersAndEntries) {
  // Catalogs from elsewhere: LF or CR line ends, no closing empty line after
  // the folder section, no line end after the last line.
  const QList<QByteArray> folderLines = {"Old\\", "old2", "00000003"};  // "2" is icon 10
  // Two entries, so that the line end between them is tested as well as the one after the last.
  const QList<QByteArray> oldEntries = {kOldEntry, MakeEntry("00000003", {"old2.txt", "5", "/old"})};
  struct Shape {
    const char* what;
    const char* eol;
    // closingLine is the empty line that ends the folder section, and finalLineEnd is the line end
    // after the very last line of the file.
    bool closingLine, entries, finalLineEnd;
  };
  const Shape shapes[] = {
      {"LF only", "\n", true, true, true},
      {"CR only", "\r", true, true, true},
      {"no closing empty line, entries follow", "\r\n", false, true, true},
      {"no closing empty line, no entries", "\r\n", false, false, true},
      {"no closing empty line, no last line end", "\r\n", false, false, false},
      {"no line end after the last entry", "\r\n", true, true, false},
      {"CR only, no closing line, no last line end", "\r", false, true, false},
  };
  for (const Shape& sh : shapes) {
    SCOPED_TRACE(sh.what);
    QList<QByteArray> lines = folderLines;
    if (sh.closingLine) lines << QByteArray();
    qint64 section = 0;
    // Adds up the bytes of the folder section before the entries join the list. The three lines
    // take 4 + 4 + 8 bytes; with CRLF and no closing line that makes 22.
    for (const QByteArray& l : lines) section += l.size() + qstrlen(sh.eol);
    if (sh.entries) lines += oldEntries;
    QByteArray body;
    for (qsizetype i = 0; i < lines.size(); ++i)
      if (i + 1 < lines.size() || sh.finalLineEnd) body += lines[i] + sh.eol;
      else body += lines[i];
    // Here the last line belongs to the section itself, so its missing line end must come off the
    // length: 22 becomes 20.
    if (!sh.entries && !sh.finalLineEnd) section -= qstrlen(sh.eol);
    // The header stores the position of the first entry counted from one, hence the extra 1.
    fx.write("Document 1.tmp", EncodeCatalogHeader(kHeaderSize + section + 1) + body);
    calls.clear();
    written.clear();
    fx.prompter.told.clear();
    TreeAddOptions o;
    o.parentalName = "CD 1";
    ASSERT_TRUE(run(o));
    EXPECT_TRUE(fx.prompter.told.isEmpty()) << toldTexts().join("; ").toStdString();
    // Whatever the shape going in, the result is the regular form, with a closing line and CRLF
    // throughout.
    EXPECT_EQ(working(), MakeCatalog({{"Old\\", "old", "10", "00000003"}, {"Old\\CD 1\\", "", "4", "00000004"},
                                      {"Old\\CD 1\\jazz\\", "", "10", "00000005"},
                                      {"Old\\CD 1\\Rock\\", "", "10", "00000006"},
                                      {"Old\\CD 1\\Rock\\Live\\", "", "10", "00000007"}},
                                     (sh.entries ? oldEntries : QList<QByteArray>()) + written));
  }
}
