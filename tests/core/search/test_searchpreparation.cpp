// What the search and the export read: the working file itself for the whole
// catalog (the same rows as a byte copy would give, the file as it is when
// the search runs, never a file replaced halfway through the run),
// searcht.tmp and searchf.tmp limited to a folder, PLUGINS\export.tmp, and
// no limited copy again when the working file has not changed since the
// last one.
#include "search/criteria.h"
#include "search/resultexport.h"
#include "search/searchengine.h"
#include "search/searchresult.h"
#include "search/searchpreparation.h"

#include "catalog/catalogheader.h"
#include "program/core.h"
#include "testsupport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zuv;
using namespace zuvtest;

namespace {

QByteArray E(const char* id, const char* name) { return MakeEntry(QString::fromLatin1(id), {name, "1"}); }

class SearchPreparationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folders = {{"CD1\\", "", "0", "00000001"},
               {"CD1\\Music\\", "", "0", "00000002"},
               {"cd1\\music\\Rock\\", "", "0", "00000003"},
               {"CD1\\Musicals\\", "", "0", "00000004"},
               {"Other\\", "", "0", "00000005"}};
    QByteArray body = MakeCatalog(folders, {E("00000001", "top"), E("00000002", "own")});
    body += "1234567\r\n";  // too short for an entry
    body += E("00000003", "below") + "\r\n" + E("00000004", "sibling") + "\r\n" + E("00000099", "orphan") + "\r\n" +
            E("00000002", "own2") + "\r\n";
    working = fx.write("Document 1.tmp", body);
    Age(working);
    folder = PreparationFolder{true, true, QStringLiteral("CD1\\Music"), QStringLiteral("00000002")};
  }
  // An older modification time: a file written just now cannot be told
  // from one written again within the clock's resolution.
  static void Age(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
  }
  bool Init() {
    return PrepareSearchFiles(*fx.core, working, folder, [this](const QString& e) {
      events << e;
      // The limited copies hold header and folder section at this moment.
      treeAtEvent = fx.read("searcht.tmp");
    });
  }

  CoreFixture fx;
  QList<QStringList> folders;
  QString working;
  PreparationFolder folder;
  QStringList events;
  QByteArray treeAtEvent;
};

TEST_F(SearchPreparationTest, WholeCatalogOnly) {
  fx.write("searchr.tmp", "a copy of an earlier run");
  fx.write("searcht.tmp", "old");
  fx.write("searchf.tmp", "old");
  ASSERT_TRUE(Init());
  // No copy of the whole catalog: the search reads the working file.
  EXPECT_EQ(SearchSourceFile(*fx.core, SearchSource::EntireCatalog), working);
  EXPECT_FALSE(QFileInfo::exists(fx.path("searchr.tmp")));
  EXPECT_FALSE(QFileInfo::exists(fx.path("searcht.tmp")));
  EXPECT_FALSE(QFileInfo::exists(fx.path("searchf.tmp")));
  EXPECT_TRUE(events.isEmpty());
  EXPECT_FALSE(fx.window.changedFlag);
}

// The rows, the folder column and sresult.tmp of a run.
struct SearchRun {
  QStringList rows;
  QByteArray resultFile;
  bool operator==(const SearchRun& o) const { return rows == o.rows && resultFile == o.resultFile; }
};
SearchRun Search(CoreFixture& fx, const SearchCriteria& c) {
  SearchEngine engine(*fx.core);
  SearchResult r;
  SearchRun out;
  if (!engine.NewSearchResult(c, SearchSource::EntireCatalog, r)) return out;
  for (quint32 e = 0; e < r.count(); ++e) out.rows << QString::fromUtf8(r.line(e).toByteArray()) + u'|' + r.folderText(e);
  out.resultFile = fx.read("sresult.tmp");
  return out;
}

// The working file read in place gives what the byte copy searchr.tmp gave.
TEST_F(SearchPreparationTest, WholeCatalogSearchInTheWorkingFileMatchesTheCopy) {
  const SearchCriteria cases[] = {
      {0, SearchOperator::Contains, WordMode::ExactPhrase, false, "OWN"},
      {0, SearchOperator::Contains, WordMode::AnyWords, false, "below sibling"},
      {1, SearchOperator::Is, WordMode::ExactPhrase, true, "top"},
      {0, SearchOperator::DoesNotContain, WordMode::ExactPhrase, false, "own"},
      {0, SearchOperator::Contains, WordMode::ExactPhrase, false, "nowhere"},
  };
  for (const SearchCriteria& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    fx.core->part<SearchCopyState>().wholeCatalog.clear();
    fx.write("searchr.tmp", ReadFile(working));
    const SearchRun copied = Search(fx, c);
    ASSERT_TRUE(Init());
    ASSERT_EQ(SearchSourceFile(*fx.core, SearchSource::EntireCatalog), working);
    const SearchRun direct = Search(fx, c);
    EXPECT_EQ(direct.rows, copied.rows);
    EXPECT_EQ(direct.resultFile, copied.resultFile);
  }
}

// The search reads the working file as it is when it runs, also after a
// change that no preparation followed.
TEST_F(SearchPreparationTest, WholeCatalogSearchSeesTheWorkingFileAsItIsNow) {
  ASSERT_TRUE(Init());
  const SearchCriteria c{0, SearchOperator::Contains, WordMode::ExactPhrase, false, "fresh"};
  EXPECT_TRUE(Search(fx, c).rows.isEmpty());
  QFile f(working);
  ASSERT_TRUE(f.open(QIODevice::Append));
  f.write(E("00000005", "fresh") + "\r\n");
  f.close();
  const SearchRun after = Search(fx, c);
  ASSERT_EQ(after.rows.size(), 1);
  EXPECT_TRUE(after.rows[0].endsWith("|Other\\"));
}

// A working file replaced while the search reads it (an add-on rewriting
// the catalog) is read again: the rows and sresult.tmp come from one file,
// never from the header of one and the entries of the other.
TEST_F(SearchPreparationTest, WorkingFileReplacedDuringTheSearchIsReadAgain) {
  ASSERT_TRUE(Init());
  // The replacement has other folders under the same IDs and other entries.
  const QList<QStringList> renamed = {{"New\\", "", "0", "00000002"}, {"Else\\", "", "0", "00000005"}};
  const QByteArray replacement =
      MakeCatalog(renamed, {E("00000002", "own new"), E("00000005", "own else"), E("00000002", "other")});
  bool replaced = false;
  fx.core->statusHook = [&](const QString& text) {
    // The header is read; the entries come next.
    if (replaced || text != QLatin1String("Search In Progress...")) return;
    replaced = true;
    const QString next = fx.write("replacement.tmp", replacement);
    ASSERT_TRUE(QFile::remove(working));
    ASSERT_TRUE(QFile::rename(next, working));
  };
  const SearchCriteria c{0, SearchOperator::Contains, WordMode::ExactPhrase, false, "own"};
  const SearchRun during = Search(fx, c);
  ASSERT_TRUE(replaced);
  fx.core->statusHook = nullptr;
  EXPECT_EQ(during, Search(fx, c));
  EXPECT_EQ(during.rows, (QStringList{QString::fromLatin1(E("00000002", "own new")) + "|New\\",
                                      QString::fromLatin1(E("00000005", "own else")) + "|Else\\"}));
}

TEST_F(SearchPreparationTest, LimitedCopies) {
  fx.core->SearchSplitMode = true;
  ASSERT_TRUE(Init());
  const QByteArray head = MakeCatalog(folders, {});
  EXPECT_EQ(fx.read("searcht.tmp"), MakeCatalog(folders, {E("00000002", "own"), E("00000003", "below"),
                                                          E("00000002", "own2")}));
  EXPECT_EQ(fx.read("searchf.tmp"), MakeCatalog(folders, {E("00000002", "own"), E("00000002", "own2")}));
  EXPECT_EQ(events, QStringList{"ZUVREFRESHS"});
  EXPECT_EQ(treeAtEvent, head);
  // Writing the copies does not mark the document as changed.
  EXPECT_FALSE(fx.window.changedFlag);

  // From the menu the split mode is off again: the limited copies go.
  fx.core->SearchSplitMode = false;
  ASSERT_TRUE(Init());
  EXPECT_FALSE(QFileInfo::exists(fx.path("searcht.tmp")));
  EXPECT_FALSE(QFileInfo::exists(fx.path("searchf.tmp")));
}

TEST_F(SearchPreparationTest, EmptyTreeOrNoSelection) {
  fx.core->SearchSplitMode = true;
  for (const PreparationFolder& f : {PreparationFolder{}, PreparationFolder{true, false, {}, {}}}) {
    folder = f;
    ASSERT_TRUE(Init());
    EXPECT_EQ(fx.read("searcht.tmp"), MakeCatalog(folders, {}));
    EXPECT_EQ(fx.read("searchf.tmp"), MakeCatalog(folders, {}));
  }
}

// Whether the file at a path is still the one a handle holds open (the open
// handle keeps its inode from being used again by a new copy).
bool SameFile(const QFile& held, const QString& path) {
  struct stat a {}, b {};
  return ::fstat(held.handle(), &a) == 0 && ::stat(QFile::encodeName(path).constData(), &b) == 0 &&
         a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

TEST_F(SearchPreparationTest, UnchangedWorkingFileCostsNoCopy) {
  fx.core->SearchSplitMode = true;
  ASSERT_TRUE(Init());
  QFile tree(fx.path("searcht.tmp"));
  ASSERT_TRUE(tree.open(QIODevice::ReadOnly));
  ASSERT_TRUE(Init());
  EXPECT_TRUE(SameFile(tree, fx.path("searcht.tmp")));
  EXPECT_EQ(events.size(), 2);

  // Another folder: the limited copies are made again.
  folder = PreparationFolder{true, true, QStringLiteral("Other"), QStringLiteral("00000005")};
  ASSERT_TRUE(Init());
  EXPECT_FALSE(SameFile(tree, fx.path("searcht.tmp")));
  EXPECT_EQ(fx.read("searcht.tmp"), MakeCatalog(folders, {}));
  EXPECT_EQ(fx.read("searchf.tmp"), MakeCatalog(folders, {}));

  // A changed working file is copied again.
  QFile f(working);
  ASSERT_TRUE(f.open(QIODevice::Append));
  f.write(E("00000005", "new") + "\r\n");
  f.close();
  Age(working);
  ASSERT_TRUE(Init());
  EXPECT_EQ(fx.read("searcht.tmp"), MakeCatalog(folders, {E("00000005", "new")}));

  // So is a copy that someone else changed.
  fx.write("searchf.tmp", "changed");
  ASSERT_TRUE(Init());
  EXPECT_EQ(fx.read("searchf.tmp"), MakeCatalog(folders, {E("00000005", "new")}));
}

TEST_F(SearchPreparationTest, ExportCopies) {
  ASSERT_TRUE(ExportInit(*fx.core, working, folder, {}));
  EXPECT_EQ(fx.read("searchf.tmp"), MakeCatalog(folders, {E("00000002", "own"), E("00000002", "own2")}));
  ASSERT_TRUE(CopyToExportFile(*fx.core, fx.path("searcht.tmp")));
  EXPECT_EQ(fx.read("PLUGINS/export.tmp"), fx.read("searcht.tmp"));
  ASSERT_TRUE(CopyToExportFile(*fx.core, working));
  EXPECT_EQ(fx.read("PLUGINS/export.tmp"), ReadFile(working));
  EXPECT_FALSE(fx.window.changedFlag);
}

TEST_F(SearchPreparationTest, UnreadableWorkingFileIsReported) {
  fx.write("searchr.tmp", "kept");
  EXPECT_FALSE(PrepareSearchFiles(*fx.core, fx.path("missing.tmp"), folder, {}));
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.read("searchr.tmp"), "kept");
  EXPECT_EQ(SearchSourceFile(*fx.core, SearchSource::EntireCatalog), fx.path("searchr.tmp"));
}

TEST_F(SearchPreparationTest, ResultExportNeedsSevenBytes) {
  EXPECT_FALSE(PrepareResultExport(*fx.core));  // no result: an empty file is made
  EXPECT_TRUE(QFileInfo::exists(fx.path("sresult.tmp")));
  fx.write("sresult.tmp", NewCatalogBytes().left(6));
  EXPECT_FALSE(PrepareResultExport(*fx.core));
  fx.write("sresult.tmp", NewCatalogBytes());
  EXPECT_TRUE(PrepareResultExport(*fx.core));
  EXPECT_EQ(fx.read("PLUGINS/export.tmp"), NewCatalogBytes());
  ClearSearchResult(*fx.core);
  EXPECT_FALSE(QFileInfo::exists(fx.path("sresult.tmp")));
}

}  // namespace
