#pragma once
#include <QByteArray>
#include <QString>

namespace zuv {

class Core;

// Looks in the file for an entry of the same folder with the same name, path
// and medium ID as the new line, and settles it by core.DuplicateMode or by
// asking. True when the caller is to write the new line. May delete one old
// line (through tempfil2.tmp). Deleting an old line always means the new one
// is written; closing the question without an answer keeps the old entry.
bool CheckDuplicateEntry(Core& core, const QString& file, const QByteArray& newLine);

}  // namespace zuv
