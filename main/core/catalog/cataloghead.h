#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zuv {

class Core;

// The header and folder section that the result and the limited copies take
// from a catalog: its 5 header bytes, then its lines from byte 6 on until the
// read position has reached the header's entry offset (or the end), each
// ended with CR LF. False (and why) when the file or its header is unreadable.
bool ReadCatalogHead(Core& core, const QString& catalog, QByteArray& head, QString* error = nullptr);
// Where the folder section of a catalog's bytes ends, as UpdateEntriesOffset
// reads it (groups of three lines from byte 6 until one begins with an empty
// line): the 1-based position just past that line, or past the bytes when it
// did not come (ended false).
qint64 FolderSectionEnd(QByteArrayView catalog, bool* ended = nullptr);
// Sets the entry offset in such a head to where the folder section ends, as
// UpdateEntriesOffset would find it in the written file (entries: what
// follows the head, read only when the section has no closing empty line).
// False (head unchanged) when the offset would pass 99999999.
bool SetHeadEntriesOffset(QByteArray& head, QByteArrayView entries = {});

}  // namespace zuv
