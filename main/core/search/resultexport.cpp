/*
 * Drops the search engine's result file or hands a copy of it to the plugins folder, leaving the
 * result itself in place.
 */
#include "search/resultexport.h"

#include "catalog/catalog.h"
#include "files/atomicfile.h"
#include "files/wholefile.h"
#include "program/core.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zuv {

void ClearSearchResult(Core& core) { QFile::remove(core.file(QStringLiteral("sresult.tmp"))); }

bool PrepareResultExport(Core& core, QString* error) {
  const QString result = core.file(QStringLiteral("sresult.tmp"));
  MakeSureFileExists(result);
  // Returns without touching error, so a caller can tell too short a result from a failed copy.
  if (QFileInfo(result).size() < kHeaderSize + 2) return false;
  QDir().mkpath(core.pluginsFolder());
  return CopyFileAtomically(result, QDir(core.pluginsFolder()).filePath(QStringLiteral("export.tmp")), error, false);
}

}  // namespace zuv
