#pragma once
#include <QString>

namespace zuv {

class Core;

// Sets core.EntriesOffset from the header; -1 (and an error) when unreadable.
qint64 ReadEntriesOffset(Core& core, const QString& file, QString* error = nullptr);
// Marks the active child changed, recomputes the entry offset from the folder
// section and writes it into the header. A failure (unreadable file, an offset
// past 99999999) is reported and leaves the file as it was.
bool UpdateEntriesOffset(Core& core, const QString& file);

// Writes the entry offset into header bytes 2-5 of the file in place, nothing
// else: the version byte and everything after the header stay as they are.
// Every writer that corrects the offset of a file it has written goes
// through here. Refused (false, the file untouched) for an offset past
// 99999999 and for a file shorter than a header.
bool WriteEntriesOffset(const QString& file, qint64 offset, QString* error = nullptr);

}  // namespace zuv
