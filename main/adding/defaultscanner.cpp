#include "treeadding.h"

#include "zuv/catalog.h"
#include "zuv/core.h"

#include <QFileInfo>

namespace zuv {

FileScanner DefaultFileScanner() {
  return [](Core& core, QString& path, const QString& folderId, bool, bool checkDuplicates) {
    const QFileInfo fi(path);
    EntryValues v;
    v.folderId = folderId;
    v.fullPath = path;
    v.size = QString::number(fi.size());
    v.date = fi.lastModified().toString(QStringLiteral("MM-dd-yyyy"));
    v.readOnly = !fi.isWritable();
    QString skip = checkDuplicates ? QStringLiteral("no") : QStringLiteral("yes");
    AddEntry(core, core.activeChild() ? core.activeChild()->workingFile() : QString(), v, skip);
  };
}

}  // namespace zuv
