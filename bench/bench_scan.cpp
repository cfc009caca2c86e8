// Scanning a tree of 100,000 small files (one in ten an mp3) into catalog
// entries, against `find DIR -type f -printf '%s %T@\n'` over the same tree
// in the same run. The tree is generated once under /tmp (or $ZUV_SCAN_TREE)
// and reused by later runs. The scan benchmark reports "x_find": its time
// per pass divided by find's, best against best, find running right before
// each pass ("x_find_mean": the mean pass against BM_FindBaseline's mean).
// The entries go where an adding run puts them: into the run's scratch file,
// written once per directory.
#include "benchfiles.h"
#include "catalog/catalogheader.h"
#include "program/core.h"
#include "adding/entrybatch.h"
#include "adding/scanfile.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr int kTopDirs = 100;
constexpr int kSubDirs = 10;
constexpr int kFilesPerDir = 100;  // 100 * 10 * 100 = 100,000 files
const char* const kExtensions[] = {"txt", "jpg", "doc", "xyz", "png", "zip", "html", "dat", "nfo"};

QString treeRoot() {
  const QByteArray env = qgetenv("ZUV_SCAN_TREE");
  return env.isEmpty() ? QStringLiteral("/tmp/zuv-scan-bench-tree") : QString::fromLocal8Bit(env);
}

// Builds the tree unless a complete one is there already.
bool ensureTree(const QString& root) {
  const QString marker = root + QStringLiteral("/.complete-v1");
  if (QFile::exists(marker)) return true;
  QFile mp3File(QStringLiteral(ZUV_SOURCE_DIR "/tests/data/mp3/cbr128_44100_joint.mp3"));
  if (!mp3File.open(QIODevice::ReadOnly)) return false;
  const QByteArray mp3 = mp3File.readAll();
  const QByteArray small(100, 'z');
  std::fprintf(stderr, "generating %d files under %s ...\n", kTopDirs * kSubDirs * kFilesPerDir, qPrintable(root));
  int n = 0;
  for (int a = 0; a < kTopDirs; ++a) {
    for (int b = 0; b < kSubDirs; ++b) {
      const QString dir = QStringLiteral("%1/Artist %2 - Album %3/CD%4").arg(root).arg(a).arg(a * 7 % 13).arg(b);
      if (!QDir().mkpath(dir)) return false;
      for (int c = 0; c < kFilesPerDir; ++c, ++n) {
        const bool isMp3 = n % 10 == 0;
        const QString name = isMp3 ? QStringLiteral("%1 - Song Title %2.mp3").arg(c, 2, 10, QLatin1Char('0')).arg(n)
                                   : QStringLiteral("file_%1.%2").arg(n).arg(QLatin1String(kExtensions[n % 9]));
        QFile f(dir + u'/' + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(isMp3 ? mp3 : small) < 0) return false;
      }
    }
  }
  QFile m(marker);
  return m.open(QIODevice::WriteOnly);
}

// Depth-first walk that does not follow symbolic links; afterDirectory runs
// when a directory's own files are done.
void walk(const QByteArray& dir, const std::function<void(const QByteArray&)>& onFile,
          const std::function<void()>& afterDirectory) {
  DIR* d = ::opendir(dir.constData());
  if (!d) return;
  QList<QByteArray> subdirs;
  while (dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    if (n[0] == '.') continue;  // ".", ".." and the tree's marker file
    QByteArray path = dir + '/' + n;
    unsigned char type = e->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (::lstat(path.constData(), &st) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) subdirs.append(std::move(path));
    else if (type == DT_REG) onFile(path);
  }
  ::closedir(d);
  afterDirectory();
  for (const QByteArray& s : subdirs) walk(s, onFile, afterDirectory);
}

double g_findSecondsPerPass = 0;

// One pass of find over the tree, in seconds; negative when it failed.
double findPass(const QString& root) {
  const auto t0 = std::chrono::steady_clock::now();
  QProcess find;
  find.setStandardOutputFile(QProcess::nullDevice());
  find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-printf"),
                                      QStringLiteral("%s %T@\\n")});
  if (!find.waitForFinished(-1) || find.exitCode() != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FindBaseline(benchmark::State& state) {
  const QString root = treeRoot();
  if (!ensureTree(root)) {
    state.SkipWithError("cannot build the file tree");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const double t = findPass(root);
    if (t < 0) {
      state.SkipWithError("find failed");
      return;
    }
    total += t;
  }
  g_findSecondsPerPass = total / double(state.iterations());
}

void BM_ScanTree(benchmark::State& state) {
  const QString root = treeRoot();
  if (!ensureTree(root)) {
    state.SkipWithError("cannot build the file tree");
    return;
  }
  zuvbench::BenchProgram program;
  zuv::Core& core = program.core;
  zuvbench::BenchWindow& window = program.window;
  const QByteArray rootBytes = QFile::encodeName(root);

  double total = 0, bestScan = 0, bestFind = 0;
  qint64 files = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // find right before each pass: on a busy machine the two meet the same
    // load, and the best of each is compared.
    const double f = findPass(root);
    if (f < 0) {
      state.SkipWithError("find failed");
      return;
    }
    if (bestFind == 0 || f < bestFind) bestFind = f;
    QFile cat(window.workingFile());
    if (!cat.open(QIODevice::WriteOnly | QIODevice::Truncate) || cat.write(zuv::NewCatalogBytes()) < 0) {
      state.SkipWithError("cannot write the catalog");
      return;
    }
    cat.close();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    qint64 added = 0;
    zuv::EntryBatch batch(window.workingFile(), core.file(QStringLiteral("tempent.tmp")));
    zuv::AddingRun run(core, &batch);
    QString why;
    if (!batch.open(&why)) {
      state.SkipWithError("cannot create the scratch file");
      return;
    }
    const QString folderId = QStringLiteral("00000001");
    walk(
        rootBytes,
        [&](const QByteArray& path) {
          const zuv::ScanPath file{path, zuv::DecodeFileName(path)};
          if (zuv::ScanFile(core, file, folderId, true, false, &run) == zuv::ScanResult::Added) ++added;
        },
        [&] { batch.flush(nullptr); });
    if (!batch.finish(&why)) {
      state.SkipWithError("cannot write the scratch file");
      return;
    }
    const double pass = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    total += pass;
    if (bestScan == 0 || pass < bestScan) bestScan = pass;
    files = added;
  }
  const double perPass = total / double(state.iterations());
  state.counters["entries"] = double(files);
  if (g_findSecondsPerPass > 0) state.counters["x_find_mean"] = perPass / g_findSecondsPerPass;
  state.counters["best_find_s"] = bestFind;
  state.counters["best_scan_s"] = bestScan;
  if (bestFind > 0) state.counters["x_find"] = bestScan / bestFind;
}

}  // namespace

BENCHMARK(BM_FindBaseline)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ScanTree)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

BENCHMARK_MAIN();
