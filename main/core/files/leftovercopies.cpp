#include "files/leftovercopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuv {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Removes a regular file (never through a link) that no writer holds locked.
// minAgeMs > 0: only when it was not changed for that long either.
bool removeUnheld(const QString& path, qint64 minAgeMs) {
  const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool removed = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    bool oldEnough = true;
    if (minAgeMs > 0) {
      struct timespec now {};
      ::clock_gettime(CLOCK_REALTIME, &now);
      const qint64 ageMs = (qint64(now.tv_sec) - qint64(st.st_mtim.tv_sec)) * 1000 +
                           (qint64(now.tv_nsec) - qint64(st.st_mtim.tv_nsec)) / 1000000;
      oldEnough = ageMs >= minAgeMs;
    }
    removed = oldEnough && ::unlink(native(path).constData()) == 0;
  }
  ::close(fd);
  return removed;
}
}  // namespace

bool RemoveStaleScratchFile(const QString& path, qint64 minAgeMs) { return removeUnheld(path, minAgeMs); }

int RemoveLeftoverCopies(const QString& folder, const QString& fileName) {
  const QString pattern = (fileName.isEmpty() ? QStringLiteral("*") : fileName) + QStringLiteral(".zuvcopy-??????");
  const QFileInfoList found =
      QDir(folder).entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
  int removed = 0;
  for (const QFileInfo& fi : found) {
    // Only what a copy or save of ours leaves: the name ends in six of
    // mkstemp's characters.
    const QString tail = fi.fileName().right(6);
    bool ours = true;
    for (QChar c : tail) ours = ours && (c.isLetterOrNumber() && c.unicode() < 128);
    // One that a writer still holds (another program of ours at work) stays.
    if (ours && removeUnheld(fi.absoluteFilePath(), 0)) ++removed;
  }
  return removed;
}

}  // namespace zuv
