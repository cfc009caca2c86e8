/*
 * Wraps ScanFile() in a callable that hands its five arguments on unchanged, path by reference.
 */
#include "treeadding.h"

#include "scanning/scanfile.h"

namespace zuv {

FileScanner DefaultFileScanner() {
  return [](Core& core, QString& path, const QString& folderId, bool readTags, bool checkDuplicates) {
    ScanFile(core, path, folderId, readTags, checkDuplicates);
  };
}

}  // namespace zuv
