/*
 * Lists one directory level, split into sub-directories and the files that match a pattern, both
 * sorted. Directories are not filtered by the pattern, so a caller can descend into them.
 * DeviceOf() supplies the number that keeps such a walk on one file system.
 */
#include "directorylister.h"

#include "filepattern.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace zuv {

void SortNames(QStringList& names) {
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    // Names that differ only in case, such as "a" and "A", are ordered by a case-sensitive
    // comparison, which keeps the result the same on each run.
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
}

// Returns 0 on failure, which ListDirectory() takes as no device limit.
quint64 DeviceOf(const QString& path) {
  struct stat st;
  if (stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return quint64(st.st_dev);
}

bool ListDirectory(const QString& dir, const FilePattern& pattern, QStringList& subdirs, QStringList& files,
                   QString* error, quint64 device) {
  subdirs.clear();
  files.clear();
  QByteArray base = QFile::encodeName(dir);
  if (!base.endsWith('/')) base += '/';
  DIR* d = opendir(base.constData());
  if (!d) {
    if (error) *error = QString::fromLocal8Bit(strerror(errno));
    return false;
  }
  QByteArray full;
  while (dirent* e = readdir(d)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    unsigned char type = e->d_type;
    // Some file systems report no entry type, so lstat() finds it without following links.
    if (type == DT_LNK || type == DT_UNKNOWN) {
      full = base;
      full += n;
      struct stat st;
      if (type == DT_UNKNOWN) {
        if (lstat(full.constData(), &st) != 0) continue;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : 0;
      }
      if (type == DT_LNK) {
        // Only links to files are taken; a link to a directory could lead
        // back up the tree.
        if (stat(full.constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        type = DT_REG;
      }
    }
    if (type == DT_DIR) {
      if (device != 0) {
        full = base;
        full += n;
        struct stat st;
        // A mount point reports the mounted file system's device and is left out.
        if (lstat(full.constData(), &st) != 0 || quint64(st.st_dev) != device) continue;
      }
      subdirs.append(QFile::decodeName(n));
    } else if (type == DT_REG) {
      QString name = QFile::decodeName(n);
      if (pattern.matches(name)) files.append(std::move(name));
    }
  }
  closedir(d);
  SortNames(subdirs);
  SortNames(files);
  return true;
}

}  // namespace zuv
