#include "catalog/catalogrewriter.h"

#include "catalog/catalogheader.h"
#include "catalog/entryindex.h"
#include "catalog/foldersection.h"
#include "files/atomicfile.h"
#include "program/core.h"

#include <algorithm>

namespace zuv {

CatalogRewriter::CatalogRewriter(Core& core, QString target, const QString& scratchName)
    : core_(core),
      target_(std::move(target)),
      out_(std::make_unique<AtomicFile>(target_, scratchName.isEmpty() ? QString() : core.file(scratchName))) {}

CatalogRewriter::~CatalogRewriter() { abandon(); }

QString CatalogRewriter::scratchPath() const { return out_->scratchPath(); }

void CatalogRewriter::setSizeEstimate(qint64 bytes) { out_->setSizeEstimate(bytes); }

bool CatalogRewriter::begin(QString* error) {
  entriesOffset_ = -1;
  if (!out_->open(error)) return false;
  // The header is filled in once the folder section's length is known.
  put(EncodeCatalogHeader(0));
  if (out_->failed() && error) *error = out_->errorString();
  return !out_->failed();
}

void CatalogRewriter::put(QByteArrayView bytes) { out_->write(bytes); }

void CatalogRewriter::writeFolder(const TocEntry& folder) { put(folder.toBytes()); }

void CatalogRewriter::writeFolderLines(QByteArrayView a, QByteArrayView b, QByteArrayView c) {
  for (QByteArrayView l : {a, b, c}) {
    put(l);
    put("\r\n");
  }
}

void CatalogRewriter::endFolders() {
  put("\r\n");
  entriesOffset_ = out_->written() + 1;
}

void CatalogRewriter::writeEntryLine(QByteArrayView line) {
  put(line);
  put("\r\n");
}

void CatalogRewriter::writeRaw(QByteArrayView bytes) { put(bytes); }

void CatalogRewriter::copyFrom(QFileDevice& in, qint64 offset, const std::function<void(qint64)>& progress) {
  copyRange(in, offset, std::max<qint64>(in.size() - offset, 0), progress);
}

void CatalogRewriter::copyRange(QFileDevice& in, qint64 offset, qint64 length,
                                const std::function<void(qint64)>& progress) {
  if (out_->failed()) return;
  // In slices, so that a long copy can show how far it got. A file that is
  // not open has no handle, and the copy fails on it.
  constexpr qint64 kSlice = 64 << 20;
  for (qint64 done = 0; done < length;) {
    const qint64 n = std::min(kSlice, length - done);
    if (!out_->copyFrom(in.handle(), offset + done, n)) return;
    done += n;
    if (progress) progress(done);
  }
}

void CatalogRewriter::writeEntryBytes(QByteArrayView bytes) {
  if (!bytes.isEmpty()) put(bytes);
}

bool CatalogRewriter::writeVector(const struct iovec* pieces, int count) { return out_->writeVector(pieces, count); }

QString CatalogRewriter::failure() const { return out_->failed() ? out_->errorString() : QString(); }

bool CatalogRewriter::commit(QString* error) {
  if (entriesOffset_ < 0) endFolders();
  if (!out_->failed() && entriesOffset_ > kMaxEntriesOffset) {
    out_->cancel();
    if (error) *error = QStringLiteral("the folder section is too long: the entry offset would pass 99999999");
    return false;
  }
  out_->writeAt(0, EncodeCatalogHeader(entriesOffset_, headerVersion_));
  // A working file is a scratch copy itself: the rename is what must be
  // atomic, not the trip to the disk.
  if (!out_->commit(error, /*durable=*/false)) return false;
  core_.part<EntryIndexCache>().invalidate(target_);
  return true;
}

void CatalogRewriter::abandon() { out_->cancel(); }

}  // namespace zuv
