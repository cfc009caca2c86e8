#pragma once
#include <QString>

#include "catalog/entrybuilding.h"

namespace zuv {

class Core;

enum class AddResult { Written, Dropped, Failed };
// Applies the case mode, builds the line, checks it for a duplicate unless
// skipFlag is exactly "yes", and appends it to the file. Marks the active
// child window changed and sets skipFlag to "no". A failed append leaves the
// file as it was and is reported - to the user, or into *writeError when the
// caller asks for it (an adding run asks once per cause instead of per file).
AddResult AddEntry(Core& core, const QString& file, EntryValues values, QString& skipFlag,
                   QString* writeError = nullptr);

}  // namespace zuv
