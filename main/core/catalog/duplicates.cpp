#include "catalog/duplicates.h"

#include "program/core.h"
#include "catalog/entryindex.h"
#include "catalog/entryreader.h"
#include "catalog/lineio.h"
#include "text/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zuv {
namespace {

const QString kErrorTitle = QStringLiteral("ZUV-Error");
const QLatin1String kKeepOld("keepold"), kKeepAll("keepall"), kDelOld("delold"), kDelAll("delall");

bool isDuplicateAnswer(const QString& a) { return a == kKeepOld || a == kKeepAll || a == kDelOld || a == kDelAll; }

QString absolute(const QString& file) { return QDir::cleanPath(QFileInfo(file).absoluteFilePath()); }

QString fieldText(QByteArrayView field, bool utf8) {
  return utf8 ? QString::fromUtf8(field) : DecodeWindows1252(field);
}

}  // namespace

bool RemoveEntryLine(Core& core, const QString& file, qint64 at, QByteArrayView expected, QString* error) {
  EntryIndexCache& indexes = core.entryIndexes();
  const bool indexCurrent = indexes.isCurrent(file);
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    if (error) *error = in.errorString();
    return false;
  }
  QByteArray line;
  qint64 next = 0;
  if (!ReadLineAt(in, at, line, &next) || line != expected) {
    if (error) *error = QStringLiteral("the catalog was changed by someone else meanwhile");
    return false;
  }
  // Everything but that line is copied byte for byte, so the header's entry
  // offset stays right whatever line ends the file uses.
  const qint64 size = in.size();
  AtomicFile out(file, core.file(QStringLiteral("tempfil2.tmp")));
  out.setExpectedSize(size - (next - at));
  if (!out.open(error)) return false;
  out.copyFrom(in.handle(), 0, at);
  out.copyFrom(in.handle(), next, size - next);
  const bool ok = out.commit(error, /*durable=*/false);
  in.close();
  if (!ok) {
    indexes.invalidate(file);
    return false;
  }
  if (indexCurrent)
    indexes.removed(file, line, at, next - at);
  else
    indexes.invalidate(file);
  return true;
}

bool CheckDuplicateEntry(Core& core, const QString& file, const QByteArray& newLine) {
  return CheckDuplicateEntry(core, file, newLine, [&](qint64 at, QByteArrayView line, QString* error) {
    return RemoveEntryLine(core, file, at, line, error);
  });
}

bool CheckDuplicateEntry(Core& core, const QString& file, const QByteArray& newLine, const RemoveOldEntry& remove) {
  const bool decheck = absolute(file) == absolute(core.file(QStringLiteral("decheck.tmp")));
  QList<qint64> offsets;
  QString why;
  bool newFailure = false;
  if (!core.entryIndexes().candidates(file, newLine, offsets, &why, &newFailure)) {
    // Nothing to compare with: the entry is written. A damaged catalog is
    // reported once per state of the file, not once per new entry.
    if (newFailure && QFileInfo::exists(file))
      core.prompter().tell(kErrorTitle,
                           QStringLiteral("Unable to look for duplicate entries in \"%1\": %2").arg(file, why),
                           MsgIcon::Exclamation);
    return true;
  }
  if (offsets.isEmpty()) return true;

  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    core.prompter().tell(kErrorTitle,
                         QStringLiteral("Unable to look for duplicate entries in \"%1\": %2").arg(file, in.errorString()),
                         MsgIcon::Exclamation);
    return true;
  }
  const EntryIdentity fresh = SplitEntryIdentity(newLine);
  bool answer = true;
  QByteArray oldLine;
  for (qint64 at : offsets) {
    if (!ReadLineAt(in, at, oldLine) || !SameEntry(oldLine, newLine)) continue;  // only the hash was equal

    QString act = core.DuplicateMode;
    if (!decheck && act != kKeepAll && act != kDelAll) {
      const EntryIdentity old = SplitEntryIdentity(oldLine);
      DuplicateQuestion q;
      q.oldName = fieldText(old.name, old.utf8);
      q.oldSize = fieldText(old.size, old.utf8);
      q.oldDate = fieldText(old.date, old.utf8);
      q.newName = fieldText(fresh.name, fresh.utf8);
      q.newSize = fieldText(fresh.size, fresh.utf8);
      q.newDate = fieldText(fresh.date, fresh.utf8);
      const QString a = core.prompter().askDuplicate(q);
      // Closing the question without a button keeps the old entry; the
      // remembered mode stays as it was.
      if (isDuplicateAnswer(a)) core.DuplicateMode = a;
      act = isDuplicateAnswer(a) ? a : QString(kKeepOld);
    }
    if (decheck || act == kDelOld || act == kDelAll) {
      // The old entry goes, so the new one is always written: whatever was
      // answered for earlier duplicates, no entry is lost.
      if (remove(at, oldLine, &why)) return true;
      core.prompter().tell(kErrorTitle,
                           QStringLiteral("Unable to remove the old entry from \"%1\": %2\nThe old entry is kept.")
                               .arg(file, why),
                           MsgIcon::Critical);
      return decheck;
    }
    answer = false;
    if (act == kKeepAll) break;  // nothing later can ask or delete
  }
  return answer;
}

}  // namespace zuv
