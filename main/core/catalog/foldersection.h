#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include "catalog/catalog.h"

namespace zuv {

// One folder record (three lines).
struct TocEntry {
  QString path;         // "Disc 1\Music\"
  QString description;  // without the icon character
  int icon = 0;         // the character after the description, minus 40
  QString id;           // 8 digits as stored
  QByteArray toBytes() const;  // the three lines with CR LF each
  static TocEntry fromLines(QByteArrayView pathLine, QByteArrayView descLine, QByteArrayView idLine);
};

// Where the folder section ends - one rule for every reader and writer: at a
// record whose first line is empty (the closing empty line, part of the
// section), before any line that holds the field separator (an entry line
// of a catalog whose closing empty line is missing: no folder line can hold
// one, since control characters never reach a record), or at the end of the
// file. part is the line's place in its record, 0..2.
enum class FolderLine { Record, ClosingLine, EntryLine };
inline FolderLine ClassifyFolderLine(QByteArrayView line, int part) {
  if (line.contains(kFieldSeparator)) return FolderLine::EntryLine;
  return part == 0 && line.isEmpty() ? FolderLine::ClosingLine : FolderLine::Record;
}

// The folder section of a catalog, read from byte 6 by that rule. A record
// cut short (by the end of the file or by entry lines) has its missing lines
// empty.
struct FolderSection {
  QList<TocEntry> folders;
  qint64 entriesOffset = 0;   // 1-based position just past the section: where entries begin
  bool terminated = false;    // the empty line was there
  int missingLines = 0;       // lines the last record lacks when the section was cut short
};
bool ReadFolderSection(const QString& path, FolderSection& out, QString* error = nullptr);
// The same on the bytes of a whole catalog. The program reads the file; this
// is the plain reference the tests and the fuzzer compare ReadFolderSection
// and the folder commands' results against.
FolderSection ParseFolderSection(QByteArrayView data);
// Where the entries of a file begin, found as ReadFolderSection finds it but
// without decoding a folder: all a header update needs. -1 with the error.
qint64 ScanEntriesOffset(const QString& path, QString* error = nullptr);

}  // namespace zuv
