// Replays the inputs kept in tests/data/fuzz/: inputs that once crashed or
// broke a promise under the fuzzers, and hand-made damaged files (wrong
// headers, cut folder sections, lines without separators, missing final line
// ends, CR-only and LF-only files, damaged extension declarations). Each runs
// through the same code as the fuzz targets, in the normal build.
#include "harness.h"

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

TEST(FuzzRegressions, CatalogInputs) { ReplayFolder("catalog", &zuvfuzz::RunCatalogInput); }

TEST(FuzzRegressions, SettingsInputs) { ReplayFolder("settings", &zuvfuzz::RunSettingsInput); }

TEST(FuzzRegressions, DeclarationInputs) { ReplayFolder("declarations", &zuvfuzz::RunDeclarationInput); }
