// Name selection and export on a catalog of 1,000,000 entries in 50,000
// folders (about 200 MB):
//   a name selection filter run over every entry ("Add to selection",
//   "Swap state", "Remove from selection" of everything, and a numeric test
//   on the shown size), the rows read in file order and membership kept by
//   position;
//   the export part's folder section kept ("all"), optimised and replaced
//   ("new"), each a rewrite of the whole part.
// Each export run is followed by a bare cp of the same catalog into a fresh
// name; bench/run_exchange_bench.sh prints the pairs.
#include "benchpairs.h"

#include "catalog/catalogindex.h"
#include "files/atomicfile.h"
#include "exchange/exportpart.h"
#include "program/core.h"
#include "search/nameselection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>
#include <numeric>

namespace {

struct Env {
  QString catalog = zuvbench::BenchCatalog(QStringLiteral("search-1m.zuv"), 1000000, 50000, 17);
  zuvbench::BenchProgram program;
  std::shared_ptr<const zuv::CatalogSnapshot> snapshot;
  zuv::NameSelectionRows rows;
  Env() {
    program.core.LoadOptions();
    QDir(program.dir.path()).mkpath(QStringLiteral("PLUGINS"));
    QString why;
    snapshot = zuv::CatalogSnapshot::load(catalog, &why);
    if (!snapshot) {
      std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(catalog), qPrintable(why));
      std::exit(1);
    }
    std::vector<quint32> entries(snapshot->entryCount());
    std::iota(entries.begin(), entries.end(), 0u);
    rows = zuv::NameSelectionRows(snapshot, std::move(entries), program.core.options);
  }
};

Env& env() {
  static Env e;
  return e;
}

// range(0): 1 add, 2 remove (from everything selected), 3 swap;
// range(1): 0 "Contains" music over <ANYTHING>, 1 "Is More Than" on the size.
void BM_NameSelection(benchmark::State& state) {
  Env& e = env();
  const int action = int(state.range(0));
  const zuv::DisplayRowMatcher matcher =
      state.range(1) == 0
          ? zuv::DisplayRowMatcher(0, zuv::SearchOperator::Contains, false, QStringLiteral("music"), e.rows.options())
          : zuv::DisplayRowMatcher(2, zuv::SearchOperator::MoreThan, false, QStringLiteral("500000"), e.rows.options());
  zuv::SelectionSet selection(e.rows.rowCount());
  for (auto _ : state) {
    state.PauseTiming();
    selection.clear();
    if (action == 2)
      for (quint32 p = 1; p <= e.rows.rowCount(); ++p) selection.FileSelAdd(p);
    state.ResumeTiming();
    zuv::NameSelectionFiltering(e.program.core, action, selection, e.rows, matcher);
    benchmark::DoNotOptimize(selection.count());
  }
  state.counters["rows"] = e.rows.rowCount();
  state.counters["selected"] = selection.count();
}
BENCHMARK(BM_NameSelection)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// range(0): 0 "all", 1 "optimize", 2 "new".
void BM_ExportMode(benchmark::State& state) {
  Env& e = env();
  const zuv::TocMode mode = zuv::TocMode(state.range(0));
  const QString part = zuv::ExportPartPath(e.program.core);
  const QString cpTarget = QDir(zuvbench::BenchFolder()).filePath(QStringLiteral("exchange-cp.zuv"));
  zuvbench::Pairs pairs;
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(part);
    if (!zuv::CopyFileAtomically(e.catalog, part, nullptr, false)) state.SkipWithError("cannot copy");
    ::sync();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    QString why;
    if (!zuv::ApplyTocMode(e.program.core, part, mode, QStringLiteral("12/17/26"), &why))
      state.SkipWithError(qPrintable(why));
    const double ours = zuvbench::MsOf(t);
    state.PauseTiming();
    pairs.add(ours, zuvbench::BareCpMs(e.catalog, cpTarget));
    state.ResumeTiming();
  }
  pairs.report(state);
  state.counters["bytes"] = double(QFileInfo(part).size());
}
BENCHMARK(BM_ExportMode)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
