#pragma once
#include <QString>

namespace quillset {

// Renames a file without ever replacing another one: the kernel's
// no-replace rename, or a hard link and an unlink where the file system
// lacks it. A case-only change on a case-insensitive file system (the new
// name finds the same file) is allowed. The same path is no change and
// succeeds. On failure the system's error number goes to *errnum.
bool RenameNoReplace(const QString& from, const QString& to, int* errnum = nullptr);

}  // namespace quillset
