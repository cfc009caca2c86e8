/*
 * Turns what stat() tells about a file into a comparable stamp; the overload taking a path asks
 * the system first.
 */
#include "catalog/filestamp.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace zuv {

std::optional<FileStamp> FileStamp::of(const QString& path, QString* error) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return std::nullopt;
  }
  return of(st);
}

FileStamp FileStamp::of(const struct stat& st) {
  FileStamp s;
  s.device = quint64(st.st_dev);
  s.inode = quint64(st.st_ino);
  s.size = qint64(st.st_size);
  // Seconds and nanoseconds join in one 64-bit count: 2 s and 5 ns give 2000000005.
  s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return s;
}

}  // namespace zuv
