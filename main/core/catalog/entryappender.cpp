#include "catalog/entryappender.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/foldersection.h"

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
  prefix_.clear();
  if (st.st_size > 0) {
    char last = 0;
    if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n' && last != '\r') prefix_ = "\r\n";
  }
  // A catalog without entries may end in its folder section without the
  // closing empty line (or even inside a record): complete the record and
  // close the section, so that every reader takes the new line for an entry.
  char header[kHeaderSize];
  qint64 offset = 0;
  if (::pread(fd, header, kHeaderSize, 0) == kHeaderSize &&
      DecodeCatalogHeader(QByteArrayView(header, kHeaderSize), nullptr, &offset) && offset - 1 >= st.st_size) {
    FolderSection section;
    if (ReadFolderSection(file, section) && !section.terminated && section.entriesOffset - 1 >= st.st_size) {
      for (int i = 0; i < section.missingLines; ++i) prefix_ += "\r\n";
      prefix_ += "\r\n";
    }
  }
  fd_ = fd;
  file_ = file;
  size_ = st.st_size;
  return true;
}

qint64 EntryAppender::append(const QString& file, QByteArrayView bytes, QString* error) {
  bool current = false;
  if (fd_ >= 0 && file == file_) {
    // The name must still lead to the inode we hold: a file renamed over the
    // name leaves ours alive when it has another link (a hard link, a backup
    // made by linking). A change in place shows in the size.
    struct stat held {}, named {};
    current = ::fstat(fd_, &held) == 0 && ::stat(QFile::encodeName(file).constData(), &named) == 0 &&
              held.st_dev == named.st_dev && held.st_ino == named.st_ino && qint64(held.st_size) == size_;
  }
  if (!current && !open(file, error)) return -1;
  const qint64 before = size_;
  QByteArray joined;
  if (!prefix_.isEmpty()) {
    joined = prefix_ + bytes.toByteArray();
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
  const qint64 start = before + prefix_.size();
  prefix_.clear();
  return start;
}

}  // namespace zuv
