#pragma once
// Synthetic catalogs for benchmarks and large tests: N entries in M nested
// folders with values like those of real discs (music albums with tags,
// photo folders, documents, software), the same bytes for the same seed.
#include "catalog/addentry.h"
#include "catalog/entrybuilding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace zuvbench {

// A small, fast generator whose sequence is the same on every platform.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 <= value < n
  std::uint64_t below(std::uint64_t n) { return n ? next() % n : 0; }
  int range(int lo, int hi) { return lo + int(below(std::uint64_t(hi - lo + 1))); }
  template <typename T, size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }

 private:
  std::uint64_t s_;
};

struct CatalogShape {
  qint64 entries = 0;
  int folders = 1;
  std::uint64_t seed = 1;
};

struct GeneratedCatalog {
  qint64 entries = 0;
  int folders = 0;
  qint64 bytes = 0;
  QStringList folderIds;  // in file order
};

// Writes the catalog (header, folder records, entry lines, CR LF) to 'path'.
// Entries are spread over the folders in consecutive runs, as adding runs
// leave them; names are unique within a folder, so the catalog holds no
// duplicates.
bool WriteSyntheticCatalog(const QString& path, const CatalogShape& shape, GeneratedCatalog* info = nullptr,
                           QString* error = nullptr);

// The values of one realistic entry for AddEntry, in the given folder;
// 'serial' makes its name unique.
zuv::EntryValues SyntheticEntryValues(Rng& rng, const QString& folderId, qint64 serial);

}  // namespace zuvbench
