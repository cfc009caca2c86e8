#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1String>
#include <QString>

#include <functional>

namespace zuv {

class Core;

// The answers to a duplicate: keep the old entry (this time or from now on),
// or let it go (this time or from now on).
inline const QLatin1String kKeepOld("keepold"), kKeepAll("keepall"), kDelOld("delold"), kDelAll("delall");

// How a duplicate of oldLine is settled: by core.DuplicateMode when it
// stands for all ("keepall", "delall"), else by asking about the two lines.
// An answer becomes the standing mode; a question closed without one keeps
// the old entry ("keepold") and leaves the mode as it was.
QString SettleDuplicate(Core& core, QByteArrayView oldLine, QByteArrayView newLine);

// Looks in the file for an entry of the same folder with the same name, path
// and medium ID as the new line, and settles it by core.DuplicateMode or by
// asking. True when the caller is to write the new line. May delete one old
// line (through tempfil2.tmp). Deleting an old line always means the new one
// is written; closing the question without an answer keeps the old entry.
// In decheck.tmp of the program folder a duplicate is removed without asking.
bool CheckDuplicateEntry(Core& core, const QString& file, const QByteArray& newLine);

// The same, but an old line that is to go is handed to 'remove' (its byte
// offset and its bytes) instead of being deleted at once: an adding run that
// puts all its changes into the file in one step at its end leaves it out
// then. False from 'remove' (with a reason) keeps the old entry.
using RemoveOldEntry = std::function<bool(qint64 at, QByteArrayView line, QString* error)>;
bool CheckDuplicateEntry(Core& core, const QString& file, const QByteArray& newLine, const RemoveOldEntry& remove);

// Removes the line that starts at byte 'at' of the catalog - it must still be
// 'expected' - through tempfil2.tmp in the program folder. Every other byte,
// the header included, stays as it was. False with a reason, the file
// unchanged, when it cannot.
bool RemoveEntryLine(Core& core, const QString& file, qint64 at, QByteArrayView expected, QString* error = nullptr);

}  // namespace zuv
