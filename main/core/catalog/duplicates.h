#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zuv {

class Core;

// Looks in the file for an entry of the same folder with the same name, path
// and medium ID as the new line, and settles it by core.DuplicateMode or by
// asking. True when the caller is to write the new line. May delete one old
// line (through tempfil2.tmp). Deleting an old line always means the new one
// is written; closing the question without an answer keeps the old entry.
// In decheck.tmp of the program folder a duplicate is removed without asking.
bool CheckDuplicateEntry(Core& core, const QString& file, const QByteArray& newLine);

// Removes the line that starts at byte 'at' of the catalog - it must still be
// 'expected' - through tempfil2.tmp in the program folder. Every other byte,
// the header included, stays as it was. False with a reason, the file
// unchanged, when it cannot.
bool RemoveEntryLine(Core& core, const QString& file, qint64 at, QByteArrayView expected, QString* error = nullptr);

}  // namespace zuv
