// Adding a generated tree of 100,000 files in 5,000 directories to a catalog
// that already holds 1,000,000 entries, against `find DIR -printf '%s %T@\n'`
// over the same tree plus one copy of the catalog file, in the same run. The
// tree and the catalog are generated once under /tmp (or $ZUV_ADD_BENCH_DIR)
// and reused. BM_AddTree reports "x_baseline" (its time per run divided by
// the baseline's) and "rss_growth_mb" (how much the peak resident memory grew
// during the runs).
#include "benchfiles.h"
#include "catalog_generator.h"
#include "adding/treeadding.h"

#include "program/core.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

#include <sys/resource.h>

namespace {

// Data already on disk is reused whatever these numbers say. After changing one, also change the
// marker name in ensureTree or the file name in catalogPath, or the old data is measured.
constexpr int kTopDirs = 50;
constexpr int kSubDirs = 99;       // 50 + 50 * 99 = 5,000 directories
constexpr int kFilesPerDir = 20;   // 100,000 files
constexpr int kCatalogFolders = 10000;
constexpr int kCatalogEntries = 1000000;
// Must keep at least nine entries, since ensureTree picks one by n % 9.
const char* const kExtensions[] = {"txt", "jpg", "doc", "xyz", "png", "zip", "html", "dat", "nfo"};

QString benchDir() {
  const QByteArray env = qgetenv("ZUV_ADD_BENCH_DIR");
  return env.isEmpty() ? QStringLiteral("/tmp/zuv-adding-bench") : QString::fromLocal8Bit(env);
}
QString treeRoot() { return benchDir() + QStringLiteral("/tree"); }
QString catalogPath() { return benchDir() + QStringLiteral("/catalog-1m-v2.zuv"); }

// Builds the tree unless its marker file exists. The marker is made last, so a run broken off
// halfway leaves none, and the next call writes the same files again over the partial tree.
bool ensureTree() {
  const QString root = treeRoot();
  const QString marker = root + QStringLiteral("/.complete-v1");
  if (QFile::exists(marker)) return true;
  QFile mp3File(QStringLiteral(ZUV_SOURCE_DIR "/tests/data/mp3/cbr128_44100_joint.mp3"));
  if (!mp3File.open(QIODevice::ReadOnly)) return false;
  const QByteArray mp3 = mp3File.readAll();
  const QByteArray small(100, 'z');
  std::fprintf(stderr, "generating the tree under %s ...\n", qPrintable(root));
  int n = 0;
  // n is captured by reference and runs on from directory to directory, which keeps file names
  // unique over the whole tree. Every tenth file is a copy of the sample MP3, two per directory.
  // File 20 becomes "00 - Song Title 20.mp3"; file 21, as 21 % 9 is 3, becomes "file_21.xyz" with
  // 100 bytes.
  auto fill = [&](const QString& dir) {
    if (!QDir().mkpath(dir)) return false;
    for (int c = 0; c < kFilesPerDir; ++c, ++n) {
      const bool isMp3 = n % 10 == 0;
      const QString name = isMp3 ? QStringLiteral("%1 - Song Title %2.mp3").arg(c, 2, 10, QLatin1Char('0')).arg(n)
                                 : QStringLiteral("file_%1.%2").arg(n).arg(QLatin1String(kExtensions[n % 9]));
      QFile f(dir + u'/' + name);
      if (!f.open(QIODevice::WriteOnly) || f.write(isMp3 ? mp3 : small) < 0) return false;
    }
    return true;
  };
  for (int a = 0; a < kTopDirs; ++a) {
    const QString top = QStringLiteral("%1/Artist %2").arg(root).arg(a);
    if (!fill(top)) return false;
    for (int b = 0; b < kSubDirs; ++b)
      if (!fill(QStringLiteral("%1/Album %2").arg(top).arg(b))) return false;
  }
  QFile m(marker);
  return m.open(QIODevice::WriteOnly);
}

// A catalog of 1,000,000 realistic entries in 10,000 folders.
bool ensureCatalog() {
  // Nothing here creates the folder: the callers run ensureTree first, whose mkpath makes it.
  const QString path = catalogPath();
  if (QFile::exists(path)) return true;
  std::fprintf(stderr, "generating %s ...\n", qPrintable(path));
  zuvbench::CatalogShape shape;
  shape.entries = kCatalogEntries;
  shape.folders = kCatalogFolders;
  // Renamed only once complete, so that a catalog cut short is never taken for a finished one; a
  // leftover .part is truncated by the next try.
  const QString part = path + QStringLiteral(".part");
  return zuvbench::WriteSyntheticCatalog(part, shape) && QFile::rename(part, path);
}

// The high-water mark of this process alone, in kilobytes on Linux. It never falls, so the
// difference of two readings is the growth beyond the highest use before the first. The find child
// process is not in it.
long peakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Mean seconds of one baseline run, left for BM_AddTree. It stays 0 when the baseline was filtered
// out or failed, and x_baseline is then not reported.
double g_baselineSeconds = 0;

void BM_FindPlusCatalogCopy(benchmark::State& state) {
  if (!ensureTree() || !ensureCatalog()) {
    state.SkipWithError("cannot build the tree or the catalog");
    return;
  }
  QTemporaryDir scratch;
  const QString copy = scratch.filePath(QStringLiteral("copy.zuv"));
  double total = 0;
  for (auto _ : state) {
    // QFile::copy refuses an existing target, so the last copy must go first. t0 is taken after
    // that, which keeps the removal out of the baseline.
    QFile::remove(copy);
    const auto t0 = std::chrono::steady_clock::now();
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    find.start(QStringLiteral("find"), {treeRoot(), QStringLiteral("-printf"), QStringLiteral("%s %T@\\n")});
    if (!find.waitForFinished(-1) || find.exitCode() != 0) {
      state.SkipWithError("find failed");
      return;
    }
    if (!QFile::copy(catalogPath(), copy)) {
      state.SkipWithError("copy failed");
      return;
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  g_baselineSeconds = total / double(state.iterations());
}

// The run without the per-file scan: the directory walk, the folder records
// and the merge rewrite of the catalog.
void BM_WalkAndMergeOnly(benchmark::State& state) {
  if (!ensureTree() || !ensureCatalog()) {
    state.SkipWithError("cannot build the tree or the catalog");
    return;
  }
  zuvbench::BenchProgram program;
  zuv::Core& core = program.core;
  zuvbench::BenchWindow& window = program.window;
  zuv::TreeAddOptions options;
  options.parentalName = QStringLiteral("New Disc");
  options.addAsSubData = false;
  qint64 files = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The run rewrites the working file, so each starts from a fresh copy, made untimed; otherwise
    // the second would merge into a catalog that already holds the tree.
    QFile::remove(window.workingFile());
    if (!QFile::copy(catalogPath(), window.workingFile())) {
      state.SkipWithError("cannot copy the catalog");
      return;
    }
    files = 0;
    state.ResumeTiming();
    // The callback takes the place of the per-file scan and just counts. files is reset before
    // each run, so the counter shows one run's files, not the sum.
    zuv::TreeAdder run(core, options, [&files](zuv::Core&, const zuv::ScanPath&, const QString&, bool, bool, zuv::AddingRun&) { ++files; });
    run.AddTree(treeRoot());
    run.KillTempFiles();
  }
  state.counters["files"] = double(files);
}

void BM_AddTree(benchmark::State& state) {
  if (!ensureTree() || !ensureCatalog()) {
    state.SkipWithError("cannot build the tree or the catalog");
    return;
  }
  zuvbench::BenchProgram program;
  zuv::Core& core = program.core;
  zuvbench::BenchWindow& window = program.window;
  zuv::TreeAddOptions options;
  options.parentalName = QStringLiteral("New Disc");
  options.addAsSubData = false;

  const long rssBefore = peakRssKb();
  double total = 0;
  int folders = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(window.workingFile());
    if (!QFile::copy(catalogPath(), window.workingFile())) {
      state.SkipWithError("cannot copy the catalog");
      return;
    }
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    zuv::TreeAdder run(core, options);
    run.AddTree(treeRoot());
    run.KillTempFiles();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    folders = run.newFolderCount();
  }
  const double perRun = total / double(state.iterations());
  state.counters["new_folders"] = folders;
  state.counters["add_s"] = perRun;
  state.counters["baseline_s"] = g_baselineSeconds;
  if (g_baselineSeconds > 0) state.counters["x_baseline"] = perRun / g_baselineSeconds;
  state.counters["rss_growth_mb"] = double(peakRssKb() - rssBefore) / 1024.0;
}

}  // namespace

// The baseline must be registered before BM_AddTree, which divides by its result. Real time is
// used because this process's CPU time would miss the work done in find.
BENCHMARK(BM_FindPlusCatalogCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WalkAndMergeOnly)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_AddTree)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

BENCHMARK_MAIN();
