// Merging a 500,000-entry catalog into another of 500,000 entries, each run
// followed by "cat a b > c" on the same files (c a fresh name): the pairs of
// bench/run_core_bench.sh.
#include "benchpairs.h"

#include "program/core.h"
#include "catalog/lineio.h"
#include "catalog/merge.h"

#include <QDir>
#include <QElapsedTimer>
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
BENCHMARK(BM_ImportCatalog500kInto500k)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
