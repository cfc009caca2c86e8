#include "search/resultexport.h"

#include "catalog/catalog.h"
#include "files/atomicfile.h"
#include "program/core.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zuv {

namespace {
// Makes sure a file exists, as the runs leave their files behind.
void Touch(const QString& path) {
  QFile f(path);
  if (!f.exists()) (void)f.open(QIODevice::WriteOnly | QIODevice::Append);
}
}  // namespace

void ClearSearchResult(Core& core) { QFile::remove(core.file(QStringLiteral("sresult.tmp"))); }

bool PrepareResultExport(Core& core, QString* error) {
  const QString result = core.file(QStringLiteral("sresult.tmp"));
  Touch(result);
  if (QFileInfo(result).size() < kHeaderSize + 2) return false;
  QDir().mkpath(core.pluginsFolder());
  return CopyFileAtomically(result, QDir(core.pluginsFolder()).filePath(QStringLiteral("export.tmp")), error, false);
}

}  // namespace zuv
