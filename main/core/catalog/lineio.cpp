/*
 * Reads files as lines of raw bytes, and replaces files so that the target is either the old
 * content or the complete new one. LineReader keeps a window of the device in buf_: readLine cuts
 * lines from it, and fill drops the used bytes and appends the next block. The writing side fills
 * a staging file beside the target and renames it last. For AtomicFileWriter the order is open,
 * write, commit; the first failure stays in error_, turns later writes into no-ops and is reported
 * by commit.
 */
#include "catalog/lineio.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <cstdio>
#include <cstring>

namespace zuv {
namespace {
constexpr qint64 kBlock = 1 << 20;
// Reads errno, so it has to run before another call, such as close or unlink, can overwrite it.
QString lastError() { return QString::fromLocal8Bit(std::strerror(errno)); }
}

bool LineReader::seek(qint64 offset) {
  buf_.clear();
  bufPos_ = 0;
  eof_ = false;
  if (!dev_ || !dev_->seek(offset)) {
    // A later successful seek does not clear error_.
    error_ = true;
    return false;
  }
  devPos_ = offset;
  return true;
}

bool LineReader::fill() {
  if (eof_ || !dev_) return false;
  // Moving the unread bytes to the front shifts offsets into buf_, which is why readLine remembers
  // its place relative to bufPos_ across a call.
  if (bufPos_ > 0) {
    buf_.remove(0, bufPos_);
    bufPos_ = 0;
  }
  const qsizetype old = buf_.size();
  // Small files (settings, declarations) get a small buffer.
  qint64 block = kBlock;
  // One byte more than remains, kept between 4 KiB and 1 MiB: with 9,999 bytes left the block is
  // 10,000, with 100 left it is 4,096.
  if (!dev_->isSequential()) block = qBound<qint64>(4096, dev_->size() - devPos_ + 1, kBlock);
  buf_.resize(old + block);
  const qint64 got = dev_->read(buf_.data() + old, block);
  if (got < 0) error_ = true;
  // A failed read also sets eof_, so callers see an ordinary end and must ask error() to tell the
  // difference.
  if (got <= 0) {
    buf_.resize(old);
    eof_ = true;
    return false;
  }
  buf_.resize(old + got);
  devPos_ += got;
  return true;
}

bool LineReader::atEnd() {
  if (bufPos_ < buf_.size()) return false;
  return !fill();
}

bool LineReader::readLine(QByteArray& line) {
  qsizetype scan = bufPos_;  // where the search for a terminator goes on
  for (;;) {
    const char* base = buf_.constData();
    const qsizetype n = buf_.size();
    qsizetype i = scan;
    while (i < n && base[i] != '\n' && base[i] != '\r') ++i;
    if (i < n) {
      if (base[i] == '\r' && i + 1 == n) {
        // A CR at the end of the buffer: look at the next byte for its LF.
        const qsizetype rel = i - bufPos_;
        // After a refill the search resumes at the same CR, which now has a following byte.
        // Without this, a CR LF split between two blocks would yield an extra empty line.
        if (fill()) {
          scan = bufPos_ + rel;
          continue;
        }
        i = bufPos_ + rel;
      }
      line = QByteArray(buf_.constData() + bufPos_, i - bufPos_);
      qsizetype next = i + 1;
      if (buf_[i] == '\r' && next < buf_.size() && buf_[next] == '\n') ++next;
      bufPos_ = next;
      return true;
    }
    const qsizetype rel = n - bufPos_;
    if (!fill()) {
      if (bufPos_ < buf_.size()) {
        line = QByteArray(buf_.constData() + bufPos_, buf_.size() - bufPos_);
        bufPos_ = buf_.size();
        return true;
      }
      return false;
    }
    // The bytes searched so far hold no terminator, so a line longer than a block is not searched
    // again from its start.
    scan = bufPos_ + rel;
  }
}

bool ReadWholeFile(const QString& path, QByteArray& out, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  out = f.readAll();
  // readAll returns whatever it got without signalling a failure, so the error state is checked
  // separately.
  if (f.error() != QFileDevice::NoError) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

bool WriteFileAtomically(const QString& path, QByteArrayView data, QString* error) {
  QSaveFile f(path);
  // With the fallback off, open fails when no staging file can be created, instead of writing into
  // the target directly.
  f.setDirectWriteFallback(false);
  if (!f.open(QIODevice::WriteOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  if (f.write(data.data(), data.size()) != data.size()) {
    if (error) *error = f.errorString();
    f.cancelWriting();
    return false;
  }
  if (!f.commit()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

bool CopyFileAtomically(const QString& src, const QString& dst, QString* error, bool durable) {
  const QByteArray srcName = QFile::encodeName(src);
  const int in = ::open(srcName.constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    if (error) *error = lastError();
    return false;
  }
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = QStringLiteral("\"%1\" is not a file").arg(src);
    ::close(in);
    return false;
  }
  // The copy is made beside the target and renamed over it, so the target is
  // either the old file or the complete new one.
  QByteArray tmpl = QFile::encodeName(dst) + ".zuvcopy-XXXXXX";
  // mkostemp puts the name it created into tmpl, and the later rename and unlink rely on that.
  const int out = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (out < 0) {
    if (error) *error = lastError();
    ::close(in);
    return false;
  }
  // The caller's lastError() is evaluated before this body runs, so close and unlink cannot change
  // the reported reason.
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    ::close(in);
    ::close(out);
    ::unlink(tmpl.constData());
    return false;
  };
  // Keep the target's permissions when it exists; else the usual ones.
  struct stat old {};
  mode_t mode = 0666;
  if (::stat(QFile::encodeName(dst).constData(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    // The umask can be read only by setting it, so the second call puts it back. A mask of 022
    // turns 0666 into 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  if (::fchmod(out, mode) != 0) return fail(lastError());
  qint64 left = st.st_size;
  bool kernelCopy = true;
  while (left > 0) {
    ssize_t n = -1;
    if (kernelCopy) {
      // Null offsets make the call use and advance both descriptors' own positions, so the read
      // and write fallback can take over at any point without repeating or skipping bytes.
      n = ::copy_file_range(in, nullptr, out, nullptr, size_t(std::min<qint64>(left, 1 << 30)), 0);
      if (n < 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP)) {
        kernelCopy = false;
        continue;
      }
    } else {
      static thread_local std::vector<char> buf(4 << 20);
      n = ::read(in, buf.data(), buf.size());
      if (n > 0) {
        ssize_t done = 0;
        // write may take fewer bytes than offered, so the rest is offered again until the whole
        // block is out.
        while (done < n) {
          const ssize_t w = ::write(out, buf.data() + done, size_t(n - done));
          if (w < 0 && errno == EINTR) continue;
          if (w <= 0) return fail(lastError());
          done += w;
        }
      }
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(lastError());
    if (n == 0) break;  // the source got shorter while we copied
    left -= n;
  }
  // The flush has to come before the rename; otherwise a crash could leave the target's name on
  // data that never reached the disk.
  if (durable && ::fsync(out) != 0) return fail(lastError());
  ::close(in);
  // close can still report a write failure, so it is checked before the rename. From here on fail
  // cannot be used, since it would close both descriptors again.
  if (::close(out) != 0) {
    const QString why = lastError();
    ::unlink(tmpl.constData());
    if (error) *error = why;
    return false;
  }
  if (::rename(tmpl.constData(), QFile::encodeName(dst).constData()) != 0) {
    const QString why = lastError();
    ::unlink(tmpl.constData());
    if (error) *error = why;
    return false;
  }
  return true;
}

AtomicFileWriter::AtomicFileWriter(QString target, bool durable) : target_(std::move(target)), durable_(durable) {}

AtomicFileWriter::~AtomicFileWriter() { abandon(); }

bool AtomicFileWriter::open(QString* error) {
  // Opening again drops an unfinished staging file from an earlier open.
  abandon();
  error_.clear();
  staging_ = QFile::encodeName(target_) + ".zuvwrite-XXXXXX";
  fd_ = ::mkostemp(staging_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = lastError();
    if (error) *error = error_;
    return false;
  }
  // Keep the target's permissions when it exists; else the usual ones.
  struct stat old {};
  mode_t mode = 0666;
  if (::stat(QFile::encodeName(target_).constData(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  if (::fchmod(fd_, mode) != 0) {
    error_ = lastError();
    if (error) *error = error_;
    // abandon leaves error_ set, so a commit after this failed open still reports the reason.
    abandon();
    return false;
  }
  return true;
}

bool AtomicFileWriter::writeAll(const char* p, qint64 left) {
  while (left > 0 && error_.isEmpty()) {
    const ssize_t w = ::write(fd_, p, size_t(left));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      error_ = w < 0 ? lastError() : QStringLiteral("nothing could be written");
      break;
    }
    p += w;
    left -= w;
  }
  return error_.isEmpty();
}

bool AtomicFileWriter::flushBuffer() {
  writeAll(buf_.constData(), buf_.size());
  // The bytes are dropped after a failure too, as error_ already rules out the rename.
  buf_.resize(0);
  return error_.isEmpty();
}

void AtomicFileWriter::write(QByteArrayView bytes) {
  if (fd_ < 0 || !error_.isEmpty()) return;
  constexpr qsizetype kBuffer = 1 << 20;
  // A piece that does not fit forces the buffer out first: with 700 KiB held, 400 KiB more
  // triggers a flush and is then buffered alone.
  if (buf_.size() + bytes.size() > kBuffer && !flushBuffer()) return;
  // Large pieces go straight to the file.
  if (bytes.size() >= kBuffer) {
    // The buffer is empty here, because anything held plus a piece of this size exceeds kBuffer
    // and was flushed above. The bytes therefore keep their order.
    writeAll(bytes.data(), bytes.size());
    return;
  }
  if (buf_.capacity() < kBuffer) buf_.reserve(kBuffer);
  const qsizetype old = buf_.size();
  buf_.resize(old + bytes.size());
  std::memcpy(buf_.data() + old, bytes.data(), size_t(bytes.size()));
}

bool AtomicFileWriter::commit(QString* error) {
  if (fd_ < 0 && error_.isEmpty()) error_ = QStringLiteral("the file was not opened");
  if (fd_ >= 0 && error_.isEmpty()) flushBuffer();
  if (fd_ >= 0 && error_.isEmpty() && durable_ && ::fsync(fd_) != 0) error_ = lastError();
  // The descriptor is closed even after an earlier failure, but a close error never replaces the
  // first reason.
  if (fd_ >= 0) {
    if (::close(fd_) != 0 && error_.isEmpty()) error_ = lastError();
    fd_ = -1;
  }
  // The rename is reached only when flush, fsync and close all succeeded; otherwise the staging
  // file is removed and the target stays untouched.
  if (error_.isEmpty() && ::rename(staging_.constData(), QFile::encodeName(target_).constData()) != 0)
    error_ = lastError();
  if (!error_.isEmpty()) {
    if (!staging_.isEmpty()) ::unlink(staging_.constData());
    staging_.clear();
    if (error) *error = error_;
    return false;
  }
  // With the name cleared, the destructor's abandon has nothing left to unlink.
  staging_.clear();
  return true;
}

void AtomicFileWriter::abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!staging_.isEmpty()) {
    ::unlink(staging_.constData());
    staging_.clear();
  }
  buf_ = QByteArray();
}

bool ReplaceFile(const QString& src, const QString& dst, QString* error) {
  if (std::rename(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()) != 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace zuv
