// Entries in the order of a column's display texts: case folded, ties in
// file order, the same whether a part or the whole is sorted, and the same
// order from slices sorted on the pool's threads and merged as from one
// plain sort on the calling thread.
#include "catalog/entrysort.h"

#include "catalog/catalogindex.h"
#include "catalog/entrydisplay.h"
#include "parallel/threadpool.h"
#include "settings/options.h"

#include "testsupport.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

using namespace zuv;
using zuvtest::MakeCatalog;
using zuvtest::MakeEntry;

namespace {

QByteArray Entry(const QString& id, const QString& name, const QString& size = QString(),
                 const QString& path = QStringLiteral("/m")) {
  return MakeEntry(id, {name, size, path});
}

std::vector<QString> Names(const CatalogSnapshot& s, const std::vector<quint32>& entries) {
  std::vector<QString> out;
  for (quint32 e : entries) out.push_back(QString::fromUtf8(EntryPiece(s.entryLine(e), 1)));
  return out;
}

// Sorts of many entries run in slices on seven helpers, whatever the load.
class EntrySort : public ::testing::Test {
 protected:
  void SetUp() override { pool.setFixedHelpers(7); }
  ThreadPool pool{8};
  ThreadPool::Use use{pool};
};

}  // namespace

TEST_F(EntrySort, SortsByDisplayTextWithoutRegardToCaseAndKeepsFileOrderForTies) {
  const auto s = CatalogSnapshot::fromBytes(MakeCatalog(
      {{"A\\", "", "10", "00000001"}},
      {Entry("00000001", "beta", "20"), Entry("00000001", "Alpha", "3"), Entry("00000001", "alpha", "100"),
       Entry("00000001", "gamma", ""), Entry("00000001", "ALPHA", "3")}));
  const auto all = s->allEntries();
  const Options o;
  EXPECT_EQ(Names(*s, s->sorted(all, ColName, false, o)),
            (std::vector<QString>{"Alpha", "alpha", "ALPHA", "beta", "gamma"}));
  EXPECT_EQ(Names(*s, s->sorted(all, ColName, true, o)),
            (std::vector<QString>{"gamma", "beta", "Alpha", "alpha", "ALPHA"}));
  // Sizes sort by their zero-padded text, that is by number.
  EXPECT_EQ(Names(*s, s->sorted(all, ColSize, false, o)),
            (std::vector<QString>{"gamma", "Alpha", "ALPHA", "beta", "alpha"}));
}

TEST_F(EntrySort, SortingAPartGivesTheSameOrderAsSortingTheWhole) {
  QList<QByteArray> entries;
  for (int i = 0; i < 300; ++i)
    entries.append(MakeEntry(QStringLiteral("%1").arg(i % 3, 8, 10, QChar('0')),
                             {QStringLiteral("n%1").arg((i * 37) % 101), QString::number((i * 53) % 97), "/p", "", i % 2 ? "1" : "0"}));
  const auto s = CatalogSnapshot::fromBytes(MakeCatalog({}, entries));
  const Options o;
  std::vector<quint32> most;  // large enough for the kept order of all entries
  std::vector<quint32> few;   // small enough for a direct sort
  for (quint32 e = 0; e < s->entryCount(); ++e) {
    if (e % 3) most.push_back(e);
    if (e % 30 == 0) few.push_back(e);
  }
  for (int column : {int(ColName), int(ColSize), int(ColReadOnly)}) {
    for (bool desc : {false, true}) {
      const auto viaFull = s->sorted(most, column, desc, o);
      std::vector<quint32> direct;
      for (quint32 e : s->sorted(s->allEntries(), column, desc, o))
        if (e % 3) direct.push_back(e);
      EXPECT_EQ(viaFull, direct) << column << desc;
      const auto small = s->sorted(few, column, desc, o);
      std::vector<quint32> expect;
      for (quint32 e : s->sorted(s->allEntries(), column, desc, o))
        if (e % 30 == 0) expect.push_back(e);
      EXPECT_EQ(small, expect) << column << desc;
    }
  }
}

TEST_F(EntrySort, SortOrderFollowsTheShownTextsOfEveryColumn) {
  // Values whose shown text differs from the stored one, with case variants
  // and ties; the order must be that of the shown texts, case folded.
  const char* names[] = {"b.MP3", "a.txt", "C.mp3", "noext", "x.JPG", "y.jpg", "z.", "Q.Mp3"};
  const char* types[] = {"", "unknown", "Audio: Album", "Document: Text", "", "Weird", "", "unknown"};
  const char* tracks[] = {"7", "0", "", "12", "007", "x", "3", "7"};
  QList<QByteArray> entries;
  for (int i = 0; i < 40; ++i) {
    QStringList f(kEntryFieldCount, QString());
    f[ColName] = QString::fromLatin1(names[i % 8]);
    f[ColSize] = QString::number((i * 7919) % 1000);
    f[ColReadOnly] = i % 3 ? "1" : "0";
    f[ColContentType] = QString::fromLatin1(types[(i / 2) % 8]);
    f[ColTrack] = QString::fromLatin1(tracks[(i / 3) % 8]);
    f[ColYear] = i % 4 ? QString::number(1990 + i % 5) : QStringLiteral("0");
    f[ColLength] = i % 2 ? "0" : "3:10";
    f[ColMode] = i % 5 ? QString() : QStringLiteral("Stereo");
    entries.append(MakeEntry(QStringLiteral("00000001"), f));
  }
  const auto s = CatalogSnapshot::fromBytes(MakeCatalog({}, entries));
  const Options o;
  for (int column = 0; column < kEntryFieldCount; ++column) {
    std::vector<quint32> expect = s->allEntries();
    std::stable_sort(expect.begin(), expect.end(), [&](quint32 a, quint32 b) {
      return DisplayEntry(s->entryLine(a), o).text[size_t(column)].toCaseFolded().toUtf8() <
             DisplayEntry(s->entryLine(b), o).text[size_t(column)].toCaseFolded().toUtf8();
    });
    EXPECT_EQ(s->sorted(s->allEntries(), column, false, o), expect) << "column " << column;
  }
}

TEST_F(EntrySort, LargeSortsInSlicesGiveTheOneOrder) {
  // Enough entries to be read and sorted in slices and merged; many equal
  // names, so the file order of ties must survive the merge.
  QByteArray bytes = MakeCatalog({{"A\\", "", "10", "00000001"}}, {});
  const int count = 250000;
  bytes.reserve(bytes.size() + count * 32);
  std::vector<QByteArray> names;
  names.reserve(count);
  for (int i = 0; i < count; ++i) {
    const QByteArray name = (i % 3 ? "Name" : "name") + QByteArray::number((qint64(i) * 7919) % 1000);
    names.push_back(name.toLower());
    bytes += "00000001\x01" + name + "\x01" + QByteArray::number((qint64(i) * 104729) % 100000) + "\r\n";
  }
  const auto s = CatalogSnapshot::fromBytes(bytes);
  ASSERT_EQ(s->entryCount(), quint32(count));
  const Options o;
  for (bool desc : {false, true}) {
    std::vector<quint32> expect = s->allEntries();
    std::stable_sort(expect.begin(), expect.end(), [&](quint32 a, quint32 b) {
      return desc ? names[b] < names[a] : names[a] < names[b];
    });
    EXPECT_EQ(s->sorted(s->allEntries(), ColName, desc, o), expect) << desc;
  }
}

TEST_F(EntrySort, NameOrderHoldsForSharedBeginningsLengthsAndLineEnds) {
  // Names that agree in their first 8 or 16 bytes and differ after, lengths
  // either side of 16, case variants past byte 16, non-ASCII letters, empty
  // names, lines without further fields and every line end: the order is that
  // of the case-folded texts with file order for ties, in a small catalog and
  // in one large enough to be sorted in slices and merged.
  const QStringList names = {
      "install11.exe",         "INSTALL1.exe",          "install1",              "abcdefghijklmnop",
      "abcdefghijklmnopq",     "ABCDEFGHIJKLMNOP",      "abcdefghijklmno",       "abcdefghijklmnopqrstuvwxyz.TXT",
      "abcdefghijklmnopqrstuvwxyz.txt", "abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopQRSTUV", "",
      QString::fromUtf8("Äpfel und Birnen.mp3"), QString::fromUtf8("äpfel"), QString::fromUtf8("Ärger"),
      QString::fromUtf8("ÉCOLE-DES-BEAUX-ARTS-2001.jpg"), QString::fromUtf8("école-des-beaux-arts-2001.JPG"),
      "zeta", "Zeta", "a", "A", "0", "~tilde", "IMG_1010.jpg", "img_101.jpg", "IMG_10100000000000.jpg",
  };
  const char* ends[] = {"\r\n", "\n", "\r"};
  for (const int count : {int(names.size()) * 3, 210000}) {
    QByteArray bytes = MakeCatalog({{"A\\", "", "10", "00000001"}}, {});
    std::vector<QByteArray> folded;
    folded.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
      const QString& name = names[(i * 7) % names.size()];
      folded.push_back(name.toCaseFolded().toUtf8());
      bytes += "00000001\x01" + name.toUtf8();
      if (i % 4) bytes += "\x01" + QByteArray::number(i) + "\x01/p";  // else the name ends the line
      bytes += ends[i % 3];
    }
    const auto s = CatalogSnapshot::fromBytes(bytes);
    ASSERT_EQ(s->entryCount(), quint32(count));
    const Options o;
    for (bool desc : {false, true}) {
      std::vector<quint32> expect = s->allEntries();
      std::stable_sort(expect.begin(), expect.end(), [&](quint32 a, quint32 b) {
        return desc ? folded[b] < folded[a] : folded[a] < folded[b];
      });
      EXPECT_EQ(s->sorted(s->allEntries(), ColName, desc, o), expect) << count << " " << desc;
    }
  }
}

// Random entries of every column, sorted on threads in slices and merged,
// and in one plain sort on the calling thread: the same order, for the whole
// and for a part, in both directions; an abort gives nothing.
TEST_F(EntrySort, SlicedSortOnThreadsEqualsThePlainSort) {
  std::mt19937 rng(4711);
  std::uniform_int_distribution<int> pick(0, 9999);
  const QStringList words = {"alpha", "Alpha", "ÄRGER", "ärger", "beta", "", "Zeta", "zeta",
                             "abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPqrst", "0", "10", "9"};
  QByteArray bytes = MakeCatalog({{"A\\", "", "10", "00000001"}}, {});
  const int count = 220000;
  for (int i = 0; i < count; ++i) {
    QStringList f(kEntryFieldCount, QString());
    for (int c = 0; c < kEntryFieldCount; c += 1 + pick(rng) % 3)
      f[c] = words[pick(rng) % words.size()] + (pick(rng) % 4 ? QString() : QString::number(pick(rng)));
    f[ColSize] = QString::number(pick(rng));
    bytes += MakeEntry(QStringLiteral("00000001"), f) + (pick(rng) % 10 ? "\r\n" : "\n");
  }
  const auto s = CatalogSnapshot::fromBytes(bytes);
  ASSERT_EQ(s->entryCount(), quint32(count));
  std::vector<quint32> part;  // still enough to be sorted in slices
  for (quint32 e = 0; e < s->entryCount(); ++e)
    if (pick(rng) % 12) part.push_back(e);
  ASSERT_GE(part.size(), 200000u);
  const std::vector<quint32> all = s->allEntries();
  const Options o;
  ThreadPool plain(0);
  for (int column : {int(ColName), int(ColSize), int(ColContentType), 15}) {
    for (bool desc : {false, true}) {
      for (const std::vector<quint32>* entries : {&all, static_cast<const std::vector<quint32>*>(&part)}) {
        const std::vector<quint32> threaded = SortEntries(*s, *entries, column, desc, o);
        std::vector<quint32> alone;
        {
          ThreadPool::Use one(plain);
          alone = SortEntries(*s, *entries, column, desc, o);
        }
        ASSERT_EQ(threaded, alone) << "column " << column << " descending " << desc;
      }
    }
  }
  AbortFlag abort;
  abort.raise();
  EXPECT_TRUE(SortEntries(*s, s->allEntries(), ColName, false, o, &abort).empty());
}
