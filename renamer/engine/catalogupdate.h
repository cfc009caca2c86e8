#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace quillset {

struct CatalogUpdateResult {
  bool ok = false;
  int updated = 0;  // entry lines replaced
  QString error;
};

// Rewrites a catalog working file so that every entry line equal (blanks
// trimmed) to one of renamedLines carries the new name, size and folder of
// the matching row of renamedPaths; the first matching row wins. The new
// file is built completely in scratchPath (qsetzuv.tmp in the renamer's
// folder) with its header's entry offset computed, and only then put in
// place of the working file; on any failure the working file stays as it
// was. progress(position, max) follows the reading.
CatalogUpdateResult UpdateWorkingFile(const QString& workingFile, const QString& scratchPath,
                                      const QList<QByteArray>& renamedLines, const QStringList& renamedPaths,
                                      const std::function<void(qint64, qint64)>& progress = {});

// An entry line with fields 1 (name), 2 (size) and 3 (path) replaced; every
// other byte stays.
QByteArray RebuildEntryLine(const QByteArray& line, const QString& name, const QString& size, const QString& path);

}  // namespace quillset
