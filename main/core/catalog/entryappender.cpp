#include "catalog/entryappender.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuv {
namespace {
QString lastError() { return QString::fromLocal8Bit(std::strerror(errno)); }
}  // namespace

EntryAppender::~EntryAppender() { close(); }

void EntryAppender::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  file_.clear();
}

bool EntryAppender::open(const QString& file, QString* error) {
  close();
  const QByteArray name = QFile::encodeName(file);
  // The file must exist: appending never creates a catalog.
  const int fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = lastError();
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = QStringLiteral("not a regular file");
    ::close(fd);
    return false;
  }
  // A file whose last line has no line end would have the new record glued
  // onto that line: end it first.
  needsLineEnd_ = false;
  if (st.st_size > 0) {
    char last = 0;
    needsLineEnd_ = ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n' && last != '\r';
  }
  fd_ = fd;
  file_ = file;
  size_ = st.st_size;
  return true;
}

qint64 EntryAppender::append(const QString& file, QByteArrayView bytes, QString* error) {
  bool current = false;
  if (fd_ >= 0 && file == file_) {
    // fstat on the handle needs no path lookup. A file renamed over or deleted
    // leaves our inode without links; a change in place shows in the size.
    struct stat st {};
    current = ::fstat(fd_, &st) == 0 && st.st_nlink > 0 && qint64(st.st_size) == size_;
  }
  if (!current && !open(file, error)) return -1;
  const qint64 before = size_;
  QByteArray joined;
  if (needsLineEnd_) {
    joined = QByteArray("\r\n") + bytes.toByteArray();
    bytes = joined;
  }
  qint64 done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error) *error = n < 0 ? lastError() : QStringLiteral("nothing could be written");
      // Never leave half a record behind.
      if (::ftruncate(fd_, before) != 0) {}
      close();
      return -1;
    }
    done += n;
  }
  size_ += done;
  needsLineEnd_ = false;
  return before + (joined.isEmpty() ? 0 : 2);
}

}  // namespace zuv
