/*
 * Feeds the files of one folder, in name order, to a check and turns each non-empty answer into a
 * test failure.
 */
#include "fuzzreplay.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace zuvtest {

void ReplayFolder(const char* family, QString (*run)(const QByteArray&)) {
  const QDir dir(QStringLiteral(ZUV_TEST_DATA "/fuzz/") + QString::fromLatin1(family));
  const QStringList files = dir.entryList(QDir::Files, QDir::Name);
  EXPECT_FALSE(files.isEmpty()) << "no inputs in " << dir.path().toStdString();
  for (const QString& name : files) {
    QFile f(dir.filePath(name));
    // A file that cannot be opened ends the replay here, while a broken input lets the remaining
    // ones run.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    const QString broken = run(f.readAll());
    EXPECT_TRUE(broken.isEmpty()) << name.toStdString() << ": " << broken.toStdString();
  }
}

}  // namespace zuvtest
