#pragma once
#include "adding/treeadding.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zuv {

class Core;

// One row of the file-adding list: a file name and its directory (native,
// without a trailing "/"; "" for a file in "/").
struct FileRow {
  QString name;
  QString directory;
  QString fullPath() const { return directory + u'/' + name; }
  bool operator==(const FileRow& o) const { return name == o.name && directory == o.directory; }
};

// The name a row gets from a full path: base name, "." and extension. A name
// without an extension thus ends in "." and the row is dropped by the insert
// list, as are rows of directories.
QString NameFromPath(const QString& path);
FileRow RowFromPath(const QString& path);

// Splits the answer of the add dialog: one full path, or a directory followed
// by file names, each behind a NUL. Items that carry a directory of their own
// keep it for their row only.
QList<FileRow> AddDialogSelection(const QString& selection);

// The count text under the list of files to insert.
QString CountText(qsizetype rows);

// The add loop of "Add to ZUV": each row in list order through the scanner
// with the duplicate check on, progress and status as it goes. False when the
// user stopped the run ("Skipped Rest Of Adding-Procedure!" was shown).
bool AddFileRows(Core& core, const QList<FileRow>& rows, const QString& folderId, bool readTags,
                 const FileScanner& scan);

}  // namespace zuv
