/*
 * Passes a stream of bytes to one AtomicFile per open(); write() and copyFrom() drop its results,
 * since a failure sticks there and commit() reports it.
 */
#include "files/atomicfilewriter.h"

#include "files/atomicfile.h"

namespace zuv {

AtomicFileWriter::AtomicFileWriter(QString target, bool durable) : target_(std::move(target)), durable_(durable) {}

AtomicFileWriter::~AtomicFileWriter() { abandon(); }

bool AtomicFileWriter::open(QString* error) {
  abandon();
  file_ = std::make_unique<AtomicFile>(target_);
  // A failed open keeps file_, so later writes do nothing and commit() reports the same cause.
  return file_->open(error);
}

void AtomicFileWriter::write(QByteArrayView bytes) {
  if (file_) file_->write(bytes);  // does nothing once anything failed
}

void AtomicFileWriter::copyFrom(int fd, qint64 start, qint64 length) {
  if (file_) file_->copyFrom(fd, start, length);
}

bool AtomicFileWriter::commit(QString* error) {
  if (!file_) {
    if (error) *error = QStringLiteral("the file was not opened");
    return false;
  }
  const bool ok = file_->commit(error, durable_);
  // Done either way: another commit() needs a new open().
  file_.reset();
  return ok;
}

void AtomicFileWriter::abandon() {
  if (file_) file_->cancel();
  file_.reset();
}

}  // namespace zuv
