// Quillset's catalog update: 1,000,000 entry lines of which 20,000 were
// renamed, rewritten through qsetzuv.tmp, beside "cp" of the same file (the
// least any whole-file rewrite costs). Each entry line is looked up once in
// a hash of the renamed lines, so the time follows the file, not lines x rows.
#include "benchfiles.h"

#include "catalogupdate.h"

#include "catalog/catalog.h"
#include "catalog/lineio.h"

#include <QDir>
#include <QFile>
#include <QProcess>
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

void BM_QuillsetUpdate1mEntries20kRenamed(benchmark::State& state) {
  const QString source = zuvbench::ReadCatalog();
  QList<QByteArray> lines;
  QStringList paths;
  RenamedRows(source, lines, paths);
  QTemporaryDir dir(zuvbench::BenchFolder() + QStringLiteral("/quillset-XXXXXX"));
  QDir(dir.path()).mkpath(QStringLiteral("PLUGINS"));
  const QString working = dir.filePath(QStringLiteral("Document 1.tmp"));
  int updated = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!zuv::CopyFileAtomically(source, working, nullptr, false)) state.SkipWithError("cannot copy the catalog");
    state.ResumeTiming();
    const quillset::CatalogUpdateResult r =
        quillset::UpdateWorkingFile(working, dir.filePath(QStringLiteral("PLUGINS/qsetzuv.tmp")), lines, paths);
    if (!r.ok) state.SkipWithError("the update failed");
    updated = r.updated;
  }
  state.counters["renamed"] = double(lines.size());
  state.counters["updated"] = updated;
  state.SetBytesProcessed(state.iterations() * QFile(source).size());
}
BENCHMARK(BM_QuillsetUpdate1mEntries20kRenamed)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CpOfTheSameCatalog(benchmark::State& state) {
  const QString source = zuvbench::ReadCatalog();
  QTemporaryDir dir(zuvbench::BenchFolder() + QStringLiteral("/quillset-cp-XXXXXX"));
  const QString target = dir.filePath(QStringLiteral("copy.zuv"));
  for (auto _ : state) {
    QProcess cp;
    cp.start(QStringLiteral("cp"), {source, target});
    if (!cp.waitForFinished(-1) || cp.exitCode() != 0) state.SkipWithError("cp failed");
  }
  state.SetBytesProcessed(state.iterations() * QFile(source).size());
}
BENCHMARK(BM_CpOfTheSameCatalog)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
