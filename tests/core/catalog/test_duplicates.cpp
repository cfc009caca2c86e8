#include "catalog/addentry.h"
#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/entrybuilding.h"
#include "catalog/entryfields.h"
#include "program/core.h"
#include "catalog/duplicates.h"
#include "catalog/entryindex.h"
#include "catalog/entryreader.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

using namespace zuv;
using namespace zuvtest;

namespace {

// An entry line: folder ID, name, size, path, medium ID, date.
QByteArray Entry(const char* id, const char* name, const char* size = "100", const char* path = "/media/DISC1/Music",
                 const char* medium = "DISC1", const char* date = "01-02-2003") {
  return MakeEntry(QString::fromUtf8(id), {QString::fromUtf8(name), size, QString::fromUtf8(path),
                                           QString::fromUtf8(medium), "0", "My disc", date, "Audio: Album"});
}

// The same line with its text in Windows-1252, as a catalog written on Windows holds it.
QByteArray As1252(const QByteArray& utf8Line) { return QString::fromUtf8(utf8Line).toLatin1(); }

QByteArray Catalog(const QList<QByteArray>& entries) {
  return MakeCatalog({{"Disc 1\\", "first", "2", "00000001"}, {"Disc 2\\", "second", "2", "00000002"}}, entries);
}

QList<QByteArray> EntryLinesOf(const QByteArray& catalog) {
  QList<QByteArray> lines;
  EXPECT_TRUE(ForEachEntryLine(catalog, [&](QByteArrayView l, qint64) {
    lines.append(l.toByteArray());
    return true;
  }));
  return lines;
}

class DuplicateTest : public ::testing::Test {
 protected:
  CoreFixture fx;
  Core& core() { return *fx.core; }
  QString work() const { return fx.window.cfn; }
  // Rewrites the working file as the program's writers do: they tell the
  // index. (Changes behind its back are tested on their own below.)
  QString writeWork(const QByteArray& bytes) {
    core().part<EntryIndexCache>().invalidate(work());
    return fx.write(QFileInfo(work()).fileName(), bytes);
  }
  QByteArray readWork() const { return ReadFile(work()); }
};

}  // namespace

// What counts as the same entry: folder ID, name, path and medium ID, exactly.
TEST_F(DuplicateTest, IdentityTable) {
  const QByteArray old = Entry("00000001", "Song.mp3");
  const struct {
    const char* what;
    QByteArray oldLine, newLine;
    bool duplicate;
  } cases[] = {
      {"identical", old, old, true},
      {"other size and date", old, Entry("00000001", "Song.mp3", "999", "/media/DISC1/Music", "DISC1", "12-31-1999"), true},
      {"name differs in case", old, Entry("00000001", "song.mp3"), false},
      {"other folder", old, Entry("00000002", "Song.mp3"), false},
      {"path with a trailing blank", old, Entry("00000001", "Song.mp3", "100", "/media/DISC1/Music "), false},
      {"other medium", old, Entry("00000001", "Song.mp3", "100", "/media/DISC1/Music", "DISC2"), false},
      {"name moved into the path", Entry("00000001", "a", "1", "bc"), Entry("00000001", "ab", "1", "c"), false},
      // A line of a catalog written on Windows (Windows-1252) and a new UTF-8
      // line with the same text are the same entry.
      {"Windows-1252 old line", As1252(Entry("00000001", "Müller.mp3")), Entry("00000001", "Müller.mp3"), true},
      {"Windows-1252, other text", As1252(Entry("00000001", "Müller.mp3")), Entry("00000001", "Muller.mp3"), false},
      // Damaged old lines: fields are found from the first separator on.
      {"old line without separators", QByteArray("00000001Song.mp3"), old, false},
      {"old line with only a name", QByteArray("00000001\x01Song.mp3"), Entry("00000001", "Song.mp3", "", "", ""), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeWork(Catalog({Entry("00000002", "Other.mp3"), c.oldLine}));
    const QByteArray before = readWork();
    fx.prompter.duplicateQuestions.clear();
    fx.prompter.duplicateAnswers = {"keepold"};
    core().DuplicateMode.clear();
    const bool write = CheckDuplicateEntry(core(), work(), c.newLine);
    EXPECT_EQ(write, !c.duplicate);
    EXPECT_EQ(fx.prompter.duplicateQuestions.size(), c.duplicate ? 1 : 0);
    EXPECT_EQ(readWork(), before);
    EXPECT_EQ(SameEntry(c.oldLine, c.newLine), c.duplicate);
    if (c.duplicate) {
      EXPECT_EQ(EntryIdentityHash(c.oldLine), EntryIdentityHash(c.newLine));
    }
  }
}

TEST_F(DuplicateTest, QuestionShowsBothSizesAndDates) {
  writeWork(Catalog({Entry("00000001", "Song.mp3", "4000", "/m", "D", "01-01-2001")}));
  fx.prompter.duplicateAnswers = {"keepold"};
  EXPECT_FALSE(CheckDuplicateEntry(core(), work(), Entry("00000001", "Song.mp3", "5000", "/m", "D", "02-02-2002")));
  ASSERT_EQ(fx.prompter.duplicateQuestions.size(), 1);
  const DuplicateQuestion& q = fx.prompter.duplicateQuestions[0];
  EXPECT_EQ(q.oldName, "Song.mp3");
  EXPECT_EQ(q.oldSize, "4000");
  EXPECT_EQ(q.oldDate, "01-01-2001");
  EXPECT_EQ(q.newName, "Song.mp3");
  EXPECT_EQ(q.newSize, "5000");
  EXPECT_EQ(q.newDate, "02-02-2002");
}

// Every mode and answer, with one or two old duplicates of the new entry.
TEST_F(DuplicateTest, ModesAndAnswersTable) {
  const QByteArray a = Entry("00000001", "A.mp3"), b = Entry("00000001", "B.mp3");
  const QByteArray a2 = Entry("00000001", "A.mp3", "555");  // an older copy of a
  const QByteArray fresh = Entry("00000001", "A.mp3", "777");
  const struct {
    const char* what;
    QList<QByteArray> entries;
    QString modeBefore;
    QStringList answers;
    bool write;
    QList<QByteArray> left;
    int questions;
    QString modeAfter;
  } cases[] = {
      {"keep old", {a, b}, "", {"keepold"}, false, {a, b}, 1, "keepold"},
      {"keep all", {a, b}, "", {"keepall"}, false, {a, b}, 1, "keepall"},
      {"overwrite old", {a, b}, "", {"delold"}, true, {b}, 1, "delold"},
      {"overwrite all", {a, b}, "", {"delall"}, true, {b}, 1, "delall"},
      {"keep all remembered", {a, b}, "keepall", {}, false, {a, b}, 0, "keepall"},
      {"overwrite all remembered", {a, b}, "delall", {}, true, {b}, 0, "delall"},
      {"keep old asks again", {a, b}, "keepold", {"keepold"}, false, {a, b}, 1, "keepold"},
      // Closing the dialog keeps the old entry, also after an earlier
      // "Overwrite old", and leaves the remembered answer alone.
      {"closed", {a, b}, "", {""}, false, {a, b}, 1, ""},
      {"closed after overwrite old", {a, b}, "delold", {""}, false, {a, b}, 1, "delold"},
      {"unknown answer", {a, b}, "", {"bogus"}, false, {a, b}, 1, ""},
      {"two duplicates, keep both", {a, b, a2}, "", {"keepold", "keepold"}, false, {a, b, a2}, 2, "keepold"},
      {"two duplicates, keep all once", {a, b, a2}, "", {"keepall"}, false, {a, b, a2}, 1, "keepall"},
      // The second old line goes: the new line must be written, or the entry
      // would be lost altogether.
      {"two duplicates, keep then overwrite", {a, b, a2}, "", {"keepold", "delold"}, true, {a, b}, 2, "delold"},
      {"two duplicates, overwrite the first", {a, b, a2}, "", {"delold"}, true, {b, a2}, 1, "delold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeWork(Catalog(c.entries));
    const QByteArray header = readWork().left(kHeaderSize);
    core().DuplicateMode = c.modeBefore;
    fx.prompter.duplicateQuestions.clear();
    fx.prompter.duplicateAnswers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(CheckDuplicateEntry(core(), work(), fresh), c.write);
    EXPECT_EQ(EntryLinesOf(readWork()), c.left);
    EXPECT_EQ(readWork().left(kHeaderSize), header);
    EXPECT_EQ(fx.prompter.duplicateQuestions.size(), c.questions);
    EXPECT_EQ(core().DuplicateMode, c.modeAfter);
  }
}

TEST_F(DuplicateTest, DecheckFileLosesItsDuplicateWithoutAQuestion) {
  const QByteArray a = Entry("00000001", "A.mp3"), b = Entry("00000002", "B.mp3");
  const QString decheck = fx.write("decheck.tmp", Catalog({a, b}));
  core().DuplicateMode = "keepall";  // not looked at for decheck.tmp
  EXPECT_TRUE(CheckDuplicateEntry(core(), decheck, Entry("00000001", "A.mp3", "9")));
  EXPECT_TRUE(fx.prompter.duplicateQuestions.isEmpty());
  EXPECT_EQ(EntryLinesOf(ReadFile(decheck)), QList<QByteArray>{b});
  EXPECT_EQ(core().DuplicateMode, "keepall");

  // The same file under another name is asked about as usual.
  const QString other = fx.write("decheck2.tmp", Catalog({a, b}));
  core().DuplicateMode.clear();
  fx.prompter.duplicateAnswers = {"keepold"};
  EXPECT_FALSE(CheckDuplicateEntry(core(), other, a));
  EXPECT_EQ(fx.prompter.duplicateQuestions.size(), 1);
}

TEST_F(DuplicateTest, NoEntrySectionMeansWrite) {
  const QByteArray a = Entry("00000001", "A.mp3");
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"new catalog", NewCatalogBytes()},
      {"folders only", Catalog({})},
      {"offset past the end", EncodeCatalogHeader(5000) + "A\\\r\nx)\r\n00000001\r\n\r\n" + a + "\r\n"},
      {"folder section without its end line", EncodeCatalogHeader(40) + "A\\\r\nx)\r\n00000001\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeWork(c.bytes);
    fx.prompter.duplicateAnswers = {"keepold"};
    EXPECT_TRUE(CheckDuplicateEntry(core(), work(), a));
    EXPECT_TRUE(fx.prompter.duplicateQuestions.isEmpty());
    EXPECT_EQ(readWork(), c.bytes);
  }
}

// Removing an old line leaves every other byte as it was, whatever line ends
// the file uses, so the unchanged header stays right.
TEST_F(DuplicateTest, RemovalKeepsOtherBytesForEveryLineEnd) {
  const QByteArray a = Entry("00000001", "A.mp3"), b = Entry("00000001", "B.mp3"), c = Entry("00000002", "C.mp3");
  for (const QByteArray& eol : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
    for (const bool finalEol : {true, false}) {
      SCOPED_TRACE(eol.toHex().toStdString() + (finalEol ? " with final line end" : " without final line end"));
      const QByteArray folders = "Disc 1\\" + eol + "d)" + eol + "00000001" + eol + eol;
      const QByteArray header = EncodeCatalogHeader(kHeaderSize + folders.size() + 1);
      const QByteArray file = header + folders + a + eol + b + eol + c + (finalEol ? eol : QByteArray());
      for (const QByteArray& victim : {a, b, c}) {
        writeWork(file);
        core().DuplicateMode = "delall";
        EXPECT_TRUE(CheckDuplicateEntry(core(), work(), victim));
        QByteArray expected = file;
        const qsizetype at = expected.indexOf(victim);
        const bool last = at + victim.size() == expected.size();
        expected.remove(at, victim.size() + (last ? 0 : eol.size()));
        EXPECT_EQ(readWork(), expected);
      }
    }
  }
}

// When the header's entry offset and the folder section's end disagree, the
// line that was found and asked about is the one removed - not the line with
// the same number counted from somewhere else.
TEST_F(DuplicateTest, RemovesTheLineThatWasFound) {
  const QByteArray a = Entry("00000001", "A.mp3"), b = Entry("00000001", "B.mp3");
  const QByteArray body = QByteArray("Disc 1\\\r\nd)\r\n00000001\r\n\r\n");
  // The header points at b: the check sees b as its line 1.
  const QByteArray file = EncodeCatalogHeader(kHeaderSize + body.size() + a.size() + 2 + 1) + body + a + "\r\n" + b + "\r\n";
  writeWork(file);
  fx.prompter.duplicateAnswers = {"delold"};
  EXPECT_TRUE(CheckDuplicateEntry(core(), work(), b));
  EXPECT_EQ(readWork(), EncodeCatalogHeader(kHeaderSize + body.size() + a.size() + 2 + 1) + body + a + "\r\n");
}

TEST_F(DuplicateTest, AddEntryOverwriteOldAndKeepAllBatch) {
  writeWork(Catalog({Entry("00000001", "a.mp3", "1", "/m", "D"), Entry("00000001", "b.mp3", "1", "/m", "D")}));
  const QByteArray header = readWork().left(kHeaderSize);
  EntryValues v;
  v.folderId = "00000001";
  v.fullPath = "/m/a.mp3";
  v.size = "2";
  v.mediumId = "D";
  QString skip = "no";
  fx.prompter.duplicateAnswers = {"delold"};
  EXPECT_EQ(AddEntry(core(), work(), v, skip), AddResult::Written);
  QList<QByteArray> lines = EntryLinesOf(readWork());
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(EntryField(lines[0], 1), "b.mp3");
  EXPECT_EQ(EntryField(lines[1], 1), "a.mp3");
  EXPECT_EQ(EntryField(lines[1], 2), "2");
  EXPECT_EQ(readWork().left(kHeaderSize), header);

  // A batch answered "Keep all" once: later duplicates go without a question.
  core().DuplicateMode.clear();
  fx.prompter.duplicateQuestions.clear();
  fx.prompter.duplicateAnswers = {"keepall"};
  for (const char* name : {"/m/a.mp3", "/m/b.mp3", "/m/a.mp3"}) {
    v.fullPath = name;
    v.size = "3";
    EXPECT_EQ(AddEntry(core(), work(), v, skip), AddResult::Dropped);
  }
  EXPECT_EQ(fx.prompter.duplicateQuestions.size(), 1);
  v.fullPath = "/m/c.mp3";
  EXPECT_EQ(AddEntry(core(), work(), v, skip), AddResult::Written);
  EXPECT_EQ(EntryLinesOf(readWork()).size(), 3);
}

// The index of entry identities follows appends and its own removals without
// rereading the file, and notices every other change.
TEST_F(DuplicateTest, IndexFollowsAppendsAndRemovals) {
  writeWork(Catalog({Entry("00000001", "a.mp3"), Entry("00000001", "b.mp3"), Entry("00000001", "c.mp3")}));
  EntryIndexCache& ix = core().part<EntryIndexCache>();
  EXPECT_TRUE(CheckDuplicateEntry(core(), work(), Entry("00000001", "x.mp3")));
  EXPECT_EQ(ix.buildCount(), 1);

  EntryValues v;
  v.folderId = "00000001";
  v.fullPath = "/media/DISC1/Music/n1.mp3";
  v.mediumId = "DISC1";
  QString skip = "no";
  for (int i = 1; i <= 20; ++i) {
    v.fullPath = QStringLiteral("/media/DISC1/Music/n%1.mp3").arg(i);
    ASSERT_EQ(AddEntry(core(), work(), v, skip), AddResult::Written);
  }
  // Duplicates of appended lines and of lines after a removal are found where
  // they now are.
  core().DuplicateMode = "delall";
  EXPECT_TRUE(CheckDuplicateEntry(core(), work(), Entry("00000001", "b.mp3", "1")));
  EXPECT_TRUE(CheckDuplicateEntry(core(), work(), Entry("00000001", "c.mp3", "1")));
  const QByteArray n7 = BuildEntry([&] {
    EntryValues w = v;
    w.fullPath = "/media/DISC1/Music/n7.mp3";
    return w;
  }(), 0);
  EXPECT_TRUE(CheckDuplicateEntry(core(), work(), n7));
  EXPECT_EQ(ix.buildCount(), 1);
  const QList<QByteArray> lines = EntryLinesOf(readWork());
  ASSERT_EQ(lines.size(), 1 + 20 - 1);
  EXPECT_EQ(EntryField(lines[0], 1), "a.mp3");
  for (const QByteArray& l : lines) EXPECT_NE(EntryField(l, 1), "n7.mp3");

  // A change in place with the same size and the old modification time is
  // still noticed (inode change time), and the file is read again.
  QByteArray bytes = readWork();
  QThread::msleep(30);  // file times have a clock tick of a few milliseconds
  const QDateTime mtime = QFileInfo(work()).lastModified();
  bytes.replace("a.mp3", "z.mp3");
  {
    QFile f(work());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(bytes);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(mtime, QFileDevice::FileModificationTime);
  }
  core().DuplicateMode = "keepall";
  EXPECT_FALSE(CheckDuplicateEntry(core(), work(), Entry("00000001", "z.mp3")));
  EXPECT_TRUE(CheckDuplicateEntry(core(), work(), Entry("00000001", "a.mp3")));
  EXPECT_EQ(ix.buildCount(), 2);

  // Rewriters drop the index.
  ix.invalidate(work());
  EXPECT_FALSE(CheckDuplicateEntry(core(), work(), Entry("00000001", "z.mp3")));
  EXPECT_EQ(ix.buildCount(), 3);
}

// A file whose last line has no line end gets the next line glued on by a
// plain append; the index must not pretend the new line starts a line.
TEST_F(DuplicateTest, IndexRebuildsAfterAnAppendToAnUnfinishedLine) {
  const QByteArray a = Entry("00000001", "a.mp3");
  QByteArray file = Catalog({a});
  file.chop(2);
  writeWork(file);
  EXPECT_TRUE(CheckDuplicateEntry(core(), work(), Entry("00000001", "b.mp3")));
  const qint64 at = QFileInfo(work()).size();
  const QByteArray b = Entry("00000001", "b.mp3");
  {
    QFile f(work());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(b + "\r\n");
  }
  core().part<EntryIndexCache>().appended(work(), b, at);
  // Now the file holds one (damaged) line a...b; b alone is no entry of it.
  core().DuplicateMode = "keepall";
  EXPECT_TRUE(CheckDuplicateEntry(core(), work(), b));
  EXPECT_EQ(core().part<EntryIndexCache>().buildCount(), 2);
}

TEST_F(DuplicateTest, DamagedOrMissingFiles) {
  const QByteArray a = Entry("00000001", "a.mp3");
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"pair above 99", QByteArray("\x01\x00\x00\x64\x08\r\n", 7) + a + "\r\n"},
      {"shorter than the header", QByteArray("\x01\x00", 2)},
      {"offset inside the header", QByteArray("\x01\x00\x00\x00\x03\r\n", 7) + a + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeWork(c.bytes);
    fx.prompter.told.clear();
    core().DuplicateMode = "delall";
    // Nothing can be compared: the entry is written, the file left alone, and
    // a batch of adds hears about the damage once.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(CheckDuplicateEntry(core(), work(), a));
    EXPECT_EQ(readWork(), c.bytes);
    ASSERT_EQ(fx.prompter.told.size(), 1);
    EXPECT_TRUE(fx.prompter.told[0].text.contains("Unable to look for duplicate entries"));
  }
  fx.prompter.told.clear();
  EXPECT_TRUE(CheckDuplicateEntry(core(), fx.path("missing.zuv"), a));
  EXPECT_TRUE(fx.prompter.told.isEmpty());
}

TEST_F(DuplicateTest, FailedRemovalKeepsOldEntryAndSaysSo) {
  const QByteArray a = Entry("00000001", "a.mp3");
  writeWork(Catalog({a}));
  const QByteArray before = readWork();
  ASSERT_TRUE(QDir(fx.dir.path()).mkdir("tempfil2.tmp"));  // the scratch file cannot be written
  fx.prompter.duplicateAnswers = {"delold"};
  EXPECT_FALSE(CheckDuplicateEntry(core(), work(), Entry("00000001", "a.mp3", "2")));
  EXPECT_EQ(readWork(), before);
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].title, "ZUV-Error");
  EXPECT_TRUE(fx.prompter.told[0].text.contains("The old entry is kept."));
}

TEST_F(DuplicateTest, RemoveEntryLineRefusesAChangedLine) {
  const QByteArray a = Entry("00000001", "a.mp3"), b = Entry("00000001", "b.mp3");
  writeWork(Catalog({a, b}));
  const QByteArray before = readWork();
  const qint64 at = before.indexOf(a);
  QString why;
  EXPECT_FALSE(RemoveEntryLine(core(), work(), at, b, &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_EQ(readWork(), before);
  EXPECT_FALSE(RemoveEntryLine(core(), work(), before.size() + 10, a, &why));
  EXPECT_EQ(readWork(), before);
  EXPECT_TRUE(RemoveEntryLine(core(), work(), at, a, &why));
  EXPECT_EQ(EntryLinesOf(readWork()), QList<QByteArray>{b});
}
