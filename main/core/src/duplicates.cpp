#include "zuv/duplicates.h"

#include "zuv/core.h"

namespace zuv {

// Placeholder until the duplicate check lands: every entry is written.
bool CheckDuplicateEntry(Core&, const QString&, const QByteArray&) { return true; }

}  // namespace zuv
