/*
 * Decides whether a new entry line may be written beside an equal one already in the catalog.
 * CheckDuplicateEntry takes candidate offsets from the EntryIndexCache, rereads each line to
 * confirm the match, lets SettleDuplicate choose, and hands an old line that must go to a removal
 * callback. The default callback, RemoveEntryLine, rewrites the file without that line and keeps
 * the index in step. core.DuplicateMode carries the answer from one call to the next.
 */
#include "catalog/duplicates.h"

#include "program/core.h"
#include "catalog/entryindex.h"
#include "catalog/entryreader.h"
#include "files/atomicfile.h"
#include "text/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zuv {
namespace {

const QString kErrorTitle = QStringLiteral("ZUV-Error");
bool isDuplicateAnswer(const QString& a) { return a == kKeepOld || a == kKeepAll || a == kDelOld || a == kDelAll; }

// Makes two spellings of one path compare equal ("." and ".." are resolved); symbolic links are
// not followed.
QString absolute(const QString& file) { return QDir::cleanPath(QFileInfo(file).absoluteFilePath()); }

QString fieldText(QByteArrayView field, bool utf8) {
  return utf8 ? QString::fromUtf8(field) : DecodeWindows1252(field);
}

}  // namespace

// Only the two "all" modes skip the question. A "keepold" or "delold" left from the last answer
// still asks again.
QString SettleDuplicate(Core& core, QByteArrayView oldLine, QByteArrayView newLine) {
  const QString mode = core.DuplicateMode;
  if (mode == kKeepAll || mode == kDelAll) return mode;
  const EntryIdentity was = SplitEntryIdentity(oldLine);
  const EntryIdentity now = SplitEntryIdentity(newLine);
  DuplicateQuestion q;
  q.oldName = fieldText(was.name, was.utf8);
  q.oldSize = fieldText(was.size, was.utf8);
  q.oldDate = fieldText(was.date, was.utf8);
  q.newName = fieldText(now.name, now.utf8);
  q.newSize = fieldText(now.size, now.utf8);
  q.newDate = fieldText(now.date, now.utf8);
  const QString a = core.prompter().askDuplicate(q);
  // Returns before the mode is stored, so a closed question does not settle later duplicates.
  if (!isDuplicateAnswer(a)) return kKeepOld;
  core.DuplicateMode = a;
  return a;
}

bool RemoveEntryLine(Core& core, const QString& file, qint64 at, QByteArrayView expected, QString* error) {
  EntryIndexCache& indexes = core.part<EntryIndexCache>();
  // Must be asked before the file is replaced: afterwards the index could no longer be compared
  // with the state it was built from.
  const bool indexCurrent = indexes.isCurrent(file);
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    if (error) *error = in.errorString();
    return false;
  }
  QByteArray line;
  qint64 next = 0;
  // The offset may be stale, so the bytes there must still equal the expected line. 'next'
  // receives the start of the following line, which makes next - at the length with the line end.
  if (!ReadLineAt(in, at, line, &next) || line != expected) {
    if (error) *error = QStringLiteral("the catalog was changed by someone else meanwhile");
    return false;
  }
  // Everything but that line is copied byte for byte, so the header's entry
  // offset stays right whatever line ends the file uses.
  const qint64 size = in.size();
  // With size 1000, at 400 and next 460, bytes 0-399 and 460-999 are copied and 940 are expected.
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
  // An index that was current is adjusted for the one line taken out; any other is dropped and not
  // patched.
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
  // In decheck.tmp the mode and the prompter play no part: the first confirmed duplicate is
  // removed.
  const bool decheck = absolute(file) == absolute(core.file(QStringLiteral("decheck.tmp")));
  QList<qint64> offsets;
  QString why;
  bool newFailure = false;
  // Failing to look never blocks the new entry: this exit and the failed open below both return
  // true.
  if (!core.part<EntryIndexCache>().candidates(file, newLine, offsets, &why, &newFailure)) {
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
  bool answer = true;
  QByteArray oldLine;
  for (qint64 at : offsets) {
    if (!ReadLineAt(in, at, oldLine) || !SameEntry(oldLine, newLine)) continue;  // only the hash was equal

    const QString act = decheck ? core.DuplicateMode : SettleDuplicate(core, oldLine, newLine);
    // Returning after the first removal matters: the remaining offsets may no longer fit the file,
    // and at most one old line goes per new line.
    if (decheck || act == kDelOld || act == kDelAll) {
      // The old entry goes, so the new one is always written: whatever was
      // answered for earlier duplicates, no entry is lost.
      if (remove(at, oldLine, &why)) return true;
      core.prompter().tell(kErrorTitle,
                           QStringLiteral("Unable to remove the old entry from \"%1\": %2\nThe old entry is kept.")
                               .arg(file, why),
                           MsgIcon::Critical);
      // The old entry is still there, so the new one is refused, except in decheck.tmp, where it
      // is written all the same.
      return decheck;
    }
    // After "keepold" the loop goes on: a later duplicate answered with "delold" still turns the
    // result into true.
    answer = false;
    if (act == kKeepAll) break;  // nothing later can ask or delete
  }
  return answer;
}

}  // namespace zuv
