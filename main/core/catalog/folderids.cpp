/*
 * Draws folder IDs from a counter kept in the core: FindNextFolderId sets it from a file's folder
 * records, and NewFolderId then takes from it and moves it on.
 */
#include "catalog/folderids.h"

#include "catalog/catalog.h"
#include "catalog/foldersection.h"
#include "program/core.h"
#include "text/numeric.h"

namespace zuv {

namespace {
const QString kTitle = QStringLiteral("ZUV");
}  // namespace

QString FormatFolderId(qint64 id) { return QStringLiteral("%1").arg(id, kFolderIdLength, 10, QLatin1Char('0')); }

QString CheckFolderName(const QString& name, Prompter& prompter) {
  // An empty name comes back empty too, but without a message.
  if (name.contains(u'\\')) {
    prompter.tell(QStringLiteral("Syntax-Correction"), QStringLiteral("A backslash is not allowed in a folder-name"),
                  MsgIcon::Exclamation);
    return QString();
  }
  return name;
}

bool FindNextFolderId(Core& core, const QString& file, QString* error) {
  // A failed read, like a file without folders, leaves the counter at 0.
  core.NextFolderId = 0;
  FolderSection s;
  if (!ReadFolderSection(file, s, error)) return false;
  for (const TocEntry& t : s.folders) {
    const qint64 v = RoundHalfEven(NumericValue(t.id));
    // IDs past the limit only need to stay past it; never overflow.
    if (v >= core.NextFolderId) core.NextFolderId = v > kMaxFolderId ? kMaxFolderId + 1 : v + 1;
  }
  return true;
}

QString NewFolderId(Core& core) {
  // 99999999 is still given out; the counter then stands at 100000000 and further calls end here.
  if (core.NextFolderId > kMaxFolderId) {
    core.prompter().tell(kTitle, QStringLiteral("Warning! FolderID is over the 99999999 limit!!!!"), MsgIcon::Critical);
    return QString();
  }
  return FormatFolderId(core.NextFolderId++);
}

}  // namespace zuv
