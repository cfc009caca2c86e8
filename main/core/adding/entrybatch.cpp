/*
 * Gathers new entry lines in memory and moves them to a scratch file piece by piece, while old
 * lines that are to go are noted by byte offset. A batch is opened first, which empties the file
 * and resets the counters; put then queues lines, flush writes the queue out, and finish flushes
 * and closes. Between flushes written_ is the length to which a failed write is cut back before it
 * is repeated.
 */
#include "adding/entrybatch.h"

#include "catalog/duplicates.h"
#include "program/core.h"
#include "settings/casemode.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zuv {
namespace {
QString errorText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }
}  // namespace

// --- ScratchAppender -----------------------------------------------------------

ScratchAppender::~ScratchAppender() { close(); }

bool ScratchAppender::open(QString* error) {
  close();
  pending_.clear();
  written_ = 0;
  // Scratch files hold catalog records: this user's only.
  fd_ = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    if (error) *error = errorText(errno);
    return false;
  }
  return true;
}

bool ScratchAppender::flush(QString* error) {
  if (pending_.isEmpty()) return true;
  if (fd_ < 0) {
    if (error) *error = QStringLiteral("the scratch file is not open");
    return false;
  }
  qsizetype done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.constData() + done, size_t(pending_.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so it is reported as a full device. The code is saved
      // here because ftruncate and lseek may overwrite errno.
      const int err = n < 0 ? errno : ENOSPC;
      // Back to the last whole piece; the next flush writes all of it again.
      if (::ftruncate(fd_, written_) != 0 || ::lseek(fd_, written_, SEEK_SET) != written_) close();
      if (error) *error = errorText(err);
      return false;
    }
    done += n;
  }
  // Counted only once the whole queue is out: with 100 bytes written and 50 queued, a failure
  // after 20 cuts back to 100.
  written_ += pending_.size();
  pending_.clear();
  return true;
}

bool ScratchAppender::finish(QString* error) {
  if (!flush(error)) return false;
  if (fd_ < 0) return true;
  const int fd = fd_;
  // Forgotten before closing, so the destructor can't close the same number again, even when this
  // close reports an error.
  fd_ = -1;
  if (::close(fd) != 0) {
    if (error) *error = errorText(errno);
    return false;
  }
  return true;
}

void ScratchAppender::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void ScratchAppender::remove() {
  close();
  pending_.clear();
  if (!path_.isEmpty()) QFile::remove(path_);
}

// --- EntryBatch ----------------------------------------------------------------

EntryBatch::EntryBatch(QString workingFile, QString scratch) : file_(std::move(workingFile)), out_(std::move(scratch)) {}

bool EntryBatch::open(QString* error) {
  lines_ = 0;
  removals_.clear();
  return out_.open(error);
}

AddResult EntryBatch::put(Core& core, EntryValues v, bool checkDuplicates, QString*) {
  const int mode = core.options.PUBCASEMODE;
  if (mode != 0) {
    for (QString* f : {&v.artist, &v.title, &v.album, &v.comment, &v.description, &v.producer})
      *f = ApplyCaseMode(*f, mode, true);
  }
  QByteArray line = BuildEntry(v, core.options.RENUMBERINGLEVEL);
  if (checkDuplicates) {
    const bool write = CheckDuplicateEntry(core, file_, line, [this](qint64 at, QByteArrayView old, QString*) {
      removals_.insert(at, old.toByteArray());
      return true;
    });
    if (!write) return AddResult::Dropped;
  }
  // The line ending is added after the duplicate check, which gets the bare line.
  line += "\r\n";
  out_.append(line);
  ++lines_;
  return AddResult::Written;
}

}  // namespace zuv
