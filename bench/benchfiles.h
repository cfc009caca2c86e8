#pragma once
// Where the core benchmarks find their catalogs: $ZUV_BENCH_DIR (default
// /tmp/zuv-bench). Missing files are generated once and then reused, so the
// timings and bench/run_core_bench.sh's wc and cat runs see the same bytes.
#include "catalog_generator.h"
#include "memory/largememory.h"
#include "program/activewindow.h"
#include "program/core.h"
#include "parallel/threadpool.h"

#include <QTemporaryDir>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zuvbench {

// The benchmarks treat memory as the program does.
inline const bool kMemoryKeptForReuse = (zuv::KeepFreedMemoryForReuse(), true);

// The active document of a benchmark run: just its working file.
class BenchWindow : public zuv::ActiveWindow {
 public:
  bool isSearchWindow() const override { return false; }
  QString workingFile() const override { return cfn; }
  bool changed() const override { return changedFlag; }
  void setChanged(bool c) override { changedFlag = c; }
  QString caption() const override { return QString(); }
  QString cfn;
  bool changedFlag = false;
};

// A temporary program folder with its core and an active document whose
// working file is "Document 1.tmp" there.
struct BenchProgram {
  BenchProgram() {
    window.cfn = dir.filePath(QStringLiteral("Document 1.tmp"));
    core.setActiveChildSource([this]() -> zuv::ActiveWindow* { return &window; });
  }
  QTemporaryDir dir;
  zuv::Core core{dir.path()};
  BenchWindow window;
};

// What a figure ran with, printed beside it: the pool's own plan for a
// routine that starts now (the threads it would use, the calling one among
// them; the processors this process may run on, the control group's quota
// and how busy other programs keep the allowed processors, which the plan is
// judged by), then the threads the kernel has runnable on the whole machine
// (the fourth field of /proc/loadavg, without this process's own) and the
// load average of the last minute. Every benchmark takes it from here, and
// the scripts that time the real program from zuv-runcontext, which prints
// this.
struct RunContext {
  int threads = 1;
  int allowed = 0;       // processors in the affinity mask
  int cores = 0;         // of them usable under the quota
  double quota = 0;      // processors the quota grants; 0: none
  double busy = 0;       // allowed processors other programs kept busy
  double busyOverMs = 0; // the time the busy figure covers; 0: not judged yet
  bool fixed = false;    // a test fixed the helpers: nothing judged
  int runnable = -1;
  double load1 = -1;
  std::string plan;      // the pool's own line, e.g. "threads 4 (cores 4 of 8 allowed, busy 0.3 over 60 ms)"
};
inline RunContext RunContextNow() {
  RunContext c;
  const zuv::ThreadPlan p = zuv::ThreadPool::shared().planReport();
  c.threads = p.threads();
  c.allowed = p.load.allowed;
  c.cores = p.load.cores;
  c.quota = p.load.quota;
  c.busy = p.load.busy;
  c.busyOverMs = p.load.windowMs;
  c.fixed = p.fixed;
  c.plan = p.text();
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    int running = 0, total = 0;
    if (std::fscanf(f, "%lf %*f %*f %d/%d", &c.load1, &running, &total) == 3) c.runnable = running - 1;
    std::fclose(f);
  }
  return c;
}

inline QString BenchFolder() {
  const QByteArray env = qgetenv("ZUV_BENCH_DIR");
  const QString dir = env.isEmpty() ? QStringLiteral("/tmp/zuv-bench") : QString::fromLocal8Bit(env);
  QDir().mkpath(dir);
  return dir;
}

inline QString BenchCatalog(const QString& name, qint64 entries, int folders, std::uint64_t seed) {
  const QString path = QDir(BenchFolder()).filePath(name);
  if (!QFileInfo::exists(path)) {
    std::fprintf(stderr, "generating %s (%lld entries)...\n", qPrintable(path), static_cast<long long>(entries));
    QString error;
    if (!WriteSyntheticCatalog(path, CatalogShape{entries, folders, seed}, nullptr, &error)) {
      std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error));
      std::exit(1);
    }
  }
  return path;
}

// The catalogs of the figures in the README of bench/run_core_bench.sh.
inline QString ReadCatalog() { return BenchCatalog(QStringLiteral("read-1m.zuv"), 1000000, 10000, 1); }
inline QString MergeTarget() { return BenchCatalog(QStringLiteral("merge-a.zuv"), 500000, 5000, 2); }
inline QString MergeImported() { return BenchCatalog(QStringLiteral("merge-b.zuv"), 500000, 5000, 3); }

// --- The plain tools our figures are set beside ------------------------------
// Each timed run of ours is followed by one of the tool on the same data in
// the same iteration (pairs: both meet the machine in the same state; see
// benchpairs.h), and bench/benchstats.py gives the minimum and the median.

// The wall time in milliseconds of one run of a plain tool, started directly
// (no shell in between), its standard output written to 'output': a reference
// must do the whole work, and GNU grep stops at the first match when its
// output is /dev/null. -1 when it cannot be run or fails (exit status above
// 1: grep says 1 for no match).
inline double ToolMs(const QStringList& command, const QString& output) {
  std::vector<QByteArray> args;
  for (const QString& a : command) args.push_back(QFile::encodeName(a));
  std::vector<char*> argv;
  for (QByteArray& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const QByteArray out = QFile::encodeName(output);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  QElapsedTimer t;
  t.start();
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  const double ms = double(t.nsecsElapsed()) / 1e6;
  return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? ms : -1;
}

// A bare cp of 'from' into the fresh name 'to', the least any whole-file
// rewrite costs (one read and one write of the file). Removing an old copy
// costs as much as the copy, and dirty pages of earlier writes would make cp
// wait for the disk: both are done untimed before it. The copy is removed
// again afterwards (untimed).
inline double BareCpMs(const QString& from, const QString& to) {
  QFile::remove(to);
  ::sync();
  const double ms = ToolMs({QStringLiteral("cp"), from, to}, QStringLiteral("/dev/null"));
  QFile::remove(to);
  ::sync();
  return ms;
}

// A file for a reference tool's output, in the benchmark folder.
inline QString ToolOutputFile() { return QDir(BenchFolder()).filePath(QStringLiteral("tool-output.txt")); }

// The first number a tool wrote (grep -c, wc -l), or -1.
inline double ToolCount(const QString& output) {
  QFile f(output);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  bool ok = false;
  const double n = f.readLine().trimmed().split(' ').first().toDouble(&ok);
  return ok ? n : -1;
}

}  // namespace zuvbench
