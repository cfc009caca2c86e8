#include "adding/treeadding.h"

#include "scanning/scanfile.h"

namespace zuv {

FileScanner DefaultFileScanner() {
  return [](Core& core, const ScanPath& file, const QString& folderId, bool readTags, bool checkDuplicates,
            AddingRun& run) { ScanFile(core, file, folderId, readTags, checkDuplicates, &run); };
}

}  // namespace zuv
