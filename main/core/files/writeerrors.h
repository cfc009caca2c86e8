#pragma once
#include <QString>

namespace zuv {

// The text of an error number, and for a full disk what 'needed' bytes
// ("about" or "more than" them, as qualifier says) would take against what is
// free in the folder, counting 'reclaimable' bytes (a failed write's own
// unfinished copy, about to go) as free.
QString WriteErrorText(int err, const QString& folder = QString(), qint64 needed = -1, qint64 reclaimable = 0,
                       const QString& qualifier = QString());

}  // namespace zuv
