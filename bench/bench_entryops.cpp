// The entry commands on a working file of 1,000,000 entries in 10,000
// folders, with 100,000 selected rows (every tenth entry, so rows come from
// every folder):
//   deleting them, moving them into one folder, and moving them into a folder
//   that already holds a twin of each (every one a duplicate, answered
//   "Overwrite all"),
// each followed by a bare cp of the same catalog into a fresh name, the least
// any whole-file rewrite costs: the pairs that bench/run_entry_bench.sh
// prints.
#include "benchpairs.h"

#include "catalog/catalog.h"
#include "catalog/foldersection.h"
#include "catalog/entryops.h"
#include "catalog/entryreader.h"
#include "files/wholefile.h"
#include "files/atomicfile.h"
#include "program/core.h"
#include "program/prompter.h"
#include "parallel/threadpool.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <thread>

namespace {

constexpr int kEvery = 10;

// Answers the first duplicate question with "Overwrite all".
class OverwriteAll : public zuv::SilentPrompter {
 public:
  QString askDuplicate(const zuv::DuplicateQuestion&) override {
    ++asked;
    return QStringLiteral("delall");
  }
  int asked = 0;
};

struct Selection {
  QList<QByteArray> lines;
  QString target;  // a folder in the middle of the catalog
};

Selection SelectEveryTenth(const QString& catalog) {
  Selection s;
  QByteArray data;
  if (!zuv::ReadWholeFile(catalog, data)) std::exit(1);
  const zuv::FolderSection folders = zuv::ParseFolderSection(data);
  s.target = folders.folders[folders.folders.size() / 2].id;
  qsizetype n = 0;
  zuv::ForEachEntryLine(data, [&](QByteArrayView line, qint64) {
    if (++n % kEvery == 0) s.lines << line.toByteArray();
    return true;
  });
  return s;
}

// The catalog with a twin of every selected entry in the target folder,
// standing before all other entries.
QString TwinsCatalog(const QString& base, const Selection& s) {
  const QString path = QDir(zuvbench::BenchFolder()).filePath(QStringLiteral("entryops-twins-1m.zuv"));
  if (QFileInfo::exists(path)) return path;
  QByteArray data;
  if (!zuv::ReadWholeFile(base, data)) std::exit(1);
  const zuv::FolderSection folders = zuv::ParseFolderSection(data);
  QByteArray out = data.first(qsizetype(folders.entriesOffset - 1));
  const QByteArray id = s.target.toUtf8();
  for (const QByteArray& l : s.lines) out += id + l.mid(zuv::kFolderIdLength) + "\r\n";
  out += QByteArrayView(data).sliced(qsizetype(folders.entriesOffset - 1));
  if (!zuv::WriteFileAtomically(path, out)) std::exit(1);
  return path;
}

struct Program {
  zuvbench::BenchProgram program;
  zuv::Core& core = program.core;
  QString work = program.window.workingFile();
  QString cpTarget = core.file(QStringLiteral("cp-copy.zuv"));
  // A fresh working file, written out as a working file long has been.
  bool prepare(const QString& source) {
    const bool ok = zuv::CopyFileAtomically(source, work, nullptr, false);
    ::sync();
    return ok;
  }
  zuvbench::Pairs pairs;
  QElapsedTimer timer;
  // Ours ends here; the bare cp of the same catalog follows (untimed).
  void pair(benchmark::State& state, const QString& source) {
    const double ours = zuvbench::MsOf(timer);
    state.PauseTiming();
    pairs.add(ours, zuvbench::BareCpMs(source, cpTarget));
    state.ResumeTiming();
  }
};

void BM_DeleteEntries100kOf1M(benchmark::State& state) {
  const QString source = zuvbench::ReadCatalog();
  const Selection sel = SelectEveryTenth(source);
  Program p;
  qint64 matched = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!p.prepare(source)) state.SkipWithError("cannot copy the catalog");
    state.ResumeTiming();
    p.timer.start();
    const zuv::EntryCommandResult r = zuv::DeleteEntries(p.core, p.work, sel.lines);
    p.pair(state, source);
    if (!r.ok) state.SkipWithError("the delete failed");
    matched = r.matched;
  }
  p.pairs.report(state);
  state.counters["rows"] = double(sel.lines.size());
  state.counters["removed"] = double(matched);
  state.SetBytesProcessed(state.iterations() * QFile(source).size());
}
BENCHMARK(BM_DeleteEntries100kOf1M)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same delete three ways in each iteration: with the threads the pool
// finds free (as the program runs it), as one plain pass on the calling
// thread (a pool without threads), and a bare cp. On a busy machine (see
// bench/run_entry_bench.sh with busy processes) the first must not be much
// slower than the second.
void BM_DeleteEntriesThreadedAndPlain(benchmark::State& state) {
  const QString source = zuvbench::ReadCatalog();
  const Selection sel = SelectEveryTenth(source);
  Program p;
  zuv::ThreadPool none(0);
  double plainMs = 0;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!p.prepare(source)) state.SkipWithError("cannot copy the catalog");
    state.ResumeTiming();
    p.timer.start();
    const zuv::EntryCommandResult r = zuv::DeleteEntries(p.core, p.work, sel.lines);
    p.pair(state, source);
    if (!r.ok) state.SkipWithError("the delete failed");
    state.PauseTiming();
    if (!p.prepare(source)) state.SkipWithError("cannot copy the catalog");
    {
      const zuv::ThreadPool::Use plain(none);
      QElapsedTimer t;
      t.start();
      if (!zuv::DeleteEntries(p.core, p.work, sel.lines).ok) state.SkipWithError("the plain delete failed");
      plainMs += zuvbench::MsOf(t);
      ++n;
    }
    state.ResumeTiming();
  }
  p.pairs.report(state);
  if (n) state.counters["plain_ms"] = plainMs / n;
  state.counters["cores"] = double(std::thread::hardware_concurrency());
}
BENCHMARK(BM_DeleteEntriesThreadedAndPlain)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MoveEntries100kOf1M(benchmark::State& state) {
  const QString source = zuvbench::ReadCatalog();
  const Selection sel = SelectEveryTenth(source);
  Program p;
  qint64 moved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!p.prepare(source)) state.SkipWithError("cannot copy the catalog");
    state.ResumeTiming();
    p.timer.start();
    const zuv::EntryCommandResult r =
        zuv::CopyMoveEntries(p.core, p.work, sel.lines, zuv::EntryAction::Move, sel.target);
    p.pair(state, source);
    if (!r.ok) state.SkipWithError("the move failed");
    moved = r.newLines;
  }
  p.pairs.report(state);
  state.counters["rows"] = double(sel.lines.size());
  state.counters["moved"] = double(moved);
  state.SetBytesProcessed(state.iterations() * QFile(source).size());
}
BENCHMARK(BM_MoveEntries100kOf1M)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MoveEntries100kOntoTwins(benchmark::State& state) {
  const Selection sel = SelectEveryTenth(zuvbench::ReadCatalog());
  const QString source = TwinsCatalog(zuvbench::ReadCatalog(), sel);
  Program p;
  OverwriteAll answers;
  p.core.setPrompter(&answers);
  qint64 removed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!p.prepare(source)) state.SkipWithError("cannot copy the catalog");
    state.ResumeTiming();
    p.timer.start();
    const zuv::EntryCommandResult r =
        zuv::CopyMoveEntries(p.core, p.work, sel.lines, zuv::EntryAction::Move, sel.target);
    p.pair(state, source);
    if (!r.ok) state.SkipWithError("the move failed");
    removed = r.oldRemoved;
  }
  p.pairs.report(state);
  state.counters["questions"] = answers.asked;
  state.counters["twinsReplaced"] = double(removed);
  state.SetBytesProcessed(state.iterations() * QFile(source).size());
}
BENCHMARK(BM_MoveEntries100kOntoTwins)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
