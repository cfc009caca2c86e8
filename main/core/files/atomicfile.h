#pragma once
#include <QByteArrayView>
#include <QString>

struct iovec;

namespace zuv {

// A whole-file replacement that never loses the old file: the new contents go
// into a scratch file beside the target, every write, flush and close is
// checked, and only then is the scratch file renamed over the target. On any
// failure the target stays as it was, the scratch file is removed and the
// cause is reported ("No space left on device", with what the file needs and
// what is free). A target that is a symbolic link is resolved once: the
// link's target is written and the link stays a link. The new file keeps the
// target's permissions; a new target gets those of setPermissionsLike(), or
// the usual ones.
class AtomicFile {
 public:
  // stagingPath: a named scratch file (e.g. "tempfile.tmp" in the program
  // folder) used when it lies on the target's file system, so that it can be
  // renamed over it; otherwise a unique "<target>.zuvcopy-XXXXXX" beside the
  // target is used.
  explicit AtomicFile(const QString& target, const QString& stagingPath = QString());
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // A new target gets the permissions of this file (never more than read and
  // write; the owner may always read and write it).
  void setPermissionsLike(const QString& path) { modelPath_ = path; }
  // The size the finished file will have, for the message when space runs out.
  void setExpectedSize(qint64 bytes) { expected_ = bytes; }
  // About the size the finished file will have, for the message when space
  // runs out (a new file that is a changed copy of another one). Without it
  // the size of the file being replaced is the estimate.
  void setSizeEstimate(qint64 bytes) { estimated_ = bytes; }

  bool open(QString* error = nullptr);
  // False once anything failed; later writes do nothing.
  bool write(QByteArrayView bytes);
  // Writes the pieces one after the other, in as few calls as it can.
  bool writeVector(const struct iovec* pieces, int count);
  // Appends bytes [start, start + length) of an open file descriptor.
  bool copyFrom(int fd, qint64 start, qint64 length);
  // Overwrites bytes already written (a header filled in at the end).
  bool writeAt(qint64 pos, QByteArrayView bytes);
  // Flushes (to the disk when durable), closes and renames. False with the
  // cause when anything failed, the target untouched.
  bool commit(QString* error = nullptr, bool durable = true);
  void cancel();

  bool failed() const { return failed_; }
  // The cause; for a full disk with what the file needs and what is free
  // now (measured at each call).
  QString errorString() const;
  int errorCode() const { return errno_; }
  qint64 written() const { return written_ + pending_.size(); }
  // The file really written (the link's target for a symbolic link).
  QString resolvedTarget() const { return resolved_; }
  QString scratchPath() const { return scratch_; }

 private:
  bool fail(int err, const QString& what = QString());
  bool writeOut(const char* p, qint64 n);
  bool drain();
  void startWriteback();
  QString target_, resolved_, staging_, scratch_, modelPath_;
  int fd_ = -1;
  // Small writes are gathered here and go out in large ones.
  QByteArray pending_;
  qint64 written_ = 0, expected_ = -1, estimated_ = -1;
  qint64 handedToDisk_ = 0;  // what startWriteback has handed on
  // Bytes handed over so far, and the size of the file being replaced (-1:
  // none): the measure of what the whole file needs when space runs out.
  qint64 offered_ = 0, oldSize_ = -1;
  bool complete_ = false;
  bool failed_ = false;
  QString error_;  // a cause in words; else errno_ and the sizes below say it
  int errno_ = 0;
  qint64 needed_ = -1;  // what the whole file needs, as far as known at the failure
  QString qualifier_;   // "", "about " or "more than " that figure
};

// Writes the data to a staging file beside the target and renames it over the
// target, so the old file stays intact when anything fails.
bool WriteFileAtomically(const QString& path, QByteArrayView data, QString* error = nullptr);
// Copies src over dst atomically (dst is never left half-written). A durable
// copy is also flushed to the disk before it replaces dst; scratch copies
// (a working file made from a catalog) need not wait for that. A new dst gets
// src's permissions (never wider).
bool CopyFileAtomically(const QString& src, const QString& dst, QString* error = nullptr, bool durable = true);

// Renames src over dst in one step (same file system), replacing dst.
bool ReplaceFile(const QString& src, const QString& dst, QString* error = nullptr);

}  // namespace zuv
