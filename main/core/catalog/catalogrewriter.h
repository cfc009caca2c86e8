#pragma once
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <memory>

struct iovec;

namespace zuv {

class AtomicFile;
class Core;
struct TocEntry;

// Streams a new version of a catalog into a scratch file (the named one in
// the program folder when it lies on the target's file system, else one
// beside the target)
// and puts it in place of the target in one step, through AtomicFile: a
// failed write, flush, close or rename leaves the target as it was and is
// reported by commit(). The header's entry offset is computed from what was
// written. An empty scratch name: the scratch file lies beside the target.
class CatalogRewriter {
 public:
  CatalogRewriter(Core& core, QString target, const QString& scratchName = QStringLiteral("tempfile.tmp"));
  ~CatalogRewriter();
  bool begin(QString* error = nullptr);
  // The header's version byte (1 unless set), for a file that keeps the one
  // of the file it is made from.
  void setHeaderVersion(int version) { headerVersion_ = version; }
  void writeFolder(const TocEntry& folder);
  void writeFolderLines(QByteArrayView pathLine, QByteArrayView descLine, QByteArrayView idLine);
  void endFolders();  // the empty line; entries follow
  void writeEntryLine(QByteArrayView line);
  // Bytes copied as they are (whole lines with their own line ends).
  void writeRaw(QByteArrayView bytes);
  // Copies another file from a byte offset to its end as it stands, in the
  // kernel where it can (the unchanged entry section of a folder command).
  // 'progress' hears the bytes copied so far now and then.
  void copyFrom(QFileDevice& in, qint64 offset, const std::function<void(qint64)>& progress = {});
  // The same for 'length' bytes from the offset on.
  void copyRange(QFileDevice& in, qint64 offset, qint64 length, const std::function<void(qint64)>& progress = {});
  // Entry-section bytes as they stand, line ends included (stretches copied
  // unchanged from the old file).
  void writeEntryBytes(QByteArrayView bytes);
  // Entry-section bytes gathered from many places, in vectored writes.
  // False once a write has failed (failure() says why).
  bool writeVector(const struct iovec* pieces, int count);
  // Why writing failed ("" while every write worked).
  QString failure() const;
  // Writes the header, flushes and replaces the target. Does not mark the
  // document changed; callers that change a document say so. False with the
  // cause (the target untouched) when anything failed since begin().
  bool commit(QString* error = nullptr);
  void abandon();
  QString scratchPath() const;
  // About the size of the new file, for the message when space runs out,
  // where the target's own size is no measure (a new file).
  void setSizeEstimate(qint64 bytes);

 private:
  void put(QByteArrayView bytes);
  Core& core_;
  QString target_;
  std::unique_ptr<AtomicFile> out_;
  qint64 entriesOffset_ = -1;
  int headerVersion_ = 1;
};

}  // namespace zuv
