#include "files/atomicfile.h"

#include "files/filefaults.h"
#include "files/symboliclinks.h"
#include "files/writeerrors.h"
#include "parallel/threadpool.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace zuv {

namespace {

QString lastError() { return QString::fromLocal8Bit(std::strerror(errno)); }

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// A named scratch file can be renamed over the target only on its file system.
bool sameFileSystem(const QString& a, const QString& b) {
  struct stat x {}, y {};
  return ::stat(native(a).constData(), &x) == 0 && ::stat(native(b).constData(), &y) == 0 && x.st_dev == y.st_dev;
}

}  // namespace

AtomicFile::AtomicFile(const QString& target, const QString& stagingPath)
    : target_(target), resolved_(ResolveSymbolicLinks(target)), staging_(stagingPath) {}

AtomicFile::~AtomicFile() { cancel(); }

bool AtomicFile::fail(int err, const QString& what) {
  if (!failed_) {
    failed_ = true;
    errno_ = err;
    error_ = what;
    // What the whole file needs: its size when it was given or all of it
    // was handed over; else the estimate (by default the size of the file
    // it replaces), and a new file at least as large as what it got so far.
    const qint64 estimate = estimated_ >= 0 ? estimated_ : oldSize_;
    needed_ = offered_;
    qualifier_.clear();
    if (expected_ >= 0) {
      needed_ = std::max(expected_, offered_);
    } else if (!complete_ && estimate > offered_) {
      needed_ = estimate;
      qualifier_ = QStringLiteral("about ");
    } else if (!complete_) {
      qualifier_ = QStringLiteral("more than ");
    }
  }
  return false;
}

QString AtomicFile::errorString() const {
  if (!failed_ || !error_.isEmpty()) return error_;
  // What is free is measured when the failure is reported, so that it is
  // what the user can act on: the space the unfinished copy still takes is
  // given back when it goes (it was free for this write), and what went
  // since (the copy itself, a caller's scratch file) is free already.
  struct stat st {};
  qint64 held = 0;
  if (fd_ >= 0 ? ::fstat(fd_, &st) == 0 : (!scratch_.isEmpty() && ::stat(native(scratch_).constData(), &st) == 0))
    held = qint64(st.st_blocks) * 512;
  return WriteErrorText(errno_, folderOf(resolved_), needed_, held, qualifier_);
}

bool AtomicFile::open(QString* error) {
  cancel();
  failed_ = false;
  error_.clear();
  errno_ = 0;
  written_ = 0;
  offered_ = 0;
  complete_ = false;
  {
    struct stat old {};
    oldSize_ = ::stat(native(resolved_).constData(), &old) == 0 && S_ISREG(old.st_mode) ? qint64(old.st_size) : -1;
  }
  const QString folder = folderOf(resolved_);
  if (int e = InjectedFault(FileStep::Create, target_)) {
    fail(e);
  } else if (!staging_.isEmpty() && sameFileSystem(folderOf(staging_), folder)) {
    scratch_ = QFileInfo(staging_).absoluteFilePath();
    ::unlink(native(scratch_).constData());
    fd_ = ::open(native(scratch_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) fail(errno);
  } else {
    QByteArray tmpl = native(resolved_) + ".zuvcopy-XXXXXX";
    fd_ = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd_ < 0) fail(errno);
    else scratch_ = QFile::decodeName(tmpl);
  }
  if (fd_ >= 0) {
    // Held while the file is written: whoever cleans up stale scratch files
    // (another run's start-up) leaves a locked one alone.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    // The target's own permissions; a new file those of its model, else the
    // usual ones. Never wider than the file it replaces or copies.
    struct stat st {};
    mode_t mode;
    if (::stat(native(resolved_).constData(), &st) == 0) {
      mode = st.st_mode & 07777;
    } else if (!modelPath_.isEmpty() && ::stat(native(modelPath_).constData(), &st) == 0) {
      mode = (st.st_mode & 0666) | S_IRUSR | S_IWUSR;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0) fail(errno);
  }
  if (failed_) {
    cancel();
    if (error) *error = errorString();
    return false;
  }
  return true;
}

bool AtomicFile::write(QByteArrayView bytes) {
  if (failed_ || fd_ < 0) return false;
  offered_ += bytes.size();
  if (int e = InjectedFault(FileStep::Write, target_)) return fail(e);
  constexpr qsizetype kGather = 256 << 10;
  if (pending_.size() + bytes.size() <= kGather) {
    if (pending_.capacity() < kGather) pending_.reserve(kGather);
    pending_.append(bytes.data(), bytes.size());
    return true;
  }
  return drain() && writeOut(bytes.data(), bytes.size());
}

bool AtomicFile::writeOut(const char* p, qint64 n) {
  qint64 done = 0;
  while (done < n) {
    const ssize_t k = ::write(fd_, p + done, size_t(n - done));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return fail(k < 0 ? errno : ENOSPC);
    done += k;
    written_ += k;
  }
  startWriteback();
  return true;
}

// A big file that replaces an existing one is handed on to the disk while it
// is written: at the rename over the old file the file system would write it
// out anyway (so that a replaced file does not come back empty after a
// crash), with the command waiting for it. A new file (a scratch result that
// is soon gone) is left to the system.
void AtomicFile::startWriteback() {
  constexpr qint64 kStep = 16 << 20;
  if (oldSize_ < 0 || written_ - handedToDisk_ < kStep) return;
#if defined(__linux__)
  ::sync_file_range(fd_, handedToDisk_, written_ - handedToDisk_, SYNC_FILE_RANGE_WRITE);
#endif
  handedToDisk_ = written_;
}

bool AtomicFile::drain() {
  if (pending_.isEmpty()) return !failed_;
  const bool ok = writeOut(pending_.constData(), pending_.size());
  pending_.resize(0);  // keeps its memory for the next ones
  return ok;
}

namespace {
// rename(2) of from over to. A big file that is replaced is held open over
// the rename and let go on a thread of its own: giving its space back takes
// the system a while, and nobody needs to wait for that. False with errno.
bool RenameOver(const QByteArray& from, const QByteArray& to) {
  int old = -1;
  struct stat st {};
  if (::stat(to.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= (16 << 20))
    old = ::open(to.constData(), O_RDONLY | O_CLOEXEC);
  const bool ok = ::rename(from.constData(), to.constData()) == 0;
  const int err = errno;
  if (old >= 0) ThreadPool::shared().detach([old] { ::close(old); });
  errno = err;
  return ok;
}
}  // namespace

bool AtomicFile::writeVector(const struct iovec* pieces, int count) {
  if (failed_ || fd_ < 0) return false;
  for (int i = 0; i < count; ++i) offered_ += qint64(pieces[i].iov_len);
  if (int e = InjectedFault(FileStep::Write, target_)) return fail(e);
  if (!drain()) return false;
  std::vector<iovec> left(pieces, pieces + count);
  size_t first = 0;
  while (first < left.size()) {
    const int n = int(std::min<size_t>(left.size() - first, IOV_MAX));
    ssize_t done = ::writev(fd_, left.data() + first, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return fail(done < 0 ? errno : ENOSPC);
    written_ += done;
    // Past the pieces written whole; a piece written in part is cut.
    while (first < left.size() && size_t(done) >= left[first].iov_len) {
      done -= ssize_t(left[first].iov_len);
      ++first;
    }
    if (done > 0) {
      left[first].iov_base = static_cast<char*>(left[first].iov_base) + done;
      left[first].iov_len -= size_t(done);
    }
  }
  startWriteback();
  return true;
}

bool AtomicFile::writeAt(qint64 pos, QByteArrayView bytes) {
  if (failed_ || fd_ < 0) return false;
  if (int e = InjectedFault(FileStep::Write, target_)) return fail(e);
  if (!drain()) return false;
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, size_t(bytes.size() - done), off_t(pos + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
    done += n;
  }
  return true;
}

bool AtomicFile::copyFrom(int in, qint64 start, qint64 length) {
  if (failed_ || fd_ < 0) return false;
  offered_ += std::max<qint64>(length, 0);
  if (int e = InjectedFault(FileStep::Write, target_)) return fail(e);
  if (!drain()) return false;
  loff_t from = start;
  qint64 left = length;
  bool kernelCopy = true;
  while (left > 0) {
    ssize_t n;
    if (kernelCopy) {
      // In the kernel where it can: no trip of the bytes through this program.
      n = ::copy_file_range(in, &from, fd_, nullptr, size_t(std::min<qint64>(left, 16 << 20)), 0);
      if (n < 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP)) {
        kernelCopy = false;
        continue;
      }
    } else {
      static thread_local std::vector<char> buf(4 << 20);
      n = ::pread(in, buf.data(), size_t(std::min<qint64>(left, qint64(buf.size()))), off_t(from));
      if (n > 0) {
        ssize_t done = 0;
        while (done < n) {
          const ssize_t w = ::write(fd_, buf.data() + done, size_t(n - done));
          if (w < 0 && errno == EINTR) continue;
          if (w <= 0) return fail(w < 0 ? errno : ENOSPC);
          done += w;
        }
        from += n;
      }
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    if (n == 0) return fail(EIO, QStringLiteral("the file being copied ended early"));
    left -= n;
    written_ += n;
    startWriteback();
  }
  return true;
}

bool AtomicFile::commit(QString* error, bool durable) {
  if (fd_ < 0 && !failed_) fail(EBADF, QStringLiteral("the file was not opened"));
  complete_ = true;  // every byte of the file has been handed over
  if (!failed_ && fd_ >= 0) drain();
  if (!failed_) {
    if (int e = InjectedFault(FileStep::Flush, target_)) fail(e);
    else if (durable && ::fsync(fd_) != 0) fail(errno);
  }
  if (fd_ >= 0) {
    const int e = InjectedFault(FileStep::Close, target_);
    const int r = ::close(fd_);
    fd_ = -1;
    if (!failed_ && (e || r != 0)) fail(e ? e : errno);
  }
  if (!failed_) {
    if (int e = InjectedFault(FileStep::Rename, target_)) fail(e);
    else if (!RenameOver(native(scratch_), native(resolved_))) fail(errno);
  }
  if (failed_) {
    if (!scratch_.isEmpty()) ::unlink(native(scratch_).constData());
    scratch_.clear();
    if (error) *error = errorString();
    return false;
  }
  scratch_.clear();
  return true;
}

void AtomicFile::cancel() {
  pending_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!scratch_.isEmpty()) ::unlink(native(scratch_).constData());
  scratch_.clear();
}

bool WriteFileAtomically(const QString& path, QByteArrayView data, QString* error) {
  AtomicFile f(path);
  f.setExpectedSize(data.size());
  if (!f.open(error)) return false;
  f.write(data);
  return f.commit(error);
}

bool CopyFileAtomically(const QString& src, const QString& dst, QString* error, bool durable) {
  // What goes wrong with the source names the source; the rest is about
  // the target.
  const int in = ::open(native(src).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) {
    if (error) *error = QStringLiteral("\"%1\" cannot be read: %2").arg(src, lastError());
    return false;
  }
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = QStringLiteral("\"%1\" is not a regular file").arg(src);
    ::close(in);
    return false;
  }
  AtomicFile out(dst);
  out.setPermissionsLike(src);
  out.setExpectedSize(qint64(st.st_size));
  bool ok = out.open(error);
  if (ok) {
    ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    out.copyFrom(in, 0, qint64(st.st_size));
    ok = out.commit(error, durable);
  }
  ::close(in);
  return ok;
}

bool ReplaceFile(const QString& src, const QString& dst, QString* error) {
  if (int e = InjectedFault(FileStep::Rename, dst)) {
    if (error) *error = WriteErrorText(e);
    return false;
  }
  if (!RenameOver(QFile::encodeName(src), QFile::encodeName(dst))) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace zuv
