// Quillset's catalog update: 1,000,000 entry lines of which 20,000 were
// renamed, rewritten through qsetzuv.tmp, beside a bare cp of the same file
// (the least any whole-file rewrite costs) in the same iteration.
// bench/run_quillset_bench.sh prints the pairs.
#include "benchpairs.h"

#include "catalogupdate.h"

#include "catalog/catalogheader.h"
#include "files/wholefile.h"
#include "files/atomicfile.h"
#include "files/linesplitter.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kEvery = 50;  // every 50th entry was renamed

// The renamed rows: old lines taken from the catalog, new paths beside them.
void RenamedRows(const QString& catalog, QList<QByteArray>& lines, QStringList& paths) {
  QByteArray data;
  int version = 0;
  qint64 offset = 0;
  if (!zuv::ReadWholeFile(catalog, data) || !zuv::DecodeCatalogHeader(data, &version, &offset)) return;
  qsizetype n = 0;
  zuv::ForEachLine(data, qsizetype(offset - 1), [&](QByteArrayView line, qsizetype) {
    if (++n % kEvery == 0) {
      lines << line.toByteArray();
      paths << QStringLiteral("/media/renamed/%1 New Name.mp3").arg(n);
    }
    return true;
  });
}

// One pair per iteration: the update, then a bare cp of the same catalog.
void BM_QuillsetUpdate1mEntries20kRenamed(benchmark::State& state) {
  const QString source = zuvbench::ReadCatalog();
  QList<QByteArray> lines;
  QStringList paths;
  RenamedRows(source, lines, paths);
  QTemporaryDir dir(zuvbench::BenchFolder() + QStringLiteral("/quillset-XXXXXX"));
  QDir(dir.path()).mkpath(QStringLiteral("PLUGINS"));
  const QString working = dir.filePath(QStringLiteral("Document 1.tmp"));
  const QString cpTarget = dir.filePath(QStringLiteral("cp-copy.zuv"));
  int updated = 0;
  zuvbench::Pairs pairs;
  for (auto _ : state) {
    state.PauseTiming();
    if (!zuv::CopyFileAtomically(source, working, nullptr, false)) state.SkipWithError("cannot copy the catalog");
    ::sync();  // the fresh copy's pages written out, as a working file's long have been
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    const quillset::CatalogUpdateResult r =
        quillset::UpdateWorkingFile(working, dir.filePath(QStringLiteral("PLUGINS/qsetzuv.tmp")), lines, paths);
    const double ours = zuvbench::MsOf(t);
    if (!r.ok) state.SkipWithError("the update failed");
    updated = r.updated;
    state.PauseTiming();
    pairs.add(ours, zuvbench::BareCpMs(source, cpTarget));
    state.ResumeTiming();
  }
  pairs.report(state);
  state.counters["renamed"] = double(lines.size());
  state.counters["updated"] = updated;
  state.counters["file_MB"] = double(QFile(source).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_QuillsetUpdate1mEntries20kRenamed)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
