#include "adding/fileadding.h"

#include "program/core.h"
#include "text/paths.h"
#include "program/prompter.h"

namespace zuv {
namespace {

// SplitPath finds a drive or a directory in the text.
bool hasLocation(const QString& text) { return text.contains(u'/'); }

QString withoutTrailingSlash(QString dir) {
  if (dir.endsWith(u'/')) dir.chop(1);
  return dir;
}

}  // namespace

QString NameFromPath(const QString& path) {
  const PathParts p = SplitNativePath(path);
  return p.BaseName + u'.' + p.Extension;
}

FileRow RowFromPath(const QString& path) {
  return {NameFromPath(path), withoutTrailingSlash(SplitNativePath(path).Directory)};
}

QList<FileRow> AddDialogSelection(const QString& selection) {
  QList<FileRow> rows;
  const QChar nul(0);
  if (selection.indexOf(nul, 1) < 0 && hasLocation(selection)) {
    rows.append(RowFromPath(selection));
    return rows;
  }
  QStringList items = selection.split(nul);
  QString common = withoutTrailingSlash(items.takeFirst());
  for (const QString& item : items) {
    if (item.isEmpty()) continue;  // a trailing NUL, or two in a row
    if (hasLocation(item)) rows.append(RowFromPath(item));
    else rows.append({item, common});
  }
  return rows;
}

QString CountText(qsizetype rows) {
  if (rows == 1) return QStringLiteral("Currently is 1 file selected for inserting.");
  return QStringLiteral("Currently are %1 files selected for inserting.").arg(rows);
}

bool AddFileRows(Core& core, const QList<FileRow>& rows, const QString& folderId, bool readTags,
                 const FileScanner& scan) {
  // Entries go straight into the working file; a cause of failure is asked
  // about once for the whole list.
  AddingRun run(core);
  core.AbortAdding = false;
  core.ProgressMax = rows.size() + 1;
  core.ProgressValue = 0;
  core.status(QStringLiteral("Adding Entries To ZUV..."));
  for (qsizetype i = 0; i < rows.size(); ++i) {
    core.ProgressValue = i + 1;
    core.reportProgress();
    scan(core, ScanPath::fromText(rows[i].fullPath()), folderId, readTags, true, run);
    if (core.AbortAdding || run.stopped()) {
      // A stop the user chose after a failed write needs no second message.
      if (!run.stopped())
        core.prompter().tell(QStringLiteral("Error."), QStringLiteral("Skipped Rest Of Adding-Procedure!"),
                             MsgIcon::Critical);
      core.AbortAdding = false;
      return false;
    }
  }
  core.ProgressValue = 0;
  core.status(QString());
  const QString skipped = run.skippedReport();
  if (!skipped.isEmpty()) core.prompter().tell(QStringLiteral("Error."), skipped, MsgIcon::Exclamation);
  return true;
}

}  // namespace zuv
