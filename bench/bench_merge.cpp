// Merging a 500,000-entry catalog into another of 500,000 entries, and a
// catalog holding one line of 16, 32 or 64 MB into a small one (the time must
// grow with the line's length, not with its square), each run followed by
// "cat a b > c" on the same files (c a fresh name): the pairs of
// bench/run_core_bench.sh.
#include "benchpairs.h"

#include "program/core.h"
#include "files/atomicfile.h"
#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/merge.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Imports a copy of b into a copy of a, paired with "cat a b > c".
static void TimeImports(benchmark::State& state, const QString& a, const QString& b) {
  QTemporaryDir dir(zuvbench::BenchFolder() + QStringLiteral("/prog-XXXXXX"));
  zuv::Core core(dir.path());
  QDir(dir.path()).mkpath(QStringLiteral("PLUGINS"));
  const QString target = core.file(QStringLiteral("Document 1.tmp"));
  const QString imported = core.file(QStringLiteral("PLUGINS/imported.tmp"));
  const QString joined = core.file(QStringLiteral("cat-out.zuv"));
  zuvbench::Pairs pairs;
  for (auto _ : state) {
    state.PauseTiming();
    if (!zuv::CopyFileAtomically(a, target) || !zuv::CopyFileAtomically(b, imported))
      state.SkipWithError("cannot copy the catalogs");
    ::sync();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    QString folder;
    if (!zuv::ImportCatalog(core, target, imported, folder)) state.SkipWithError("the merge failed");
    const double ours = zuvbench::MsOf(t);
    state.PauseTiming();
    QFile::remove(joined);
    ::sync();
    pairs.add(ours, zuvbench::ToolMs({QStringLiteral("cat"), a, b}, joined));
    QFile::remove(joined);
    state.ResumeTiming();
  }
  pairs.report(state);
  state.SetBytesProcessed(state.iterations() * (QFile(a).size() + QFile(b).size()));
}

static void BM_ImportCatalog500kInto500k(benchmark::State& state) {
  TimeImports(state, zuvbench::MergeTarget(), zuvbench::MergeImported());
}
BENCHMARK(BM_ImportCatalog500kInto500k)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A catalog of a few entries with one entry line of 'megabytes' MB among
// them (a damaged file, or a tag gone wrong), made once.
static QString LongLineCatalog(int megabytes) {
  const QString path = QDir(zuvbench::BenchFolder()).filePath(QStringLiteral("merge-longline-%1mb.zuv").arg(megabytes));
  if (QFileInfo::exists(path)) return path;
  const QByteArray folders = "A\\\r\n\r\n00000001\r\n\r\n";
  QByteArray bytes = zuv::EncodeCatalogHeader(zuv::kHeaderSize + folders.size() + 1) + folders;
  const auto entry = [](const QByteArray& name) {
    QByteArray line = "00000001";
    line += zuv::kFieldSeparator;
    line += name;
    for (int i = 1; i < zuv::kEntryFieldCount; ++i) line += zuv::kFieldSeparator;
    return line;
  };
  bytes += entry("before.mp3") + "\r\n";
  bytes += entry("long.mp3") + QByteArray(qsizetype(megabytes) << 20, 'x') + "\r\n";
  bytes += entry("after.mp3") + "\r\n";
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
  return path;
}

static void BM_ImportCatalogWithALongLine(benchmark::State& state) {
  TimeImports(state, zuvbench::BenchCatalog(QStringLiteral("merge-small.zuv"), 1000, 10, 4),
              LongLineCatalog(int(state.range(0))));
}
BENCHMARK(BM_ImportCatalogWithALongLine)
    ->Arg(16)
    ->Arg(32)
    ->Arg(64)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
