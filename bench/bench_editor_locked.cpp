// The entry editor's "Apply locked data to all" over 100,000 selected entries
// of a catalog of 1,000,000 entries, and the one rewrite that writes them
// into the working file, beside "cp" of the same working file in the same
// iteration (the least any whole-file rewrite costs; both then find the
// machine's memory and disk in the same state). bench/run_editor_bench.sh
// prints the figures. The selected lines are read as the entry list reads
// them for the run (through the catalog snapshot, by the threads that make
// the new lines); each rebuilt line is a pair in the edit buffer, and the
// rewrite looks each entry line up once.
#include "benchfiles.h"

#include "catalog/catalogindex.h"
#include "files/atomicfile.h"
#include "editor/entryeditbuffer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

constexpr quint32 kEvery = 10;  // every 10th entry is selected

void BM_LockedRun100kOf1mAndRewrite(benchmark::State& state) {
  const QString source = zuvbench::ReadCatalog();
  zuvbench::BenchProgram program;
  const QString working = program.window.workingFile();
  const QString cpTarget = program.dir.filePath(QStringLiteral("cp-copy.zuv"));
  zuv::FieldValues locked;
  locked[zuv::FieldComment] = QStringLiteral("Checked in the editor");
  locked[zuv::FieldArtist] = QStringLiteral("Various Artists");
  qint64 pairs = 0;
  double runMs = 0, rewriteMs = 0, cpMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!zuv::CopyFileAtomically(source, working, nullptr, false)) state.SkipWithError("cannot copy the catalog");
    // The list is showing: its snapshot of the working file exists already.
    QString error;
    const auto snapshot = zuv::CatalogSnapshot::load(working, &error);
    if (!snapshot) state.SkipWithError("cannot read the catalog");
    std::vector<quint32> selected;
    for (quint32 e = 0; e < snapshot->entryCount(); e += kEvery) selected.push_back(e);
    // A document's working file has long been written out; a fresh copy's
    // dirty pages would slow the next writer down to the disk's pace.
    ::sync();
    const double cp = zuvbench::BareCpMs(working, cpTarget);
    if (cp < 0) state.SkipWithError("cp failed");
    cpMs += cp;
    state.ResumeTiming();

    QElapsedTimer t;
    t.start();
    zuv::EntryEditBuffer buffer;
    zuv::ApplyLockedValues(buffer, *snapshot, selected, locked, program.core.options.RENUMBERINGLEVEL);
    pairs = buffer.count();
    runMs += t.nsecsElapsed() / 1e6;
    t.restart();
    if (buffer.flush(program.core, working, &error) != zuv::EntryEditBuffer::FlushResult::Written)
      state.SkipWithError("the rewrite failed");
    rewriteMs += t.nsecsElapsed() / 1e6;
  }
  const double n = double(state.iterations());
  state.counters["pairs"] = double(pairs);
  state.counters["run_ms"] = runMs / n;
  state.counters["rewrite_ms"] = rewriteMs / n;
  state.counters["cp_ms"] = cpMs / n;
  state.counters["ratio_to_cp"] = (runMs + rewriteMs) / cpMs;
  state.counters["ours_ms"] = (runMs + rewriteMs) / n;
  state.counters["ref_ms"] = cpMs / n;
  state.SetBytesProcessed(state.iterations() * QFile(source).size());
}
BENCHMARK(BM_LockedRun100kOf1mAndRewrite)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
