/*
 * Turns entry values into one catalog line and appends it to the file unless the duplicate check
 * turns it down. The entry index cache then takes in the new line, or is invalidated when the
 * append failed.
 */
#include "catalog/addentry.h"

#include "catalog/duplicates.h"
#include "catalog/entryappender.h"
#include "catalog/entryindex.h"
#include "program/core.h"
#include "settings/casemode.h"

namespace zuv {

namespace {
const QString kErrorTitle = QStringLiteral("ZUV-Error");
}  // namespace

AddResult AddEntry(Core& core, const QString& file, EntryValues v, QString& skipFlag, QString* writeError) {
  const int mode = core.options.PUBCASEMODE;
  if (mode != 0) {
    for (QString* f : {&v.artist, &v.title, &v.album, &v.comment, &v.description, &v.producer})
      *f = ApplyCaseMode(*f, mode, true);
  }
  // Built after the case mode is applied, so the duplicate check gets the same text that is
  // stored.
  const QByteArray line = BuildEntry(v, core.options.RENUMBERINGLEVEL);
  core.markActiveChanged();
  const bool write = skipFlag == QLatin1String("yes") || CheckDuplicateEntry(core, file, line);
  // Reset on every outcome, even a failed append, so one "yes" skips the check for a single entry.
  skipFlag = QStringLiteral("no");
  if (!write) return AddResult::Dropped;

  QString why;
  const qint64 before = core.part<EntryAppender>().append(file, line + "\r\n", &why);
  if (before < 0) {
    if (writeError)
      *writeError = why;
    else
      core.prompter().tell(kErrorTitle, QStringLiteral("Unable to add an entry to \"%1\": %2").arg(file, why),
                           MsgIcon::Critical);
    core.part<EntryIndexCache>().invalidate(file);
    return AddResult::Failed;
  }
  core.part<EntryIndexCache>().appended(file, line, before);
  return AddResult::Written;
}

}  // namespace zuv
