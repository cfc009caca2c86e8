/*
 * Checks deleting, copying and moving entry lines of a catalog by running the commands on a real
 * file and comparing its bytes afterwards. A test builds a catalog in memory, writes it as the
 * working file, calls DeleteEntries or CopyMoveEntries with the selected lines, and compares the
 * result with a second catalog built the same way. The fixture's scripted prompter supplies
 * answers to duplicate questions and records what was asked. Tests that run a command several
 * times must reset the recorded questions and the changed flag first, or the earlier run would
 * answer for the later one. Failure cases also check that the file kept its old bytes.
 */
#include "catalog/entryops.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/entryreader.h"
#include "files/filefaults.h"
#include "program/core.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>

using namespace zuv;
using namespace zuvtest;

namespace {

// An entry line: folder ID, name, size, path, medium ID, date.
QByteArray Entry(const char* id, const char* name, const char* size = "100", const char* path = "/media/DISC1/Music",
                 const char* medium = "DISC1", const char* date = "01-02-2003") {
  // Size and date are parameters because they may differ between lines that still count as the
  // same entry; the description and the type stay fixed.
  return MakeEntry(QString::fromUtf8(id), {QString::fromUtf8(name), size, QString::fromUtf8(path),
                                           QString::fromUtf8(medium), "0", "My disc", date, "Audio: Album"});
}

// The same line with another folder ID.
QByteArray In(const char* id, const QByteArray& line) { return QByteArray(id) + line.mid(kFolderIdLength); }

// Builds a whole file, header included. The three folders are the same on each call, so two
// results differ only in their entry lines and can be compared byte for byte.
QByteArray Catalog(const QList<QByteArray>& entries) {
  return MakeCatalog({{"Disc 1\\", "first", "2", "00000001"},
                      {"Disc 2\\", "second", "2", "00000002"},
                      {"Disc 3\\", "", "2", "00000003"}},
                     entries);
}

// Gives each test its own program folder, working file and scripted prompter, so answers and files
// do not carry over from one test to the next.
class EntryOpsTest : public ::testing::Test {
 protected:
  CoreFixture fx;
  Core& core() { return *fx.core; }
  QString work() const { return fx.window.cfn; }
  // fx.write takes a name inside the fixture's folder, while work() is a full path, so only its
  // last part is passed on.
  void writeWork(const QByteArray& bytes) { fx.write(QFileInfo(work()).fileName(), bytes); }
  QByteArray readWork() const { return ReadFile(work()); }
  // The program folder holds nothing but the working file afterwards.
  void expectNoScratchLeft() {
    // QDir::Files leaves directories out, so this finds leftover scratch files, not directories.
    const QStringList names = QDir(fx.dir.path()).entryList(QDir::Files);
    EXPECT_EQ(names, QStringList{QFileInfo(work()).fileName()});
  }
};

// A and B differ only in name and share a folder; C lies in another folder, so that selections can
// span folders.
const QByteArray A = Entry("00000001", "a.mp3");
const QByteArray B = Entry("00000001", "b.mp3");
const QByteArray C = Entry("00000002", "c.mp3");

}  // namespace

// --- delete ------------------------------------------------------------------

TEST_F(EntryOpsTest, DeleteTable) {
  struct Case {
    const char* what;
    QList<QByteArray> before;
    QList<QByteArray> selected;
    QList<QByteArray> after;
    // Counts lines, not selected rows: one selected row A that two identical lines stand for gives
    // 2.
    qint64 matched;
  };
  // Each variant changes one part of A, to show which parts decide a match. Only aOtherSize, which
  // differs in size and date, is still the same entry as A.
  const QByteArray aOther = In("00000002", A);
  const QByteArray aCase = Entry("00000001", "A.mp3");
  const QByteArray aOtherMedium = Entry("00000001", "a.mp3", "100", "/media/DISC1/Music", "DISC2");
  const QByteArray aOtherPath = Entry("00000001", "a.mp3", "100", "/media/DISC1/Other");
  const QByteArray aOtherSize = Entry("00000001", "a.mp3", "999", "/media/DISC1/Music", "DISC1", "09-09-1999");
  const Case cases[] = {
      {"one entry, exactly its line goes", {A, B, C}, {B}, {A, C}, 1},
      {"two identical lines, one row selected: both go", {A, B, A}, {A}, {B}, 2},
      {"the same entry under another folder stays", {A, aOther, C}, {A}, {aOther, C}, 1},
      {"name case, path and medium count; size and date do not",
       {A, aCase, aOtherMedium, aOtherPath, aOtherSize},
       {A},
       {aCase, aOtherMedium, aOtherPath},
       2},
      {"rows of several folders in one pass", {A, C, B}, {C, A}, {B}, 2},
      {"no row selected: the same content", {A, B}, {}, {A, B}, 0},
      {"a row no line stands for", {A}, {Entry("00000003", "x.mp3")}, {A}, 0},
      {"an empty entry section", {}, {A}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeWork(Catalog(c.before));
    // Cleared before each case, so that finding it set below proves this run set it and not the
    // one before.
    fx.window.changedFlag = false;
    const EntryCommandResult r = DeleteEntries(core(), work(), c.selected);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(readWork(), Catalog(c.after));
    EXPECT_EQ(r.matched, c.matched);
    // Holds for the cases with no match as well: a run that succeeds sets the flag even if the
    // content came out the same.
    EXPECT_TRUE(fx.window.changedFlag);
    expectNoScratchLeft();
  }
}

TEST_F(EntryOpsTest, DeleteKeepsOddLinesAndTheFolderSectionAsTheyAre) {
  // Short and empty lines in the entry section are no entries: they stay.
  QByteArray bytes = Catalog({A});
  // Appending after the last entry does not move the start of the entry section, so the header
  // made by Catalog stays right. "short" has five characters and cannot even hold an
  // eight-character folder ID.
  bytes += "short\r\n\r\n";
  bytes += B + "\r\n";
  writeWork(bytes);
  ASSERT_TRUE(DeleteEntries(core(), work(), {A}).ok);
  QByteArray expected = Catalog({});
  expected += "short\r\n\r\n" + B + "\r\n";
  EXPECT_EQ(readWork(), expected);
}

TEST_F(EntryOpsTest, DeleteEndsEveryLineWithCrLf) {
  // Catalogs edited elsewhere may end lines with LF alone, or not at all.
  QByteArray bytes = Catalog({});
  // Three line ends in one file: A has LF, B has LF and goes, C has none. The result must have CR
  // LF after both A and C.
  bytes += A + "\n" + B + "\n" + C;
  writeWork(bytes);
  ASSERT_TRUE(DeleteEntries(core(), work(), {B}).ok);
  EXPECT_EQ(readWork(), Catalog({A, C}));
}

TEST_F(EntryOpsTest, DeleteMatchesWindowsAndUtf8TextOfTheSameEntry) {
  const QByteArray utf8 = Entry("00000001", "Müller.mp3");
  const QByteArray latin = QString::fromUtf8(utf8).toLatin1();
  // The ü is two bytes in UTF-8 and one in Latin-1. If the two lines were equal, the test would
  // pass without comparing any encodings.
  ASSERT_NE(utf8, latin);
  writeWork(Catalog({latin, B}));
  ASSERT_TRUE(DeleteEntries(core(), work(), {utf8}).ok);
  EXPECT_EQ(readWork(), Catalog({B}));
}

TEST_F(EntryOpsTest, BadInputLeavesTheFileAsItWas) {
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  QByteArray badPair = Catalog({A});
  badPair[2] = char(200);  // a digit pair above 99
  const Case cases[] = {{"shorter than the header", QByteArray("\x01\x00", 2)}, {"damaged header", badPair}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeWork(c.bytes);
    fx.window.changedFlag = false;
    const EntryCommandResult r = DeleteEntries(core(), work(), {A});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(readWork(), c.bytes);
    // A refused command must not mark the catalog as changed, since nothing was written.
    EXPECT_FALSE(fx.window.changedFlag);
    expectNoScratchLeft();
  }
  // A missing file.
  QFile::remove(work());
  // The command has to fail without creating the file it was asked to work on.
  EXPECT_FALSE(DeleteEntries(core(), work(), {A}).ok);
  EXPECT_FALSE(QFileInfo::exists(work()));
}

TEST_F(EntryOpsTest, EntriesWithMissingFieldsAreMatchedByWhatTheyHave) {
  // The byte 1 separates the fields. The hex escape ends at the "l" because that is no hex digit;
  // a name starting with a digit or a to f would be swallowed into the escape.
  const QByteArray bare = "00000001\x01lonely.mp3";  // name only, the rest missing
  writeWork(Catalog({bare, A}));
  ASSERT_TRUE(DeleteEntries(core(), work(), {bare}).ok);
  EXPECT_EQ(readWork(), Catalog({A}));
}

TEST_F(EntryOpsTest, AFailedWriteLeavesTheFileAsItWas) {
  writeWork(Catalog({A, B}));
  // tempfile.tmp cannot be made: a directory is in its place.
  ASSERT_TRUE(QDir(fx.dir.path()).mkdir(QStringLiteral("tempfile.tmp")));
  // The first scratch file cannot be opened, so the command has to give up before it replaces the
  // working file.
  const EntryCommandResult r = DeleteEntries(core(), work(), {A});
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.isEmpty());
  EXPECT_EQ(readWork(), Catalog({A, B}));
}

// --- copy and move -----------------------------------------------------------

TEST_F(EntryOpsTest, CopyAndMoveTable) {
  struct Case {
    const char* what;
    EntryAction action;
    const char* target;
    QList<QByteArray> before;
    QList<QByteArray> selected;
    QList<QByteArray> after;
  };
  // Line order is part of what is checked. Copying A to folder 2 turns A, B, C into A, A in folder
  // 2, B, C, while a move changes the ID in place.
  const Case cases[] = {
      {"copy into another folder: the new line right after its source", EntryAction::Copy, "00000002", {A, B, C}, {A},
       {A, In("00000002", A), B, C}},
      {"copy into its own folder: nothing changes", EntryAction::Copy, "00000001", {A, B, C}, {A, B}, {A, B, C}},
      {"move: the line keeps its place with the new ID", EntryAction::Move, "00000003", {A, B, C}, {B},
       {A, In("00000003", B), C}},
      {"move into its own folder: nothing changes", EntryAction::Move, "00000001", {A, B, C}, {A}, {A, B, C}},
      {"rows of several folders (sub-view) all go to the target", EntryAction::Move, "00000003", {A, C, B}, {A, C},
       {In("00000003", A), In("00000003", C), B}},
      {"no row selected: the same content", EntryAction::Copy, "00000002", {A, B}, {}, {A, B}},
      {"the same entry in another folder is not selected", EntryAction::Copy, "00000003", {A, In("00000002", A)}, {A},
       {A, In("00000003", A), In("00000002", A)}},
      {"a later twin in the target is not seen (only what was written before)", EntryAction::Move, "00000002",
       {A, In("00000002", A)}, {A}, {In("00000002", A), In("00000002", A)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeWork(Catalog(c.before));
    fx.window.changedFlag = false;
    fx.prompter.duplicateQuestions.clear();
    const EntryCommandResult r = CopyMoveEntries(core(), work(), c.selected, c.action, QString::fromLatin1(c.target));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(readWork(), Catalog(c.after));
    EXPECT_TRUE(fx.window.changedFlag);
    // No case may ask, not even the one with a later twin: a new line is compared only with lines
    // already written, so that file ends up with two identical lines.
    EXPECT_TRUE(fx.prompter.duplicateQuestions.isEmpty());
    expectNoScratchLeft();
  }
}

// A full disk during a copy or move names what the whole write needs. Its
// first result is a new file, so the few bytes written so far are no
// measure: the working file and what the command adds are.
TEST_F(EntryOpsTest, AFullDiskNamesWhatTheWholeCopyOrMoveNeeds) {
  QList<QByteArray> entries;
  for (int i = 0; i < 6000; ++i)
    entries << Entry("00000001", QByteArray("song number " + QByteArray::number(i) + ".mp3").constData());
  const QByteArray before = Catalog(entries);
  // Takes the entries numbered 1000 to 3999, half of the file. A copy therefore grows the file to
  // about one and a half times its size, while a move leaves the size alone because folder IDs
  // have equal length.
  const QList<QByteArray> selected = entries.mid(1000, 3000);
  for (const EntryAction action : {EntryAction::Copy, EntryAction::Move}) {
    SCOPED_TRACE(action == EntryAction::Copy ? "copy" : "move");
    // What the command really writes: the same run with room enough.
    writeWork(before);
    ASSERT_TRUE(CopyMoveEntries(core(), work(), selected, action, QStringLiteral("00000002")).ok);
    // The size after an undisturbed run is the yardstick for the estimate in the error message
    // below.
    const qint64 written = QFileInfo(work()).size();

    writeWork(before);
    // Fails only writes to tempfil2.tmp, with the error for a full disk; 0 lets every other step
    // go on.
    SetFileFaultHook([](FileStep step, const QString& path) {
      return step == FileStep::Write && path.endsWith(QLatin1String("tempfil2.tmp")) ? ENOSPC : 0;
    });
    const EntryCommandResult r = CopyMoveEntries(core(), work(), selected, action, QStringLiteral("00000002"));
    // Taken out before any check, because a failing ASSERT leaves the test at once and the hook
    // would then break the tests that follow.
    SetFileFaultHook(nullptr);
    EXPECT_FALSE(r.ok);
    const DiskFull d = ReadDiskFull(r.error);
    ASSERT_TRUE(d.found) << r.error.toStdString();
    EXPECT_EQ(d.qualifier, QStringLiteral("about")) << r.error.toStdString();
    // The message says "about", so one percent either way is accepted. For the copy, an estimate
    // from the working file alone would be about a third too low and fail here.
    EXPECT_GE(d.needed, written - written / 100) << r.error.toStdString();
    EXPECT_LE(d.needed, written + written / 100) << r.error.toStdString();
    EXPECT_EQ(readWork(), before);
    expectNoScratchLeft();
  }
}

// Moving A of folder 1 into folder 2, which already holds the same entry
// earlier in the file (a newer size and date there), with every answer.
TEST_F(EntryOpsTest, MoveOntoADuplicateWithEachAnswer) {
  // Differs from A in folder, size and date only, so A becomes the same entry once it carries
  // folder ID 00000002.
  const QByteArray old2 = Entry("00000002", "a.mp3", "555", "/media/DISC1/Music", "DISC1", "05-05-2005");
  struct Case {
    const char* answer;
    QList<QByteArray> after;
    const char* modeAfter;
  };
  const Case cases[] = {
      {"keepold", {old2, B}, "keepold"},
      {"keepall", {old2, B}, "keepall"},
      {"delold", {In("00000002", A), B}, "delold"},
      {"delall", {In("00000002", A), B}, "delall"},
      {"", {old2, B}, ""},  // the question closed without a button keeps the old one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    writeWork(Catalog({old2, A, B}));
    // Had this answer survived, the old line would be overwritten without asking, and the check
    // for exactly one question would fail.
    core().DuplicateMode = QStringLiteral("delall");  // a standing answer from before: emptied
    fx.prompter.duplicateQuestions.clear();
    fx.prompter.duplicateAnswers = {QString::fromLatin1(c.answer)};
    const EntryCommandResult r = CopyMoveEntries(core(), work(), {A}, EntryAction::Move, QStringLiteral("00000002"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Keeping the old entry makes the moved line vanish from folder 1 too, so one entry is left.
    // Overwriting removes old2 and puts the new line, with size 100, where A stood.
    EXPECT_EQ(readWork(), Catalog(c.after));
    ASSERT_EQ(fx.prompter.duplicateQuestions.size(), 1);
    const DuplicateQuestion& q = fx.prompter.duplicateQuestions[0];
    EXPECT_EQ(q.oldName, "a.mp3");
    EXPECT_EQ(q.oldSize, "555");
    EXPECT_EQ(q.oldDate, "05-05-2005");
    EXPECT_EQ(q.newName, "a.mp3");
    EXPECT_EQ(q.newSize, "100");
    EXPECT_EQ(q.newDate, "01-02-2003");
    EXPECT_EQ(core().DuplicateMode, QString::fromLatin1(c.modeAfter));
  }
}

TEST_F(EntryOpsTest, CopyOntoADuplicateKeepsTheSourceWhateverTheAnswer) {
  const QByteArray old2 = In("00000002", A);
  for (const char* answer : {"keepold", "delold"}) {
    SCOPED_TRACE(answer);
    writeWork(Catalog({old2, A}));
    fx.prompter.duplicateAnswers = {QString::fromLatin1(answer)};
    ASSERT_TRUE(CopyMoveEntries(core(), work(), {A}, EntryAction::Copy, QStringLiteral("00000002")).ok);
    // A stays in both cases. With "keepold" the copy is dropped; with "delold" the copy in front
    // of A goes and the new one follows A.
    if (QByteArray(answer) == "keepold")
      EXPECT_EQ(readWork(), Catalog({old2, A}));
    else
      EXPECT_EQ(readWork(), Catalog({A, In("00000002", A)}));
  }
}

TEST_F(EntryOpsTest, AnswersForAllHoldForTheRestOfTheRunOnly) {
  // Three entries of folder 1 whose twins stand earlier in folder 2.
  const QByteArray x = Entry("00000001", "x.mp3"), y = Entry("00000001", "y.mp3"), z = Entry("00000001", "z.mp3");
  // The twins equal the moved lines byte for byte, so the file ends the same whichever answer is
  // given. The number of questions is what tells the answers apart.
  const QList<QByteArray> before = {In("00000002", x), In("00000002", y), In("00000002", z), x, y, z};
  writeWork(Catalog(before));
  // Used up in order: the first for x, the second for y, and z finds none left to take.
  fx.prompter.duplicateAnswers = {QStringLiteral("keepold"), QStringLiteral("delall")};
  ASSERT_TRUE(CopyMoveEntries(core(), work(), {x, y, z}, EntryAction::Move, QStringLiteral("00000002")).ok);
  // x: asked, kept the old one; y: asked, overwrite all; z: not asked.
  EXPECT_EQ(fx.prompter.duplicateQuestions.size(), 2);
  EXPECT_EQ(readWork(), Catalog({In("00000002", x), In("00000002", y), In("00000002", z)}));
  // The next run asks again.
  writeWork(Catalog(before));
  fx.prompter.duplicateQuestions.clear();
  fx.prompter.duplicateAnswers = {QStringLiteral("keepall")};
  ASSERT_TRUE(CopyMoveEntries(core(), work(), {x, y, z}, EntryAction::Move, QStringLiteral("00000002")).ok);
  // The first run ended with "delall" standing. One question here shows that it was dropped at the
  // start of this run, and that "keepall" then covered y and z.
  EXPECT_EQ(fx.prompter.duplicateQuestions.size(), 1);
  EXPECT_EQ(readWork(), Catalog({In("00000002", x), In("00000002", y), In("00000002", z)}));
}

TEST_F(EntryOpsTest, TwoIdenticalSourceLinesMeetTheirOwnCopyInTheTarget) {
  // Both lines match the row; the second new line finds the first one.
  writeWork(Catalog({A, A, B}));
  fx.prompter.duplicateAnswers = {QStringLiteral("keepold")};
  ASSERT_TRUE(CopyMoveEntries(core(), work(), {A}, EntryAction::Move, QStringLiteral("00000002")).ok);
  EXPECT_EQ(fx.prompter.duplicateQuestions.size(), 1);
  // The first A is written with the new ID; the second meets it, and keeping the old one drops the
  // second, so two lines become one.
  EXPECT_EQ(readWork(), Catalog({In("00000002", A), B}));

  writeWork(Catalog({A, A, B}));
  fx.prompter.duplicateAnswers = {QStringLiteral("delold")};
  ASSERT_TRUE(CopyMoveEntries(core(), work(), {A}, EntryAction::Copy, QStringLiteral("00000002")).ok);
  // Both sources stay. The copy made after the first A is overwritten by the one made after the
  // second, so a single copy is left, behind both.
  EXPECT_EQ(readWork(), Catalog({A, A, In("00000002", A), B}));
}

TEST_F(EntryOpsTest, TwoOlderDuplicatesAreAskedForOneByOne) {
  // Both are the same entry as the moved A, since size does not count; the sizes 1 and 2 only show
  // which of them survived.
  const QByteArray d1 = Entry("00000002", "a.mp3", "1"), d2 = Entry("00000002", "a.mp3", "2");
  // Keep the first, overwrite the second: the second goes, the new line is written.
  writeWork(Catalog({d1, d2, A}));
  fx.prompter.duplicateAnswers = {QStringLiteral("keepold"), QStringLiteral("delold")};
  ASSERT_TRUE(CopyMoveEntries(core(), work(), {A}, EntryAction::Move, QStringLiteral("00000002")).ok);
  EXPECT_EQ(fx.prompter.duplicateQuestions.size(), 2);
  EXPECT_EQ(readWork(), Catalog({d1, In("00000002", A)}));
  // Overwrite the first: the scan ends there, the second stays.
  writeWork(Catalog({d1, d2, A}));
  fx.prompter.duplicateQuestions.clear();
  fx.prompter.duplicateAnswers = {QStringLiteral("delold")};
  ASSERT_TRUE(CopyMoveEntries(core(), work(), {A}, EntryAction::Move, QStringLiteral("00000002")).ok);
  EXPECT_EQ(fx.prompter.duplicateQuestions.size(), 1);
  EXPECT_EQ(readWork(), Catalog({d2, In("00000002", A)}));
}

TEST_F(EntryOpsTest, ABadTargetIdIsRefusedAndNothingChanges) {
  writeWork(Catalog({A, B}));
  // An empty ID, one of seven characters, one of nine, and one of the right length whose last
  // character is a control character, which a check of the length alone would let through.
  for (const QString& id : {QString(), QStringLiteral("0000002"), QStringLiteral("000000021"),
                            QStringLiteral("0000000\x02")}) {
    SCOPED_TRACE(id.toStdString());
    fx.window.changedFlag = false;
    const EntryCommandResult r = CopyMoveEntries(core(), work(), {A}, EntryAction::Move, id);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(readWork(), Catalog({A, B}));
    EXPECT_FALSE(fx.window.changedFlag);
  }
  expectNoScratchLeft();
}

TEST_F(EntryOpsTest, ManyRowsAndLinesStayLinear) {
  // 20,000 lines in 10 folders, every other one selected: one pass with a
  // hash, so this takes milliseconds (rows x lines would take minutes).
  QList<QByteArray> lines, selected, moved;
  for (int i = 0; i < 20000; ++i) {
    const QByteArray id = QByteArray("0000000") + char('1' + i % 3);
    const QByteArray l = Entry(id.constData(), QByteArray::number(i).append(".mp3").constData());
    lines << l;
    if (i % 2 == 0) selected << l;
    moved << (i % 2 == 0 ? In("00000003", l) : l);
  }
  writeWork(Catalog(lines));
  const EntryCommandResult r = CopyMoveEntries(core(), work(), selected, EntryAction::Move, QStringLiteral("00000003"));
  ASSERT_TRUE(r.ok);
  // Counts all selected lines, including those already in the target folder, whose bytes do not
  // change.
  EXPECT_EQ(r.matched, 10000);
  EXPECT_EQ(readWork(), Catalog(moved));
  EXPECT_TRUE(fx.prompter.duplicateQuestions.isEmpty());
}

// The folder section goes over as the old one stood where every line of it
// ends in CR LF, and line by line (each line ended with CR LF) where not: the
// outcome is the same either way.
TEST_F(EntryOpsTest, DeleteWritesTheFolderSectionLineByLineOrAsItStands) {
  // The folders argument must include the empty line that closes the section. The header holds the
  // position of the first entry counted from 1, hence the + 1: a section of 2 bytes gives
  // kHeaderSize + 3.
  const auto catalog = [](const QByteArray& folders, const QList<QByteArray>& entries) {
    QByteArray b = EncodeCatalogHeader(kHeaderSize + folders.size() + 1) + folders;
    for (const QByteArray& e : entries) b += e + "\r\n";
    return b;
  };
  const QByteArray record = "Disc 1\\\r\nfirst\xEE\x80\x82\r\n00000001\r\n";
  // A section over the 1 MiB the check reads at a time, with the CR of one
  // line end the last byte of the first MiB and its LF the first of the next.
  const int boundary = 1 << 20;
  QByteArray big = record;
  // Pads with "y" up to index 1048574, so that the CR lands on index 1048575, the last byte of the
  // first MiB, and the LF on 1048576.
  big += QByteArray(boundary - 1 - int(big.size()), 'y') + "\r\n";
  for (int i = 0; i < 30; ++i) big += QByteArray(100, 'x') + "\r\n";
  // Guards the padding sum: if the record changed and the line end missed the boundary, the large
  // cases would no longer test it.
  ASSERT_EQ(big.mid(boundary - 1, 2), "\r\n");
  // Works on a copy, so big stays intact for the other cases. Two bytes are replaced; a three-byte
  // argument such as "y\r\n" makes the section one byte longer, as the repaired line end does.
  const auto bigWith = [&](const char* atBoundary) { return QByteArray(big).replace(boundary - 1, 2, atBoundary); };
  struct Case {
    const char* what;
    // Both include the closing empty line. They differ where a line end had to be completed to CR
    // LF.
    QByteArray folders, expected;
  };
  const Case cases[] = {
      {"no folders", "\r\n", "\r\n"},
      {"CR LF throughout", record + "\r\n", record + "\r\n"},
      {"over 1 MiB", big + "\r\n", big + "\r\n"},
      {"LF alone", "Disc 1\\\nfirst\xEE\x80\x82\n00000001\n\n", record + "\r\n"},
      {"one LF alone in the middle", "Disc 1\\\r\nfirst\xEE\x80\x82\n00000001\r\n\r\n", record + "\r\n"},
      {"a CR alone ends a line", "Disc\r1\\\r\n00000001\r\n\r\n", "Disc\r\n1\\\r\n00000001\r\n\r\n"},
      {"an LF alone first in the second MiB", bigWith("y\n") + "\r\n", bigWith("y\r\n") + "\r\n"},
      {"a CR alone last in the first MiB", bigWith("\ry") + "\r\n", bigWith("\r\ny") + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeWork(catalog(c.folders, {A, B, C}));
    const EntryCommandResult r = DeleteEntries(core(), work(), {B});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.matched, 1);
    const QByteArray out = readWork();
    // Prints only the first 80 bytes as the extra message, since some of these files are over 1
    // MiB.
    EXPECT_EQ(out, catalog(c.expected, {A, C})) << out.left(80).toStdString();
    qint64 offset = 0;
    ASSERT_TRUE(DecodeCatalogHeader(out, nullptr, &offset));
    // The header must follow the new length of the section, not the old one. In the "LF alone"
    // case four line ends gain a CR, so the entries start 4 bytes later than before.
    EXPECT_EQ(offset, kHeaderSize + c.expected.size() + 1);
  }
}
