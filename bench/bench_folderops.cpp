// The folder commands on a catalog of 1,000,000 entries in 50,000 folders
// (about 200 MB), a tenth of them below one top folder "Tenth":
//   create a top-level folder, rename "Tenth" (5,000 paths change), delete
//   "Tenth" (10% of the folders and entries), move "Tenth" below another
//   folder; each on a fresh copy of the working file;
//   the tree rebuild after a command (tree read again, its folder listed)
//   beside opening the same working file in a new view;
//   the delete and the rebuild after it also on the same entries in 10,000
//   folders (1,000 of them below "Tenth"), to set the two shapes side by side.
// Each command is followed by a bare cp of the same catalog into a fresh
// name, each rebuild by opening the same file in a new view: the pairs that
// bench/run_folder_bench.sh prints.
#include "benchpairs.h"

#include "documentview.h"
#include "entrylistmodel.h"
#include "catalog/folderops.h"
#include "files/atomicfile.h"
#include "layouts/columnlayouts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include "tenthcatalog.h"
#include "widgetbench.h"

#include <map>
#include <memory>

namespace {

constexpr int kFolders = 50000;
// The second shape of the delete: the same entries in 10,000 folders.
constexpr int kFewerFolders = 10000;

struct Env {
  QString catalog;
  QString home = QDir(zuvbench::BenchFolder()).filePath(QStringLiteral("folders-home"));
  QString work;
  std::unique_ptr<zuv::Core> core;
  explicit Env(int folders) : catalog(zuvbench::TenthCatalog(folders)) {
    QDir().mkpath(home);
    work = QDir(home).filePath(QStringLiteral("Document 1.tmp"));
    core = std::make_unique<zuv::Core>(home);
    core->LoadOptions();
    zuv::EnsureConfigFolders(*core);
  }
  void freshCopy() {
    QFile::remove(work);
    if (!zuv::CopyFileAtomically(catalog, work, nullptr, false)) std::exit(1);
  }
};

Env& env(int folders = kFolders) {
  static std::map<int, std::unique_ptr<Env>> shapes;
  auto& e = shapes[folders];
  if (!e) e = std::make_unique<Env>(folders);
  return *e;
}

using Command = zuv::FolderCommandResult (*)(zuv::Core&, const QString&);

zuv::FolderCommandResult Create(zuv::Core& c, const QString& f) {
  return zuv::CreateFolder(c, f, QString(), QStringLiteral("New Empty Folder"), QString(), 10);
}
zuv::FolderCommandResult Rename(zuv::Core& c, const QString& f) {
  return zuv::EditFolder(c, f, QStringLiteral("Tenth"), QStringLiteral("00050000"), QStringLiteral("A Tenth"),
                         QStringLiteral("renamed"), 4);
}
zuv::FolderCommandResult Delete(zuv::Core& c, const QString& f) {
  return zuv::DeleteFolder(c, f, QStringLiteral("Tenth"));
}
zuv::FolderCommandResult Move(zuv::Core& c, const QString& f) {
  return zuv::MoveFolder(c, f, QStringLiteral("Tenth"), QStringLiteral("Disc 4000\\"));
}

void RunCommand(benchmark::State& state, Command command, int folders = kFolders) {
  Env& e = env(folders);
  zuv::FolderCommandResult r;
  const QString cpTarget = QDir(zuvbench::BenchFolder()).filePath(QStringLiteral("folders-cp.zuv"));
  zuvbench::Pairs pairs;
  for (auto _ : state) {
    state.PauseTiming();
    e.freshCopy();
    ::sync();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    r = command(*e.core, e.work);
    const double ours = zuvbench::MsOf(t);
    if (!r.done()) state.SkipWithError(qPrintable(r.message));
    state.PauseTiming();
    pairs.add(ours, zuvbench::BareCpMs(e.catalog, cpTarget));
    state.ResumeTiming();
  }
  pairs.report(state);
  state.counters["folders"] = r.folders;
  state.counters["catalog_folders"] = folders;
  state.counters["entries_removed"] = double(r.entriesRemoved);
  state.counters["file_MB"] = double(QFileInfo(e.catalog).size()) / (1024.0 * 1024.0);
}

void BM_CreateFolder(benchmark::State& s) { RunCommand(s, Create); }
void BM_RenameFolder(benchmark::State& s) { RunCommand(s, Rename); }
void BM_DeleteFolder(benchmark::State& s) { RunCommand(s, Delete, int(s.range(0))); }
void BM_MoveFolder(benchmark::State& s) { RunCommand(s, Move); }
BENCHMARK(BM_CreateFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RenameFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_DeleteFolder)->Arg(kFolders)->Arg(kFewerFolders)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MoveFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The rebuild that follows a command in an open view: the tree from the
// rewritten file, then the selected folder's list, beside opening the same
// file in a new view (tree built, first folder listed). The command runs as
// the view runs it (a create keeps the index's entries, a delete does not).
void Rebuild(benchmark::State& state, Command command, bool entriesKept, int folders = kFolders) {
  Env& e = env(folders);
  e.freshCopy();
  zuv::DocumentView v(*e.core);
  v.resize(1000, 700);
  v.refreshFromFile(e.work);
  zuvbench::Pairs pairs;
  for (auto _ : state) {
    state.PauseTiming();
    e.freshCopy();
    v.refreshFromFile(e.work);
    if (!v.rewriteFolders([&] { return command(*e.core, e.work); }, entriesKept).done())
      state.SkipWithError("the command failed");
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    v.reloadFolderTree(e.work);
    v.showEntries();
    const double ours = zuvbench::MsOf(t);
    state.PauseTiming();
    // The same file opened in a new view, as the reference.
    t.restart();
    {
      zuv::DocumentView fresh(*e.core);
      fresh.resize(1000, 700);
      fresh.refreshFromFile(e.work);
      benchmark::DoNotOptimize(fresh.entryModel()->rowCount());
    }
    pairs.add(ours, zuvbench::MsOf(t));
    state.ResumeTiming();
    state.counters["folders"] = v.folderCount();
  }
  pairs.report(state);
}
void BM_RebuildAfterCreate(benchmark::State& s) { Rebuild(s, Create, true); }
void BM_RebuildAfterDelete(benchmark::State& s) { Rebuild(s, Delete, false, int(s.range(0))); }
BENCHMARK(BM_RebuildAfterCreate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RebuildAfterDelete)
    ->Arg(kFolders)
    ->Arg(kFewerFolders)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return zuvbench::RunWidgetBenchmarks(argc, argv); }
