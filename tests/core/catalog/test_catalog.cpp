/*
 * Checks the catalog file format from its bytes up to the operations that change it. Most tests
 * write a small file into the fixture's folder, run one catalog function on it, then compare the
 * exact bytes, the values left in Core, or the messages the prompter collected. Offsets are
 * 1-based throughout: a five-byte header, then folder records of three lines, an empty line, then
 * entry lines. Changes come in three kinds, appending, patching the header in place and rewriting
 * the whole file, and WritersKeepFoldersAndEntriesOnOddShapes runs them one after another on the
 * same file. The size column's text is checked apart from any file.
 */
#include "catalog/addentry.h"
#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/catalogrewriter.h"
#include "catalog/entriesoffset.h"
#include "catalog/entrybuilding.h"
#include "catalog/entryfields.h"
#include "catalog/folderids.h"
#include "catalog/foldersection.h"
#include "catalog/folderops.h"
#include "program/core.h"
#include "files/atomicfile.h"
#include "catalog/catalogindex.h"
#include "catalog/duplicates.h"
#include "catalog/entryreader.h"
#include "catalog/entrydisplay.h"
#include "testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace zuv;
using namespace zuvtest;

// Gives each test its own CoreFixture, so counters, options, the changed flag and the prompter's
// messages start fresh; gtest builds a new fixture object for every TEST_F.
class CatalogTest : public ::testing::Test {
 protected:
  CoreFixture fx;
  Core& core() { return *fx.core; }
};

// The smallest catalog is the five-byte header and the two bytes of the empty line. Entries
// therefore start at byte 8, one past the end of the file.
TEST_F(CatalogTest, NewCatalogIsSevenBytes) {
  const QByteArray b = NewCatalogBytes();
  EXPECT_EQ(b, QByteArray("\x01\x00\x00\x00\x08\r\n", 7));
  const QString p = fx.write("new.zuv", b);
  // The offset comes back twice, as the return value and in core().EntriesOffset.
  EXPECT_EQ(ReadEntriesOffset(core(), p), 8);
  EXPECT_EQ(core().EntriesOffset, 8);
  // FindNextFolderId has to run first: it sets the counter that NewFolderId hands out and then
  // raises. With no folders it starts at 0.
  ASSERT_TRUE(FindNextFolderId(core(), p));
  EXPECT_EQ(core().NextFolderId, 0);
  EXPECT_EQ(NewFolderId(core()), "00000000");
  EXPECT_EQ(NewFolderId(core()), "00000001");
}

// The header holds a version byte, then the offset as four pairs of decimal digits, highest first,
// one pair to a byte. 1235 is 00 00 12 35, stored as 00 00 0c 23. Eight digits are the most that
// fit, hence the limit of 99999999.
TEST_F(CatalogTest, HeaderPairsTable) {
  const struct {
    qint64 offset;
    QByteArray bytes;
  } cases[] = {{8, QByteArray("\x01\x00\x00\x00\x08", 5)},
               {1235, QByteArray("\x01\x00\x00\x0c\x23", 5)},
               {99999999, QByteArray("\x01\x63\x63\x63\x63", 5)},
               {12345678, QByteArray("\x01\x0c\x22\x38\x4e", 5)}};
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeCatalogHeader(c.offset), c.bytes) << c.offset;
    int v = 0;
    qint64 o = 0;
    ASSERT_TRUE(DecodeCatalogHeader(c.bytes, &v, &o));
    EXPECT_EQ(o, c.offset);
    EXPECT_EQ(v, 1);
  }
  // 0x64 is 100, which is no digit pair, so decoding refuses it instead of carrying into the next
  // pair.
  EXPECT_FALSE(DecodeCatalogHeader(QByteArray("\x01\x00\x64\x00\x00", 5), nullptr, nullptr));
  EXPECT_FALSE(DecodeCatalogHeader(QByteArray("\x01\x00", 2), nullptr, nullptr));
}

// A folder record is the path, the text with the icon as one last character, and the ID. The
// icon's character code is its number plus 40: icon 5 becomes 45, a minus sign, and icon 1 becomes
// a closing parenthesis.
TEST_F(CatalogTest, FolderRecordsRoundTrip) {
  TocEntry t;
  t.path = "Disc 1\\Music\\";
  t.description = "My music";
  t.icon = 5;
  t.id = "00000003";
  EXPECT_EQ(t.toBytes(), "Disc 1\\Music\\\r\nMy music-\r\n00000003\r\n");
  const QByteArray cat = MakeCatalog({{"A\\", "a", "1", "00000003"}, {"A\\B\\", "b", "2", "00000010"}}, {});
  const FolderSection s = ParseFolderSection(cat);
  ASSERT_EQ(s.folders.size(), 2);
  EXPECT_EQ(s.folders[1].path, "A\\B\\");
  EXPECT_EQ(s.folders[1].description, "b");
  EXPECT_EQ(s.folders[1].icon, 2);
  EXPECT_TRUE(s.terminated);
  // With no entries the section ends the file, so the first entry would start one byte past it.
  EXPECT_EQ(s.entriesOffset, cat.size() + 1);
  const QString p = fx.write("c.zuv", cat);
  ASSERT_TRUE(FindNextFolderId(core(), p));
  // The next ID is one above the highest in use, 10 + 1, not the first gap after 3.
  EXPECT_EQ(core().NextFolderId, 11);
}

// The offset is worked out from the folder lines and written to the header, whatever the header
// held before.
TEST_F(CatalogTest, UpdateEntriesOffsetCases) {
  // Folder section spanning bytes 6..1232, empty line at 1233-1234: offset 1235.
  QByteArray body;
  while (body.size() < 1227 - 30) body += "X\\\r\nd)\r\n00000001\r\n";
  // Each record in the loop is 18 bytes, so it stops at 67 * 18 = 1206. The last record takes 17
  // bytes besides its padding, which leaves 1227 - 1206 - 17 = 4 letters.
  const qsizetype pad = 1227 - body.size() - 17;  // make the section exactly 1227 bytes
  body += QByteArray(pad, 'p') + "\\\r\nd)\r\n00000002\r\n";
  ASSERT_EQ(body.size(), 1227);
  const QString p = fx.write("w.zuv", QByteArray(5, '\0') + body + "\r\nENTRY\r\n");
  // Cleared first so that the check below can only pass if the update itself sets it.
  fx.window.changedFlag = false;
  ASSERT_TRUE(UpdateEntriesOffset(core(), p));
  EXPECT_TRUE(fx.window.changedFlag);
  // The version byte was 0 and stays 0; only the four offset bytes change, to 12 and 35.
  EXPECT_EQ(fx.read("w.zuv").left(5), QByteArray("\x00\x00\x00\x0c\x23", 5));

  // No closing empty line: one past the last byte.
  const QByteArray open = QByteArray("\x01\x00\x00\x00\x00", 5) + "A\\\r\nd)\r\n00000000\r\n";
  const QString q = fx.write("o.zuv", open);
  ASSERT_TRUE(UpdateEntriesOffset(core(), q));
  // The file is 5 + 18 = 23 bytes, so the offset is 24.
  EXPECT_EQ(ReadEntriesOffset(core(), q), open.size() + 1);

  // A second or third line that is empty does not end the section.
  const QByteArray gaps = QByteArray("\x01\x00\x00\x00\x00", 5) + "A\\\r\n\r\n\r\nB\\\r\nd)\r\n00000001\r\n\r\n";
  // An empty line closes the section only where a path is expected. Here the first record has an
  // empty text and an empty ID, and the section runs on through B to the empty line after its ID:
  // 33 bytes, offset 34.
  const QString g = fx.write("g.zuv", gaps);
  ASSERT_TRUE(UpdateEntriesOffset(core(), g));
  EXPECT_EQ(ReadEntriesOffset(core(), g), gaps.size() + 1);
}

// A file that cannot be updated gives false, and neither case changes the disk: the missing file
// is not created and the two-byte file keeps its bytes. For the missing one the user gets a single
// message that names the file.
TEST_F(CatalogTest, UpdateEntriesOffsetReportsFailure) {
  EXPECT_FALSE(UpdateEntriesOffset(core(), fx.path("missing.zuv")));
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_TRUE(fx.prompter.told[0].text.contains("missing.zuv"));
  EXPECT_FALSE(QFile::exists(fx.path("missing.zuv")));
  fx.write("short.zuv", "ab");
  EXPECT_FALSE(UpdateEntriesOffset(core(), fx.path("short.zuv")));
  EXPECT_EQ(fx.read("short.zuv"), "ab");
}

namespace {
// Identifies the file behind a name, so that a write in place can be told from a new file renamed
// over the old one. Gives 0 when stat fails.
ino_t InodeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
}  // namespace

// The one in-place writer of the entry offset: bytes 2-5 change, the version
// byte and every byte after the header stay; what it refuses stays untouched.
TEST_F(CatalogTest, WriteEntriesOffsetRewritesOnlyTheOffsetInPlace) {
  // Bytes behind the header that must come through unchanged.
  const QByteArray rest = "A\\\r\nd)\r\n00000001\r\n\r\nENTRY\r\n";
  struct Case {
    const char* name;
    QByteArray before;
    // Not compared with the file's length: 1234567 is accepted for a file of a few dozen bytes. As
    // digit pairs it is 01 23 45 67, or 01 17 2d 43 in hex.
    qint64 offset;
    QByteArray after;  // empty: refused, the file as it was
    QString error;
  } cases[] = {
      {"offset written, version kept", QByteArray("\x02\x00\x00\x00\x00", 5) + rest, 1234567,
       QByteArray("\x02\x01\x17\x2d\x43", 5) + rest, {}},
      {"largest offset", QByteArray("\x01\x00\x00\x00\x08", 5) + rest, kMaxEntriesOffset,
       QByteArray("\x01\x63\x63\x63\x63", 5) + rest, {}},
      {"header alone", QByteArray("\x01\x00\x00\x00\x08", 5), 6, QByteArray("\x01\x00\x00\x00\x06", 5), {}},
      {"shorter than a header", QByteArray("\x01\x00\x00", 3), 8, {}, QStringLiteral("the file has no catalog header")},
      {"empty file", "", 8, {}, QStringLiteral("the file has no catalog header")},
      {"offset past the limit", QByteArray("\x01\x00\x00\x00\x08", 5) + rest, kMaxEntriesOffset + 1, {},
       QStringLiteral("the folder section is too long: the entry offset would pass 99999999")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString p = fx.write("offset.zuv", c.before);
    const ino_t inode = InodeOf(p);
    QString why;
    const bool written = WriteEntriesOffset(p, c.offset, &why);
    // One table serves both outcomes: an empty expected result means refusal, with the old bytes
    // and a reason in why; otherwise why has to stay empty.
    EXPECT_EQ(written, !c.after.isEmpty());
    EXPECT_EQ(fx.read("offset.zuv"), c.after.isEmpty() ? c.before : c.after);
    EXPECT_EQ(why, c.error);
    EXPECT_EQ(InodeOf(p), inode);  // in place, not a new file
  }
  // A file that is not there is refused and not made.
  const QString missing = fx.path("missing.zuv");
  QString why;
  EXPECT_FALSE(WriteEntriesOffset(missing, 8, &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_FALSE(QFile::exists(missing));
}

// EntryField counts fields from 1, while the list from EntryFields counts from 0, so f[2] is field
// 3. The eight-character folder ID in front is not counted as a field by either.
TEST_F(CatalogTest, EntryFieldsFromLines) {
  const QByteArray line = MakeEntry("00000001", {"a.mp3", "12", "/m", "DISC", "0", "desc", "01-02-2003"});
  EXPECT_EQ(EntryFolderId(line), "00000001");
  EXPECT_EQ(EntryField(line, 1), "a.mp3");
  EXPECT_EQ(EntryField(line, 4), "DISC");
  EXPECT_EQ(EntryField(line, 7), "01-02-2003");
  EXPECT_EQ(EntryField(line, 22), "");
  const QStringList f = EntryFields(line);
  ASSERT_EQ(f.size(), 22);
  EXPECT_EQ(f[2], "/m");
  // Missing fields and a short line read as empty, never past the end.
  const QStringList g = EntryFields("00000001\x01only");
  ASSERT_EQ(g.size(), 22);
  EXPECT_EQ(g[0], "only");
  EXPECT_EQ(g[21], "");
  EXPECT_EQ(EntryField("0000", 1), "");
  EXPECT_EQ(EntryFields("").size(), 22);
}

// Declared ahead because a test above the definition already uses it.
EntryValues sampleValues();

// Two functions split entry lines, one field at a time or all at once. They must agree on damaged
// lines too, or the same entry would read differently depending on the caller.
TEST_F(CatalogTest, EntryFieldAndEntryFieldsAgreeOnOddLines) {
  struct Case {
    QByteArray line;
    QStringList fields;  // the first ones; the rest are empty
  };
  // Some literals are split in two because a hex escape takes in every hex digit that follows:
  // \x01 directly before 12 or a would become a different, larger value.
  const Case cases[] = {
      // The separator after the ID is missing: the text before the first one is no field.
      {"00000001a.mp3\x01" "12\x01/m", {"12", "/m"}},
      {"00000001\x01" "a\x01\x01" "c", {"a", "", "c"}},
      {"00000001", {}},
      {"0000000", {}},
      {"00000001\x01", {""}},
      {"00000001noseparator", {}},
      // Text past a 23rd separator belongs to no field.
      {"00000001" + QByteArray("\x01x").repeated(23), QStringList(22, "x")},
  };
  for (const Case& c : cases) {
    const QStringList all = EntryFields(c.line);
    ASSERT_EQ(all.size(), kEntryFieldCount);
    for (int n = 1; n <= kEntryFieldCount; ++n) {
      // Past the listed fields the expected text is a null QString, which Qt compares as equal to
      // an empty one.
      const QString want = n <= c.fields.size() ? c.fields[n - 1] : QString();
      EXPECT_EQ(QString::fromUtf8(EntryField(c.line, n)), want) << c.line.toStdString() << " field " << n;
      EXPECT_EQ(all[n - 1], want) << c.line.toStdString() << " field " << n;
    }
  }
}

// Cutting the name off /a.mp3 would leave an empty path; the root keeps its slash, while other
// folders are stored without a closing one.
TEST_F(CatalogTest, FileInTheRootFolderHasSlashAsPath) {
  EntryValues v = sampleValues();
  v.fullPath = "/a.mp3";
  const QByteArray line = BuildEntry(v, 1);
  EXPECT_EQ(EntryField(line, 1), "a.mp3");
  EXPECT_EQ(EntryField(line, 3), "/");
  v.fullPath = "/media/x/b";
  EXPECT_EQ(EntryField(BuildEntry(v, 1), 3), "/media/x");
}

// Several tests share these values and spell out what becomes of them. The drive letter, the
// one-digit track and the odd letter case are there to show what is changed on storing, so an edit
// here also alters the expected results elsewhere.
EntryValues sampleValues() {
  EntryValues v;
  v.folderId = "00000002";
  v.fullPath = "C:\\Music\\Song.mp3";
  v.date = "01-31-2001";
  v.artist = "some band";
  v.title = "eVENING";
  v.album = "an album";
  v.genre = "Rock";
  v.comment = "nice one";
  v.size = "4096";
  v.track = "7";
  v.year = "1999";
  v.contentType = "Audio: Album";
  v.styles = "Pop, Rock";
  v.description = "desc";
  v.readOnly = true;
  v.producer = "prod";
  v.mediumId = "DISC1";
  v.mediumDescription = "My Disc";
  v.length = "3:12";
  v.bitrate = "128";
  v.frequency = "44100";
  v.mode = "Stereo";
  return v;
}

// Pins the order of the 22 fields, which the files on disk depend on. The full path is split into
// name and folder, the drive letter becomes lower case, read-only is stored as 1 and track 7 as
// 07.
TEST_F(CatalogTest, BuildEntryLayout) {
  const QByteArray line = BuildEntry(sampleValues(), 1);
  const QByteArray expected = MakeEntry(
      "00000002", {"Song.mp3", "4096", "c:\\Music", "DISC1", "1", "My Disc", "01-31-2001", "Audio: Album", "eVENING",
                   "some band", "an album", "Rock", "prod", "Pop, Rock", "07", "1999", "nice one", "desc", "3:12", "128",
                   "44100", "Stereo"});
  EXPECT_EQ(line, expected);
  // One separator stands before each field and none after the last, so 22 fields have 22
  // separators.
  EXPECT_EQ(line.count(kFieldSeparator), 22);

  EntryValues n = sampleValues();
  n.fullPath = "/media/u/DISC1/Music/README";
  const QByteArray l2 = BuildEntry(n, 1);
  EXPECT_EQ(EntryField(l2, 1), "README");
  EXPECT_EQ(EntryField(l2, 3), "/media/u/DISC1/Music");

  // A separator or line end inside a value would shift the later fields or break the line in two.
  // Each control character here becomes one underscore, so \x01, \r and \n give three, and the tab
  // in the file name is replaced as well.
  n.title = QStringLiteral("bad\x01title\r\n");
  n.fullPath = QStringLiteral("/m/a\tb.mp3");
  const QByteArray l3 = BuildEntry(n, 1);
  EXPECT_EQ(l3.count(kFieldSeparator), 22);
  EXPECT_EQ(EntryField(l3, 9), "bad_title__");
  EXPECT_EQ(EntryField(l3, 1), "a_b.mp3");
}

// Recasing happens in AddEntry, before the line is appended; BuildEntry keeps the case of the
// texts. Mode 2 gives each word a capital and lower-case rest, mode 0 stores them as they are.
TEST_F(CatalogTest, AddEntryAppliesCaseModeAndAppends) {
  const QString p = fx.write("Document 1.tmp", NewCatalogBytes());
  // Passed by reference: a written entry turns it to no, so it is set to yes again before later
  // calls.
  QString skip = "yes";
  fx.window.changedFlag = false;
  core().options.PUBCASEMODE = 2;
  EXPECT_EQ(AddEntry(core(), p, sampleValues(), skip), AddResult::Written);
  EXPECT_EQ(skip, "no");
  EXPECT_TRUE(fx.window.changedFlag);
  const QByteArray data = fx.read("Document 1.tmp");
  ASSERT_TRUE(data.startsWith(NewCatalogBytes()));
  // Cuts out the entry line alone: 7 bytes of empty catalog in front, and 2 bytes of line end
  // behind, make the 9 taken off.
  const QByteArray line = data.mid(7, data.size() - 9);
  EXPECT_TRUE(data.endsWith("\r\n"));
  EXPECT_EQ(EntryField(line, 9), "Evening");
  EXPECT_EQ(EntryField(line, 10), "Some Band");
  EXPECT_EQ(EntryField(line, 17), "Nice One");
  EXPECT_EQ(EntryField(line, 12), "Rock");  // genre is not recased

  core().options.PUBCASEMODE = 0;
  skip = "yes";
  AddEntry(core(), p, sampleValues(), skip);
  const QByteArray data2 = fx.read("Document 1.tmp");
  EXPECT_TRUE(data2.contains("\x01" "eVENING\x01"));
}

TEST_F(CatalogTest, AddEntryFailureIsReported) {
  QString skip = "yes";
  // A folder under the catalog's name cannot be opened for writing, which makes the append fail
  // whatever the user's rights.
  QDir(fx.dir.path()).mkdir("dir.zuv");
  EXPECT_EQ(AddEntry(core(), fx.path("dir.zuv"), sampleValues(), skip), AddResult::Failed);
  EXPECT_EQ(fx.prompter.told.size(), 1);
}

// The calls have a fixed order: begin, the folders, endFolders, the entry lines, commit. The
// result holds just what was written between begin and commit, so the old entry x is gone.
TEST_F(CatalogTest, RewriterReplacesInOneStep) {
  const QString p = fx.write("Document 1.tmp", MakeCatalog({{"A\\", "a", "1", "00000000"}},
                                                            {MakeEntry("00000000", {"x"})}));
  CatalogRewriter w(core(), p);
  ASSERT_TRUE(w.begin());
  TocEntry t;
  t.path = "A\\";
  t.description = "a";
  t.icon = 1;
  t.id = "00000000";
  w.writeFolder(t);
  // Only path and ID change; the text and icon set for the first folder carry over to B.
  t.path = "B\\";
  t.id = "00000001";
  w.writeFolder(t);
  w.endFolders();
  w.writeEntryLine(MakeEntry("00000001", {"y"}));
  ASSERT_TRUE(w.commit());
  // The comparison takes in the header too, so the rewriter has to store the offset that fits the
  // new folder section.
  const QByteArray expected =
      MakeCatalog({{"A\\", "a", "1", "00000000"}, {"B\\", "a", "1", "00000001"}}, {MakeEntry("00000001", {"y"})});
  EXPECT_EQ(fx.read("Document 1.tmp"), expected);
  EXPECT_FALSE(QFile::exists(fx.path("tempfile.tmp")));
}

TEST_F(CatalogTest, RewriterFailureKeepsOldFile) {
  const QByteArray old = MakeCatalog({{"A\\", "a", "1", "00000000"}}, {});
  const QString p = fx.write("Document 1.tmp", old);
  // The target's folder does not exist: nothing can be written there.
  CatalogRewriter w(core(), fx.path("nodir/x.zuv"));
  QString why;
  EXPECT_FALSE(w.begin(&why));
  EXPECT_FALSE(why.isEmpty());
  // After a failed begin the remaining calls may still be made: they write nothing, and commit
  // reports the failure again.
  w.endFolders();
  EXPECT_FALSE(w.commit(&why));
  EXPECT_EQ(fx.read("Document 1.tmp"), old);
  EXPECT_FALSE(QFile::exists(fx.path("tempfile.tmp")));
}

TEST_F(CatalogTest, FolderNamesAndIds) {
  EXPECT_EQ(CheckFolderName("Music", fx.prompter), "Music");
  EXPECT_TRUE(fx.prompter.told.isEmpty());
  EXPECT_EQ(CheckFolderName("a\\b", fx.prompter), "");
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].title, "Syntax-Correction");
  EXPECT_EQ(fx.prompter.told[0].text, "A backslash is not allowed in a folder-name");

  // 99999999 is still handed out; the call after it gives an empty ID and a warning, since a ninth
  // digit would not fit the eight-character ID.
  core().NextFolderId = 99999999;
  EXPECT_EQ(NewFolderId(core()), "99999999");
  EXPECT_EQ(NewFolderId(core()), "");
  EXPECT_EQ(fx.prompter.told.last().text, "Warning! FolderID is over the 99999999 limit!!!!");
  EXPECT_EQ(fx.prompter.told.last().title, "ZUV");

  // IDs 0, 2, 1 and 4 are taken, so 3 is the lowest free one. The order of the records does not
  // matter, and unlike FindNextFolderId gaps are filled.
  const QString p = fx.write("f.zuv", MakeCatalog({{"A\\", "", "1", "00000000"},
                                                   {"B\\", "", "1", "00000002"},
                                                   {"C\\", "", "1", "00000001"},
                                                   {"D\\", "", "1", "00000004"}},
                                                  {}));
  EXPECT_EQ(LowestFreeFolderId(p), "00000003");
  EXPECT_EQ(LowestFreeFolderId(fx.write("e.zuv", NewCatalogBytes())), "00000000");
  QString why;
  // An empty ID with a reason means the file could not be read; an empty catalog gives 00000000
  // instead.
  EXPECT_EQ(LowestFreeFolderId(fx.path("missing"), &why), "");
  EXPECT_FALSE(why.isEmpty());
}

// Damaged content is not a read error: ReadFolderSection still returns true, even for an empty
// file. It must also find the same folders and offset as ParseFolderSection does on the bytes in
// memory.
TEST_F(CatalogTest, MalformedCatalogsReadWithoutCrash) {
  const QByteArray cases[] = {
      QByteArray(),
      QByteArray("\x01", 1),
      QByteArray("\x01\x00\x00\x00\x08", 5),
      QByteArray("\x01\x00\x00\x00\x08" "A\\", 7),
      QByteArray("\x01\x00\x00\x00\x08" "A\\\rd)\r00000001\r\rENTRY\r", 27),
      QByteArray("\x01\x00\x00\x00\x08" "A\\\nd)\n00000001\n\nE\n", 25),
      QByteArray("\x09\xff\xff\xff\xff" "\r\n", 7),
  };
  for (const QByteArray& c : cases) {
    const QString p = fx.write("bad.zuv", c);
    FolderSection s;
    ASSERT_TRUE(ReadFolderSection(p, s));
    const FolderSection t = ParseFolderSection(c);
    EXPECT_EQ(s.folders.size(), t.folders.size());
    EXPECT_EQ(s.entriesOffset, t.entriesOffset);
    FindNextFolderId(core(), p);
  }
  const QString lf = fx.write("lf.zuv", cases[5]);
  FolderSection s;
  ASSERT_TRUE(ReadFolderSection(lf, s));
  ASSERT_EQ(s.folders.size(), 1);
  EXPECT_EQ(s.folders[0].id, "00000001");
  EXPECT_EQ(s.entriesOffset, 5 + 16 + 1);
}

// Without the added line end the new entry would run on into the old one and both would become a
// single line. It is added once, before the first append; the second finds the file properly
// ended.
TEST_F(CatalogTest, AppendsEndAnUnterminatedLastLineFirst) {
  // A hand-edited catalog whose last line has no line end.
  const QByteArray cat = MakeCatalog({{"A\\", "a", "1", "00000000"}}, {}) + MakeEntry("00000000", {"old"});
  const QString p = fx.write("Document 1.tmp", cat);
  // Recasing is off so that the stored line equals what BuildEntry gives for the same values.
  core().options.PUBCASEMODE = 0;
  QString skip = "yes";
  EntryValues v = sampleValues();
  v.folderId = "00000000";
  ASSERT_EQ(AddEntry(core(), p, v, skip), AddResult::Written);
  skip = "yes";
  ASSERT_EQ(AddEntry(core(), p, v, skip), AddResult::Written);
  const QByteArray data = fx.read("Document 1.tmp");
  const QByteArray line = BuildEntry(v, 1);
  EXPECT_EQ(data.toStdString(), (cat + "\r\n" + line + "\r\n" + line + "\r\n").toStdString());
}

// Each append has to reach the file that currently has the name. A descriptor kept open from an
// earlier append would still lead to the replaced inode, and the entry would be lost to the
// catalog.
TEST_F(CatalogTest, AppendingFollowsAFileReplacedBehindItsBack) {
  const QString p = fx.write("Document 1.tmp", NewCatalogBytes());
  core().options.PUBCASEMODE = 0;
  EntryValues v = sampleValues();
  QString skip = "yes";
  ASSERT_EQ(AddEntry(core(), p, v, skip), AddResult::Written);
  // Someone else replaces the working file (a rewrite renames a new file over it).
  const QByteArray fresh = MakeCatalog({{"B\\", "b", "1", "00000002"}}, {});
  fx.write("new.tmp", fresh);
  ASSERT_TRUE(ReplaceFile(fx.path("new.tmp"), p));
  skip = "yes";
  ASSERT_EQ(AddEntry(core(), p, v, skip), AddResult::Written);
  EXPECT_EQ(fx.read("Document 1.tmp"), fresh + BuildEntry(v, 1) + "\r\n");
  // The old inode stays alive under another name (a hard link): the entries
  // still go to the file the name now leads to.
  ASSERT_EQ(::link(QFile::encodeName(p).constData(), QFile::encodeName(fx.path("keep.tmp")).constData()), 0);
  const QByteArray third = MakeCatalog({{"C\\", "c", "1", "00000003"}}, {});
  fx.write("new.tmp", third);
  ASSERT_TRUE(ReplaceFile(fx.path("new.tmp"), p));
  skip = "yes";
  // Written although this catalog has no folder 00000002: AddEntry does not require the entry's
  // folder to exist.
  ASSERT_EQ(AddEntry(core(), p, v, skip), AddResult::Written);
  EXPECT_EQ(fx.read("Document 1.tmp"), third + BuildEntry(v, 1) + "\r\n");
  // The earlier file, now reachable only as keep.tmp, holds its one entry and got nothing from the
  // last append.
  EXPECT_EQ(fx.read("keep.tmp"), fresh + BuildEntry(v, 1) + "\r\n");
  // A file that vanished is reported, not created.
  QFile::remove(p);
  skip = "yes";
  // Creating the file here would leave an entry without header or folders.
  EXPECT_EQ(AddEntry(core(), p, v, skip), AddResult::Failed);
  EXPECT_FALSE(QFile::exists(p));
}

// An ID too large to count is held at one past the limit, so that NewFolderId refuses instead of
// handing out a wrapped, possibly used number.
TEST_F(CatalogTest, HugeFolderIdsDoNotOverflow) {
  const QString p = fx.write("h.zuv", MakeCatalog({{"A\\", "", "1", "99999999999999999999999"}}, {}));
  ASSERT_TRUE(FindNextFolderId(core(), p));
  EXPECT_EQ(core().NextFolderId, kMaxFolderId + 1);
  EXPECT_EQ(NewFolderId(core()), "");
}

// Catalog shapes the format allows or that hand editing and other systems
// produce. Whatever each writer does, the folders stay as they were and
// every entry stays an entry - for our readers and for the snapshot the
// document window shows.
namespace {

struct Shape {
  const char* name;
  QByteArray bytes;
};

QByteArray Hdr(qint64 offset) { return EncodeCatalogHeader(offset); }

// Every shape holds one folder, so the callers can expect a count of 1. Offsets start from 6, the
// first byte after the header; the record is 18 bytes with CR LF and 15 with one-byte line ends.
std::vector<Shape> OddShapes() {
  const QByteArray rec = "A\\\r\nd)\r\n00000001\r\n";
  const QByteArray e1 = MakeEntry("00000001", {"one.mp3", "1", "/m", "D"});
  const QByteArray e2 = MakeEntry("00000001", {"two.mp3", "2", "/m", "D"});
  std::vector<Shape> s;
  // No closing empty line: the section runs to the end of the file.
  s.push_back({"no closing line", Hdr(6 + rec.size()) + rec});
  // Both the file and the offset lose the two bytes of the missing line end.
  s.push_back({"no final line end", Hdr(6 + rec.size() - 2) + rec.chopped(2)});
  s.push_back({"record cut short", Hdr(6 + 8) + "A\\\r\nd)\r\n"});
  // Entries right after the folder records, the header pointing at them.
  s.push_back({"entries without closing line", Hdr(6 + rec.size()) + rec + e1 + "\r\n" + e2 + "\r\n"});
  // The 2 added are the empty line, so the header leads to the first entry: 6 + 18 + 2 = 26.
  s.push_back({"entries, no final line end", Hdr(6 + rec.size() + 2) + rec + "\r\n" + e1 + "\r\n" + e2});
  QByteArray cr = rec + "\r\n" + e1 + "\r\n" + e2 + "\r\n";
  cr.replace("\r\n", "\r");
  s.push_back({"CR only", Hdr(6 + 15 + 1) + cr});
  QByteArray lf = rec + "\r\n" + e1 + "\r\n" + e2 + "\r\n";
  lf.replace("\r\n", "\n");
  s.push_back({"LF only", Hdr(6 + 15 + 1) + lf});
  s.push_back({"LF only, no closing line", Hdr(6 + 15) + QByteArray("A\\\nd)\n00000001\n")});
  return s;
}

// Lists each folder as path and ID, and on the way checks that the snapshot agrees with
// ReadFolderSection. It uses EXPECT because gtest's ASSERT macros need a function that returns
// void.
QStringList FolderIds(const QString& file) {
  FolderSection s;
  EXPECT_TRUE(ReadFolderSection(file, s));
  QStringList out;
  for (const TocEntry& t : s.folders) out << t.path + "|" + t.id;
  // The snapshot the window shows reads the same folders.
  const auto snap = CatalogSnapshot::load(file);
  EXPECT_TRUE(snap);
  QStringList shown;
  for (const auto& r : snap->folders())
    shown << QString::fromUtf8(r.path.toByteArray()) + "|" + QString::fromUtf8(r.id.toByteArray());
  EXPECT_EQ(shown, out);
  return out;
}

// Lists the first field of every entry in file order, read once through ReadEntryLines and once
// through a snapshot, which must match.
QStringList EntryNames(const QString& file) {
  QStringList out;
  QString why;
  EXPECT_TRUE(ReadEntryLines(file, [&](QByteArrayView line, qint64) {
    out << QString::fromUtf8(EntryField(line, 1).toByteArray());
    return true;
  }, &why)) << why.toStdString();
  const auto snap = CatalogSnapshot::load(file);
  QStringList shown;
  // Testing snap in the condition leaves the list empty when loading failed, so the comparison
  // below reports it wherever there are entries.
  for (quint32 e = 0; snap && e < snap->entryCount(); ++e)
    shown << QString::fromUtf8(EntryField(snap->entryLine(e), 1).toByteArray());
  EXPECT_EQ(shown, out);
  return out;
}

}  // namespace

// Runs append, header update, line removal and full rewrite on one file, so each step starts from
// what the one before left. Folders and entries are compared after each with those read at the
// start.
TEST_F(CatalogTest, WritersKeepFoldersAndEntriesOnOddShapes) {
  core().options.PUBCASEMODE = 0;
  for (const Shape& shape : OddShapes()) {
    SCOPED_TRACE(shape.name);
    const QString p = fx.write("Document 1.tmp", shape.bytes);
    const QStringList folders = FolderIds(p);
    ASSERT_EQ(folders.size(), 1);
    const QStringList before = EntryNames(p);

    // Appending entries, then the header recomputed (as after an adding run).
    EntryValues v = sampleValues();
    v.folderId = "00000001";
    QStringList added;
    for (const char* name : {"/x/new1.mp3", "/x/new2.mp3"}) {
      v.fullPath = name;
      QString skip = "yes";
      ASSERT_EQ(AddEntry(core(), p, v, skip), AddResult::Written);
      // Drops the leading /x/, leaving the name as field 1 stores it.
      added << QString(name).mid(3);
    }
    // Checked before the header is recomputed as well: an append alone must already leave the
    // catalog readable.
    EXPECT_EQ(FolderIds(p), folders);
    EXPECT_EQ(EntryNames(p), before + added);
    ASSERT_TRUE(UpdateEntriesOffset(core(), p));
    EXPECT_EQ(FolderIds(p), folders);
    EXPECT_EQ(EntryNames(p), before + added);

    // The duplicate check's removal of one line.
    {
      QFile in(p);
      ASSERT_TRUE(in.open(QIODevice::ReadOnly));
      qint64 at = -1;
      QByteArray victim;
      ReadEntryLines(p, [&](QByteArrayView line, qint64 pos) {
        // Keeps the line's position together with its bytes, as RemoveEntryLine is given both.
        if (EntryField(line, 1) == "new1.mp3") at = pos, victim = line.toByteArray();
        return true;
      });
      ASSERT_GE(at, 0);
      QString why;
      ASSERT_TRUE(RemoveEntryLine(core(), p, at, victim, &why)) << why.toStdString();
    }
    EXPECT_EQ(FolderIds(p), folders);
    EXPECT_EQ(EntryNames(p), before + QStringList{"new2.mp3"});
    ASSERT_TRUE(UpdateEntriesOffset(core(), p));
    EXPECT_EQ(EntryNames(p), before + QStringList{"new2.mp3"});

    // A whole rewrite that copies folders and entries as the readers see them.
    FolderSection s;
    ASSERT_TRUE(ReadFolderSection(p, s));
    // Owned copies, because a QByteArrayView does not keep its bytes alive after the callback.
    QList<QByteArray> lines;
    ReadEntryLines(p, [&](QByteArrayView line, qint64) {
      lines << line.toByteArray();
      return true;
    });
    CatalogRewriter w(core(), p);
    ASSERT_TRUE(w.begin());
    for (const TocEntry& t : s.folders) w.writeFolder(t);
    w.endFolders();
    for (const QByteArray& l : lines) w.writeEntryLine(l);
    ASSERT_TRUE(w.commit());
    EXPECT_EQ(FolderIds(p), folders);
    EXPECT_EQ(EntryNames(p), before + QStringList{"new2.mp3"});
    // And it is a well-formed catalog now.
    ASSERT_TRUE(ReadFolderSection(p, s));
    EXPECT_TRUE(s.terminated);
    // The stored offset and the one counted from the folder lines now agree, including for shapes
    // that began without an empty line.
    EXPECT_EQ(ReadEntriesOffset(core(), p), s.entriesOffset);
  }
}

// The size column's text: the stored size in four groups of three digits,
// rounded half up; digits beyond twelve stand before the first group; what
// does not read as a number is shown behind the twelve zeros as it is.
TEST(DisplaySizeTest, StoredSizesAsShown) {
  // Grouping goes from the right: 1234567890123 ends in 234 567 890 123, and its leading 1 joins
  // the first group as 1234. Leading zeros do not count as extra digits. A trailing blank still
  // reads as a number, while a leading blank or a minus sign does not.
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {
      {"", "000 000 000 000"},
      {"0", "000 000 000 000"},
      {"7", "000 000 000 007"},
      {"3255628", "000 003 255 628"},
      {"0003255628", "000 003 255 628"},
      {"999999999999", "999 999 999 999"},
      {"000000000000999999999999", "999 999 999 999"},
      {"1234567890123", "1234 567 890 123"},
      {"123456789012345678", "123456789 012 345 680"},  // read as a double
      {"12.5", "000 000 000 013"},
      {"0.5", "000 000 000 001"},
      {"0.49", "000 000 000 000"},
      {"1e3", "000 000 001 000"},
      {"12 ", "000 000 000 012"},
      {" 12", "000000000000 12"},
      {"-5", "000000000000-5"},
      {"12a", "00000000000012a"},
      {"abc", "000000000000abc"},
      {"\u0661\u0662", "000000000000\u0661\u0662"},  // digits, but not ASCII ones
  };
  for (const auto& c : cases)
    EXPECT_EQ(DisplaySize(QString::fromUtf8(c.stored)).toStdString(), c.shown) << "stored \"" << c.stored << '"';
}
