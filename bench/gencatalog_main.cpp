// zuv-gencatalog <entries> <folders> <out.zuv> [seed]: writes a synthetic
// catalog for benchmarks and tests.
#include "catalog_generator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

// Parses and checks the whole command line before anything touches the disk, then times one
// WriteSyntheticCatalog call and prints its totals; exits with 2 on bad usage, 1 on a failed
// write, else 0.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  // okS starts true because the seed is optional: left out, it stays at CatalogShape's default of
  // 1.
  bool okN = false, okM = false, okS = true;
  zuvbench::CatalogShape shape;
  if (args.size() >= 4) {
    shape.entries = args[1].toLongLong(&okN);
    shape.folders = args[2].toInt(&okM);
    if (args.size() >= 5) shape.seed = args[4].toULongLong(&okS);
  }
  // Text that is no number or overflows, such as "12x", clears its flag; 0 entries pass, 0 folders
  // do not.
  if (args.size() < 4 || args.size() > 5 || !okN || !okM || !okS || shape.entries < 0 || shape.folders < 1) {
    std::fprintf(stderr, "usage: zuv-gencatalog <entries> <folders> <out.zuv> [seed]\n");
    return 2;
  }
  // Done before the timer starts, so creating folders is not counted.
  QDir().mkpath(QFileInfo(args[3]).absolutePath());
  QElapsedTimer t;
  t.start();
  zuvbench::GeneratedCatalog info;
  QString error;
  if (!zuvbench::WriteSyntheticCatalog(args[3], shape, &info, &error)) {
    std::fprintf(stderr, "zuv-gencatalog: %s: %s\n", qPrintable(args[3]), qPrintable(error));
    return 1;
  }
  // elapsed() is in milliseconds: 1530 prints as 1.53 s.
  std::printf("%s: %lld entries in %d folders, %lld bytes, %.2f s\n", qPrintable(args[3]),
              static_cast<long long>(info.entries), info.folders, static_cast<long long>(info.bytes),
              double(t.elapsed()) / 1000.0);
  return 0;
}
