// AddEntry with the duplicate check: 100,000 new entries appended to a working
// file of 1,000,000 entries, in one run (the index is built once, then kept
// up to date by the appends).
#include "benchfiles.h"

#include "catalog/addentry.h"
#include "catalog/entrybuilding.h"
#include "catalog/folderids.h"
#include "program/core.h"
#include "catalog/entryindex.h"
#include "files/atomicfile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void BM_AddEntry100kInto1M(benchmark::State& state) {
  const QString source = zuvbench::ReadCatalog();
  const qint64 adds = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir(zuvbench::BenchFolder() + QStringLiteral("/prog-XXXXXX"));
    zuv::Core core(dir.path());
    core.LoadOptions();
    const QString work = core.file(QStringLiteral("Document 1.tmp"));
    if (!zuv::CopyFileAtomically(source, work)) state.SkipWithError("cannot copy the catalog");
    zuvbench::Rng rng(42);
    state.ResumeTiming();

    qint64 written = 0;
    for (qint64 i = 0; i < adds; ++i) {
      // Into an existing folder of the 10,000 of the catalog.
      const zuv::EntryValues v = zuvbench::SyntheticEntryValues(rng, zuv::FormatFolderId(qint64(rng.below(10000))), i);
      QString skip = QStringLiteral("no");
      written += zuv::AddEntry(core, work, v, skip) == zuv::AddResult::Written;
    }

    state.PauseTiming();
    state.counters["written"] = double(written);
    state.counters["index_builds"] = core.part<zuv::EntryIndexCache>().buildCount();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddEntry100kInto1M)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
