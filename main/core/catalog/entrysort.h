#pragma once
// Entries of a catalog in the order of a column's display texts.
#include "catalog/catalogindex.h"
#include "parallel/threadpool.h"

#include <vector>

namespace zuv {

struct Options;

// The entries (valid numbers of the snapshot) in the order of the column's
// display texts (0..21), compared without regard to case; equal texts keep
// their file order; descending reverses the text order. Many entries are
// read and sorted in slices on the pool's threads and merged. Empty when
// abort was raised.
std::vector<quint32> SortEntries(const CatalogSnapshot& snapshot, const std::vector<quint32>& entries, int column,
                                 bool descending, const Options& options, const AbortFlag* abort = nullptr);

}  // namespace zuv
