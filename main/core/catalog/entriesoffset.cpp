/*
 * Reads, recomputes and patches the entry offset held in the catalog header. UpdateEntriesOffset
 * scans the folder section for the true offset and passes it to WriteEntriesOffset. Neither of
 * them touches core.EntriesOffset; only ReadEntriesOffset sets it.
 */
#include "catalog/entriesoffset.h"

#include "catalog/catalogheader.h"
#include "catalog/foldersection.h"
#include "program/core.h"

#include <QFile>

namespace zuv {

namespace {
const QString kErrorTitle = QStringLiteral("ZUV-Error");
}  // namespace

qint64 ReadEntriesOffset(Core& core, const QString& file, QString* error) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return -1;
  }
  const QByteArray h = f.read(kHeaderSize);
  qint64 off = 0;
  if (!DecodeCatalogHeader(h, nullptr, &off)) {
    if (error) *error = QStringLiteral("the catalog header is damaged");
    return -1;
  }
  // Set only after a good decode, so a failed read keeps the previous value.
  core.EntriesOffset = off;
  return off;
}

bool WriteEntriesOffset(const QString& file, qint64 offset, QString* error) {
  if (offset > kMaxEntriesOffset) {
    if (error) *error = QStringLiteral("the folder section is too long: the entry offset would pass 99999999");
    return false;
  }
  // Four bytes in place: they cannot be torn apart in a way that matters. A
  // missing file stays missing.
  QFile f(file);
  const QByteArray h = EncodeCatalogHeader(offset);
  // The order counts: the length is checked before anything is written, and seek(1) skips the
  // version byte, so only bytes 1 to 4 (from zero) change.
  if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) || f.size() < kHeaderSize || !f.seek(1) || f.write(h.constData() + 1, 4) != 4 ||
      !f.flush()) {
    if (error)
      *error = f.size() < kHeaderSize && f.isOpen() ? QStringLiteral("the file has no catalog header") : f.errorString();
    return false;
  }
  f.close();
  // close() returns nothing, so a late write error shows only in error().
  if (f.error() != QFileDevice::NoError) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

bool UpdateEntriesOffset(Core& core, const QString& file) {
  // Marked first, so the child counts as changed even if the update fails.
  core.markActiveChanged();
  QString why;
  const qint64 offset = ScanEntriesOffset(file, &why);
  // A negative scan result skips the write, and 'why' keeps the scan's reason.
  bool ok = offset >= 0;
  if (ok) ok = WriteEntriesOffset(file, offset, &why);
  if (!ok) {
    core.prompter().tell(kErrorTitle,
                         QStringLiteral("Unable to update the header of \"%1\": %2").arg(file, why), MsgIcon::Critical);
  }
  return ok;
}

}  // namespace zuv
