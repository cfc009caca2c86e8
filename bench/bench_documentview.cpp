// The document window's tree and entry list on a catalog of 1,000,000 entries
// in 50,000 folders, all below one top folder (about 200 MB):
//   opening (copy to the working file, tree built, first folder listed), once
//   one step after the other and once as the program opens a catalog (the
//   copy made while the same bytes are indexed),
//   showing one folder, the sub-view of the top folder (every entry listed,
//   with the process's resident memory), and sorting that list by a column.
// Each iteration times ours and then the plain tool on the same file: a bare
// cp into a fresh name, grep -c and wc -l (their output in a file, so that
// they read everything). bench/run_view_bench.sh prints the pairs.
#include "benchpairs.h"

#include "documentview.h"
#include "entrylistmodel.h"
#include "entrylistview.h"
#include "foldertreemodel.h"
#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/foldersection.h"
#include "layouts/columnlayouts.h"
#include "program/core.h"
#include "files/wholefile.h"
#include "files/atomicfile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>

#include <benchmark/benchmark.h>

#include "widgetbench.h"

#include <memory>

namespace {

// The generated catalog with every folder moved below one top folder "All".
QString TopCatalog() {
  const QString path = QDir(zuvbench::BenchFolder()).filePath(QStringLiteral("view-1m.zuv"));
  if (QFileInfo::exists(path)) return path;
  const QString base = zuvbench::BenchCatalog(QStringLiteral("view-1m-base.zuv"), 1000000, 50000, 7);
  QByteArray data;
  if (!zuv::ReadWholeFile(base, data)) std::exit(1);
  const zuv::FolderSection section = zuv::ParseFolderSection(data);
  QByteArray toc = zuv::TocEntry{QStringLiteral("All\\"), QStringLiteral("Everything"), 10, QStringLiteral("00099999")}.toBytes();
  for (zuv::TocEntry t : section.folders) {
    t.path = QStringLiteral("All\\") + t.path;
    toc += t.toBytes();
  }
  toc += "\r\n";
  QByteArray out = zuv::EncodeCatalogHeader(zuv::kHeaderSize + toc.size() + 1) + toc;
  out += QByteArrayView(data).sliced(qsizetype(section.entriesOffset - 1));
  data.clear();
  if (!zuv::WriteFileAtomically(path, out)) std::exit(1);
  QFile::remove(base);
  return path;
}

struct Env {
  QString catalog = TopCatalog();
  QString home = QDir(zuvbench::BenchFolder()).filePath(QStringLiteral("view-home"));
  QString work;
  std::unique_ptr<zuv::Core> core;
  Env() {
    QDir().mkpath(home);
    work = QDir(home).filePath(QStringLiteral("Document 1.tmp"));
    core = std::make_unique<zuv::Core>(home);
    core->LoadOptions();
    zuv::EnsureConfigFolders(*core);
  }
};

Env& env() {
  static Env e;
  return e;
}

// The list as the user sees it: laid out, not only filled.
void LayOut(zuv::DocumentView& v) { v.listView()->reportView()->doItemsLayout(); }

double MegabytesOf(const char* field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

std::unique_ptr<zuv::DocumentView> Opened(bool subView) {
  Env& e = env();
  if (!QFileInfo::exists(e.work) && !zuv::CopyFileAtomically(e.catalog, e.work, nullptr, false)) std::exit(1);
  auto v = std::make_unique<zuv::DocumentView>(*e.core);
  v->resize(1000, 700);
  v->setSubViewing(subView);
  v->refreshFromFile(e.work);
  LayOut(*v);
  return v;
}

QString CpTarget() { return QDir(zuvbench::BenchFolder()).filePath(QStringLiteral("view-cp.zuv")); }

// A tool over the working file, its output in a file.
double ToolOverWork(QStringList command) {
  return zuvbench::ToolMs(command << env().work, zuvbench::ToolOutputFile());
}

void BM_OpenDocument(benchmark::State& state) {
  Env& e = env();
  zuvbench::Pairs pairs;
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(e.work);
    ::sync();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    if (!zuv::CopyFileAtomically(e.catalog, e.work, nullptr, false)) state.SkipWithError("cannot copy the catalog");
    zuv::DocumentView v(*e.core);
    v.resize(1000, 700);
    v.refreshFromFile(e.work);
    LayOut(v);
    benchmark::DoNotOptimize(v.entryModel()->rowCount());
    const double ours = zuvbench::MsOf(t);
    state.PauseTiming();
    pairs.add(ours, zuvbench::BareCpMs(e.catalog, CpTarget()));
    state.ResumeTiming();
    state.counters["folders"] = v.folderCount();
    state.counters["rows"] = v.entryModel()->rowCount();
  }
  pairs.report(state);
  state.SetBytesProcessed(state.iterations() * QFileInfo(e.catalog).size());
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Opening as File > Open and the command line do it: the working copy is made
// while the same bytes are indexed, then the tree is built and the first
// folder listed. The whole of it blocks the window.
void BM_OpenCatalog(benchmark::State& state) {
  Env& e = env();
  zuvbench::Pairs pairs;
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(e.work);
    ::sync();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    zuv::DocumentView v(*e.core);
    v.resize(1000, 700);
    if (!v.openCatalog(e.catalog, e.work)) state.SkipWithError("cannot open the catalog");
    v.refreshFromFile(e.work);
    LayOut(v);
    benchmark::DoNotOptimize(v.entryModel()->rowCount());
    const double ours = zuvbench::MsOf(t);
    state.PauseTiming();
    pairs.add(ours, zuvbench::BareCpMs(e.catalog, CpTarget()));
    state.ResumeTiming();
    state.counters["folders"] = v.folderCount();
    state.counters["rows"] = v.entryModel()->rowCount();
  }
  pairs.report(state);
  state.SetBytesProcessed(state.iterations() * QFileInfo(e.catalog).size());
}
BENCHMARK(BM_OpenCatalog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The copy alone, as opening a catalog makes it (the first part of opening).
void BM_CopyToWorkingFile(benchmark::State& state) {
  Env& e = env();
  zuvbench::Pairs pairs;
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(e.work);
    ::sync();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    if (!zuv::CopyFileAtomically(e.catalog, e.work, nullptr, false)) state.SkipWithError("cannot copy the catalog");
    const double ours = zuvbench::MsOf(t);
    state.PauseTiming();
    pairs.add(ours, zuvbench::BareCpMs(e.catalog, CpTarget()));
    state.ResumeTiming();
  }
  pairs.report(state);
}
BENCHMARK(BM_CopyToWorkingFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Ten folders all over the catalog shown one after the other (ours is their
// mean), then grep -c 00012345 over the working file.
void BM_ShowOneFolder(benchmark::State& state) {
  auto v = Opened(false);
  const int nodes = v->folderCount();
  int n = 1;
  qint64 rows = 0, shown = 0;
  zuvbench::Pairs pairs;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < 10; ++k) {
      n = (n + 7919) % nodes;
      v->selectFolderNode(n);
      v->updateFolderLabel();
      v->showEntries();
      LayOut(*v);
      rows += v->entryModel()->rowCount();
      ++shown;
    }
    const double ours = zuvbench::MsOf(t) / 10;
    state.PauseTiming();
    pairs.add(ours, ToolOverWork({QStringLiteral("grep"), QStringLiteral("-c"), QStringLiteral("00012345")}));
    state.ResumeTiming();
  }
  pairs.report(state);
  state.counters["rows_per_folder"] = double(rows) / double(shown);
}
BENCHMARK(BM_ShowOneFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The sub-view of the top folder: every entry listed, sorted by name. The
// first listing also orders the whole catalog by that column once; later
// ones reuse it while the working file is unchanged.
void SubView(benchmark::State& state, bool first) {
  auto v = Opened(true);
  v->selectFolderNode(-1);
  v->showEntries();
  zuvbench::Pairs pairs;
  for (auto _ : state) {
    if (first) {
      state.PauseTiming();
      v->index().invalidate();  // read again untimed; the order of all entries is made anew
      v->selectFolderNode(-1);
      v->showEntries();
      state.ResumeTiming();
    }
    QElapsedTimer t;
    t.start();
    v->selectFolderNode(0);
    v->updateFolderLabel();
    v->showEntries();
    LayOut(*v);
    const double ours = zuvbench::MsOf(t);
    state.PauseTiming();
    pairs.add(ours, ToolOverWork({QStringLiteral("wc"), QStringLiteral("-l")}));
    state.ResumeTiming();
    state.counters["rows"] = v->entryModel()->rowCount();
  }
  pairs.report(state);
  state.counters["rss_MB"] = MegabytesOf("VmRSS:");
  state.counters["peak_rss_MB"] = MegabytesOf("VmHWM:");
  state.counters["file_MB"] = double(QFileInfo(env().work).size()) / (1024.0 * 1024.0);
}
void BM_SubViewTopFolderFirst(benchmark::State& state) { SubView(state, true); }
void BM_SubViewTopFolder(benchmark::State& state) { SubView(state, false); }
BENCHMARK(BM_SubViewTopFolderFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SubViewTopFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A header click on the full list: the column's order of all entries is
// worked out anew each time (the index is read again untimed).
void BM_SortSubViewByColumn(benchmark::State& state) {
  const int column = int(state.range(0));
  auto v = Opened(true);
  v->selectFolderNode(0);
  v->showEntries();
  for (auto _ : state) {
    state.PauseTiming();
    v->listView()->setSortState(0, 0);
    v->index().invalidate();
    v->showEntries();
    state.ResumeTiming();
    v->listView()->headerClicked(column);
    LayOut(*v);
  }
  state.counters["rows"] = v->entryModel()->rowCount();
  state.counters["peak_rss_MB"] = MegabytesOf("VmHWM:");
}
BENCHMARK(BM_SortSubViewByColumn)
    ->Arg(zuv::ColSize)
    ->Arg(zuv::ColArtist)
    ->Arg(zuv::ColContentType)
    ->Arg(zuv::ColTrack)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return zuvbench::RunWidgetBenchmarks(argc, argv); }
