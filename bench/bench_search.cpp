// The search on a catalog of 1,000,000 entries in 50,000 folders (about
// 200 MB; ZUV_SEARCH_ENTRIES gives another size), "Contains" over
// <ANYTHING> without case:
//   the engine's run (reading the source copy, testing every line, writing
//   sresult.tmp and resolving every hit's folder), with few hits and with
//   about 300,000;
//   the whole run in the search window: the button's click up to the result
//   list laid out on screen;
//   preparing the search source, the first time and again with the working
//   file unchanged (it once copied the whole catalog; now it only names the
//   working file, which the search reads in place);
//   the first search after a change of the working file: the preparation
//   the window makes when it is activated and the whole run of the button.
// Each iteration times ours and then the plain tool on the same file: grep -c
// -i -F with the same word over the search source (its output in a file, so
// that it reads everything), cp of the working file into a fresh name.
// bench/run_search_bench.sh prints the pairs.
#include "benchpairs.h"

#include "program/core.h"
#include "search/criteria.h"
#include "search/entryscan.h"
#include "search/searchengine.h"
#include "search/searchresult.h"
#include "search/searchpreparation.h"
#include "files/atomicfile.h"
#include "layouts/columnlayouts.h"
#include "childwindow.h"
#include "entrylistview.h"
#include "searchresultmodel.h"
#include "searchwindow.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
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

// The catalog's size: 1,000,000 entries, or as many as ZUV_SEARCH_ENTRIES
// says (one folder per 20 entries), to see how the search grows with it.
qint64 Entries() {
  const qint64 n = qEnvironmentVariableIntValue("ZUV_SEARCH_ENTRIES");
  return n > 0 ? n : 1000000;
}
QString Named(const char* stem) {
  const qint64 n = Entries();
  return n == 1000000 ? QString::fromLatin1(stem) + QStringLiteral("-1m")
                      : QString::fromLatin1(stem) + u'-' + QString::number(n);
}

struct Env {
  QString catalog = zuvbench::BenchCatalog(Named("search") + QStringLiteral(".zuv"), Entries(), int(Entries() / 20), 17);
  QString home = QDir(zuvbench::BenchFolder()).filePath(Named("search-home"));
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

// grep -c -i -F over the search source, as the reference of a search.
double GrepMs(const char* word, double* lines = nullptr) {
  const QString out = zuvbench::ToolOutputFile();
  const double ms = zuvbench::ToolMs(
      {QStringLiteral("grep"), QStringLiteral("-c"), QStringLiteral("-i"), QStringLiteral("-F"), QString::fromLatin1(word),
       zuv::SearchSourceFile(*env().core, zuv::SearchSource::EntireCatalog)},
      out);
  if (lines) *lines = zuvbench::ToolCount(out);
  return ms;
}

void Prepare() {
  Env& e = env();
  if (!zuv::PrepareSearchFiles(*e.core, e.work, {}, {})) std::exit(1);
}

void BM_PrepareFirst(benchmark::State& state) {
  Env& e = env();
  const QString cpTarget = QDir(zuvbench::BenchFolder()).filePath(QStringLiteral("search-cp.zuv"));
  zuvbench::Pairs pairs;
  for (auto _ : state) {
    state.PauseTiming();
    e.core->part<zuv::SearchCopyState>().wholeCatalog.clear();
    ::sync();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    Prepare();
    const double ours = zuvbench::MsOf(t);
    state.PauseTiming();
    pairs.add(ours, zuvbench::BareCpMs(e.work, cpTarget));
    state.ResumeTiming();
  }
  pairs.report(state);
}
BENCHMARK(BM_PrepareFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_PrepareUnchanged(benchmark::State& state) {
  Env& e = env();
  // The working file was copied long ago: the copy is remembered.
  QFile f(e.work);
  if (f.open(QIODevice::ReadWrite)) f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
  f.close();
  e.core->part<zuv::SearchCopyState>().wholeCatalog.clear();
  Prepare();
  for (auto _ : state) Prepare();
}
BENCHMARK(BM_PrepareUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

// The filtering pass alone: every line tested, the hits counted.
void BM_SearchPass(benchmark::State& state) {
  Env& e = env();
  Prepare();
  const QString source = zuv::SearchSourceFile(*e.core, zuv::SearchSource::EntireCatalog);
  const char* word = kWords[state.range(0)];
  qint64 hits = 0;
  double grepLines = 0;
  zuvbench::Pairs pairs;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    hits = zuv::CountSearchHits(source, Contains(word));
    const double ours = zuvbench::MsOf(t);
    if (hits < 0) state.SkipWithError("the source cannot be read");
    state.PauseTiming();
    pairs.add(ours, GrepMs(word, &grepLines));
    state.ResumeTiming();
  }
  pairs.report(state);
  state.counters["hits"] = double(hits);
  state.counters["grep_lines"] = grepLines;
}
BENCHMARK(BM_SearchPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_SearchEngine(benchmark::State& state) {
  Env& e = env();
  Prepare();
  zuv::SearchEngine engine(*e.core);
  zuv::SearchResult result;
  zuvbench::Pairs pairs;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    if (!engine.NewSearchResult(Contains(kWords[state.range(0)]), zuv::SearchSource::EntireCatalog, result))
      state.SkipWithError("the search did not run");
    benchmark::DoNotOptimize(result.count());
    const double ours = zuvbench::MsOf(t);
    state.PauseTiming();
    pairs.add(ours, GrepMs(kWords[state.range(0)]));
    state.ResumeTiming();
  }
  pairs.report(state);
  state.counters["hits"] = result.count();
}
BENCHMARK(BM_SearchEngine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
  void prepareSearchCopies() override { Prepare(); }
};

// The whole run in the search window: the click on "New Search-Result" up to
// the result list laid out and drawn, with sresult.tmp written and every
// row's folder resolved. afterChange: before each run the working file is
// changed untimed (rewritten as a command rewrites it, a new file renamed
// over the old one, and written out), and the run begins with the
// preparation the window makes when it is activated again (refreshSources
// calls the document's prepareSearchCopies): the first search after a change
// as the user waits for it.
void RunInWindow(benchmark::State& state, bool afterChange) {
  Env& e = env();
  BenchDocument doc;
  zuv::SearchHost host;
  host.documents = [&doc] { return std::vector<zuv::ChildWindow*>{&doc}; };
  zuv::SearchWindow w(*e.core, host);
  w.resize(1000, 700);
  w.show();
  w.refreshSources();
  w.chooseSource(doc.caption());
  w.refreshSources();
  w.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QString::fromLatin1(kWords[state.range(0)]));
  auto* run = w.findChild<QPushButton*>(QStringLiteral("Command1"));
  zuvbench::Pairs pairs;
  for (auto _ : state) {
    if (afterChange) {
      state.PauseTiming();
      if (!zuv::CopyFileAtomically(e.catalog, e.work, nullptr, false))
        state.SkipWithError("cannot change the working file");
      ::sync();
      state.ResumeTiming();
    }
    QElapsedTimer t;
    t.start();
    if (afterChange) w.refreshSources();
    run->click();
    w.resultList()->reportView()->doItemsLayout();
    w.resultList()->reportView()->viewport()->repaint();
    const double ours = zuvbench::MsOf(t);
    state.PauseTiming();
    pairs.add(ours, GrepMs(kWords[state.range(0)]));
    state.ResumeTiming();
  }
  pairs.report(state);
  state.counters["hits"] = w.resultModel()->rowCount();
}
void BM_SearchWindow(benchmark::State& state) { RunInWindow(state, false); }
void BM_FirstSearchAfterChange(benchmark::State& state) { RunInWindow(state, true); }
BENCHMARK(BM_SearchWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FirstSearchAfterChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return zuvbench::RunWidgetBenchmarks(argc, argv); }
