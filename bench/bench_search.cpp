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
#include "childwindow.h"
#include "entrylistview.h"
#include "searchresultmodel.h"
#include "searchwindow.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <benchmark/benchmark.h>

#include "widgetbench.h"

#include <memory>

namespace {

// The words of the two runs; run_search_bench.sh greps for the same ones.
// The second is in about 300,000 of the entries.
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

// The filtering pass alone: every line tested, the hits counted.
void BM_SearchPass(benchmark::State& state) {
  Env& e = env();
  Prepare();
  const QString source = zuv::SearchSourcePath(*e.core, zuv::SearchSource::EntireCatalog);
  qint64 hits = 0;
  for (auto _ : state) {
    hits = zuv::CountSearchHits(source, Contains(kWords[state.range(0)]));
    if (hits < 0) state.SkipWithError("the source cannot be read");
  }
  state.counters["hits"] = double(hits);
}
BENCHMARK(BM_SearchPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// The document the search window searches: its working file and caption.
class BenchDocument : public QWidget, public zuv::ChildWindow {
 public:
  bool isSearchWindow() const override { return false; }
  QString workingFile() const override { return env().work; }
  bool changed() const override { return false; }
  void setChanged(bool) override {}
  QString caption() const override { return QStringLiteral("/bench/search-1m.zuv"); }
  QWidget* widget() override { return this; }
  QString windowName() const override { return QStringLiteral("frmDocument"); }
  void SearchInit() override { Prepare(); }
};

// The whole run as the user sees it: the click on "New Search-Result" up to
// the result list laid out and drawn, with sresult.tmp written and every
// row's folder resolved.
void BM_SearchWindow(benchmark::State& state) {
  Env& e = env();
  BenchDocument doc;
  zuv::SearchHost host;
  host.documents = [&doc] { return std::vector<zuv::ChildWindow*>{&doc}; };
  zuv::SearchWindow w(*e.core, host);
  w.resize(1000, 700);
  w.show();
  w.docucache();
  w.chooseSource(doc.caption());
  w.docucache();
  w.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QString::fromLatin1(kWords[state.range(0)]));
  auto* run = w.findChild<QPushButton*>(QStringLiteral("Command1"));
  for (auto _ : state) {
    run->click();
    w.resultList()->reportView()->doItemsLayout();
    w.resultList()->reportView()->viewport()->repaint();
  }
  state.counters["hits"] = w.resultModel()->rowCount();
}
BENCHMARK(BM_SearchWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return zuvbench::RunWidgetBenchmarks(argc, argv); }
