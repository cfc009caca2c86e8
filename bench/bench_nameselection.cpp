// Selecting by rule in a folder of 1,000,000 entries, as the user does it:
// the "Entry Name Selection" dialog opened over the document's list (its two
// lists filled and shown), a rule run with "Add to selection" (the filter and
// the selection list refilled and shown), and the dialog closed, which puts
// the selection on the document's list (unselect all, select the rows) and
// has the document report it. Each part is timed on its own as well.
// Each run is followed by grep -c -i winter over the same working file (its
// output in a file, so that it reads everything): the pairs that
// bench/run_nameselection_bench.sh prints.
#include "benchpairs.h"

#include "childwindow.h"
#include "documentview.h"
#include "entrylistmodel.h"
#include "entrylistview.h"
#include "nameselectiondialog.h"
#include "files/atomicfile.h"
#include "layouts/columnlayouts.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include "widgetbench.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The document window as the dialog sees it: a view with its entry list.
class BenchDocument : public zuv::ChildWindow {
 public:
  explicit BenchDocument(zuv::DocumentView& view, QString work) : view_(view), work_(std::move(work)) {}
  QWidget* widget() override { return &view_; }
  QString windowName() const override { return QStringLiteral("frmDocument"); }
  zuv::EntryListView* entryListView() override { return view_.listView(); }
  bool isSearchWindow() const override { return false; }
  QString workingFile() const override { return work_; }
  bool changed() const override { return false; }
  void setChanged(bool) override {}
  QString caption() const override { return QStringLiteral("Document 1"); }

 private:
  zuv::DocumentView& view_;
  QString work_;
};

struct Env {
  // One folder holding every entry.
  QString catalog = zuvbench::BenchCatalog(QStringLiteral("nameselection-1m.zuv"), 1000000, 1, 18);
  QString home = QDir(zuvbench::BenchFolder()).filePath(QStringLiteral("nameselection-home"));
  QString work;
  std::unique_ptr<zuv::Core> core;
  std::unique_ptr<zuv::DocumentView> view;
  std::unique_ptr<BenchDocument> document;
  Env() {
    QDir().mkpath(home);
    work = QDir(home).filePath(QStringLiteral("Document 1.tmp"));
    if (!zuv::CopyFileAtomically(catalog, work, nullptr, false)) std::exit(1);
    core = std::make_unique<zuv::Core>(home);
    core->LoadOptions();
    zuv::EnsureConfigFolders(*core);
    view = std::make_unique<zuv::DocumentView>(*core);
    view->resize(1000, 700);
    view->refreshFromFile(work);
    view->selectFolderNode(0);
    view->showEntries();
    view->show();
    QApplication::processEvents();
    document = std::make_unique<BenchDocument>(*view, work);
  }
};

// Made on first use and ended before the application (it holds widgets).
std::unique_ptr<Env> theEnv;
Env& env() {
  if (!theEnv) theEnv = std::make_unique<Env>();
  return *theEnv;
}

double Ms(QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// range(0): the rule, 0 "Contains" winter over <ANYTHING> (about a third of
// the rows), 1 "Contains" a word no row holds over <ANYTHING> (every column
// of every row tested), 2 "Is More Than" 4000000 on the size, 3 "Contains"
// winter over <ANYTHING> with every third row of the list selected before
// (as a previous run leaves it: the selection is scattered before and after).
void BM_SelectByRule(benchmark::State& state) {
  Env& e = env();
  zuv::EntryListView* list = e.view->listView();
  double open = 0, filter = 0, apply = 0, paint = 0;
  qint64 selected = 0;
  zuvbench::Pairs pairs;
  for (auto _ : state) {
    state.PauseTiming();
    list->selectionModel()->clearSelection();
    if (state.range(0) == 3) {
      QList<QPair<int, int>> every3rd;
      for (int r = 0; r < list->rowCount(); r += 3) every3rd.append({r, r});
      list->selectRowIntervals(every3rd);
    }
    QApplication::processEvents();
    state.ResumeTiming();
    QElapsedTimer whole;
    whole.start();
    QElapsedTimer t;
    t.start();
    zuv::NameSelectionDialog d(*e.core, *e.document, e.view.get());
    d.show();
    QApplication::processEvents();
    open += Ms(t);
    t.restart();
    if (state.range(0) != 2) {
      d.fieldList()->setCurrentIndex(0);
      d.operatorList()->setCurrentIndex(0);
      d.searchText()->setText(state.range(0) == 1 ? QStringLiteral("qqqzzz") : QStringLiteral("winter"));
    } else {
      d.fieldList()->setCurrentIndex(1 + zuv::ColSize);
      d.operatorList()->setCurrentIndex(4);
      d.searchText()->setText(QStringLiteral("4000000"));
    }
    d.addMatchesToSelection();
    QApplication::processEvents();
    filter += Ms(t);
    t.restart();
    d.done(QDialog::Accepted);
    e.view->updateSelectionState(true, false);
    apply += Ms(t);
    QElapsedTimer p;
    p.start();
    QApplication::processEvents();
    paint += Ms(p);
    apply += Ms(p);
    const double ours = Ms(whole);
    selected = e.view->listView()->selectedRowCount();
    state.PauseTiming();
    pairs.add(ours, zuvbench::ToolMs({QStringLiteral("grep"), QStringLiteral("-c"), QStringLiteral("-i"),
                                      QStringLiteral("winter"), e.work},
                                     zuvbench::ToolOutputFile()));
    state.ResumeTiming();
  }
  pairs.report(state);
  const double n = double(state.iterations());
  state.counters["open_ms"] = open / n;
  state.counters["filter_ms"] = filter / n;
  state.counters["apply_ms"] = apply / n;
  state.counters["apply_paint_ms"] = paint / n;
  state.counters["rows"] = list->rowCount();
  state.counters["selected"] = double(selected);
}
BENCHMARK(BM_SelectByRule)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The list with every third row selected, shown in style range(0) (3 report,
// 0 large icons, 1 small icons, 2 list): one repaint of the whole list, and
// one scroll by a page (the new rows painted), each timed seven times (the
// minimum and the median are kept); run once, as laying out the icon styles
// takes long.
void BM_RepaintScattered(benchmark::State& state) {
  Env& e = env();
  zuv::EntryListView* list = e.view->listView();
  const int mode = int(state.range(0));
  list->setViewMode(mode);
  list->selectionModel()->clearSelection();
  QList<QPair<int, int>> every3rd;
  for (int r = 0; r < list->rowCount(); r += 3) every3rd.append({r, r});
  list->selectRowIntervals(every3rd);
  QApplication::processEvents();
  QAbstractItemView* v = list->currentView();
  // The icon styles lay a long list out in batches: timed once all is laid out.
  QElapsedTimer layout;
  layout.start();
  const QModelIndex lastRow = list->model()->index(list->rowCount() - 1, 0);
  while (!v->visualRect(lastRow).isValid() && layout.elapsed() < 60000) QApplication::processEvents();
  QApplication::processEvents();
  QScrollBar* bar = v->verticalScrollBar()->maximum() > 0 ? v->verticalScrollBar() : v->horizontalScrollBar();
  std::vector<double> repaint, scroll;
  for (auto _ : state) {
    for (int k = 0; k < 7; ++k) {
      QElapsedTimer t;
      t.start();
      v->viewport()->repaint();
      repaint.push_back(Ms(t));
      t.restart();
      bar->setValue(bar->value() + bar->pageStep());
      QApplication::processEvents();
      scroll.push_back(Ms(t));
    }
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["repaint_min_ms"] = *std::min_element(repaint.begin(), repaint.end());
  state.counters["repaint_median_ms"] = median(repaint);
  state.counters["scroll_min_ms"] = *std::min_element(scroll.begin(), scroll.end());
  state.counters["scroll_median_ms"] = median(scroll);
  bar->setValue(0);
  list->setViewMode(3);
  list->selectionModel()->clearSelection();
  QApplication::processEvents();
}
BENCHMARK(BM_RepaintScattered)
    ->Arg(3)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(1);

}  // namespace

int main(int argc, char** argv) {
  return zuvbench::RunWidgetBenchmarks(argc, argv, [] { theEnv.reset(); });
}
