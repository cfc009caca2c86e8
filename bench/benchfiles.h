#pragma once
// Where the core benchmarks find their catalogs: $ZUV_BENCH_DIR (default
// /tmp/zuv-bench). Missing files are generated once and then reused, so the
// timings and bench/run_core_bench.sh's wc and cat runs see the same bytes.
#include "catalog_generator.h"
#include "memory/largememory.h"
#include "program/activewindow.h"
#include "program/core.h"

#include <QTemporaryDir>

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace zuvbench {

// The benchmarks treat memory as the program does.
inline const bool kMemoryKeptForReuse = (zuv::KeepFreedMemoryForReuse(), true);

// The active document of a benchmark run: just its working file.
class BenchWindow : public zuv::ActiveWindow {
 public:
  bool isSearchWindow() const override { return false; }
  QString workingFile() const override { return cfn; }
  bool changed() const override { return aender; }
  void setChanged(bool c) override { aender = c; }
  QString caption() const override { return QString(); }
  QString cfn;
  bool aender = false;
};

// A temporary program folder with its core and an active document whose
// working file is "Document 1.tmp" there.
struct BenchProgram {
  BenchProgram() {
    window.cfn = dir.filePath(QStringLiteral("Document 1.tmp"));
    core.setActiveChildSource([this]() -> zuv::ActiveWindow* { return &window; });
  }
  QTemporaryDir dir;
  zuv::Core core{dir.path()};
  BenchWindow window;
};

inline QString BenchFolder() {
  const QByteArray env = qgetenv("ZUV_BENCH_DIR");
  const QString dir = env.isEmpty() ? QStringLiteral("/tmp/zuv-bench") : QString::fromLocal8Bit(env);
  QDir().mkpath(dir);
  return dir;
}

inline QString BenchCatalog(const QString& name, qint64 entries, int folders, std::uint64_t seed) {
  const QString path = QDir(BenchFolder()).filePath(name);
  if (!QFileInfo::exists(path)) {
    std::fprintf(stderr, "generating %s (%lld entries)...\n", qPrintable(path), static_cast<long long>(entries));
    QString error;
    if (!WriteSyntheticCatalog(path, CatalogShape{entries, folders, seed}, nullptr, &error)) {
      std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error));
      std::exit(1);
    }
  }
  return path;
}

// The catalogs of the figures in the README of bench/run_core_bench.sh.
inline QString ReadCatalog() { return BenchCatalog(QStringLiteral("read-1m.zuv"), 1000000, 10000, 1); }
inline QString MergeTarget() { return BenchCatalog(QStringLiteral("merge-a.zuv"), 500000, 5000, 2); }
inline QString MergeImported() { return BenchCatalog(QStringLiteral("merge-b.zuv"), 500000, 5000, 3); }

}  // namespace zuvbench
