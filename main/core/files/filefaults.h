#pragma once
// Test seam of the atomic writers: a hook asked before each step; a nonzero
// answer makes that step fail with that error number (ENOSPC for a full
// disk, EROFS for a read-only file system, EXDEV for a rename across file
// systems). path is the file the writer is replacing.
#include <QString>

#include <functional>

namespace zuv {

enum class FileStep { Create, Write, Flush, Close, Rename };
using FileFaultHook = std::function<int(FileStep step, const QString& path)>;
void SetFileFaultHook(FileFaultHook hook);
int InjectedFault(FileStep step, const QString& path);

}  // namespace zuv
