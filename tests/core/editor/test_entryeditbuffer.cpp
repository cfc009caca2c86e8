#include "editor/entryeditbuffer.h"
#include "parallel/threadpool.h"
#include "catalog/catalogindex.h"

#include "catalog/catalog.h"
#include "catalog/entriesoffset.h"
#include "catalog/foldersection.h"
#include "program/core.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace zuv;
using zuvtest::MakeCatalog;
using zuvtest::MakeEntry;

namespace {

// An audio entry and a document entry, fields in record order.
QStringList AudioFields() {
  return {"song.mp3", "4096",   "/music", "DISC1", "0",   "CD: MP3", "01-02-2003", "Audio: Album", "Title",
          "Artist",   "Album",  "Rock",   "Prod",  "Cool", "07",     "1997",       "Comment",      "",
          "3:12",     "128",    "44100",  "Stereo"};
}
QStringList DocumentFields() {
  return {"notes.txt", "12", "/docs", "DISC1", "1", "HD", "", "Document: Text", "", "", "", "<unknown>",
          "Producer",  "",   "0",     "0",     "c", "My notes", "", "0", "0", ""};
}

FieldValues Values(std::initializer_list<std::pair<int, QString>> v) {
  FieldValues out;
  for (const auto& p : v) out[size_t(p.first)] = p.second;
  return out;
}

// The line with one field replaced, the way it should come out.
QByteArray WithField(QStringList fields, int field, const QString& value) {
  fields[field - 1] = value;
  return MakeEntry("00000001", fields);
}

TEST(RebuildEntryLine, ChangesOnlyTheEditedFieldsBytes) {
  const QByteArray audio = MakeEntry("00000001", AudioFields());
  const QByteArray doc = MakeEntry("00000001", DocumentFields());
  struct Case {
    const char* what;
    QByteArray line;
    FieldValues values;
    QByteArray expected;
  } cases[] = {
      {"one text field", audio, Values({{FieldTitle, " New title "}}), WithField(AudioFields(), FieldTitle, "New title")},
      {"genre", audio, Values({{FieldGenre, "Jazz"}}), WithField(AudioFields(), FieldGenre, "Jazz")},
      {"track formatted", audio, Values({{FieldTrack, "9"}}), WithField(AudioFields(), FieldTrack, "09")},
      {"year", audio, Values({{FieldYear, "1984"}}), WithField(AudioFields(), FieldYear, "1984")},
      {"control characters", audio, Values({{FieldComment, "a\tb\r\nc"}}),
       WithField(AudioFields(), FieldComment, "a_b__c")},
      {"same value", audio, Values({{FieldTitle, "Title"}, {FieldTrack, "7"}}), audio},
      {"nothing", audio, FieldValues(), audio},
      // A document entry keeps its producer, its empty date and its audio
      // fields; an audio field set for it is not written.
      {"producer of a document", doc, Values({{FieldProducer, "Me"}}), WithField(DocumentFields(), FieldProducer, "Me")},
      {"audio field of a document", doc, Values({{FieldArtist, "X"}, {FieldYear, "1999"}}), doc},
      {"description of a document", doc, Values({{FieldDescription, "Other"}}),
       WithField(DocumentFields(), FieldDescription, "Other")},
      {"description of an audio entry", audio, Values({{FieldDescription, "x"}}), audio},
      // Turned into a document: the type changes, the audio fields stay.
      {"type to document", audio, Values({{FieldContentType, "Document: Text"}, {FieldArtist, "Gone"}}),
       WithField(AudioFields(), FieldContentType, "Document: Text")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RebuildEntryLine(c.line, c.values, 1), c.expected) << c.what;
  }
}

TEST(RebuildEntryLine, KeepsWhatItDoesNotUnderstand) {
  // A track above 9999 and a size that is no number stay when another field
  // is edited.
  QStringList f = AudioFields();
  f[FieldTrack - 1] = "12345";
  f[FieldSize - 1] = "lots";
  f[FieldContentType - 1] = "Audio: Something New";
  f[FieldGenre - 1] = "Neo Folk";
  const QByteArray line = MakeEntry("00000001", f);
  EXPECT_EQ(RebuildEntryLine(line, Values({{FieldAlbum, "B"}}), 1), WithField(f, FieldAlbum, "B"));

  // Missing fields are added empty up to the one set; fields past the 22nd
  // stay.
  const QByteArray shortLine("00000001\x01" "a.txt\x01" "5");
  EXPECT_EQ(RebuildEntryLine(shortLine, Values({{FieldMediumDescription, "HD"}}), 1),
            QByteArray("00000001\x01" "a.txt\x01" "5\x01\x01\x01\x01" "HD"));
  const QByteArray longLine = MakeEntry("00000001", AudioFields()) + "\x01" "more";
  EXPECT_EQ(RebuildEntryLine(longLine, Values({{FieldTitle, "T2"}}), 1),
            WithField(AudioFields(), FieldTitle, "T2") + "\x01" "more");

  // A Windows-1252 line is written back in UTF-8 when it changes, its text
  // unchanged.
  QStringList old = AudioFields();
  QByteArray cp1252("00000001\x01" "caf\xe9.mp3");
  for (int i = 1; i < kEntryFieldCount; ++i) cp1252 += kFieldSeparator + old[i].toUtf8();
  QStringList expected = old;
  expected[0] = QString::fromUtf8("café.mp3");
  expected[FieldTitle - 1] = QString::fromUtf8("Überall");
  EXPECT_EQ(RebuildEntryLine(cp1252, Values({{FieldTitle, QString::fromUtf8("Überall")}}), 1),
            MakeEntry("00000001", expected));
}

TEST(EntryEditBuffer, PairsAreKeptReplacedAndDropped) {
  EntryEditBuffer b;
  b.record("a", "a");  // not changed: no pair
  EXPECT_TRUE(b.isEmpty());
  b.record("a", "a2");
  b.record("b", "b2");
  EXPECT_EQ(b.count(), 2);
  b.record("a", "a3");  // the same entry again: one pair, the latest line
  EXPECT_EQ(b.count(), 2);
  ASSERT_FALSE(b.editedLine("a").isNull());
  EXPECT_EQ(b.editedLine("a"), "a3");
  b.record("a", "a");  // edited back
  EXPECT_EQ(b.count(), 1);
  EXPECT_FALSE(b.contains("a"));
  EXPECT_TRUE(b.contains("b"));
  b.clear();
  EXPECT_TRUE(b.isEmpty());
}

class FlushTest : public ::testing::Test {
 protected:
  QString catalog(const QList<QByteArray>& entries) {
    return fx.write("Document 1.tmp",
                    MakeCatalog({{"Music\\", "Songs", "10", "00000001"}, {"Docs\\", "", "10", "00000002"}}, entries));
  }
  zuvtest::CoreFixture fx;
};

TEST_F(FlushTest, WritesEachPairInPlaceAndNothingElse) {
  const QByteArray a = MakeEntry("00000001", AudioFields());
  const QByteArray d = MakeEntry("00000002", DocumentFields());
  const QString file = catalog({a, d, a});
  const QByteArray before = zuvtest::ReadFile(file);
  EntryEditBuffer b;
  const QByteArray a2 = RebuildEntryLine(a, Values({{FieldTitle, "New"}}), 1);
  b.record(a, a2);
  qint64 notFound = -1;
  ASSERT_EQ(b.flush(*fx.core, file, nullptr, &notFound), EntryEditBuffer::FlushResult::Written);
  EXPECT_EQ(notFound, 0);
  EXPECT_TRUE(b.isEmpty());
  // Of two equal lines the first is replaced; the header stays valid.
  QByteArray expected = before;
  expected.replace(expected.indexOf(a), a.size(), a2);
  EXPECT_EQ(zuvtest::ReadFile(file), expected);
  FolderSection s;
  ASSERT_TRUE(ReadFolderSection(file, s));
  EXPECT_EQ(s.folders.size(), 2);
  EXPECT_EQ(ReadEntriesOffset(*fx.core, file), s.entriesOffset);
  EXPECT_FALSE(QFile::exists(fx.path("tempfile.tmp")));
}

TEST_F(FlushTest, KeepsTheLineEndsOfLinesItDoesNotChange) {
  const QByteArray a = MakeEntry("00000001", AudioFields());
  const QByteArray d = MakeEntry("00000002", DocumentFields());
  QByteArray bytes = MakeCatalog({{"Music\\", "", "10", "00000001"}}, {});
  bytes += d + "\n" + a + "\n" + d;  // lone line feeds, no end after the last line
  const QString file = fx.write("Document 1.tmp", bytes);
  EntryEditBuffer b;
  const QByteArray d2 = RebuildEntryLine(d, Values({{FieldComment, "zz"}}), 1);
  b.record(d, d2);
  ASSERT_EQ(b.flush(*fx.core, file), EntryEditBuffer::FlushResult::Written);
  QByteArray expected = MakeCatalog({{"Music\\", "", "10", "00000001"}}, {}) + d2 + "\n" + a + "\n" + d;
  EXPECT_EQ(zuvtest::ReadFile(file), expected);

  // Lines ended by a lone carriage return (an old Mac file).
  bytes = MakeCatalog({{"Music\\", "", "10", "00000001"}}, {}) + a + "\r" + d + "\r" + a + "\r";
  fx.write("Document 1.tmp", bytes);
  const QByteArray a2 = RebuildEntryLine(a, Values({{FieldAlbum, "Other"}}), 1);
  b.record(a, a2);
  ASSERT_EQ(b.flush(*fx.core, file), EntryEditBuffer::FlushResult::Written);
  expected = MakeCatalog({{"Music\\", "", "10", "00000001"}}, {}) + a2 + "\r" + d + "\r" + a + "\r";
  EXPECT_EQ(zuvtest::ReadFile(file), expected);
}

TEST_F(FlushTest, LinesAcrossTheReadBlocksOfALargeFile) {
  // About 10 MB of entries: the file is read in several blocks, and lines
  // lie across their edges. A few lines replaced leave long stretches to
  // write as they stand; every third line replaced leaves many small pieces,
  // which are joined before they are written.
  QList<QByteArray> entries;
  for (int i = 0; i < 64000; ++i) {
    QStringList f = AudioFields();
    f[0] = QStringLiteral("song %1.mp3").arg(i, 6, 10, QLatin1Char('0'));
    entries << MakeEntry("00000001", f);
  }
  for (const int every : {997, 3}) {
    SCOPED_TRACE(every);
    const QString file = catalog(entries);
    const QByteArray before = zuvtest::ReadFile(file);
    ASSERT_GT(before.size(), 9 << 20);
    EntryEditBuffer b;
    QByteArray expected;
    qsizetype at = before.indexOf(entries[0]);
    expected = before.left(at);
    for (int i = 0; i < entries.size(); ++i) {
      const qsizetype edge = 8 << 20;
      // Every so many lines, and each line within a few lines of the first edge.
      QByteArray line = entries[i];
      if (i % every == 0 || std::abs(at - edge) < 1000) {
        line = RebuildEntryLine(entries[i], Values({{FieldComment, QStringLiteral("line %1").arg(i)}}), 1);
        b.record(entries[i], line);
      }
      expected += line + "\r\n";
      at += entries[i].size() + 2;
    }
    ASSERT_GT(b.count(), 50);
    qint64 notFound = -1;
    ASSERT_EQ(b.flush(*fx.core, file, nullptr, &notFound), EntryEditBuffer::FlushResult::Written);
    EXPECT_EQ(notFound, 0);
    EXPECT_TRUE(zuvtest::ReadFile(file) == expected);
  }
}

TEST_F(FlushTest, NothingToWriteLeavesTheFileAlone) {
  const QByteArray a = MakeEntry("00000001", AudioFields());
  const QString file = catalog({a});
  const QByteArray before = zuvtest::ReadFile(file);
  const QDateTime mtime = QFileInfo(file).lastModified();
  EntryEditBuffer b;
  EXPECT_EQ(b.flush(*fx.core, file), EntryEditBuffer::FlushResult::Nothing);
  // A pair whose old line is gone from the file is dropped and counted.
  b.record("00000001\x01gone", "00000001\x01new");
  qint64 notFound = 0;
  EXPECT_EQ(b.flush(*fx.core, file, nullptr, &notFound), EntryEditBuffer::FlushResult::Nothing);
  EXPECT_EQ(notFound, 1);
  EXPECT_TRUE(b.isEmpty());
  EXPECT_EQ(zuvtest::ReadFile(file), before);
  EXPECT_EQ(QFileInfo(file).lastModified(), mtime);
}

TEST_F(FlushTest, AFailedWriteKeepsFileAndPairs) {
  const QByteArray a = MakeEntry("00000001", AudioFields());
  const QString file = catalog({a});
  const QByteArray before = zuvtest::ReadFile(file);
  EntryEditBuffer b;
  b.record(a, RebuildEntryLine(a, Values({{FieldTitle, "x"}}), 1));
  // The scratch file cannot be made: a folder has its name.
  QDir(fx.dir.path()).mkdir("tempfile.tmp");
  QString error;
  EXPECT_EQ(b.flush(*fx.core, file, &error), EntryEditBuffer::FlushResult::Failed);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(b.count(), 1);
  EXPECT_EQ(zuvtest::ReadFile(file), before);
  // A working file that is gone.
  QDir(fx.dir.path()).rmdir("tempfile.tmp");
  EXPECT_EQ(b.flush(*fx.core, fx.path("missing.tmp"), &error), EntryEditBuffer::FlushResult::Failed);
  EXPECT_EQ(b.count(), 1);
  // A file too short for a header.
  const QString tiny = fx.write("tiny.tmp", QByteArray("\x01\x00", 2));
  EXPECT_EQ(b.flush(*fx.core, tiny, &error), EntryEditBuffer::FlushResult::Failed);
  EXPECT_EQ(zuvtest::ReadFile(tiny), QByteArray("\x01\x00", 2));
}

TEST(LockedRun, LockedValuesGoToTheEntriesOfTheirKind) {
  const QByteArray a = MakeEntry("00000001", AudioFields());
  const QByteArray d = MakeEntry("00000002", DocumentFields());
  QStringList other = AudioFields();
  other[0] = "other.mp3";
  const QByteArray a2 = MakeEntry("00000001", other);
  EntryEditBuffer b;
  // An earlier edit of the second audio entry stays in effect.
  const QByteArray a2edited = RebuildEntryLine(a2, Values({{FieldTitle, "Edited"}}), 1);
  b.record(a2, a2edited);
  ApplyLockedValues(b, {d, a, a2}, Values({{FieldArtist, " Locked "}, {FieldComment, "all"}}), 1);
  // The document entry gets the comment but keeps its own (empty) artist.
  ASSERT_TRUE(b.contains(d));
  QStringList ed = DocumentFields();
  ed[FieldComment - 1] = "all";
  EXPECT_EQ(b.editedLine(d), MakeEntry("00000002", ed));
  QStringList ea = AudioFields();
  ea[FieldArtist - 1] = "Locked";
  ea[FieldComment - 1] = "all";
  EXPECT_EQ(b.editedLine(a), MakeEntry("00000001", ea));
  QStringList e2 = other;
  e2[FieldArtist - 1] = "Locked";
  e2[FieldComment - 1] = "all";
  e2[FieldTitle - 1] = "Edited";
  EXPECT_EQ(b.editedLine(a2), MakeEntry("00000001", e2));
  // Locked values an entry already has leave it without a pair.
  EntryEditBuffer same;
  ApplyLockedValues(same, {a}, Values({{FieldArtist, "Artist"}}), 1);
  EXPECT_TRUE(same.isEmpty());
}

// A long run (made on several threads) gives what applying the values to
// one entry after the other gives: entries listed twice, entries edited
// before, and entries the values bring back to their stored line included.
TEST(LockedRun, ALongRunActsAsOneEntryAfterTheOther) {
  QList<QByteArray> lines;
  for (int i = 0; i < 12000; ++i) {
    QStringList f = AudioFields();
    f[0] = QStringLiteral("song %1.mp3").arg(i);
    if (i % 3 == 0) f[FieldArtist - 1] = QStringLiteral("Locked");  // already as locked
    lines << MakeEntry("00000001", f);
  }
  QList<QByteArray> run = lines;
  for (int i = 0; i < 12000; i += 7) run << lines[i];  // listed twice
  const FieldValues locked = Values({{FieldArtist, "Locked"}});
  const auto prepare = [&](EntryEditBuffer& b) {
    for (int i = 0; i < 12000; i += 5) {
      QStringList f = AudioFields();
      f[0] = QStringLiteral("song %1.mp3").arg(i);
      // Some edits differ only in the locked field: the run takes them back.
      b.record(lines[i], RebuildEntryLine(lines[i], Values({{i % 2 ? FieldTitle : FieldArtist, "Edited"}}), 1));
    }
  };
  EntryEditBuffer want, got;
  prepare(want);
  prepare(got);
  const PreparedFieldValues prepared = PrepareFieldValues(locked, 1);
  for (const QByteArray& l : run) {
    const QByteArray edited = want.editedLine(l);
    want.record(l, RebuildEntryLine(edited.isNull() ? l : edited, prepared));
  }
  ApplyLockedValues(got, run, locked, 1);
  ASSERT_EQ(got.count(), want.count());
  for (const QByteArray& l : lines) {
    const QByteArray w = want.editedLine(l);
    const QByteArray g = got.editedLine(l);
    ASSERT_EQ(w.isNull(), g.isNull());
    ASSERT_EQ(g, w);
  }
}

// The run over a catalog's entries, read from the file by its threads, ends
// as the run over the same lines held in a list: whatever order the entries
// come in, with entries of equal lines, edits made before, and numbers the
// file does not have.
TEST(LockedRun, ARunOverTheFileEndsAsARunOverTheLines) {
  zuvtest::CoreFixture fx;
  QList<QByteArray> lines;
  for (int i = 0; i < 20000; ++i) {
    QStringList f = AudioFields();
    f[0] = QStringLiteral("song %1.mp3").arg(i % 15000);  // the last 5,000 repeat earlier lines
    if (i % 4 == 0) f[FieldArtist - 1] = QStringLiteral("Locked");
    lines << MakeEntry("00000001", f);
  }
  const QString file = fx.write("Document 1.tmp", MakeCatalog({{"Music\\", "", "10", "00000001"}}, lines));
  const auto snapshot = CatalogSnapshot::load(file);
  ASSERT_TRUE(snapshot);
  ASSERT_EQ(snapshot->entryCount(), quint32(lines.size()));
  std::vector<quint32> entries;
  for (quint32 e = 0; e < quint32(lines.size()); e += 2) entries.push_back(e);
  std::mt19937 random(11);
  std::shuffle(entries.begin(), entries.end(), random);
  QList<QByteArray> listed;
  for (quint32 e : entries) listed << lines[qsizetype(e)];
  entries.push_back(quint32(lines.size()) + 5);  // not in the file

  const FieldValues locked = Values({{FieldArtist, "Locked"}, {FieldComment, "run"}});
  // The run over the file on seven helpers, and in one plain pass.
  EntryEditBuffer fromFile, fromList, plainRun;
  for (EntryEditBuffer* b : {&fromFile, &fromList, &plainRun})
    for (int i = 0; i < 20000; i += 9) b->record(lines[i], RebuildEntryLine(lines[i], Values({{FieldTitle, "Edited"}}), 1));
  qint64 lastProgress = -1;
  {
    ThreadPool pool(8);
    pool.setFixedHelpers(7);
    ThreadPool::Use use(pool);
    ApplyLockedValues(fromFile, *snapshot, entries, locked, 1, [&](qint64 n) { lastProgress = n; });
  }
  {
    ThreadPool none(0);
    ThreadPool::Use use(none);
    ApplyLockedValues(plainRun, *snapshot, entries, locked, 1);
  }
  ApplyLockedValues(fromList, listed, locked, 1);
  EXPECT_EQ(lastProgress, qint64(listed.size()));
  ASSERT_GT(fromList.count(), 5000);
  ASSERT_EQ(fromFile.count(), fromList.count());
  ASSERT_EQ(plainRun.count(), fromList.count());
  for (const QByteArray& l : lines) {
    ASSERT_EQ(fromFile.editedLine(l), fromList.editedLine(l));
    ASSERT_EQ(plainRun.editedLine(l), fromList.editedLine(l));
  }
}

}  // namespace
