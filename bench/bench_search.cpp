// The search on a catalog of 1,000,000 entries in 50,000 folders (about
// 200 MB), "Contains" over <ANYTHING> without case:
//   the engine's run (reading the source copy, testing every line, writing
//   sresult.tmp and resolving every hit's folder), with few hits and with
//   about 300,000;
//   the whole run in the search window: the button's click up to the result
//   list laid out on screen;
//   preparing the search source: the first copy, and again with the working
//   file unchanged.
// bench/run_search_bench.sh sets the figures against grep -c -i -F and cp.
#include "benchfiles.h"

#include "program/core.h"
#include "search/searchengine.h"
#include "search/searchpreparation.h"
#include "catalog/lineio.h"
#include "settings/columnlayouts.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The words of the two runs; run_search_bench.sh greps for the same ones.
const char* const kWords[] = {"thesis_12.", "music"};

struct Env {
  QString catalog = zuvbench::BenchCatalog(QStringLiteral("search-1m.zuv"), 1000000, 50000, 17);
  QString home = QDir(zuvbench::BenchFolder()).filePath(QStringLiteral("search-home"));
  QString work;
  std::unique_ptr<zuv::Core> core;
  Env() {
    QDir().mkpath(home);
    work = QDir(home).filePath(QStringLiteral("Document 1.tmp"));
    core = std::make_unique<zuv::Core>(home);
    core->LoadOptions();
    zuv::EnsureConfigFolders(*core);
    if (!QFileInfo::exists(work) && !zuv::CopyFileAtomically(catalog, work, nullptr, false))
      std::exit(1);
  }
};

Env& env() {
  static Env e;
  return e;
}

zuv::SearchCriteria Contains(const char* word) {
  return zuv::SearchCriteria{0, zuv::SearchOperator::Contains, zuv::WordMode::ExactPhrase, false,
                             QString::fromLatin1(word)};
}

void Prepare() {
  Env& e = env();
  if (!zuv::SearchInit(*e.core, e.work, {}, {})) std::exit(1);
}

void BM_PrepareFirst(benchmark::State& state) {
  Env& e = env();
  for (auto _ : state) {
    state.PauseTiming();
    e.core->searchCopies().full.reset();
    state.ResumeTiming();
    Prepare();
  }
}
BENCHMARK(BM_PrepareFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PrepareUnchanged(benchmark::State& state) {
  Env& e = env();
  // The working file was copied long ago: the copy is remembered.
  QFile f(e.work);
  if (f.open(QIODevice::ReadWrite)) f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
  f.close();
  e.core->searchCopies().full.reset();
  Prepare();
  for (auto _ : state) Prepare();
}
BENCHMARK(BM_PrepareUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchEngine(benchmark::State& state) {
  Env& e = env();
  Prepare();
  zuv::SearchEngine engine(*e.core);
  zuv::SearchResult result;
  for (auto _ : state) {
    if (!engine.NewSearchResult(Contains(kWords[state.range(0)]), zuv::SearchSource::EntireCatalog, result))
      state.SkipWithError("the search did not run");
    benchmark::DoNotOptimize(result.count());
  }
  state.counters["hits"] = result.count();
}
BENCHMARK(BM_SearchEngine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
