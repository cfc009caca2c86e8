// Reading every entry line of a 1,000,000-entry catalog (about 200 MB) in one
// pass, each run followed by wc -l over the same file (the pairs of
// bench/run_core_bench.sh), and building the duplicate check's index of
// entry identities from it.
#include "benchpairs.h"

#include "catalog/entryindex.h"
#include "catalog/entryreader.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <benchmark/benchmark.h>

static void BM_ReadAllEntryLines(benchmark::State& state) {
  const QString file = zuvbench::ReadCatalog();
  qint64 lines = 0;
  zuvbench::Pairs pairs;
  for (auto _ : state) {
    lines = 0;
    qint64 check = 0;
    QElapsedTimer t;
    t.start();
    const bool ok = zuv::ReadEntryLines(file, [&](QByteArrayView line, qint64) {
      ++lines;
      check += line[7];  // look at the folder ID, as every reader does
      return true;
    });
    const double ours = zuvbench::MsOf(t);
    if (!ok) state.SkipWithError("cannot read the catalog");
    benchmark::DoNotOptimize(check);
    state.PauseTiming();
    pairs.add(ours, zuvbench::ToolMs({QStringLiteral("wc"), QStringLiteral("-l"), file}, zuvbench::ToolOutputFile()));
    state.ResumeTiming();
  }
  pairs.report(state);
  state.counters["lines"] = double(lines);
  state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}
BENCHMARK(BM_ReadAllEntryLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same over the whole file mapped into memory (what the random-access
// readers use).
static void BM_ReadAllEntryLinesMapped(benchmark::State& state) {
  const QString file = zuvbench::ReadCatalog();
  qint64 lines = 0;
  for (auto _ : state) {
    lines = 0;
    qint64 check = 0;
    zuv::MappedFile m;
    const bool ok = m.open(file) && zuv::ForEachEntryLine(m.bytes(), [&](QByteArrayView line, qint64) {
      ++lines;
      check += line[7];
      return true;
    });
    if (!ok) state.SkipWithError("cannot read the catalog");
    benchmark::DoNotOptimize(check);
  }
  state.counters["lines"] = double(lines);
  state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}
BENCHMARK(BM_ReadAllEntryLinesMapped)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_BuildEntryIndex(benchmark::State& state) {
  const QString file = zuvbench::ReadCatalog();
  zuv::EntryIndexCache cache;
  QList<qint64> hits;
  for (auto _ : state) {
    cache.invalidate(file);
    if (!cache.candidates(file, QByteArray("00000001\x01x"), hits)) state.SkipWithError("cannot index the catalog");
  }
  state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}
BENCHMARK(BM_BuildEntryIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
