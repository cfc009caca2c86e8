#include "saferename.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillset {
namespace {

bool sameFile(const char* a, const char* b) {
  struct stat sa {}, sb {};
  return ::lstat(a, &sa) == 0 && ::lstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool done(bool ok, int err, int* errnum) {
  if (!ok && errnum) *errnum = err;
  return ok;
}

}  // namespace

bool RenameNoReplace(const QString& from, const QString& to, int* errnum) {
  if (from == to) return true;
  const QByteArray a = QFile::encodeName(from);
  const QByteArray b = QFile::encodeName(to);
  if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return true;
  int err = errno;
  if (err == EEXIST) {
    // The "other" file may be this one under another letter case.
    if (sameFile(a.constData(), b.constData())) return done(std::rename(a.constData(), b.constData()) == 0, errno, errnum);
    return done(false, err, errnum);
  }
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return done(false, err, errnum);
  // No no-replace rename here: a hard link fails on an existing name.
  if (::link(a.constData(), b.constData()) == 0) {
    if (::unlink(a.constData()) == 0) return true;
    err = errno;
    ::unlink(b.constData());
    return done(false, err, errnum);
  }
  err = errno;
  if (err == EEXIST) {
    if (sameFile(a.constData(), b.constData())) return done(std::rename(a.constData(), b.constData()) == 0, errno, errnum);
    return done(false, err, errnum);
  }
  if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP) return done(false, err, errnum);
  // Neither (a file system without hard links): look first, then rename.
  // Only a file made in the instant between the two steps could be hit.
  struct stat st {};
  if (::lstat(b.constData(), &st) == 0) return done(false, EEXIST, errnum);
  if (errno != ENOENT) return done(false, errno, errnum);
  return done(std::rename(a.constData(), b.constData()) == 0, errno, errnum);
}

}  // namespace quillset
