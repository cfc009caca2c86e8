/*
 * Decides what a path names before anything reads it, and words the reasons shown to the user when
 * it will not do. Most of it rests on one stat call that follows links: its errno or file mode
 * becomes a PathKind, and the text for some kinds is made from a fresh look at the path. Opening
 * for reading checks the path first and then the opened descriptor, since the path may name
 * something else by then.
 */
#include "files/pathcheck.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace zuv {

namespace {

int StatPath(const QString& path, struct stat* st) {
  const QByteArray native = QFile::encodeName(path);
  if (::stat(native.constData(), st) == 0) return 0;
  return errno;
}

QString NotRegularText(mode_t mode) {
  if (S_ISFIFO(mode)) return QStringLiteral("is a named pipe (FIFO), not a file");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("is a device, not a file");
  if (S_ISSOCK(mode)) return QStringLiteral("is a socket, not a file");
  return QStringLiteral("is not a regular file");
}

}  // namespace

PathKind CheckPathKind(const QString& path) {
  if (path.isEmpty()) return PathKind::Missing;
  struct stat st {};
  switch (StatPath(path, &st)) {
    case 0: break;
    // ENOTDIR comes when a folder on the way is really a file, as in "a.txt/b": nothing can exist
    // there, so it counts as missing.
    case ENOENT:
    case ENOTDIR: return PathKind::Missing;
    case ELOOP: return PathKind::LinkLoop;
    default: return PathKind::Inaccessible;
  }
  if (S_ISREG(st.st_mode)) return PathKind::RegularFile;
  if (S_ISDIR(st.st_mode)) return PathKind::Directory;
  return PathKind::NotRegular;
}

QString DescribePathKind(const QString& path, PathKind kind) {
  switch (kind) {
    case PathKind::RegularFile: return QStringLiteral("is a file");
    case PathKind::Missing: return QStringLiteral("does not exist");
    case PathKind::Directory: return QStringLiteral("is a folder, not a file");
    case PathKind::LinkLoop: return QStringLiteral("is a loop of symbolic links");
    case PathKind::NotRegular: {
      // The kind does not say which sort of special file it was, so the path is looked at again;
      // if that fails, the general text serves.
      struct stat st {};
      return StatPath(path, &st) == 0 ? NotRegularText(st.st_mode) : QStringLiteral("is not a regular file");
    }
    case PathKind::Inaccessible: {
      struct stat st {};
      const int e = StatPath(path, &st);
      // If this second look succeeds, e is 0 and has no useful text, so EACCES stands in.
      return QStringLiteral("cannot be reached (%1)").arg(QString::fromLocal8Bit(std::strerror(e ? e : EACCES)));
    }
  }
  return QString();
}

bool OpenRegularForReading(QFile& file, const QString& path, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = QStringLiteral("\"%1\" %2").arg(QDir::toNativeSeparators(path), why);
    return false;
  };
  const PathKind kind = CheckPathKind(path);
  if (kind != PathKind::RegularFile) return fail(DescribePathKind(path, kind));
  // Non-blocking, so that a FIFO put there since the check cannot hold us;
  // the descriptor itself is checked once more.
  const QByteArray native = QFile::encodeName(path);
  // O_CLOEXEC keeps the descriptor from programs started by exec; O_NOCTTY keeps a terminal from
  // becoming the controlling one.
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(QStringLiteral("cannot be opened (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // st was zeroed, so after a failed fstat the mode is 0 and the general text comes out.
    const mode_t mode = st.st_mode;
    ::close(fd);
    return fail(NotRegularText(mode));
  }
  // Non-blocking was only for the open; reads go on with the flag cleared. A failed F_GETFL gives
  // -1, which must not be written back as flags.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // Opening by descriptor sets no name, so it is set first, while the file is still closed.
  // AutoCloseHandle then leaves closing fd to the QFile.
  file.setFileName(path);
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return fail(QStringLiteral("cannot be opened (%1)").arg(file.errorString()));
  }
  return true;
}

FileIdentity IdentityOf(const QString& path) {
  FileIdentity id;
  struct stat st {};
  // An identity left invalid equals nothing, not even itself.
  if (path.isEmpty() || StatPath(path, &st) != 0) return id;
  id.valid = true;
  id.device = quint64(st.st_dev);
  id.inode = quint64(st.st_ino);
  return id;
}

bool SameFile(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  const FileIdentity ia = IdentityOf(a);
  const FileIdentity ib = IdentityOf(b);
  if (ia.valid && ib.valid) return ia == ib;
  if (ia.valid != ib.valid) return false;
  // Neither exists (yet): the spellings decide, exactly.
  return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

QString ProgramFolderProblem(const QString& programFolder, qint64 neededBytes, const QString& error) {
  const QString shown = QDir::toNativeSeparators(programFolder);
  const QString why = QStringLiteral("\rZUV keeps the working copy of every open document there.");
  const PathKind kind = CheckPathKind(programFolder);
  if (kind == PathKind::Missing) return QStringLiteral("The program folder \"%1\" does not exist.").arg(shown) + why;
  if (kind != PathKind::Directory)
    return QStringLiteral("The program folder \"%1\" %2.").arg(shown, DescribePathKind(programFolder, kind)) + why;
  const QByteArray native = QFile::encodeName(programFolder);
  struct statvfs fs {};
  const bool haveFs = ::statvfs(native.constData(), &fs) == 0;
  // Asked before access(), which would fail here too, but with a less telling text.
  if (haveFs && (fs.f_flag & ST_RDONLY))
    return QStringLiteral("The program folder \"%1\" is on a read-only file system.").arg(shown) + why;
  if (::access(native.constData(), W_OK | X_OK) != 0)
    return QStringLiteral("The program folder \"%1\" is read-only for you (%2).")
               .arg(shown, QString::fromLocal8Bit(std::strerror(errno))) + why;
  if (haveFs) {
    // Blocks open to ordinary users times the fragment size: 1000 blocks of 4096 bytes are 4096000
    // bytes free.
    const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    // The failed write's reason counts even if space has been freed since; it may be in the
    // system's language or in English.
    const bool noSpace = error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)), Qt::CaseInsensitive) ||
                         error.contains(QLatin1String("No space"), Qt::CaseInsensitive);
    if (noSpace || free < neededBytes)
      return QStringLiteral("There is no space left in the program folder \"%1\": the working copy needs %2 "
                            "bytes, %3 bytes are free.")
                 .arg(shown)
                 .arg(neededBytes)
                 .arg(free) + why;
  }
  return QString();
}

}  // namespace zuv
