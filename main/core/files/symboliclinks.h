#pragma once
#include <QString>

namespace zuv {

// The file a chain of symbolic links leads to (absolute; it need not exist
// yet). A path that is no link comes back absolute; a loop leaves the last
// name reached.
QString ResolveSymbolicLinks(const QString& path);

}  // namespace zuv
