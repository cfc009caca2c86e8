#pragma once
// The entry commands on a working file: delete, copy and move of the entries
// a list shows as selected. A selected row stands for every entry line with
// the same folder ID, name, path and medium ID; the rows' identities go into a
// hash once, so each line of the file is looked at once, whatever the number
// of rows. Every command is one streaming rewrite through tempfile.tmp
// (CatalogRewriter): a failure leaves the working file as it was.
#include <QByteArray>
#include <QList>
#include <QString>

namespace zuv {

class Core;

struct EntryCommandResult {
  bool ok = false;
  QString error;         // why the working file could not be rewritten
  qint64 matched = 0;    // entry lines that stood for a selected row
  qint64 newLines = 0;   // copy/move: lines written into the target folder
  qint64 refused = 0;    // copy/move: new lines the duplicate check kept out
  qint64 oldRemoved = 0; // copy/move: older duplicates removed for new lines
};

// Removes every entry line that stands for one of the selected lines (the
// tags of the selected rows). Header, folder section and all other lines stay
// as they were, in their order. UpdateEntriesOffset follows (so the active
// document counts as changed).
EntryCommandResult DeleteEntries(Core& core, const QString& file, const QList<QByteArray>& selected);

enum class EntryAction { Copy, Move };

// Copies or moves the entries standing for the selected lines into the folder
// with the 8-character ID targetId. A copy is written right after its source
// line, a move takes the place of its source; entries already in the target
// stay as they are. Each line that lands in another folder passes the
// duplicate check against the lines written before it (core.DuplicateMode,
// emptied first, and the duplicate question): an older duplicate may be
// removed, or the new line left out. The file is read twice - once to find
// the lines and decide, once to write - and the decisions are made over a
// hash of the identities written so far, never by reading the output again.
EntryCommandResult CopyMoveEntries(Core& core, const QString& file, const QList<QByteArray>& selected,
                                   EntryAction action, const QString& targetId);

}  // namespace zuv
