#include "catalog/catalogheader.h"
#include "catalog/catalogindex.h"
#include "catalog/entryops.h"
#include "catalog/folderops.h"
#include "program/core.h"
#include "files/wholefile.h"
#include "files/linesplitter.h"
#include "catalog/entrydisplay.h"
#include "parallel/threadpool.h"
#include "settings/options.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace zuv;
using zuvtest::MakeCatalog;
using zuvtest::MakeEntry;

namespace {

QByteArray Entry(const QString& id, const QString& name, const QString& size = QString(), const QString& path = QStringLiteral("/m")) {
  return MakeEntry(id, {name, size, path});
}

std::vector<QString> Names(const CatalogSnapshot& s, const std::vector<quint32>& entries) {
  std::vector<QString> out;
  for (quint32 e : entries) out.push_back(QString::fromUtf8(EntryPiece(s.entryLine(e), 1)));
  return out;
}

Options DefaultOptions() { return Options(); }

}  // namespace

// --- display rules ------------------------------------------------------------

TEST(EntryDisplay, RulesPerColumn) {
  struct Case {
    int column;
    QString stored;
    QString shown;
  } cases[] = {
      {ColSize, "1234", "000 000 001 234"},
      {ColSize, "", "000 000 000 000"},
      {ColSize, "999999999999", "999 999 999 999"},
      {ColSize, "1234567890123", "1234 567 890 123"},  // digits beyond twelve stay in front
      {ColSize, "12abc", "00000000000012abc"},        // not a number: left as it is
      {ColReadOnly, "1", "Yes"},
      {ColReadOnly, "0", "No"},
      {ColReadOnly, "", "No"},
      {ColReadOnly, "yes", "No"},
      {ColTrack, "7", "07"},  // renumbering on, level 1
      {ColTrack, "12", "12"},
      {ColTrack, "0", ""},
      {ColTrack, "", ""},
      {ColYear, "0", ""},
      {ColYear, "", ""},
      {ColYear, "1999", "1999"},
      {ColLength, "0", "n/a"},
      {ColLength, "", ""},  // only "0" becomes n/a
      {ColLength, "03:12", "03:12"},
      {ColBitrate, "0", "n/a"},
      {ColBitrate, "00", "00"},
      {ColFrequency, "0", "n/a"},
      {ColMode, "", "n/a"},
      {ColMode, "0", "0"},
      {ColMode, "Joint Stereo", "Joint Stereo"},
      {ColTitle, " spaced ", " spaced "},
  };
  for (const Case& c : cases) {
    QStringList fields(kEntryFieldCount, QStringLiteral("x"));
    fields[c.column] = c.stored;
    const EntryDisplay d = DisplayEntry(MakeEntry(QStringLiteral("00000001"), fields), DefaultOptions());
    EXPECT_EQ(d.text[size_t(c.column)], c.shown) << "column " << c.column << " stored '" << c.stored.toStdString() << "'";
  }
}

TEST(EntryDisplay, TrackWithoutRenumberingIsShownAsStored) {
  Options o;
  o.VIEWRENUMBERING = false;
  QStringList fields(kEntryFieldCount, QString());
  fields[ColTrack] = QStringLiteral("7");
  EXPECT_EQ(DisplayEntry(MakeEntry(QStringLiteral("00000001"), fields), o).text[ColTrack], QStringLiteral("7"));
  o.VIEWRENUMBERING = true;
  o.RENUMBERINGLEVEL = 2;
  EXPECT_EQ(DisplayEntry(MakeEntry(QStringLiteral("00000001"), fields), o).text[ColTrack], QStringLiteral("007"));
}

TEST(EntryDisplay, ShortLineRepeatsItsLastFieldAndExtraFieldsAreNotShown) {
  const QByteArray shortLine = QByteArray("00000001") + "\x01" "song.mp3" "\x01" "42";
  const EntryDisplay d = DisplayEntry(shortLine, DefaultOptions());
  EXPECT_EQ(d.text[ColName], QStringLiteral("song.mp3"));
  EXPECT_EQ(d.text[ColSize], QStringLiteral("000 000 000 042"));
  EXPECT_EQ(d.text[ColPath], QStringLiteral("42"));
  EXPECT_EQ(d.text[ColComment], QStringLiteral("42"));
  EXPECT_EQ(d.text[ColBitrate], QStringLiteral("42"));

  QByteArray many("00000001");
  for (int i = 1; i <= 25; ++i) many += "\x01" "f" + QByteArray::number(i);
  const EntryDisplay m = DisplayEntry(many, DefaultOptions());
  EXPECT_EQ(m.text[ColMode], QStringLiteral("f22"));
}

TEST(EntryDisplay, LineThatIsNotUtf8IsReadAsWindows1252) {
  const QByteArray line = QByteArray("00000001") + "\x01" "Caf\xe9.mp3" "\x01" "1";
  EXPECT_EQ(DisplayEntry(line, DefaultOptions()).text[ColName], QString::fromUtf8("Caf\xc3\xa9.mp3"));
}

TEST(EntryDisplay, ContentTypeFollowsTheIconLookup) {
  QStringList fields(kEntryFieldCount, QString());
  fields[ColName] = QStringLiteral("song.mp3");
  fields[ColContentType] = QString();  // empty: taken from the extension
  const EntryDisplay d = DisplayEntry(MakeEntry(QStringLiteral("00000001"), fields), DefaultOptions());
  EXPECT_FALSE(d.text[ColContentType].isEmpty());
  EXPECT_GT(d.icon, 0);
}

TEST(EntryDisplay, SizeValueReadsTheSizeColumn) {
  EXPECT_EQ(EntrySizeValue(Entry(QStringLiteral("00000001"), QStringLiteral("a"), QStringLiteral("1234"))), 1234.0);
  EXPECT_EQ(EntrySizeValue(Entry(QStringLiteral("00000001"), QStringLiteral("a"), QString())), 0.0);
  EXPECT_EQ(EntrySizeValue(Entry(QStringLiteral("00000001"), QStringLiteral("a"), QStringLiteral("x"))), 0.0);
}

// --- index ---------------------------------------------------------------------

TEST(CatalogSnapshot, IndexesFolderRecordsAndEntriesPerFolderInFileOrder) {
  const QByteArray bytes = MakeCatalog(
      {{"Music\\", "", "10", "00000001"}, {"Music\\Rock\\", "Live", "10", "00000002"}},
      {Entry("00000002", "a"), Entry("00000001", "b"), Entry("00000002", "c"), QByteArray("0000"),
       Entry("00000009", "orphan"), Entry("00000001", "d")});
  const auto s = CatalogSnapshot::fromBytes(bytes);
  ASSERT_EQ(s->folders().size(), 2u);
  EXPECT_EQ(s->folders()[1].path, "Music\\Rock\\");
  EXPECT_EQ(s->folders()[1].text, "Live" + QByteArray(1, char(50)));
  EXPECT_EQ(s->folders()[1].id, "00000002");
  EXPECT_EQ(s->entryCount(), 5u);       // the short line is no entry
  EXPECT_EQ(s->entrySectionLines(), 6);  // but it is a line of the section

  const auto rock = s->entriesOf(*FolderKeyOf("00000002"));
  EXPECT_EQ(Names(*s, rock), (std::vector<QString>{"a", "c"}));
  EXPECT_EQ(Names(*s, s->entriesOf({*FolderKeyOf("00000001"), *FolderKeyOf("00000002")})),
            (std::vector<QString>{"a", "b", "c", "d"}));
  EXPECT_TRUE(s->entriesOf(*FolderKeyOf("00000003")).empty());
  // Each entry's line is the whole line as stored.
  EXPECT_EQ(s->entryLine(0), Entry("00000002", "a"));
}

TEST(SubViewFolderKeys, TheFolderAndEverythingBelowItInAnyLetterCase) {
  // Path lines as stored (UTF-8 or Windows-1252) and their IDs.
  const QList<QPair<QByteArray, QByteArray>> records = {
      {"Music\\", "00000001"},
      {"Music\\Rock\\", "00000002"},
      {"music\\rock\\Demos", "00000003"},  // no closing backslash
      {"Musical\\", "00000004"},             // shares the leading letters only
      {"MUSIC\\Bj\xc3\xb6rk\\", "00000005"},  // beyond ASCII after the path
      {"Bj\xc3\xb6rk\\Live\\", "00000006"},
      {"Caf\xe9\\", "00000007"},          // Windows-1252
      {"Music\\Short\\", "123"},           // an ID too short to be any entry's
      {"Mus", "00000009"},                   // shorter than the path
      {"   ", "00000010"},                   // blanks end the section
      {"Music\\After\\", "00000011"},
  };
  std::vector<CatalogSnapshot::FolderRecord> folders;
  for (const auto& r : records) folders.push_back({r.first, QByteArrayView(), r.second});
  const auto keys = [&](const QString& path) {
    QStringList ids;
    for (FolderKey k : SubViewFolderKeys(folders, path))
      for (const auto& r : records)
        if (FolderKeyOf(r.second) == k) ids << QString::fromLatin1(r.second);
    return ids;
  };
  const struct {
    QString path;
    QStringList ids;
  } cases[] = {
      {"Music", {"00000001", "00000002", "00000003", "00000005"}},
      {"mUSIC\\", {"00000001", "00000002", "00000003", "00000005"}},
      {"Music\\Rock", {"00000002", "00000003"}},
      {"music\\rock\\demos", {"00000003"}},
      {"Musical", {"00000004"}},
      {"Mus", {"00000009"}},
      {QString::fromUtf8("BJ\xc3\x96RK"), {"00000006"}},
      {QString::fromUtf8("music\\bj\xc3\xb6rk"), {"00000005"}},
      {QString::fromUtf8("CAF\xc3\x89"), {"00000007"}},
      {"After", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys(c.path), c.ids) << c.path.toStdString();
}

TEST(CatalogSnapshot, LargeSelectionsAreTakenInFileOrderToo) {
  // Many folders, most of them selected: the scan path instead of gathering.
  QList<QStringList> folders;
  QList<QByteArray> entries;
  for (int f = 0; f < 20; ++f) folders.append({QStringLiteral("F%1\\").arg(f), "", "10", QStringLiteral("%1").arg(f, 8, 10, QChar('0'))});
  for (int i = 0; i < 200; ++i) entries.append(Entry(QStringLiteral("%1").arg(i % 20, 8, 10, QChar('0')), QString::number(i)));
  const auto s = CatalogSnapshot::fromBytes(MakeCatalog(folders, entries));
  std::vector<FolderKey> keys;
  for (int f = 0; f < 19; ++f) keys.push_back(*FolderKeyOf(QStringLiteral("%1").arg(f, 8, 10, QChar('0')).toLatin1()));
  const auto got = s->entriesOf(keys);
  ASSERT_EQ(got.size(), 190u);
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
  for (quint32 e : got) EXPECT_NE(EntryPiece(s->entryLine(e), 1).toInt() % 20, 19);
}

TEST(CatalogSnapshot, FolderSectionEndsOnlyAtAnEmptyLine) {
  // A line of blanks is read as a folder path.
  QByteArray bytes = MakeCatalog({{"A\\", "", "10", "00000001"}}, {});
  const QByteArray blankRecord = "   \r\n2\r\n00000002\r\n";
  bytes.insert(5 + 4 + 3 + 10, blankRecord);  // after the first record
  const auto s = CatalogSnapshot::fromBytes(bytes);
  ASSERT_EQ(s->folders().size(), 2u);
  EXPECT_EQ(s->folders()[1].path, "   ");
}

TEST(CatalogSnapshot, EntriesStartWhereTheHeaderSays) {
  QByteArray bytes = MakeCatalog({{"A\\", "", "10", "00000001"}}, {Entry("00000001", "one"), Entry("00000001", "two")});
  // Header pointing at the second entry line.
  const qint64 second = bytes.indexOf(Entry("00000001", "two")) + 1;
  QByteArray header(5, 0);
  header[0] = 1;
  qint64 v = second;
  for (int i = 4; i >= 1; --i) {
    header[i] = char(v % 100);
    v /= 100;
  }
  bytes.replace(0, 5, header);
  const auto s = CatalogSnapshot::fromBytes(bytes);
  EXPECT_EQ(s->entriesOffset(), second);
  EXPECT_EQ(s->entryCount(), 1u);
}

TEST(CatalogSnapshot, AHeaderPointingIntoTheFolderSectionIsPassedOver) {
  // Folder lines long enough to pass for entries lie behind the header's
  // offset: none of them becomes an entry, and nothing of them is counted.
  const QList<QStringList> folders{{"A long folder name\\", "", "10", "00000001"},
                                   {"B long folder name\\", "", "10", "00000002"}};
  QByteArray bytes = MakeCatalog(folders, {Entry("00000002", "one"), Entry("00000001", QStringLiteral("t\u0000o"))});
  const auto plain = CatalogSnapshot::fromBytes(bytes);
  for (const char* at : {"A long", "B long", "00000002\r\n"}) {
    QByteArray shifted = bytes;
    shifted.replace(0, kHeaderSize, EncodeCatalogHeader(bytes.indexOf(at) + 1));
    const auto s = CatalogSnapshot::fromBytes(shifted);
    EXPECT_EQ(s->entriesOffset(), plain->entriesOffset()) << at;
    ASSERT_EQ(s->entryCount(), 2u) << at;
    EXPECT_EQ(EntryPiece(s->entryLine(0), 1), "one") << at;
    EXPECT_EQ(s->entrySectionLines(), plain->entrySectionLines()) << at;
    EXPECT_EQ(s->entriesOf(*FolderKeyOf("00000001")), std::vector<quint32>{1}) << at;
    EXPECT_TRUE(s->hasNulBytes()) << at;
    EXPECT_EQ(s->folders().size(), 2u) << at;
  }
}

TEST(CatalogSnapshot, DamagedHeaderFallsBackToTheEndOfTheFolderSection) {
  QByteArray bytes = MakeCatalog({{"A\\", "", "10", "00000001"}}, {Entry("00000001", "one")});
  bytes[2] = char(200);  // not a digit pair
  auto s = CatalogSnapshot::fromBytes(bytes);
  EXPECT_EQ(s->entryCount(), 1u);
  bytes[2] = 0;
  bytes[3] = 0;
  bytes[4] = 0;  // an offset inside the header: the folder ID line would pass as an entry
  bytes[1] = 0;
  s = CatalogSnapshot::fromBytes(bytes);
  EXPECT_EQ(s->entryCount(), 1u);
  EXPECT_EQ(EntryPiece(s->entryLine(0), 1), "one");
  // Too short to hold a header at all.
  EXPECT_EQ(CatalogSnapshot::fromBytes("\x01\x00")->entryCount(), 0u);
}

TEST(CatalogIndex, NoticesRewritesAppendsAndReadsUnchangedFilesOnce) {
  zuvtest::CoreFixture fx;
  const QString file = fx.write(QStringLiteral("Document 1.tmp"),
                                MakeCatalog({{"A\\", "", "10", "00000001"}}, {Entry("00000001", "aaa")}));
  CatalogIndex index;
  const auto first = index.get(file);
  ASSERT_TRUE(first);
  // A rewrite of the same size through a scratch file, within the same tick.
  const QString scratch = fx.write(QStringLiteral("tempfile.tmp"),
                                   MakeCatalog({{"A\\", "", "10", "00000001"}}, {Entry("00000001", "bbb")}));
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QFile::rename(scratch, file));
  const auto second = index.get(file);
  ASSERT_TRUE(second);
  EXPECT_EQ(EntryPiece(second->entryLine(0), 1), "bbb");
  // An append.
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(Entry("00000001", "ccc") + "\r\n");
  }
  const auto third = index.get(file);
  EXPECT_EQ(third->entryCount(), 2u);
  // The first snapshot is still intact for whoever shows it.
  EXPECT_EQ(EntryPiece(first->entryLine(0), 1), "aaa");
  // A missing file gives no snapshot and a reason.
  QString error;
  EXPECT_FALSE(index.get(fx.path(QStringLiteral("missing.tmp")), &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(CatalogIndex, SameSnapshotWhileTheFileIsUnchanged) {
  zuvtest::CoreFixture fx;
  const QString file = fx.write(QStringLiteral("Document 1.tmp"), MakeCatalog({}, {}));
  // Make the file's time old enough that no unnoticed change is possible.
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
  f.close();
  CatalogIndex index;
  const auto a = index.get(file);
  EXPECT_TRUE(index.isCurrent(file));
  EXPECT_EQ(index.get(file), a);
}

TEST(CatalogIndex, ReadsLinesAcrossBlockBoundariesWithEveryLineEnd) {
  // Over 8 MB: lines ending CR LF, LF and CR, a CR LF split between two
  // blocks, and one line longer than a block.
  zuvtest::CoreFixture fx;
  QByteArray bytes = MakeCatalog({{"A\\", "", "10", "00000001"}}, {});
  const qsizetype first = bytes.size();  // blocks are counted from the first entry line
  const char* ends[] = {"\r\n", "\n", "\r"};
  int i = 0;
  while (bytes.size() < (4 << 20) - 40) {
    bytes += Entry("00000001", QStringLiteral("n%1").arg(i)) + ends[i % 3];
    ++i;
  }
  while ((bytes.size() - first) % (4 << 20) != (4 << 20) - 1) bytes += "x";  // a short line running up to the boundary...
  bytes += "\r\n";                                                // ...whose CR LF straddles it
  bytes += Entry("00000001", QString(5 << 20, QChar(u'L'))) + "\r\n";
  for (int k = 0; k < 1000; ++k) bytes += Entry("00000001", QStringLiteral("t%1").arg(k)) + ends[k % 3];
  const QString file = fx.write(QStringLiteral("big.tmp"), bytes);

  const auto s = CatalogSnapshot::load(file);
  ASSERT_TRUE(s);
  const auto inMemory = CatalogSnapshot::fromBytes(bytes);
  ASSERT_EQ(s->entryCount(), inMemory->entryCount());
  EXPECT_EQ(s->entrySectionLines(), inMemory->entrySectionLines());
  // The reference: every line of the entry section, split in one piece.
  QList<QByteArray> lines;
  ForEachLine(bytes, qsizetype(s->entriesOffset() - 1), [&](QByteArrayView l, qsizetype) {
    if (l.size() >= 8) lines.append(l.toByteArray());
    return true;
  });
  ASSERT_EQ(qsizetype(s->entryCount()), lines.size());
  for (quint32 e = 0; e < s->entryCount(); ++e) ASSERT_EQ(s->entryLine(e), lines[qsizetype(e)]) << e;
  std::vector<quint32> every = s->allEntries();
  quint32 seen = 0;
  s->forEachLine(every, [&](quint32 e, QByteArrayView line) {
    EXPECT_EQ(line, lines[qsizetype(e)]);
    ++seen;
  });
  EXPECT_EQ(seen, s->entryCount());
  // Gathered on threads: in file order, and in any order with a number
  // asked for twice, each line lands in its place, from the file or from
  // memory alike.
  ThreadPool pool(8);
  pool.setFixedHelpers(7);
  ThreadPool::Use use(pool);
  std::vector<quint32> shuffled = every;
  std::mt19937 random(7);
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  shuffled.push_back(shuffled[5]);
  for (const auto* snapshot : {s.get(), inMemory.get()}) {
    for (const std::vector<quint32>* asked : {&every, &shuffled}) {
      const QList<QByteArray> got = snapshot->linesOf(*asked);
      ASSERT_EQ(got.size(), qsizetype(asked->size()));
      for (size_t k = 0; k < asked->size(); ++k) ASSERT_EQ(got[qsizetype(k)], lines[qsizetype((*asked)[k])]) << k;
    }
  }
}

namespace {
double PeakMegabytes() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}
}  // namespace

// One line of 200 MB (a damaged file) once cost gigabytes when opened: what
// is held of one line is capped, the line shown cut, and the cut is said.
TEST(CatalogSnapshot, AHugeLineCostsNoMoreThanTheCap) {
  zuvtest::CoreFixture fx;
  const QString file = fx.path(QStringLiteral("huge.tmp"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray head = MakeCatalog({{"A\\", "", "10", "00000001"}}, {});
    ASSERT_EQ(f.write(head + Entry("00000001", "huge")), head.size() + Entry("00000001", "huge").size());
    const QByteArray chunk(1 << 20, 'h');
    for (int i = 0; i < 200; ++i) ASSERT_EQ(f.write(chunk), chunk.size());
    ASSERT_GT(f.write("\r\n" + Entry("00000001", "small") + "\r\n"), 0);
  }
  const double before = PeakMegabytes();
  const auto s = CatalogSnapshot::load(file);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->entryCount(), 2u);
  const QByteArray cut = s->entryLine(0);
  EXPECT_EQ(cut.size(), kMaxLineBytes);
  EXPECT_TRUE(cut.startsWith(Entry("00000001", "huge")));
  EXPECT_EQ(s->entryLine(1), Entry("00000001", "small"));
  quint32 seen = 0;
  s->forEachLine(s->allEntries(), [&](quint32, QByteArrayView line) {
    EXPECT_LE(line.size(), kMaxLineBytes);
    ++seen;
  });
  EXPECT_EQ(seen, 2u);
  EXPECT_EQ(s->longLines(), 1);
  const QStringList problems = CatalogProblems(*s);
  ASSERT_EQ(problems.size(), 1);
  EXPECT_EQ(problems[0], QStringLiteral("1 of its lines are longer than 8 MB: only their first 8 MB are shown"));
#if !defined(__SANITIZE_THREAD__)  // the thread checker's own memory for what is touched counts as ours
  EXPECT_LT(PeakMegabytes() - before, 64.0);
#else
  (void)before;
#endif
}

// --- a rewritten folder section ----------------------------------------------------

namespace {

// What a snapshot tells about its file, entry by entry.
QStringList Described(const CatalogSnapshot& s) {
  QStringList out;
  out << QStringLiteral("offset %1 size %2 lines %3").arg(s.entriesOffset()).arg(s.fileSize()).arg(s.entrySectionLines());
  for (const auto& f : s.folders()) out << QString::fromUtf8(f.path.toByteArray() + '|' + f.id.toByteArray());
  for (quint32 e = 0; e < s.entryCount(); ++e)
    out << QStringLiteral("%1 %2 %3 ").arg(s.entryPosition(e)).arg(s.entryKey(e)).arg(s.entrySize(e)) +
               QString::fromUtf8(s.entryLine(e));
  return out;
}

}  // namespace

TEST(CatalogSnapshot, AFolderSectionRewriteKeepsTheEntriesAtTheirNewPlaces) {
  const QList<QByteArray> entries{Entry("00000001", "one", "100"), Entry("00000002", "two", "20"),
                                  Entry("00000001", "three", "3"), Entry("00000003", "four", "x")};
  const QList<QStringList> before{{"A\\", "", "10", "00000001"}, {"B\\", "Text", "10", "00000002"}};
  struct Case {
    const char* what;
    QList<QStringList> after;
  } cases[] = {
      {"a folder added", {{"A\\", "", "10", "00000001"}, {"B\\", "Text", "10", "00000002"}, {"C\\", "", "10", "00000003"}}},
      {"a longer name", {{"A longer name\\", "", "10", "00000001"}, {"B\\", "Text", "10", "00000002"}}},
      {"a shorter text", {{"A\\", "", "10", "00000001"}, {"B\\", "", "10", "00000002"}}},
      {"no folders left", {}},
  };
  for (const Case& c : cases) {
    zuvtest::CoreFixture fx;
    const QString file = fx.write(QStringLiteral("Document 1.tmp"), MakeCatalog(before, entries));
    const auto old = CatalogSnapshot::load(file);
    ASSERT_TRUE(old);
    old->prepareOrder(ColName, false, DefaultOptions());
    // Replaced as the rewriter replaces it: a new file renamed over the old.
    const QString scratch = fx.write(QStringLiteral("scratch"), MakeCatalog(c.after, entries));
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(scratch, file));
    const auto kept = old->withRewrittenFolders(file);
    ASSERT_TRUE(kept) << c.what;
    const auto read = CatalogSnapshot::load(file);
    EXPECT_EQ(Described(*kept), Described(*read)) << c.what;
    EXPECT_EQ(kept->stamp(), read->stamp()) << c.what;
    const auto all = kept->allEntries();
    EXPECT_EQ(Names(*kept, kept->sorted(all, ColName, false, DefaultOptions())),
              Names(*read, read->sorted(all, ColName, false, DefaultOptions())))
        << c.what;
    // The old snapshot still shows what it read.
    EXPECT_EQ(EntryPiece(old->entryLine(3), 1), "four") << c.what;
  }
}

TEST(CatalogSnapshot, AFileChangedOtherwiseIsNotTakenForAFolderSectionRewrite) {
  const QList<QStringList> folders{{"A\\", "", "10", "00000001"}};
  const QList<QByteArray> entries{Entry("00000001", "one"), Entry("00000001", "two"), Entry("00000001", "three")};
  QList<QByteArray> sameLength = entries;
  sameLength[1] = Entry("00000001", "owt");
  QList<QByteArray> longer = entries;
  longer.append(Entry("00000001", "four"));
  const QByteArray plainAfter = MakeCatalog({{"B\\", "", "10", "00000001"}}, entries);
  // The header pointing past the first entry line: the section's end and
  // the header's offset disagree.
  QByteArray headerPastIt = plainAfter;
  {
    const qint64 offset = headerPastIt.indexOf("\r\n\r\n") + 5;
    headerPastIt.replace(0, kHeaderSize, EncodeCatalogHeader(offset + entries[0].size() + 2));
  }
  QByteArray unclosed = MakeCatalog({{"B\\", "", "10", "00000001"}}, {});
  unclosed.chop(2);  // no empty line closing the folder section
  struct Case {
    const char* what;
    QByteArray before, after;
  } cases[] = {
      {"an entry of the same length changed", MakeCatalog(folders, entries), MakeCatalog(folders, sameLength)},
      {"an entry added", MakeCatalog(folders, entries), MakeCatalog(folders, longer)},
      {"the header points past the section", MakeCatalog(folders, entries), headerPastIt},
      {"the section is not closed", MakeCatalog(folders, {}), unclosed},
      {"the old file's header pointed past its section", headerPastIt, plainAfter},
  };
  for (const Case& c : cases) {
    zuvtest::CoreFixture fx;
    const QString file = fx.write(QStringLiteral("Document 1.tmp"), c.before);
    const auto old = CatalogSnapshot::load(file);
    ASSERT_TRUE(old);
    const QString scratch = fx.write(QStringLiteral("scratch"), c.after);
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(scratch, file));
    EXPECT_FALSE(old->withRewrittenFolders(file)) << c.what;
  }
}

TEST(CatalogIndex, FoldersAreHandedOverBeforeTheSlicedEntryIndexIsJoined) {
  // Over 16 MB of entry lines: indexed in slices by several threads, while
  // the loading thread gets the folder section first.
  zuvtest::CoreFixture fx;
  QByteArray bytes = MakeCatalog({{"A\\", "", "10", "00000001"}, {"B\\", "", "10", "00000002"}}, {});
  const qsizetype first = bytes.size();
  const char* ends[] = {"\r\n", "\n", "\r"};
  for (int i = 0; bytes.size() < (17 << 20); ++i) {
    bytes += Entry(i % 7 ? "00000001" : "00000002", QStringLiteral("n%1").arg(i), QString::number(i)) + ends[i % 3];
    if (i % 1000 == 0) bytes += "short\r\n";  // a line too short for an entry
  }
  const QString file = fx.write(QStringLiteral("big.tmp"), bytes);
  int calls = 0;
  const auto s = CatalogSnapshot::load(file, nullptr, [&](const CatalogSnapshot& head) {
    ++calls;
    ASSERT_EQ(head.folders().size(), 2u);
    EXPECT_EQ(head.folders()[1].path, "B\\");
    EXPECT_EQ(head.entryCount(), 0u);
  });
  ASSERT_TRUE(s);
  EXPECT_EQ(calls, 1);
  QList<QByteArray> lines;
  qint64 all = 0;
  ForEachLine(bytes, first, [&](QByteArrayView l, qsizetype) {
    ++all;
    if (l.size() >= 8) lines.append(l.toByteArray());
    return true;
  });
  ASSERT_EQ(qsizetype(s->entryCount()), lines.size());
  EXPECT_EQ(s->entrySectionLines(), all);
  for (quint32 e = 0; e < s->entryCount(); ++e) {
    ASSERT_EQ(s->entryLine(e), lines[qsizetype(e)]) << e;
    ASSERT_EQ(s->entryKey(e), *FolderKeyOf(lines[qsizetype(e)].first(8))) << e;
    ASSERT_EQ(s->entrySize(e), double(e)) << e;
  }
  EXPECT_EQ(s->entriesOf(*FolderKeyOf("00000002")).size(), (s->entryCount() + 6) / 7);
}

// A line of exactly the cap is whole and one byte longer is cut, whether or
// not the end of a read falls right after the cap.
TEST(CatalogSnapshot, ALineIsCutOnlyWhenLongerThanTheCap) {
  const struct {
    qint64 extra;  // bytes over the cap
    qint64 longLines;
  } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 1}};
  for (const auto& c : cases) {
    zuvtest::CoreFixture fx;
    const QByteArray head = MakeCatalog({{"A\\", "", "10", "00000001"}}, {});
    QByteArray line = Entry("00000001", "long");
    line += QByteArray(qsizetype(kMaxLineBytes + c.extra) - line.size(), 'x');
    const QString file = fx.write(QStringLiteral("cap.tmp"), head + line + "\r\n" + Entry("00000001", "small") + "\r\n");
    const auto s = CatalogSnapshot::load(file);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->entryCount(), 2u);
    EXPECT_EQ(s->longLines(), c.longLines) << "over the cap by " << c.extra;
    EXPECT_EQ(s->entryLine(0), line.left(kMaxLineBytes)) << "over the cap by " << c.extra;
    EXPECT_EQ(s->entryLine(1), Entry("00000001", "small"));
  }
}

// --- the index made on threads ------------------------------------------------------

namespace {

// Everything a snapshot says of its entries, to compare two of them by.
struct IndexFacts {
  std::vector<qint64> positions;
  std::vector<FolderKey> keys;
  std::vector<double> sizes;
  qint64 sectionLines = 0, longLines = 0;
  bool nul = false;
  bool operator==(const IndexFacts& o) const {
    return positions == o.positions && keys == o.keys && sizes == o.sizes && sectionLines == o.sectionLines &&
           longLines == o.longLines && nul == o.nul;
  }
};

IndexFacts FactsOf(const CatalogSnapshot& s) {
  IndexFacts f;
  for (quint32 e = 0; e < s.entryCount(); ++e) {
    f.positions.push_back(s.entryPosition(e));
    f.keys.push_back(s.entryKey(e));
    f.sizes.push_back(s.entrySize(e));
  }
  f.sectionLines = s.entrySectionLines();
  f.longLines = s.longLines();
  f.nul = s.hasNulBytes();
  return f;
}

}  // namespace

// A catalog large enough to be indexed in slices on the pool's threads, with
// lines from empty to longer than a slice (and past the cap), every line end
// and NUL bytes: the index made on threads is the one made in one plain pass,
// from the file, from memory and while copying.
TEST(CatalogIndex, IndexOnThreadsEqualsThePlainPass) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> pick(0, 9999);
  QByteArray bytes = MakeCatalog({{"A\\", "", "10", "00000001"}, {"B\\", "", "10", "00000002"}}, {});
  const char* ends[] = {"\r\n", "\n", "\r"};
  int i = 0;
  while (bytes.size() < (40 << 20)) {
    const int r = pick(rng);
    if (r < 200) {
      bytes += QByteArray(r % 8, 'x');  // too short for an entry
    } else {
      bytes += Entry(r % 3 ? "00000001" : "00000002", QStringLiteral("n%1").arg(i), QString::number(r));
      if (r < 205) bytes += QByteArray(r == 200 ? (9 << 20) : (r - 200) << 20, char('a' + r % 26));
      if (r == 9999) bytes += '\0';
    }
    bytes += ends[pick(rng) % 3];
    ++i;
  }
  zuvtest::CoreFixture fx;
  const QString file = fx.write(QStringLiteral("big.zuv"), bytes);
  ThreadPool plain(0);
  ThreadPool many(8);
  many.setFixedHelpers(7);
  IndexFacts reference;
  {
    ThreadPool::Use use(plain);
    const auto s = CatalogSnapshot::load(file);
    ASSERT_TRUE(s);
    reference = FactsOf(*s);
  }
  ASSERT_GT(reference.positions.size(), 10000u);
  ThreadPool::Use use(many);
  const auto fromFile = CatalogSnapshot::load(file);
  ASSERT_TRUE(fromFile);
  EXPECT_TRUE(FactsOf(*fromFile) == reference) << "from the file";
  EXPECT_TRUE(FactsOf(*CatalogSnapshot::fromBytes(bytes)) == reference) << "from memory";
  const auto copied = CatalogSnapshot::loadWhileCopying(file, fx.path(QStringLiteral("Document 1.tmp")));
  ASSERT_TRUE(copied);
  EXPECT_TRUE(FactsOf(*copied) == reference) << "while copying";
  EXPECT_EQ(zuvtest::ReadFile(fx.path(QStringLiteral("Document 1.tmp"))), bytes);
}

// --- a rewrite that only took lines out -----------------------------------------------

namespace {

// A random folder tree (names that differ only in letter case, siblings
// sharing a prefix, IDs that two folders share) with entries of its folders
// and of IDs without a folder; in an odd file also short and empty lines and
// every line end, the last line sometimes without one.
struct RandomCatalog {
  QList<QStringList> folders;
  QByteArray entrySection;
  QList<QByteArray> entryLines;
};

RandomCatalog MakeRandomCatalog(std::mt19937& rng, bool odd, int maxEntries) {
  auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
  static const char* names[] = {"Rock", "rock", "Rockabilly", "Live", "A", "a b", "Jazz", "CD 1"};
  RandomCatalog c;
  QStringList ids;
  const int folderCount = 1 + pick(30);
  for (int i = 0; i < folderCount; ++i) {
    const QString parent = i == 0 || pick(4) == 0 ? QString() : c.folders[pick(i)][0];
    const QString id = i > 0 && pick(8) == 0 ? ids[pick(i)] : QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
    ids << id;
    c.folders.append({parent + QString::fromLatin1(names[pick(8)]) + QStringLiteral("\\"), QString(), QStringLiteral("10"), id});
  }
  const char* ends[] = {"\r\n", "\n", "\r"};
  const int entryCount = pick(maxEntries + 1);
  for (int i = 0; i < entryCount; ++i) {
    if (odd && pick(20) == 0) {
      c.entrySection += QByteArray(pick(8), 'x');  // too short for an entry, or empty
    } else {
      const QString id = pick(10) == 0 ? QStringLiteral("9999%1").arg(pick(10), 4, 10, QLatin1Char('0')) : ids[pick(ids.size())];
      const QByteArray line = Entry(id, QStringLiteral("n%1").arg(pick(50)), QString::number(pick(1000)));
      c.entryLines.append(line);
      c.entrySection += line;
    }
    if (odd && i + 1 == entryCount && pick(2) == 0) break;  // the last line without its end
    c.entrySection += odd ? ends[pick(5) < 2 ? 1 + pick(2) : 0] : "\r\n";
  }
  return c;
}

// The modification time of a file set well into the past, so that a stamp
// taken now cannot hide a second change.
void BackDate(const QString& file) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = 1000000000;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
}

// Everything the two snapshots say, entry by entry, with the order of all
// entries by name.
void ExpectSameAsRead(const CatalogSnapshot& kept, const CatalogSnapshot& read, const std::string& what) {
  // The first line that differs, not thousands.
  const QStringList a = Described(kept), b = Described(read);
  EXPECT_EQ(a.size(), b.size()) << what;
  for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) {
      ADD_FAILURE() << what << ": " << a[i].toStdString() << " instead of " << b[i].toStdString();
      break;
    }
  EXPECT_EQ(kept.stamp(), read.stamp()) << what;
  EXPECT_EQ(kept.folderSectionClosed(), read.folderSectionClosed()) << what;
  EXPECT_EQ(kept.sectionEnd(), read.sectionEnd()) << what;
  EXPECT_EQ(kept.storedEntriesOffset(), read.storedEntriesOffset()) << what;
  const auto all = read.allEntries();
  EXPECT_EQ(kept.allEntries(), all) << what;
  for (int column : {ColName, ColSize})
    EXPECT_EQ(kept.sorted(all, column, false, DefaultOptions()), read.sorted(all, column, false, DefaultOptions()))
        << what << " column " << column;
}

}  // namespace

// Random folder trees and random deletes of a sub-tree or of entries: the
// index the window gets afterwards, its entries taken over from the one it
// had, equals a plain read of the new file; in a file of CR LF lines it is
// taken over, not read. The takeover runs in stretches on the pool's
// threads: they are made a few entries long, so that these small catalogs
// are split too (one stretch in some rounds, the plain single pass).
TEST(CatalogIndex, AfterADeleteTheTakenOverIndexEqualsAPlainRead) {
  std::mt19937 rng(2026);
  auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
  const qsizetype slice = TakeoverSlice();
  const auto restore = qScopeGuard([slice] { SetTakeoverSlice(slice); });
  const qsizetype slices[] = {1, 2, 3, 7, 16, slice};
  for (int round = 0; round < 300; ++round) {
    SetTakeoverSlice(slices[pick(6)]);
    const bool odd = round % 2 == 1;
    const RandomCatalog c = MakeRandomCatalog(rng, odd, 200);
    zuvtest::CoreFixture fx;
    const QString file = fx.write(QStringLiteral("Document 1.tmp"), MakeCatalog(c.folders, {}) + c.entrySection);
    BackDate(file);
    CatalogIndex index;
    const auto old = index.get(file);
    ASSERT_TRUE(old);
    if (pick(2)) old->prepareOrder(ColName, false, DefaultOptions());
    std::string what = "round " + std::to_string(round);
    bool done = false;
    if (pick(3) > 0 && !c.folders.isEmpty()) {
      QString path = c.folders[pick(int(c.folders.size()))][0];
      if (pick(3) == 0) path = path.toUpper();
      what += " folder delete " + path.toStdString();
      done = DeleteFolder(*fx.core, file, path).done();
    } else {
      QList<QByteArray> selected;
      for (const QByteArray& line : c.entryLines)
        if (pick(4) == 0) selected.append(line);
      what += " entry delete of " + std::to_string(selected.size());
      done = DeleteEntries(*fx.core, file, selected).ok;
    }
    ASSERT_TRUE(done) << what;
    const auto kept = index.get(file);
    const auto read = CatalogSnapshot::load(file);
    ASSERT_TRUE(kept && read) << what;
    if (!odd) {
      EXPECT_TRUE(kept->entriesTakenOver()) << what;
    }
    ExpectSameAsRead(*kept, *read, what);
  }
}

// Deletes one after another on a file too large for a stamp to hide a
// change: each index is taken over from the one before.
TEST(CatalogIndex, DeletesInARowEachTakeTheIndexOver) {
  std::mt19937 rng(37);
  auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
  RandomCatalog c = MakeRandomCatalog(rng, false, 0);
  while (c.folders.size() < 20) c = MakeRandomCatalog(rng, false, 0);
  QByteArray bytes = MakeCatalog(c.folders, {});
  QList<QByteArray> lines;
  for (int i = 0; bytes.size() < (26 << 20); ++i) {
    const QByteArray line = Entry(c.folders[pick(int(c.folders.size()))][3], QStringLiteral("n%1").arg(i), QString::number(pick(1000)));
    lines.append(line);
    bytes += line + "\r\n";
  }
  zuvtest::CoreFixture fx;
  const QString file = fx.write(QStringLiteral("Document 1.tmp"), bytes);
  CatalogIndex index;
  ASSERT_TRUE(index.get(file));
  index.get(file)->prepareOrder(ColName, false, DefaultOptions());
  for (int step = 0; step < 6; ++step) {
    std::string what = "step " + std::to_string(step);
    if (step % 2 == 0) {
      // A folder without sub-folders, so that the file stays large.
      QStringList leaves;
      for (const auto& f : index.get(file)->folders()) {
        const QString path = QString::fromUtf8(f.path.toByteArray());
        bool parent = false;
        for (const auto& g : index.get(file)->folders())
          parent = parent || (g.path.size() > f.path.size() && QString::fromUtf8(g.path.toByteArray()).startsWith(path, Qt::CaseInsensitive));
        if (!parent) leaves << path;
      }
      ASSERT_FALSE(leaves.isEmpty()) << what;
      const QString path = leaves[pick(int(leaves.size()))];
      what += " folder delete " + path.toStdString();
      ASSERT_TRUE(DeleteFolder(*fx.core, file, path).done()) << what;
    } else {
      QList<QByteArray> selected;
      for (int i = 0; i < 2000; ++i) selected.append(lines[pick(int(lines.size()))]);
      what += " entry delete";
      ASSERT_TRUE(DeleteEntries(*fx.core, file, selected).ok) << what;
    }
    const auto kept = index.get(file);
    const auto read = CatalogSnapshot::load(file);
    ASSERT_TRUE(kept && read) << what;
    EXPECT_TRUE(kept->entriesTakenOver()) << what << " file size " << read->fileSize();
    EXPECT_TRUE(FactsOf(*kept) == FactsOf(*read)) << what;
    EXPECT_EQ(kept->folders().size(), read->folders().size()) << what;
    const auto all = read->allEntries();
    EXPECT_EQ(kept->sorted(all, ColName, false, DefaultOptions()), read->sorted(all, ColName, false, DefaultOptions()))
        << what;
    for (quint32 e = 0; e < read->entryCount(); e += 997) ASSERT_EQ(kept->entryLine(e), read->entryLine(e)) << what;
  }
}
