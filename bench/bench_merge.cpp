// Merging a 500,000-entry catalog into another of 500,000 entries, compared
// by bench/run_core_bench.sh with "cat a b > c" on the same files.
#include "benchfiles.h"

#include "program/core.h"
#include "catalog/lineio.h"
#include "catalog/merge.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void BM_ImportCatalog500kInto500k(benchmark::State& state) {
  const QString a = zuvbench::MergeTarget(), b = zuvbench::MergeImported();
  QTemporaryDir dir(zuvbench::BenchFolder() + QStringLiteral("/prog-XXXXXX"));
  zuv::Core core(dir.path());
  QDir(dir.path()).mkpath(QStringLiteral("PLUGINS"));
  const QString target = core.file(QStringLiteral("Document 1.tmp"));
  const QString imported = core.file(QStringLiteral("PLUGINS/imported.tmp"));
  for (auto _ : state) {
    state.PauseTiming();
    if (!zuv::CopyFileAtomically(a, target) || !zuv::CopyFileAtomically(b, imported))
      state.SkipWithError("cannot copy the catalogs");
    state.ResumeTiming();
    QString folder;
    if (!zuv::ImportCatalog(core, target, imported, folder)) state.SkipWithError("the merge failed");
  }
  state.SetBytesProcessed(state.iterations() * (QFile(a).size() + QFile(b).size()));
}
BENCHMARK(BM_ImportCatalog500kInto500k)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
