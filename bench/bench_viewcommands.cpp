// Deletes in the document window as the user waits for them, on a catalog of
// 1,000,000 entries in 50,000 folders (a tenth of them below one top folder
// "Tenth"), each from the command until the window is free again: the
// command, the refresh of tree and list, any sort the window starts after it
// (also one on worker threads), the list laid out and pending events done.
//   folder delete: "Tenth" selected, Delete Folder (10% of the entries go),
//   also on the same entries in 10,000 folders, and (BM_FolderDeleteInWindow4M,
//   run only when asked for by name) on 4,000,000 entries in 200,000 and in
//   40,000 folders: the cost should not grow with the number of folders;
//   entry delete: the sub-view of "Tenth" (100,000 rows) all selected,
//   Delete Entries.
// The window is opened on a fresh working copy untimed, with whatever it
// prepares after opening done. Each run is followed by a bare cp of the same
// catalog into a fresh name: the pairs bench/run_viewcommands_bench.sh prints.
#include "benchpairs.h"

#include "documentview.h"
#include "entrycommands.h"
#include "entrylistmodel.h"
#include "entrylistview.h"
#include "program/prompter.h"
#include "layouts/columnlayouts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include "tenthcatalog.h"
#include "widgetbench.h"

#include <map>
#include <memory>

namespace {

// Every question answered Yes.
class AnswerYes : public zuv::SilentPrompter {
 public:
  bool askYesNo(const QString&, const QString&, zuv::MsgIcon) override { return true; }
};

constexpr int kFolders = 50000;
constexpr int kFewerFolders = 10000;
constexpr qint64 kEntries = 1000000;

struct Env {
  QString catalog;
  QString home = QDir(zuvbench::BenchFolder()).filePath(QStringLiteral("viewcommands-home"));
  QString work;
  QString cpTarget = QDir(zuvbench::BenchFolder()).filePath(QStringLiteral("viewcommands-cp.zuv"));
  std::unique_ptr<zuv::Core> core;
  AnswerYes yes;
  Env(int folders, qint64 entries) : catalog(zuvbench::TenthCatalog(folders, entries)) {
    QDir().mkpath(home);
    work = QDir(home).filePath(QStringLiteral("Document 1.tmp"));
    core = std::make_unique<zuv::Core>(home);
    core->LoadOptions();
    zuv::EnsureConfigFolders(*core);
    core->setPrompter(&yes);
  }
};

Env& env(int folders = kFolders, qint64 entries = kEntries) {
  static std::map<std::pair<int, qint64>, std::unique_ptr<Env>> shapes;
  auto& e = shapes[{folders, entries}];
  if (!e) e = std::make_unique<Env>(folders, entries);
  return *e;
}

// What the user waits for after a command returns: the list and the tree
// laid out, pending events (paints among them) handled, and the window's
// work on other threads done.
void UntilFree(zuv::DocumentView& v) {
  v.listView()->reportView()->doItemsLayout();
  v.treeView()->doItemsLayout();
  QApplication::processEvents();
  v.waitForPreparedOrder();
}

// A window on a fresh working copy (written out, as a working file long has
// been), "Tenth" selected and its entries shown, all its work done.
std::unique_ptr<zuv::DocumentView> Opened(bool subView, int folders = kFolders, qint64 entries = kEntries) {
  Env& e = env(folders, entries);
  QFile::remove(e.work);
  if (!zuv::CopyFileAtomically(e.catalog, e.work, nullptr, false)) std::exit(1);
  auto v = std::make_unique<zuv::DocumentView>(*e.core);
  v->resize(1000, 700);
  v->setSubViewing(subView);
  v->show();
  v->refreshFromFile(e.work);
  v->selectFolderNode(v->nodeOfFullPath(QStringLiteral("Tenth")));
  v->updateFolderLabel();
  v->showEntries();
  UntilFree(*v);
  ::sync();
  return v;
}

void BM_FolderDeleteInWindow(benchmark::State& state) {
  const int shape = int(state.range(0));
  const qint64 entries = state.range(1);
  Env& e = env(shape, entries);
  zuvbench::Pairs pairs;
  qint64 rowsAfter = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto v = Opened(false, shape, entries);
    const int folders = v->folderCount();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    v->deleteFolder();
    UntilFree(*v);
    const double ours = zuvbench::MsOf(t);
    state.PauseTiming();
    if (v->folderCount() >= folders) state.SkipWithError("the folder was not deleted");
    rowsAfter = v->entryModel()->rowCount();
    v.reset();
    pairs.add(ours, zuvbench::BareCpMs(e.catalog, e.cpTarget));
    state.ResumeTiming();
  }
  pairs.report(state);
  state.counters["rows_after"] = double(rowsAfter);
  state.counters["catalog_folders"] = shape;
}
BENCHMARK(BM_FolderDeleteInWindow)
    ->Args({kFolders, kEntries})
    ->Args({kFewerFolders, kEntries})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
// The same on four times the entries (about 750 MB), in 200,000 and 40,000
// folders.
void BM_FolderDeleteInWindow4M(benchmark::State& state) { BM_FolderDeleteInWindow(state); }
BENCHMARK(BM_FolderDeleteInWindow4M)
    ->Args({200000, 4 * kEntries})
    ->Args({40000, 4 * kEntries})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
// Any other shape, for studies (say under callgrind at several numbers of
// folders): ZUV_BENCH_SHAPE=FOLDERS:ENTRIES adds the folder delete on it.
const bool kShapeAsked = [] {
  const QByteArray shape = qgetenv("ZUV_BENCH_SHAPE");
  const QList<QByteArray> parts = shape.split(':');
  if (parts.size() != 2) return false;
  benchmark::RegisterBenchmark("BM_FolderDeleteInWindowShape", BM_FolderDeleteInWindow)
      ->Args({parts[0].toLongLong(), parts[1].toLongLong()})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1);
  return true;
}();

void BM_EntryDeleteInWindow(benchmark::State& state) {
  Env& e = env();
  zuvbench::Pairs pairs;
  qint64 selected = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto v = Opened(true);
    v->selectAll();
    selected = v->selectedEntryCount();
    zuv::EntryCommands commands(*e.core, *v, {[&e] { return e.work; }, {}, {}});
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    commands.deleteSelectedEntries();
    UntilFree(*v);
    const double ours = zuvbench::MsOf(t);
    state.PauseTiming();
    if (v->entryModel()->rowCount() != 0) state.SkipWithError("the entries were not deleted");
    v.reset();
    pairs.add(ours, zuvbench::BareCpMs(e.catalog, e.cpTarget));
    state.ResumeTiming();
  }
  pairs.report(state);
  state.counters["rows_deleted"] = double(selected);
}
BENCHMARK(BM_EntryDeleteInWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return zuvbench::RunWidgetBenchmarks(argc, argv); }
