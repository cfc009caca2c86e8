#pragma once
#include <QString>

namespace zuv {

class Core;

// "Clear": deletes sresult.tmp.
void ClearSearchResult(Core& core);
// "Export...": when sresult.tmp holds at least the header and an empty line
// (7 bytes), copies it to PLUGINS\export.tmp and returns true (the export
// dialog is to be shown); false when there is nothing to export or the copy
// failed (error set then).
bool PrepareResultExport(Core& core, QString* error = nullptr);

}  // namespace zuv
