#pragma once
// Plain POSIX reads for the scanner: they report the system's error number,
// which the scan error question names, and cost one system call each.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuv::detail {

class PosixFile {
 public:
  // O_NONBLOCK: a FIFO that happens to carry a media name must not hang the
  // scan waiting for a writer; regular files ignore the flag.
  explicit PosixFile(const QString& path) : PosixFile(QFile::encodeName(path)) {}
  // The file by the bytes of its name, which need not be valid text;
  // relative names are looked up in the directory dirFd.
  explicit PosixFile(const QByteArray& native) : PosixFile(AT_FDCWD, native.constData()) {}
  PosixFile(int dirFd, const char* name) {
    fd_ = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) error_ = errno;
  }
  ~PosixFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  int error() const { return error_; }

  // The file's size; -1 (and error()) on failure. Only regular files have
  // readable contents: anything else counts as empty.
  qint64 size() {
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
      error_ = errno;
      return -1;
    }
    if (S_ISDIR(st.st_mode)) {
      error_ = EISDIR;
      return -1;
    }
    return S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
  }

  // Reads up to n bytes at offset into out (shorter at the end of the file).
  bool readAt(qint64 offset, qint64 n, QByteArray& out) {
    out.resize(n);
    qint64 got = 0;
    while (got < n) {
      const ssize_t r = ::pread(fd_, out.data() + got, size_t(n - got), off_t(offset + got));
      if (r < 0) {
        if (errno == EINTR) continue;
        error_ = errno;
        out.clear();
        return false;
      }
      if (r == 0) break;
      got += r;
    }
    out.resize(got);
    return true;
  }

 private:
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace zuv::detail
