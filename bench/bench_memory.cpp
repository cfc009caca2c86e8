// What the program keeps in memory after large commands on a catalog of
// 1,000,000 entries: the resident size after opening it (its index), after a
// delete of 100,000 entries and after sorting all entries by name, with the
// freed large memory kept for reuse beside it, and after that is given back.
// The index of the open catalog stays all along, as it does in a window.
// usage: bench_memory   (catalogs in $ZUV_BENCH_DIR, made on first use)
#include "benchfiles.h"

#include "catalog/catalogindex.h"
#include "catalog/entryops.h"
#include "files/atomicfile.h"
#include "memory/largememory.h"
#include "settings/options.h"

#include <QFile>

#include <cstdio>

namespace {

double ResidentMiB() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

void Row(const char* what) {
  std::printf("%-44s resident %7.1f MiB, kept for reuse %6.1f MiB\n", what, ResidentMiB(),
              double(zuv::KeptLargeMemory()) / (1 << 20));
}

}  // namespace

int main() {
  const QString source = zuvbench::ReadCatalog();
  std::printf("catalog: %s, %.0f MiB; budget for freed memory %zu MiB\n", qPrintable(source),
              double(QFile(source).size()) / (1 << 20), zuv::kFreedMemoryBudget >> 20);
  Row("at the start");
  zuvbench::BenchProgram p;
  if (!zuv::CopyFileAtomically(source, p.window.workingFile(), nullptr, false)) return 1;
  auto snapshot = zuv::CatalogSnapshot::load(p.window.workingFile());
  if (!snapshot) return 1;
  Row("catalog open (its index)");
  std::vector<quint32> every;
  for (quint32 e = 0; e < snapshot->entryCount(); e += 10) every.push_back(e);
  const QList<QByteArray> rows = snapshot->linesOf(every);
  const zuv::EntryCommandResult r = zuv::DeleteEntries(p.core, p.window.workingFile(), rows);
  if (!r.ok) return 1;
  Row("after deleting 100,000 entries");
  snapshot = zuv::CatalogSnapshot::load(p.window.workingFile());
  Row("the changed catalog read again");
  (void)snapshot->sorted(snapshot->allEntries(), 0, false, zuv::Options());
  Row("after sorting every entry by name");
  zuv::ReleaseKeptMemory();
  Row("kept memory given back");
  return 0;
}
