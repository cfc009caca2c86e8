// The export part's folder section: kept ("all"), cut to the folders the
// entries need and their parents ("optimize"), or replaced by one new folder
// ("new"); exact bytes on a four-entry catalog.
#include "exchange/exportpart.h"

#include "../search/searchfixture.h"
#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/linepipeline.h"
#include "files/filefaults.h"
#include "parallel/threadpool.h"
#include "text/text.h"
#include "testsupport.h"

#include <QFile>

#include <QDir>

#include <cerrno>
#include <new>
#include <random>
#include <unordered_map>

#include <gtest/gtest.h>

using namespace zuv;
using namespace zuvtest;

inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }

namespace {

const QString kDate = QStringLiteral("12/17/26");

QStringList Folder(int n) { return searchtest::Folders()[n - 1]; }

QByteArray Apply(CoreFixture& fx, const QByteArray& part, TocMode mode, bool* ok = nullptr) {
  const QString file = fx.write(QStringLiteral("PLUGINS/export.tmp"), part);
  QString why;
  const bool done = ApplyTocMode(*fx.core, file, mode, kDate, &why);
  if (ok) *ok = done;
  else EXPECT_TRUE(done) << why.toStdString();
  return ReadFile(file);
}

// The entry with its folder ID replaced.
QByteArray InFolder(const QByteArray& entry, const char* id) { return QByteArray(id) + entry.mid(8); }

TEST(TocModes, ExactBytesOnTheFourEntryCatalog) {
  using namespace searchtest;
  const QStringList exported = {QStringLiteral("Exported Entries\\"), QStringLiteral("Exported with ZUV (12/17/26)"),
                                QStringLiteral("5"), QStringLiteral("00000001")};
  struct Case {
    const char* what;
    TocMode mode;
    QList<QByteArray> entries;
    QByteArray expected;
  } cases[] = {
      {"all keeps every folder", TocMode::All, {Heavy()}, MakeCatalog(Folders(), {Heavy()})},
      {"all on an empty part", TocMode::All, {}, MakeCatalog(Folders(), {})},
      // Rock's parents CD1\ and CD1\Music\ follow it in the order of the section.
      {"optimize: a deep folder and its parents", TocMode::Optimize, {Heavy()},
       MakeCatalog({Folder(3), Folder(1), Folder(2)}, {Heavy()})},
      // CD1\Music\ does not begin CD1\Musicals\.
      {"optimize: folders in the order of their first entry", TocMode::Optimize, {Cats(), Anthem()},
       MakeCatalog({Folder(4), Folder(2), Folder(1)}, {Cats(), Anthem()})},
      {"optimize: every folder used", TocMode::Optimize, Entries(), MakeCatalog(Folders(), Entries())},
      {"optimize on an empty part", TocMode::Optimize, {}, EncodeCatalogHeader(8) + "\r\n"},
      {"new", TocMode::New, {Readme(), Anthem(), Cats()},
       MakeCatalog({exported}, {InFolder(Readme(), "00000001"), InFolder(Anthem(), "00000001"),
                                InFolder(Cats(), "00000001")})},
      {"new on an empty part", TocMode::New, {}, MakeCatalog({exported}, {})},
  };
  for (const Case& c : cases) {
    CoreFixture fx;
    EXPECT_EQ(Apply(fx, MakeCatalog(Folders(), c.entries), c.mode), c.expected) << c.what;
  }
}

// Entry lines that end in a lone LF, or not at all, come out as those that
// end in CR LF do.
TEST(TocModes, OptimizeMendsTheLineEndsOfTheEntries) {
  using namespace searchtest;
  const QByteArray plain = MakeCatalog(Folders(), {Heavy(), Cats(), Anthem()});
  const qsizetype entries = plain.indexOf(QByteArray("\r\n\r\n")) + 4;
  QByteArray odd = plain.left(entries) + plain.mid(entries).replace("\r\n", "\n");
  odd.chop(1);
  CoreFixture a, b;
  const QByteArray want = Apply(a, plain, TocMode::Optimize);
  EXPECT_EQ(Apply(b, odd, TocMode::Optimize), want);
  EXPECT_TRUE(want.endsWith(Anthem() + "\r\n"));
}

TEST(TocModes, OptimizeOnAnEmptyPartLeavesOffsetEight) {
  CoreFixture fx;
  const QByteArray out = Apply(fx, MakeCatalog(searchtest::Folders(), {}), TocMode::Optimize);
  int version = 0;
  qint64 offset = 0;
  ASSERT_TRUE(DecodeCatalogHeader(out, &version, &offset));
  EXPECT_EQ(offset, 8);
}

TEST(TocModes, AllOnlyMendsAWrongEntryOffset) {
  CoreFixture fx;
  const QByteArray right = MakeCatalog(searchtest::Folders(), searchtest::Entries());
  QByteArray wrong = right;
  wrong.replace(0, kHeaderSize, EncodeCatalogHeader(3));
  EXPECT_EQ(Apply(fx, wrong, TocMode::All), right);
}

TEST(TocModes, NewDropsLinesTooShortForAnEntryAndKeepsTheVersionByte) {
  CoreFixture fx;
  const QByteArray part = MakeCatalog(searchtest::Folders(), {searchtest::Readme()}) + "short\r\n";
  const QByteArray out = Apply(fx, part, TocMode::New);
  EXPECT_FALSE(out.contains("short"));
  EXPECT_EQ(out.at(0), part.at(0));
  EXPECT_TRUE(out.endsWith(InFolder(searchtest::Readme(), "00000001") + "\r\n"));
}

// The keep list of "optimize" on paths alone: parents by their beginning,
// without regard to case, and only where a "\" ends them.
TEST(TocModes, OptimizeKeepsParentsByPath) {
  auto F = [](const char* path, const char* id) { return FolderPathId{QLatin1String(path), QByteArray(id)}; };
  const QList<FolderPathId> music = {F("Music\\", "00000001"), F("MUSIC\\", "00000002"),
                                     F("Music\\Rock\\", "00000003"), F("Musical\\", "00000004"),
                                     F("Music\\Pop\\", "00000005")};
  const struct {
    const char* what;
    QList<QByteArray> used, keep;
  } cases[] = {
      {"both spellings of a parent", {"00000003"}, {"00000003", "00000001", "00000002"}},
      {"Music\\ does not begin Musical\\", {"00000004"}, {"00000004"}},
      {"a sibling is not a parent", {"00000005", "00000003"}, {"00000005", "00000003", "00000001", "00000002"}},
      {"an ID without a record", {"00000009"}, {"00000009"}},
      {"no entries", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderParents(music).keepList(c.used), c.keep) << c.what;
}

TEST(TocModes, OptimizeWithAnEntryOfAMissingFolderWritesNoRecordForIt) {
  CoreFixture fx;
  const QByteArray lost = InFolder(searchtest::Readme(), "00000009");
  EXPECT_EQ(Apply(fx, MakeCatalog(searchtest::Folders(), {lost, searchtest::Heavy()}), TocMode::Optimize),
            MakeCatalog({Folder(3), Folder(1), Folder(2)}, {lost, searchtest::Heavy()}));
}

TEST(TocModes, APartThatIsNoCatalogIsRefusedAndLeftAsItWas) {
  const QByteArray cut = MakeCatalog(searchtest::Folders(), {}).left(20);
  for (const QByteArray& part : {QByteArray("abc"), cut}) {
    for (TocMode mode : {TocMode::All, TocMode::Optimize, TocMode::New}) {
      CoreFixture fx;
      bool ok = true;
      EXPECT_EQ(Apply(fx, part, mode, &ok), part) << "mode " << int(mode);
      EXPECT_FALSE(ok);
    }
  }
}

TEST(ExportBackup, EveryRunStartsFromThePartAsPrepared) {
  CoreFixture fx;
  const QByteArray part = MakeCatalog(searchtest::Folders(), {searchtest::Heavy()});
  fx.write(QStringLiteral("PLUGINS/export.tmp"), part);
  ASSERT_TRUE(TakeExportBackup(*fx.core));
  ASSERT_TRUE(ApplyTocMode(*fx.core, ExportPartPath(*fx.core), TocMode::New, kDate));
  EXPECT_NE(fx.read(QStringLiteral("PLUGINS/export.tmp")), part);
  ASSERT_TRUE(RestoreExportPart(*fx.core));
  EXPECT_EQ(fx.read(QStringLiteral("PLUGINS/export.tmp")), part);
  // Without a part there is nothing to back up.
  CoreFixture empty;
  QString why;
  EXPECT_FALSE(TakeExportBackup(*empty.core, &why));
  EXPECT_FALSE(why.isEmpty());
}

}  // namespace

namespace {

// The keep list as worked out plainly: every record's path compared as a
// prefix of every used folder's path, one by one.
QList<QByteArray> PlainKeepList(const QList<FolderPathId>& folders, const QList<QByteArray>& used) {
  QList<QByteArray> keep;
  const auto add = [&](const QByteArray& id) {
    if (!keep.contains(id)) keep.append(id);
  };
  for (const QByteArray& id : used) add(id);
  const QList<QByteArray> firstRound = keep;
  qsizetype limit = folders.size();
  for (qsizetype i = 0; i < folders.size(); ++i)
    if (folders[i].path.trimmed().isEmpty()) {
      limit = i;
      break;
    }
  QStringList folded;
  for (const FolderPathId& f : folders) folded.append(f.path.toCaseFolded());
  for (const QByteArray& id : firstRound) {
    qsizetype own = -1;
    for (qsizetype i = 0; i < folders.size() && own < 0; ++i)
      if (folders[i].id == id) own = i;
    if (own < 0) continue;
    const QString& path = folded[own];
    for (qsizetype r = 0; r < limit; ++r) {
      const QString& p = folded[r];
      // A record begins the path where the path has a "\" after it, or ends
      // there, or the record's own path lacks its closing "\".
      if (path.startsWith(p) && (p.size() == path.size() || path[p.size() - 1] == u'\\' || !p.endsWith(u'\\')))
        add(folders[r].id);
    }
  }
  return keep;
}

}  // namespace

// Random folder sections: paths of several levels in any letter case, the
// same path or ID on several records, records without their closing "\",
// a blank path that ends the parent search, IDs without a record, and
// non-ASCII names. The table-driven keep list is the plain one.
TEST(TocModes, KeepListEqualsThePlainPrefixSearch) {
  std::mt19937 rng(31);
  const QStringList names = {"Disc", "disc", "Music", "MUSIC", QString::fromUtf8("Ärger"), QString::fromUtf8("ärger"), "A", "a b"};
  for (int round = 0; round < 300; ++round) {
    QList<FolderPathId> folders;
    const int n = 1 + int(rng() % 40);
    for (int i = 0; i < n; ++i) {
      QString path;
      const int depth = int(rng() % 4);
      for (int d = 0; d <= depth; ++d) path += names[rng() % names.size()] + "\\";
      if (rng() % 10 == 0) path.chop(1);           // without its closing "\"
      if (rng() % 40 == 0) path = QStringLiteral("  ");  // blank
      folders.append({path, QByteArray::number(int(rng() % (n + 2))).rightJustified(8, '0')});
    }
    QList<QByteArray> used;
    for (int k = int(rng() % 10); k >= 0; --k)
      used.append(rng() % 6 ? folders[qsizetype(rng() % n)].id : QByteArray("<\?\?\?>"));
    const QList<QByteArray> want = PlainKeepList(folders, used);
    ASSERT_EQ(FolderParents(folders).keepList(used), want) << "round " << round;
    // The records for them: the first with each kept ID that has one.
    const FolderParents parents(folders);
    std::vector<qsizetype> records;
    for (const QByteArray& id : want)
      for (qsizetype i = 0; i < folders.size(); ++i)
        if (folders[i].id == id) {
          records.push_back(i);
          break;
        }
    ASSERT_EQ(parents.keptRecords(used), records) << "round " << round;
  }
}

namespace {

// The lines of data from 'from' on by the catalog rules: CR LF, a lone LF
// and a lone CR end a line; a final line end starts no empty line.
QList<QByteArray> PlainLines(const QByteArray& data, qsizetype from) {
  QList<QByteArray> lines;
  qsizetype p = from;
  while (p < data.size()) {
    qsizetype e = p;
    while (e < data.size() && data[e] != '\r' && data[e] != '\n') ++e;
    lines.append(data.mid(p, e - p));
    p = e + (e + 1 < data.size() && data[e] == '\r' && data[e + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

// What a TOC mode makes of a part, worked out plainly: every line split one
// by one, the used folders listed in entry order, their parents found by
// comparing every path.
QByteArray PlainTocMode(const QByteArray& part, TocMode mode) {
  const QList<QByteArray> lines = PlainLines(part, kHeaderSize);
  QList<QList<QByteArray>> records;
  qsizetype i = 0;
  while (i < lines.size() && !lines[i].isEmpty()) {
    records.append(lines.mid(i, 3));
    i += 3;
  }
  const QList<QByteArray> entries = lines.mid(std::min(i + 1, lines.size()));
  QByteArray out;
  if (mode == TocMode::New) {
    QByteArray body = QByteArray(kExportedEntriesPath) + "\r\n" +
                      EncodeLine(ExportedEntriesDescription(kDate)) + char(kFolderIconBase + 5) + "\r\n" +
                      kExportedEntriesId + "\r\n\r\n";
    out = EncodeCatalogHeader(kHeaderSize + body.size() + 1, static_cast<unsigned char>(part[0])) + body;
    for (const QByteArray& e : entries)
      if (e.size() >= 8) out += kExportedEntriesId + e.mid(8) + "\r\n";
    return out;
  }
  QList<QByteArray> used;
  QSet<QByteArray> seen;
  for (const QByteArray& e : entries)
    if (e.size() >= 8 && !seen.contains(e.left(8))) {
      seen.insert(e.left(8));
      used.append(e.left(8));
    }
  QList<FolderPathId> folders;
  for (const QList<QByteArray>& r : records) folders.append({DecodeLine(r[0]), r[2]});
  QByteArray body;
  for (const QByteArray& id : PlainKeepList(folders, used))
    for (const QList<QByteArray>& r : records)
      if (r[2] == id) {
        body += r[0] + "\r\n" + r[1] + "\r\n" + r[2] + "\r\n";
        break;
      }
  body += "\r\n";
  out = EncodeCatalogHeader(kHeaderSize + body.size() + 1) + body;
  for (const QByteArray& e : entries) out += e + "\r\n";
  return out;
}

// A random part: folder paths of several levels in any letter case, some
// not UTF-8 or not ASCII, without their closing "\", blank, or with an ID
// another record has; entries in runs of one folder (some of a folder
// without a record), lines too short for an entry or longer than a block,
// and line ends of every kind, the last line perhaps without one.
QByteArray RandomPart(std::mt19937& rng, int folderCount, int entryCount) {
  const QList<QByteArray> names = {"Disc", "disc", "Music", "MUSIC", "\xc3\x84rger", "\xc3\xa4rger",
                                   "Caf\xe9", "A", "a b", "Video"};
  QByteArray body;
  QList<QByteArray> ids;
  for (int i = 0; i < folderCount; ++i) {
    QByteArray path;
    const int depth = int(rng() % 4);
    for (int d = 0; d <= depth; ++d) path += names[int(rng() % names.size())] + "\\";
    if (rng() % 10 == 0) path.chop(1);
    if (rng() % 500 == 0) path = "  ";
    QByteArray id = QByteArray::number(int(rng() % (folderCount + 20))).rightJustified(8, '0');
    if (rng() % 50 == 0) id = "123";
    ids.append(id);
    body += path + "\r\n" + "Disc " + QByteArray::number(i) + char(kFolderIconBase + 1) + "\r\n" + id + "\r\n";
  }
  body += "\r\n";
  QByteArray out = EncodeCatalogHeader(kHeaderSize + body.size() + 1, 1 + int(rng() % 3)) + body;
  const char* ends[] = {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\n", "\r"};
  for (int n = 0; n < entryCount;) {
    const QByteArray id = ids.isEmpty() || rng() % 20 == 0 ? QByteArray("99999999") : ids[int(rng() % ids.size())];
    // Short runs in a big part: many folders in use.
    for (int run = 1 + int(rng() % (entryCount > 1000 ? 3 : 30)); run > 0 && n < entryCount; --run, ++n) {
      QByteArray line = rng() % 100 == 0 ? QByteArray("short").left(int(rng() % 6))
                                         : id + kFieldSeparator + "file " + QByteArray::number(n) + kFieldSeparator +
                                               QByteArray(rng() % 150 ? int(rng() % 200) : 4000, 'x');
      out += line + (n + 1 == entryCount && rng() % 2 ? "" : ends[rng() % 8]);
    }
  }
  return out;
}

}  // namespace

// "optimize" and "new" read the entries in blocks on the pool's threads (and
// index and look up the folders there): on random parts, over many small
// blocks, with and without helpers, they write what a plain pass does.
TEST(TocModes, OptimizeAndNewOnRandomPartsEqualAPlainPass) {
  std::mt19937 rng(57);
  const ScopedLineBlockSize small(1500);
  const struct {
    int folders, entries, rounds;
  } shapes[] = {{0, 0, 1}, {0, 40, 2}, {5, 1, 3}, {40, 300, 6}, {2600, 3000, 2}};
  for (const auto& shape : shapes)
    for (int round = 0; round < shape.rounds; ++round) {
      const QByteArray part = RandomPart(rng, shape.folders, shape.entries);
      for (TocMode mode : {TocMode::Optimize, TocMode::New}) {
        const QByteArray want = PlainTocMode(part, mode);
        for (int helpers : {0, 3}) {
          ThreadPool pool(helpers);
          pool.setFixedHelpers(helpers);
          const ThreadPool::Use use(pool);
          CoreFixture fx;
          ASSERT_EQ(Apply(fx, part, mode), want)
              << shape.folders << " folders, " << shape.entries << " entries, round " << round << ", mode "
              << int(mode) << ", helpers " << helpers;
        }
      }
    }
}

// Whatever fails while the entries are read and written, on a worker or on
// the calling thread, the caller learns it, the part stays as it was, no
// scratch file is left, and no task of the run goes on.
TEST(TocModes, AFailureWhileTheEntriesAreReadOrWrittenLeavesThePartAsItWas) {
  std::mt19937 rng(5);
  const QByteArray part = RandomPart(rng, 300, 3000);
  const ScopedLineBlockSize small(1500);
  static std::atomic<int> count{0};
  const struct {
    const char* what;
    void (*arm)();
    bool throws;  // else: false with a reason
  } cases[] = {
      {"memory runs out for a reader's block",
       [] {
         SetPipelineFaultHook([](PipelineStep step, qint64) {
           if (step == PipelineStep::ReaderGrows && ++count >= 6) throw std::bad_alloc();
         });
       },
       true},
      {"the disk is full",
       [] {
         SetFileFaultHook([](FileStep step, const QString&) { return step == FileStep::Write && ++count >= 3 ? ENOSPC : 0; });
       },
       false},
  };
  for (const auto& c : cases)
    for (TocMode mode : {TocMode::Optimize, TocMode::New}) {
      ThreadPool pool(4);
      pool.setFixedHelpers(3);
      const ThreadPool::Use use(pool);
      CoreFixture fx;
      const QString file = fx.write(QStringLiteral("PLUGINS/export.tmp"), part);
      const QStringList before = QDir(fx.dir.path()).entryList(QDir::Files) + QDir(fx.path("PLUGINS")).entryList(QDir::Files);
      count = 0;
      c.arm();
      QString why;
      bool ok = true, threw = false;
      try {
        ok = ApplyTocMode(*fx.core, file, mode, kDate, &why);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      SetPipelineFaultHook(nullptr);
      SetFileFaultHook(nullptr);
      const std::string what = std::string(c.what) + ", mode " + std::to_string(int(mode));
      EXPECT_EQ(threw, c.throws) << what;
      if (!c.throws) {
        EXPECT_FALSE(ok) << what;
        EXPECT_TRUE(why.contains(QStringLiteral("No space left"))) << what << ": " << why.toStdString();
      }
      EXPECT_EQ(ReadFile(file), part) << what;
      EXPECT_EQ(QDir(fx.dir.path()).entryList(QDir::Files) + QDir(fx.path("PLUGINS")).entryList(QDir::Files), before)
          << what;
      EXPECT_EQ(ReadPipelineGauge().tasksRunning, 0) << what;
    }
}
