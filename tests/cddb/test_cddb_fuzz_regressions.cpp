// Replays the CDDB inputs kept in tests/data/fuzz/cddb/ (the fuzz seeds and
// every input that once broke a promise) through the fuzz target's code.
#include "harness_cddb.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(CddbFuzzRegressions, ServerRepliesAndTablesOfContents) {
  const QDir dir(QStringLiteral(ZUV_TEST_DATA "/fuzz/cddb"));
  const QStringList files = dir.entryList(QDir::Files, QDir::Name);
  EXPECT_FALSE(files.isEmpty()) << "no inputs in " << dir.path().toStdString();
  for (const QString& name : files) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    const QString broken = zuvfuzz::RunCddbInput(f.readAll());
    EXPECT_TRUE(broken.isEmpty()) << name.toStdString() << ": " << broken.toStdString();
  }
}
