// Replays the news and build lists kept in tests/data/fuzz/ (damaged, cut,
// binary, odd line ends, and whatever the fuzzers once found) through the
// same checks as the fuzz targets, in the normal build.
#include "newsharness.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

void ReplayFolder(const char* family, QString (*run)(const QByteArray&)) {
  const QDir dir(QStringLiteral(ZUV_TEST_DATA "/fuzz/") + QString::fromLatin1(family));
  const QStringList files = dir.entryList(QDir::Files, QDir::Name);
  EXPECT_FALSE(files.isEmpty()) << "no inputs in " << dir.path().toStdString();
  for (const QString& name : files) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    const QString broken = run(f.readAll());
    EXPECT_TRUE(broken.isEmpty()) << name.toStdString() << ": " << broken.toStdString();
  }
}

}  // namespace

TEST(NewsListReplay, NewsListInputs) { ReplayFolder("newslist", &zuvfuzz::RunNewsListInput); }

TEST(NewsListReplay, BuildListInputs) { ReplayFolder("buildlist", &zuvfuzz::RunBuildListInput); }
