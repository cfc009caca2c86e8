/*
 * Supplies the default scanner, a stateless wrapper that hands each file and its run to
 * ScanFile().
 */
#include "adding/treeadding.h"

#include "adding/scanfile.h"

namespace zuv {

FileScanner DefaultFileScanner() {
  return [](Core& core, const ScanPath& file, const QString& folderId, bool readTags, bool checkDuplicates,
            AddingRun& run) { ScanFile(core, file, folderId, readTags, checkDuplicates, &run); };
}

}  // namespace zuv
