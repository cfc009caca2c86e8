// The catalog copies the search and the export read: searchr.tmp as a byte
// copy, searcht.tmp and searchf.tmp limited to a folder, PLUGINS\export.tmp,
// and no copy when the working file has not changed since the last one.
#include "search/searchengine.h"
#include "search/searchpreparation.h"

#include "catalog/catalog.h"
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
    return SearchInit(*fx.core, working, folder, [this](const QString& e) {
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
  fx.write("searcht.tmp", "old");
  fx.write("searchf.tmp", "old");
  ASSERT_TRUE(Init());
  EXPECT_EQ(fx.read("searchr.tmp"), ReadFile(working));
  EXPECT_FALSE(QFileInfo::exists(fx.path("searcht.tmp")));
  EXPECT_FALSE(QFileInfo::exists(fx.path("searchf.tmp")));
  EXPECT_TRUE(events.isEmpty());
  EXPECT_FALSE(fx.window.aender);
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
  EXPECT_FALSE(fx.window.aender);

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
  QFile full(fx.path("searchr.tmp")), tree(fx.path("searcht.tmp"));
  ASSERT_TRUE(full.open(QIODevice::ReadOnly));
  ASSERT_TRUE(tree.open(QIODevice::ReadOnly));
  ASSERT_TRUE(Init());
  EXPECT_TRUE(SameFile(full, fx.path("searchr.tmp")));
  EXPECT_TRUE(SameFile(tree, fx.path("searcht.tmp")));
  EXPECT_EQ(events.size(), 2);

  // Another folder: the limited copies are made again, the whole one stays.
  folder = PreparationFolder{true, true, QStringLiteral("Other"), QStringLiteral("00000005")};
  ASSERT_TRUE(Init());
  EXPECT_TRUE(SameFile(full, fx.path("searchr.tmp")));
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
  EXPECT_FALSE(SameFile(full, fx.path("searchr.tmp")));
  EXPECT_EQ(fx.read("searchr.tmp"), ReadFile(working));
  EXPECT_EQ(fx.read("searcht.tmp"), MakeCatalog(folders, {E("00000005", "new")}));

  // So is a copy that someone else changed.
  fx.write("searchr.tmp", "changed");
  ASSERT_TRUE(Init());
  EXPECT_EQ(fx.read("searchr.tmp"), ReadFile(working));
}

TEST_F(SearchPreparationTest, ExportCopies) {
  ASSERT_TRUE(ExportInit(*fx.core, working, folder, {}));
  EXPECT_EQ(fx.read("searchf.tmp"), MakeCatalog(folders, {E("00000002", "own"), E("00000002", "own2")}));
  ASSERT_TRUE(CopyToExportFile(*fx.core, fx.path("searcht.tmp")));
  EXPECT_EQ(fx.read("PLUGINS/export.tmp"), fx.read("searcht.tmp"));
  ASSERT_TRUE(CopyToExportFile(*fx.core, working));
  EXPECT_EQ(fx.read("PLUGINS/export.tmp"), ReadFile(working));
  EXPECT_FALSE(fx.window.aender);
}

TEST_F(SearchPreparationTest, UnreadableWorkingFileIsReported) {
  fx.write("searchr.tmp", "kept");
  EXPECT_FALSE(SearchInit(*fx.core, fx.path("missing.tmp"), folder, {}));
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.read("searchr.tmp"), "kept");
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
