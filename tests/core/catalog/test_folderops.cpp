/*
 * Runs the folder commands create, delete, edit and move on a working file and compares the whole
 * file with the expected bytes. A command reads the folder records, changes them and writes a new
 * file that replaces the old one, with the header's entry position adjusted and the remaining
 * entry lines copied as they are. Results come in three kinds: done, refused by a rule of the
 * catalog, or failed on the file; after the last two the working file must be unchanged. The last
 * tests look below the commands, at open descriptors and at the reader of the folder section.
 */
#include "catalog/folderops.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "files/filefaults.h"
#include "program/core.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace zuv;
using namespace zuvtest;

namespace {

// A catalog from its folder lines (three CR LF lines per record) and its
// entry section, with the header the program writes.
QByteArray Cat(const QByteArray& folders, const QByteArray& entries = QByteArray()) {
  // The header holds the position of the first entry counted from one: header, folder lines, 2
  // bytes for the empty line, plus 1. With 20 folder bytes that is 5 + 20 + 2 + 1 = 28, the 0x1c
  // of the first create test.
  return EncodeCatalogHeader(kHeaderSize + folders.size() + 2 + 1) + folders + "\r\n" + entries;
}

// The last character of the middle line is the folder's type, the rest its text, so "2" means no
// text and "Concerts0" means the text "Concerts" with type '0'. The commands take the type as a
// number and store it as the character 40 higher: 10 gives '2', 8 gives '0', 4 gives ','.
QByteArray Rec(const char* path, const char* textWithType, const char* id) {
  return QByteArray(path) + "\r\n" + textWithType + "\r\n" + id + "\r\n";
}

// One entry with its CR LF. The ID in its first 8 bytes is the sole tie to a folder; the path of
// the folder does not occur in it, which is why rename and move can leave entries alone.
QByteArray E(const char* id, const char* name) { return MakeEntry(QString::fromLatin1(id), {name, "1", "/m"}) + "\r\n"; }

// Rock (with Live) beside Rockabilly, entries of each, an empty line among
// them and a line too short to be an entry.
const QByteArray kRockFolders = Rec("Rock\\", "2", "00000000") + Rec("Rock\\Live\\", "Concerts0", "00000001") +
                                Rec("Rockabilly\\", "2", "00000002") + Rec("Jazz\\", "2", "00000003");
const QByteArray kRockEntries = E("00000000", "a.mp3") + E("00000002", "billy.mp3") + "\r\n" + E("00000001", "live.mp3") +
                                "short\r\n" + E("00000003", "jazz.mp3");

// Gives each test its own core and directory, with one working file that put() writes and now()
// reads back. Loops inside a test share that file, so they call put() again where a case must
// start from known bytes.
class FolderOpsTest : public ::testing::Test {
 protected:
  QString put(const QByteArray& bytes) { return fx.write(QStringLiteral("Document 1.tmp"), bytes); }
  QByteArray now() { return fx.read(QStringLiteral("Document 1.tmp")); }
  CoreFixture fx;
  Core& core() { return *fx.core; }
};

// --- create --------------------------------------------------------------------------

TEST_F(FolderOpsTest, FirstFolderOfANewCatalogIsTwentySevenBytes) {
  const QString f = put(NewCatalogBytes());
  // An empty parent path means the top level; type 10 is stored as '2'.
  const auto r = CreateFolder(core(), f, QString(), QStringLiteral("CD 1"), QString(), 10);
  ASSERT_TRUE(r.done()) << r.message.toStdString();
  EXPECT_EQ(r.folderId, QStringLiteral("00000000"));
  // The record takes 7 + 3 + 10 = 20 bytes; with 5 of header and 2 for the empty line that makes
  // 27, and the first entry would be at position 28, or 0x1c.
  const QByteArray want = QByteArray("\x01\x00\x00\x00\x1c", 5) + "CD 1\\\r\n2\r\n00000000\r\n\r\n";
  EXPECT_EQ(want.size(), 27);
  EXPECT_EQ(now(), want);
  EXPECT_TRUE(fx.window.changedFlag);
  // The new content goes through this scratch file, which must be gone once it has taken the
  // working file's place.
  EXPECT_FALSE(QFile::exists(fx.path(QStringLiteral("tempfile.tmp"))));
}

TEST_F(FolderOpsTest, CreateAppendsTheRecordLastAndCopiesEverythingElse) {
  // A sub-folder with text and type below a folder that is not the last
  // record; the entry section (with its LF-only and unterminated last line)
  // is copied as it stands.
  const QByteArray entries = E("00000000", "a.mp3") + "00000001\x01lf.mp3\n" + "tail-without-end";
  const QString f = put(Cat(Rec("CD 1\\", "2", "00000000") + Rec("Other\\", "Text5", "00000001"), entries));
  // IDs 0 and 1 are taken, so the new record gets 00000002, and type 8 becomes the '0' after
  // "Live". The record goes to the end of the section even though its parent comes first.
  const auto r = CreateFolder(core(), f, QStringLiteral("CD 1\\"), QStringLiteral("Music"), QStringLiteral("Live"), 8);
  ASSERT_TRUE(r.done());
  EXPECT_EQ(r.path, QStringLiteral("CD 1\\Music\\"));
  EXPECT_EQ(now(), Cat(Rec("CD 1\\", "2", "00000000") + Rec("Other\\", "Text5", "00000001") +
                           Rec("CD 1\\Music\\", "Live0", "00000002"),
                       entries));
}

// The new ID is the smallest number from 0 up that no record has, whatever the order of the
// records. With 3, 0 and 1 in use the answer is 2; with 0, "x7" (read as 0) and 1 it is 2 as well.
TEST_F(FolderOpsTest, LowestFreeIdFillsGapsAndReadsIdsAsNumbers) {
  struct Case {
    QList<const char*> ids;
    const char* next;
  } cases[] = {
      {{}, "00000000"},
      {{"00000001", "00000002"}, "00000000"},
      {{"00000000", "00000001", "00000003"}, "00000002"},
      {{"00000003", "00000000", "00000001"}, "00000002"},
      {{"0", "1", "00000002"}, "00000003"},  // "1" and "00000001" are the same ID
      {{"00000000", "00000000", "00000002"}, "00000001"},  // a duplicate ID counts once
      {{"00000000", "x7", "00000001"}, "00000002"},        // an ID line without a number reads as 0
  };
  for (const Case& c : cases) {
    QByteArray folders;
    int n = 0;
    // The numbered names F0, F1 and so on keep the paths distinct even where IDs repeat. The
    // temporary behind constData() lives until the end of the full expression, so Rec() can still
    // copy from it.
    for (const char* id : c.ids) folders += Rec(QByteArray("F" + QByteArray::number(n++) + "\\").constData(), "2", id);
    const QString f = put(Cat(folders));
    const auto r = CreateFolder(core(), f, QString(), QStringLiteral("New"), QString(), 10);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.folderId, QString::fromLatin1(c.next)) << c.ids.size();
  }
}

TEST_F(FolderOpsTest, DuplicateNamesAreRefusedInAnyLetterCase) {
  const QByteArray before = Cat(Rec("Music\\", "2", "00000000") + Rec("Jazz\\", "2", "00000001") +
                                Rec("Jazz\\Live\\", "2", "00000002"));
  const QString f = put(before);
  struct Case {
    const char* parent;
    const char* name;
    // The message quotes the path as the caller gave it, not as the file has it: "jazz\LIVE"
    // although the record says "Jazz\Live\".
    const char* refusedPath;  // null: accepted
  } cases[] = {
      {"", "music", "music"},
      {"", "MUSIC", "MUSIC"},
      {"jazz\\", "LIVE", "jazz\\LIVE"},
      {"Jazz\\", "Music", nullptr},  // the same name elsewhere is fine
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The accepted case adds a record, so the file is set back before each case.
    put(before);
    const auto r = CreateFolder(core(), f, QString::fromLatin1(c.parent), QString::fromLatin1(c.name), QString(), 10);
    if (c.refusedPath) {
      EXPECT_EQ(r.outcome, FolderCommandResult::Refused);
      EXPECT_EQ(r.message, QStringLiteral("The Folder \"%1\" does already exist!").arg(QString::fromLatin1(c.refusedPath)));
      EXPECT_EQ(now(), before);
    } else {
      EXPECT_TRUE(r.done());
    }
  }
}

TEST_F(FolderOpsTest, LetterCaseBeyondAsciiAndWindowsTextToo) {
  // "Musik\Ärger\" in UTF-8, "Café\" in Windows-1252, as a catalog written on Windows holds it.
  const QByteArray before = Cat(Rec("Musik\\\xc3\x84rger\\", "2", "00000000") + Rec("Caf\xe9\\", "2", "00000001"));
  const QString f = put(before);
  // The stored bytes C3 84 are the capital letter, the name asked for has the small one; folding
  // ASCII letters alone would let this duplicate through.
  EXPECT_EQ(CreateFolder(core(), f, QStringLiteral("musik\\"), QStringLiteral("ärger"), QString(), 10).outcome,
            FolderCommandResult::Refused);
  // The lone byte E9 is not valid UTF-8, so the stored name matches only if it is read as Windows
  // text.
  EXPECT_EQ(CreateFolder(core(), f, QString(), QStringLiteral("CAFÉ"), QString(), 10).outcome,
            FolderCommandResult::Refused);
  // The target is found whatever its letter case, and the new path takes over the spelling the
  // caller used for it.
  EXPECT_EQ(MoveFolder(core(), f, QStringLiteral("Café"), QStringLiteral("MUSIK\\ÄRGER\\")).path,
            QStringLiteral("MUSIK\\ÄRGER\\Café\\"));
  // The moved record is written in UTF-8, so E9 becomes C3 A9, while the record of the target
  // folder keeps its bytes.
  EXPECT_EQ(now(), Cat(Rec("Musik\\\xc3\x84rger\\", "2", "00000000") +
                       Rec("MUSIK\\\xc3\x84RGER\\Caf\xc3\xa9\\", "2", "00000001")));
}

TEST_F(FolderOpsTest, NamesAndTextsNeverCarryControlCharactersOrBackslashes) {
  const QString f = put(NewCatalogBytes());
  // A backslash separates the levels of a path, so in a name it would create a level that has no
  // record; it is refused, not replaced.
  auto r = CreateFolder(core(), f, QString(), QStringLiteral("A\\B"), QString(), 10);
  EXPECT_EQ(r.outcome, FolderCommandResult::Refused);
  EXPECT_EQ(r.message, QStringLiteral("The Character \"\\\" is not allowed in the Folder-name!"));
  r = CreateFolder(core(), f, QString(), QString(), QString(), 10);
  EXPECT_EQ(r.message, QStringLiteral("The Folder-name must have at least 1 charater!"));
  EXPECT_EQ(now(), NewCatalogBytes());
  // Control characters become one underscore each, so CR LF gives two, and a line break cannot
  // split the record. In the text a backslash is replaced too, where in a name it is refused. The
  // '2' at the end is the type.
  r = CreateFolder(core(), f, QString(), QStringLiteral("Tab\there"), QStringLiteral("line\r\nbreak\\x"), 10);
  ASSERT_TRUE(r.done());
  EXPECT_EQ(now(), Cat(Rec("Tab_here\\", "line__break_x2", "00000000")));
}

// --- delete --------------------------------------------------------------------------

TEST_F(FolderOpsTest, DeleteTakesTheSubTreeAndItsEntriesButNotAPrefixSharingSibling) {
  const QString f = put(Cat(kRockFolders, kRockEntries));
  QList<qint64> progress;
  // The path is given without its closing backslash. The match must still end at a level: "Rock\"
  // and "Rock\Live\" go, "Rockabilly\" stays.
  const auto r = DeleteFolder(core(), f, QStringLiteral("Rock"), [&](qint64 done, qint64) { progress << done; });
  ASSERT_TRUE(r.done()) << r.message.toStdString();
  EXPECT_EQ(r.folders, 2);
  EXPECT_EQ(r.entriesRemoved, 2);
  // The IDs 0 and 1 went with their folders, and one entry of each with them. The empty line and
  // "short" carry no full ID, so they belong to no folder and are copied.
  EXPECT_EQ(now(), Cat(Rec("Rockabilly\\", "2", "00000002") + Rec("Jazz\\", "2", "00000003"),
                       E("00000002", "billy.mp3") + "\r\n" + "short\r\n" + E("00000003", "jazz.mp3")));
  EXPECT_FALSE(progress.isEmpty());
  EXPECT_TRUE(fx.window.changedFlag);
}

// The records of one tree may spell the shared part of their paths differently. The IDs 1, 2 and 3
// are collected from the three spellings, so the entries x and z go and y stays.
TEST_F(FolderOpsTest, DeleteComparesPathsWithoutLetterCaseAndTakesEverythingBelow) {
  const QString f = put(Cat(Rec("Music\\", "2", "00000001") + Rec("music\\rock\\", "2", "00000002") +
                                Rec("MUSIC\\Rock\\Live\\", "2", "00000003") + Rec("Musical\\", "2", "00000004"),
                            E("00000003", "x") + E("00000004", "y") + E("00000002", "z")));
  const auto r = DeleteFolder(core(), f, QStringLiteral("Music\\"));
  ASSERT_TRUE(r.done());
  EXPECT_EQ(now(), Cat(Rec("Musical\\", "2", "00000004"), E("00000004", "y")));
}

TEST_F(FolderOpsTest, DeleteOfTheLastFolderLeavesAnEmptyCatalog) {
  const QString f = put(Cat(Rec("Only\\", "2", "00000000"), E("00000000", "a")));
  ASSERT_TRUE(DeleteFolder(core(), f, QStringLiteral("Only")).done());
  // Nothing may remain of the entry section either: the emptied file must be the same, byte for
  // byte, as a newly made catalog.
  EXPECT_EQ(now(), NewCatalogBytes());
}

TEST_F(FolderOpsTest, DeleteKeepsEntriesOfAnIdThatAnotherFolderAlsoUses) {
  // Damaged catalog: Jazz and Rock share the ID 00000005. Jazz still shows
  // those entries after Rock is gone, so they stay.
  const QByteArray entries = E("00000005", "shared") + E("00000006", "own");
  // The deleted records hold the IDs 5 and 6, but 5 is still used by a record that stays, so 6
  // alone leads to the removal of entries.
  const QString f = put(Cat(Rec("Jazz\\", "2", "00000005") + Rec("Rock\\", "2", "00000005") +
                                Rec("Rock\\Sub\\", "2", "00000006"),
                            entries));
  const auto r = DeleteFolder(core(), f, QStringLiteral("Rock"));
  ASSERT_TRUE(r.done());
  EXPECT_EQ(now(), Cat(Rec("Jazz\\", "2", "00000005"), E("00000005", "shared")));
}

TEST_F(FolderOpsTest, DeleteFindsAFolderWhoseParentHasNoRecordByItsOwnPath) {
  // There is no record for "C\", only for "C\D\". Looking for the folder level by level from the
  // top would stop at the missing parent.
  const QString f = put(Cat(Rec("A\\", "2", "00000001") + Rec("C\\D\\", "2", "00000002"),
                            E("00000001", "a") + E("00000002", "d")));
  ASSERT_TRUE(DeleteFolder(core(), f, QStringLiteral("C\\D\\")).done());
  EXPECT_EQ(now(), Cat(Rec("A\\", "2", "00000001"), E("00000001", "a")));
}

// Deleting compares the 8 ID bytes of a line as text: "7" filled up with seven blanks matches the
// first entry and not "00000007". This differs from the search for a free ID, which reads both as
// the number 7.
TEST_F(FolderOpsTest, ShortIdLinesAreComparedPaddedWithBlanks) {
  const QString f = put(Cat(Rec("A\\", "2", "7") + Rec("B\\", "2", "00000007"),
                            QByteArray("7       \x01x\r\n") + E("00000007", "b")));
  ASSERT_TRUE(DeleteFolder(core(), f, QStringLiteral("A")).done());
  EXPECT_EQ(now(), Cat(Rec("B\\", "2", "00000007"), E("00000007", "b")));
}

// The entries of a deleted folder go whatever their line ends; every other
// line stays exactly as it was, its own line end included.
TEST_F(FolderOpsTest, DeleteKeepsTheOtherLinesWithTheirOwnLineEnds) {
  // The literals are split after \x01 because a hex escape takes in all hex digits that follow,
  // and the 'a' of the first entry is one.
  const QByteArray section = QByteArray("00000001\x01" "a\r\n") + "00000002\x01" "keep\n" + "\r\n" +
                             "00000001\x01" "lone-cr\r" + "00000001\r\n" + "0000000\r\n" + "00000002\x01" "x\r\r\n" +
                             "00000001\x01" "no-end";
  // Four lines go: the ones ending in CR LF, in a lone CR and in nothing, and the bare 8-byte ID.
  // "0000000" has 7 bytes and is no entry. In "x\r\r\n" the first CR ends the entry and the CR LF
  // is an empty line, so both are kept.
  const QByteArray want = QByteArray("00000002\x01" "keep\n") + "\r\n" + "0000000\r\n" + "00000002\x01" "x\r\r\n";
  const QString f = put(Cat(Rec("A\\", "2", "00000001") + Rec("B\\", "2", "00000002"), section));
  const auto r = DeleteFolder(core(), f, QStringLiteral("A"));
  ASSERT_TRUE(r.done());
  EXPECT_EQ(r.entriesRemoved, 4);
  EXPECT_EQ(now(), Cat(Rec("B\\", "2", "00000002"), want));
}

// --- rename and retype ---------------------------------------------------------------

TEST_F(FolderOpsTest, RenameRewritesThePathsBelowAndOnlyTheEditedRecordsText) {
  const QString f = put(Cat(kRockFolders, kRockEntries));
  // Path and ID together pick the record to edit. Type 4 is stored as the ',' after "Stones";
  // "Rolling\Live\" gets the new beginning of its path but keeps its own text and type.
  const auto r = EditFolder(core(), f, QStringLiteral("Rock"), QStringLiteral("00000000"), QStringLiteral("Rolling"),
                            QStringLiteral("Stones"), 4);
  ASSERT_TRUE(r.done());
  EXPECT_EQ(r.path, QStringLiteral("Rolling\\"));
  EXPECT_EQ(r.folders, 2);
  const QByteArray after = now();
  EXPECT_EQ(after, Cat(Rec("Rolling\\", "Stones,", "00000000") + Rec("Rolling\\Live\\", "Concerts0", "00000001") +
                           Rec("Rockabilly\\", "2", "00000002") + Rec("Jazz\\", "2", "00000003"),
                       kRockEntries));
  // The entry section is the old one byte for byte.
  EXPECT_TRUE(after.endsWith(kRockEntries));
}

// Covers what counts as a clash: a sibling's name in any letter case is refused, the folder's own
// name in another case is not.
TEST_F(FolderOpsTest, RenameTable) {
  const QByteArray base = Cat(Rec("Music\\", "2", "00000001") + Rec("Music\\rock\\", "Live5", "00000002") +
                                  Rec("Music\\rock\\Demo\\", "2", "00000003") + Rec("Music\\Jazz\\", "2", "00000004"),
                              E("00000002", "a"));
  struct Case {
    const char* path;
    const char* id;
    const char* name;
    const char* text;
    // The number the command takes, not the stored character: 5 is written as '-' and 19 as ';'.
    // The '5' at the end of "Live5" in the starting catalog is a stored type and stands for 13.
    int image;
    QByteArray want;  // empty: refused, file unchanged
  } cases[] = {
      // a change of letter case alone is never refused
      {"Music\\rock", "00000002", "Rock", "Live", 5,
       Cat(Rec("Music\\", "2", "00000001") + Rec("Music\\Rock\\", "Live-", "00000002") +
               Rec("Music\\Rock\\Demo\\", "2", "00000003") + Rec("Music\\Jazz\\", "2", "00000004"),
           E("00000002", "a"))},
      // text and type only: the path stays
      {"Music\\rock", "00000002", "rock", "Studio", 19,
       Cat(Rec("Music\\", "2", "00000001") + Rec("Music\\rock\\", "Studio;", "00000002") +
               Rec("Music\\rock\\Demo\\", "2", "00000003") + Rec("Music\\Jazz\\", "2", "00000004"),
           E("00000002", "a"))},
      // the name of a sibling in another case
      {"Music\\rock", "00000002", "JAZZ", "", 10, {}},
      // a case variant of the folder's own path below it is renamed too
      {"MUSIC", "00000001", "Songs", "", 10,
       Cat(Rec("Songs\\", "2", "00000001") + Rec("Songs\\rock\\", "Live5", "00000002") +
               Rec("Songs\\rock\\Demo\\", "2", "00000003") + Rec("Songs\\Jazz\\", "2", "00000004"),
           E("00000002", "a"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same catalog, so a rename that succeeded does not affect the next
    // case.
    const QString f = put(base);
    const auto r = EditFolder(core(), f, QString::fromLatin1(c.path), QString::fromLatin1(c.id),
                              QString::fromLatin1(c.name), QString::fromLatin1(c.text), c.image);
    if (c.want.isEmpty()) {
      EXPECT_EQ(r.outcome, FolderCommandResult::Refused);
      // A single case is refused, so its message can stand here in full: the folder's parent
      // followed by the new name as typed.
      EXPECT_EQ(r.message, QStringLiteral("The Folder \"Music\\JAZZ\" does already exist!"));
      EXPECT_EQ(now(), base);
    } else {
      ASSERT_TRUE(r.done()) << r.message.toStdString();
      EXPECT_EQ(now(), c.want);
    }
  }
}

TEST_F(FolderOpsTest, RenameGivesTheTextToTheRecordWithTheFoldersPathAndIdOnly) {
  // A damaged catalog where the sub-folder carries the same ID.
  const QString f = put(Cat(Rec("A\\", "2", "00000001") + Rec("A\\B\\", "Old2", "00000001")));
  // The name stays the same, which is no clash with the folder itself. Choosing the record by ID
  // alone would write "New" into "A\B\" as well.
  ASSERT_TRUE(EditFolder(core(), f, QStringLiteral("A"), QStringLiteral("00000001"), QStringLiteral("A"),
                         QStringLiteral("New"), 10)
                  .done());
  EXPECT_EQ(now(), Cat(Rec("A\\", "New2", "00000001") + Rec("A\\B\\", "Old2", "00000001")));
}

// --- move ----------------------------------------------------------------------------

TEST_F(FolderOpsTest, MoveTable) {
  // "Music\Rockabilly\" begins like "Music\Rock\" and must not move along with it, and
  // "Jazz\rock\" provides a clash that differs in letter case.
  const QByteArray folders = Rec("Music\\", "2", "00000001") + Rec("Music\\Rock\\", "R2", "00000002") +
                             Rec("Music\\Rock\\Live\\", "2", "00000003") + Rec("Music\\Rockabilly\\", "2", "00000004") +
                             Rec("Jazz\\", "2", "00000005") + Rec("Top\\", "2", "00000006") +
                             Rec("Jazz\\rock\\", "2", "00000007") + Rec("Soul\\", "2", "00000008");
  const QByteArray entries = E("00000002", "r") + E("00000003", "l");
  const QByteArray base = Cat(folders, entries);
  const QString same = QStringLiteral("A Folder with the same name does already exist in the specified target-folder.");
  struct Case {
    const char* source;
    // Ends in a backslash; a lone backslash stands for the top level.
    const char* target;
    QByteArray wantFolders;  // empty: refused with 'message'
    QString message;
  } cases[] = {
      // to a sibling of its parent: only path lines change, records in place
      {"Music\\Rock", "Soul\\",
       Rec("Music\\", "2", "00000001") + Rec("Soul\\Rock\\", "R2", "00000002") + Rec("Soul\\Rock\\Live\\", "2", "00000003") +
           Rec("Music\\Rockabilly\\", "2", "00000004") + Rec("Jazz\\", "2", "00000005") + Rec("Top\\", "2", "00000006") +
           Rec("Jazz\\rock\\", "2", "00000007") + Rec("Soul\\", "2", "00000008"),
       {}},
      // to the top level
      {"Music\\Rockabilly", "\\",
       Rec("Music\\", "2", "00000001") + Rec("Music\\Rock\\", "R2", "00000002") +
           Rec("Music\\Rock\\Live\\", "2", "00000003") + Rec("Rockabilly\\", "2", "00000004") +
           Rec("Jazz\\", "2", "00000005") + Rec("Top\\", "2", "00000006") + Rec("Jazz\\rock\\", "2", "00000007") +
           Rec("Soul\\", "2", "00000008"),
       {}},
      // a top-level folder below another
      {"Top", "music\\rock\\live\\",
       Rec("Music\\", "2", "00000001") + Rec("Music\\Rock\\", "R2", "00000002") +
           Rec("Music\\Rock\\Live\\", "2", "00000003") + Rec("Music\\Rockabilly\\", "2", "00000004") +
           Rec("Jazz\\", "2", "00000005") + Rec("music\\rock\\live\\Top\\", "2", "00000006") +
           Rec("Jazz\\rock\\", "2", "00000007") + Rec("Soul\\", "2", "00000008"),
       {}},
      // into its own parent
      {"Music\\Rock", "Music\\", {}, same},
      // into a folder that has a sub-folder of that name in another case
      {"Music\\Rock", "Jazz\\", {}, same},
      // to the top level beside a top-level folder of that name (any case)
      {"Jazz\\rock", "\\", {}, QString()},
      // a top-level folder to the top level
      {"Jazz", "\\", {}, QStringLiteral("Yo cannot copy / move an object if target and source are the same objects!")},
      // onto itself and below itself
      {"Music", "Music\\", {}, QStringLiteral("A Folder cannot be a Sub-Folder of itself!")},
      {"Music", "MUSIC\\Rock\\", {}, QStringLiteral("A Folder cannot be a Sub-Folder of itself!")},
  };
  // "rock" at the top level for the case above
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
    QByteArray start = base;
    // A case with neither folders nor message needs one more record, "ROCK\" at the top level, for
    // "Jazz\rock" to run into. It then expects the same-name message.
    if (c.wantFolders.isEmpty() && c.message.isEmpty()) start = Cat(folders + Rec("ROCK\\", "2", "00000009"), entries);
    const QString f = put(start);
    // Cleared for each case because a successful move sets it; a refused move must leave it false.
    fx.window.changedFlag = false;
    const auto r = MoveFolder(core(), f, QString::fromLatin1(c.source), QString::fromLatin1(c.target));
    if (c.wantFolders.isEmpty()) {
      EXPECT_EQ(r.outcome, FolderCommandResult::Refused);
      EXPECT_EQ(r.message, c.message.isEmpty() ? same : c.message);
      EXPECT_EQ(now(), start);
      EXPECT_FALSE(fx.window.changedFlag);
    } else {
      ASSERT_TRUE(r.done()) << r.message.toStdString();
      // The records stay in their places and the entries are untouched, since the moved folders
      // keep their IDs. The header can still change, as longer or shorter paths shift the first
      // entry.
      EXPECT_EQ(now(), Cat(c.wantFolders, entries));
      EXPECT_TRUE(fx.window.changedFlag);
    }
  }
}

TEST_F(FolderOpsTest, MoveReportsTheNewPath) {
  const QString f = put(Cat(Rec("A\\", "2", "00000001") + Rec("B\\", "2", "00000002")));
  auto r = MoveFolder(core(), f, QStringLiteral("A"), QStringLiteral("B\\"));
  ASSERT_TRUE(r.done());
  EXPECT_EQ(r.path, QStringLiteral("B\\A\\"));
  EXPECT_EQ(r.folders, 1);
  // Works on the file the first move left behind, so the path just reported, less its closing
  // backslash, must be found again. The way back shows that the whole parent part is cut off.
  r = MoveFolder(core(), f, QStringLiteral("B\\A"), QStringLiteral("\\"));
  ASSERT_TRUE(r.done());
  EXPECT_EQ(r.path, QStringLiteral("A\\"));
}

// Entry sections larger than the blocks the commands read: the copy and the
// filter see the same lines as a plain split of the file.
TEST_F(FolderOpsTest, LargeEntrySectionsAreCopiedAndFilteredWhole) {
  QByteArray entries;
  QByteArray kept;
  // Adds lines until the section has 11 MiB. Up to 96 filler bytes and two kinds of line end let
  // the lines fall differently against the block borders; every third line belongs to folder A and
  // is left out of 'kept'.
  for (int i = 0; entries.size() < (11 << 20); ++i) {
    const QByteArray id = i % 3 == 0 ? "00000001" : "00000002";
    QByteArray line = id + "\x01" + QByteArray::number(i) + QByteArray(i % 97, 'x');
    line += i % 5 == 0 ? "\n" : "\r\n";
    entries += line;
    if (id == "00000002") kept += line;
  }
  const QByteArray folders = Rec("A\\", "2", "00000001") + Rec("B\\", "2", "00000002");
  const QString f = put(Cat(folders, entries));
  ASSERT_TRUE(CreateFolder(core(), f, QString(), QStringLiteral("C"), QString(), 10).done());
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both arrays of 11 MiB on a failure.
  // The new folder has ID 0, the lowest one free beside 1 and 2.
  EXPECT_TRUE(now() == Cat(folders + Rec("C\\", "2", "00000000"), entries));
  // Runs on the result of the create, so this also filters a section that has been copied once.
  ASSERT_TRUE(DeleteFolder(core(), f, QStringLiteral("A")).done());
  EXPECT_TRUE(now() == Cat(Rec("B\\", "2", "00000002") + Rec("C\\", "2", "00000000"), kept));
}

// --- bad input -----------------------------------------------------------------------

TEST_F(FolderOpsTest, EmptyFolderSectionAndMissingFolders) {
  // The entry has an ID that no folder record holds.
  const QByteArray empty = Cat(QByteArray(), E("00000000", "orphan"));
  const QString f = put(empty);
  // The three commands run while the list is built, before the first check. None of them may
  // write, so the comparison after the loop covers them together.
  for (const auto& r : {DeleteFolder(core(), f, QStringLiteral("Rock")),
                        EditFolder(core(), f, QStringLiteral("Rock"), QStringLiteral("00000000"), QStringLiteral("X"),
                                   QString(), 10),
                        MoveFolder(core(), f, QStringLiteral("Rock"), QStringLiteral("\\"))}) {
    EXPECT_EQ(r.outcome, FolderCommandResult::Refused);
    EXPECT_EQ(r.message, QStringLiteral("The Folder \"Rock\" is not in the working file any more. Nothing was changed."));
  }
  EXPECT_EQ(now(), empty);
  // An empty path never stands for every folder.
  EXPECT_EQ(DeleteFolder(core(), f, QString()).outcome, FolderCommandResult::Refused);
  // Creating still works and keeps the entries.
  ASSERT_TRUE(CreateFolder(core(), f, QString(), QStringLiteral("New"), QString(), 10).done());
  // The new folder takes ID 0, the lowest free one, which is also the ID the entry already
  // carries.
  EXPECT_EQ(now(), Cat(Rec("New\\", "2", "00000000"), E("00000000", "orphan")));
}

TEST_F(FolderOpsTest, FolderSectionWithoutItsEmptyLineOrCutInsideARecord) {
  // The file ends inside the folder section: the records are completed so
  // that the new one cannot be read as their missing lines.
  QString f = put(EncodeCatalogHeader(8) + "A\\\r\n2\r\n00000000\r\nB\\\r\n2");
  ASSERT_TRUE(CreateFolder(core(), f, QString(), QStringLiteral("C"), QString(), 10).done());
  // The second record was cut after its type; it gets the missing line end and an empty ID line.
  // Without them the path of C would be read as the ID of B.
  EXPECT_EQ(now(), Cat(Rec("A\\", "2", "00000000") + Rec("B\\", "2", "") + Rec("C\\", "2", "00000001")));
  // Here the records are whole and just the closing empty line is absent; the new file has it.
  f = put(EncodeCatalogHeader(8) + "A\\\r\n2\r\n00000000\r\n");
  ASSERT_TRUE(CreateFolder(core(), f, QString(), QStringLiteral("C"), QString(), 10).done());
  EXPECT_EQ(now(), Cat(Rec("A\\", "2", "00000000") + Rec("C\\", "2", "00000001")));
}

TEST_F(FolderOpsTest, LineEndsOfUntouchedRecordsStayAsTheyAre) {
  // One record ends its lines with CR, the other with LF. They must come out as they are, because
  // a record is rewritten only if the command changes it.
  const QByteArray folders = QByteArray("B\\\r2\r00000001\r") + "A\\\n2\n00000000\n";
  const QByteArray entries = "00000000\x01" "a\n00000001\x01" "b\n";
  const QString f = put(EncodeCatalogHeader(8) + folders + "\n" + entries);
  ASSERT_TRUE(CreateFolder(core(), f, QString(), QStringLiteral("C"), QString(), 10).done());
  // The new record and the empty line after it are written with CR LF, even though the old empty
  // line was a lone LF.
  const QByteArray head = folders + "C\\\r\n2\r\n00000002\r\n\r\n";
  // The empty line is already part of 'head', so just the 1 for counting from one is added here,
  // where Cat() adds 3.
  EXPECT_EQ(now(), EncodeCatalogHeader(kHeaderSize + head.size() + 1) + head + entries);
}

TEST_F(FolderOpsTest, UnreadableFilesAndFailedWritesLeaveEverythingAsItWas) {
  // No header at all.
  const QString tiny = fx.write(QStringLiteral("tiny.tmp"), QByteArray("\x01\x00", 2));
  auto r = CreateFolder(core(), tiny, QString(), QStringLiteral("A"), QString(), 10);
  // Failed and not Refused: the trouble is with the file, not with what was asked for.
  EXPECT_EQ(r.outcome, FolderCommandResult::Failed);
  EXPECT_EQ(r.message, QStringLiteral("the file has no catalog header"));
  EXPECT_EQ(fx.read(QStringLiteral("tiny.tmp")), QByteArray("\x01\x00", 2));
  EXPECT_EQ(CreateFolder(core(), fx.path(QStringLiteral("missing.tmp")), QString(), QStringLiteral("A"), QString(), 10).outcome,
            FolderCommandResult::Failed);
  // The scratch file cannot be made: the working file stays.
  const QByteArray before = Cat(kRockFolders, kRockEntries);
  const QString f = put(before);
  // A directory with the scratch file's name makes it impossible to create that file, so each
  // command fails before it can replace anything.
  ASSERT_TRUE(QDir(fx.dir.path()).mkdir(QStringLiteral("tempfile.tmp")));
  fx.window.changedFlag = false;
  // The four commands run one after the other before the loop body starts. Each request is valid
  // for this catalog, so the blocked scratch file is what makes them fail.
  for (const auto& res : {CreateFolder(core(), f, QString(), QStringLiteral("X"), QString(), 10),
                          DeleteFolder(core(), f, QStringLiteral("Rock")),
                          EditFolder(core(), f, QStringLiteral("Rock"), QStringLiteral("00000000"), QStringLiteral("Y"),
                                     QString(), 10),
                          MoveFolder(core(), f, QStringLiteral("Rock"), QStringLiteral("Jazz\\"))}) {
    EXPECT_EQ(res.outcome, FolderCommandResult::Failed);
    EXPECT_FALSE(res.message.isEmpty());
  }
  EXPECT_EQ(now(), before);
  EXPECT_FALSE(fx.window.changedFlag);
}

// How many descriptors of this process are open on the file.
int OpenDescriptorsOn(const QString& file) {
  // The links under /proc/self/fd show resolved paths, so the file's own path has to be resolved
  // before comparing. On a system without that directory the list is empty and the count is 0.
  const QString target = QFileInfo(file).canonicalFilePath();
  int n = 0;
  for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
    if (fd.symLinkTarget() == target) ++n;
  return n;
}

TEST_F(FolderOpsTest, NoCommandHoldsTheFileItReplacesWhenTheNewOneTakesItsPlace) {
  // The replaced file's space is given back on a thread of its own; a
  // command still holding it would make that happen on the caller's thread.
  const QString f = put(Cat(kRockFolders, kRockEntries));
  struct Command {
    const char* name;
    std::function<FolderCommandResult()> run;
  };
  // The order matters, as the commands share one file: the edit turns Jazz into Blues, and the
  // move then needs Blues as its target.
  const Command commands[] = {
      {"create", [&] { return CreateFolder(core(), f, QString(), QStringLiteral("X"), QString(), 10); }},
      {"edit", [&] { return EditFolder(core(), f, QStringLiteral("Jazz"), QStringLiteral("00000003"),
                                       QStringLiteral("Blues"), QString(), 10); }},
      {"move", [&] { return MoveFolder(core(), f, QStringLiteral("Rock\\Live"), QStringLiteral("Blues\\")); }},
      {"delete", [&] { return DeleteFolder(core(), f, QStringLiteral("Rock")); }},
  };
  for (const Command& c : commands) {
    // Starts at -1 so that a command that never reaches the rename step fails the check for 0
    // below.
    int held = -1;
    // Counts at the moment of the rename, when a reader left open on the old file would still
    // show. Returning 0 lets the step go ahead.
    SetFileFaultHook([&](FileStep step, const QString&) {
      if (step == FileStep::Rename) held = OpenDescriptorsOn(f);
      return 0;
    });
    const FolderCommandResult r = c.run();
    // Taken out before the assertion, which can leave the test early; the hook refers to 'held',
    // which ends with this pass of the loop.
    SetFileFaultHook(nullptr);
    ASSERT_TRUE(r.done()) << c.name << ": " << r.message.toStdString();
    EXPECT_EQ(held, 0) << c.name;
  }
}

TEST_F(FolderOpsTest, AFolderSectionReadInPiecesKeepsEveryLineEndWhereThePiecesMeet) {
  // A header that names no entry offset: the section is read a megabyte at a
  // time, and a line end (CR LF, or a lone CR) lands right on the seam.
  const qsizetype seam = kHeaderSize + (1 << 20);
  for (const QByteArray& cut : {QByteArray("\r\n"), QByteArray("\r")}) {
    QByteArray bytes = QByteArray("\x01\x00\x00\x00\x00", 5);
    int n = 0;
    while (bytes.size() < seam - 200) bytes += Rec(qPrintable(QStringLiteral("F%1\\").arg(n++)), "2", "00000001");
    // A path line whose line end starts on the last byte before the seam.
    const QByteArray path = "Seam" + QByteArray(seam - 1 - bytes.size() - 5, 'x') + "\\";
    // The path is as long as the space left before the last byte of the piece: 4 for "Seam", the
    // filler, 1 for the backslash. The CR is thus the last byte of one piece, and the next begins
    // with the LF or, after a lone CR, with the '2' of the text line.
    bytes += path + cut + "2\r\n00000002\r\n";
    ASSERT_EQ(bytes.at(seam - 1), '\r');
    // Records behind the seam show that the reader is still in step: a CR LF counted as two line
    // ends would shift their lines by one.
    for (int k = 0; k < 100; ++k) bytes += Rec("After\\", "2", "00000003");
    bytes += "\r\n" + E("00000002", "s.mp3");
    CatalogHead head;
    ASSERT_TRUE(head.open(put(bytes)));
    // The n filler records, the one at the seam and the 100 after it; counted from zero, the seam
    // record has index n.
    ASSERT_EQ(head.records().size(), size_t(n + 101));
    const CatalogHead::Record& r = head.records()[size_t(n)];
    EXPECT_EQ(r.path, path);
    EXPECT_EQ(r.text, "2");
    EXPECT_EQ(r.id, "00000002");
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(head.records().back().path, "After\\");
    EXPECT_TRUE(head.terminated());
    // The offset of the first byte after the empty line, which is where the one entry begins.
    EXPECT_EQ(head.restOffset(), bytes.size() - E("00000002", "s.mp3").size());
  }
}

TEST_F(FolderOpsTest, OneReadOfTheHeadGivesTheFreeIdAndWhereEntriesBegin) {
  const QString f = put(Cat(kRockFolders));
  CatalogHead head;
  ASSERT_TRUE(head.open(f));
  // The four records have the IDs 0 to 3, so 4 is the first one free.
  EXPECT_EQ(LowestFreeFolderId(head.records()), QStringLiteral("00000004"));
  // Counted from zero, so it is one less than the number Cat() puts in the header for the same
  // place.
  EXPECT_EQ(head.restOffset(), kHeaderSize + kRockFolders.size() + 2);
  EXPECT_TRUE(head.terminated());
}

}  // namespace
