/*
 * Reads the names in one directory and returns its sub-directories and matching regular files in a
 * repeatable order. The public listing functions are thin fronts for list(), which sorts out the
 * entry types, filters and orders; the text form encodes the path first and keeps only the decoded
 * names. A device number from DeviceOfNative() can be passed in to keep a walk on one file system.
 */
#include "adding/directorylister.h"

#include "adding/filepattern.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace zuv {
namespace {

// The exact comparison settles ties such as "A" and "a", whose order std::sort would otherwise
// leave open.
bool before(const QString& a, const QString& b) {
  const int c = a.compare(b, Qt::CaseInsensitive);
  return c != 0 ? c < 0 : a < b;
}

void sortNames(QList<DirectoryName>& names) {
  std::sort(names.begin(), names.end(), [](const DirectoryName& a, const DirectoryName& b) {
    if (a.text != b.text) return before(a.text, b.text);
    return a.native < b.native;  // two byte forms that read the same
  });
}

}  // namespace

quint64 DeviceOfNative(const QByteArray& nativePath) {
  struct stat st;
  // A failure gives 0, which list() takes as "do not check the device". stat() follows a link, so
  // the target's file system counts.
  if (stat(nativePath.constData(), &st) != 0) return 0;
  return quint64(st.st_dev);
}


namespace {

// files null: sub-directories only.
bool list(const QByteArray& dir, const FilePattern* pattern, QList<DirectoryName>& subdirs, QList<DirectoryName>* files,
          QString* error, quint64 device) {
  subdirs.clear();
  if (files) files->clear();
  QByteArray base = dir;
  if (!base.endsWith('/')) base += '/';
  DIR* d = opendir(base.constData());
  if (!d) {
    if (error) *error = QString::fromLocal8Bit(strerror(errno));
    return false;
  }
  QByteArray full;
  while (dirent* e = readdir(d)) {
    const char* n = e->d_name;
    // Skips just "." and "..", which would make a walk loop or climb; a name like ".config"
    // passes.
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    unsigned char type = e->d_type;
    // Some file systems do not report the type. lstat() keeps a link a link, so it ends as type 0
    // and is left out; a name that has vanished meanwhile is skipped.
    if (type == DT_UNKNOWN) {
      full = base;
      full += n;
      struct stat st;
      if (lstat(full.constData(), &st) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : 0;
    }
    if (type == DT_DIR) {
      // A mount point shows the device of the volume mounted on it, so it differs from its
      // parent's. The extra lstat() is spent only when a device was given.
      if (device != 0) {
        full = base;
        full += n;
        struct stat st;
        if (lstat(full.constData(), &st) != 0 || quint64(st.st_dev) != device) continue;
      }
      QByteArray native(n);
      subdirs.append({native, DecodeFileName(native)});
    } else if (type == DT_REG && files) {
      QByteArray native(n);
      QString text = DecodeFileName(native);
      // The pattern may be null only when files is null too, as in ListSubdirectories().
      if (pattern->matches(text)) files->append({std::move(native), std::move(text)});
    }
  }
  closedir(d);
  sortNames(subdirs);
  if (files) sortNames(*files);
  return true;
}

}  // namespace

bool ListDirectory(const QByteArray& dir, const FilePattern& pattern, QList<DirectoryName>& subdirs,
                   QList<DirectoryName>& files, QString* error, quint64 device) {
  return list(dir, &pattern, subdirs, &files, error, device);
}

bool ListSubdirectories(const QByteArray& dir, QList<DirectoryName>& subdirs, QString* error) {
  return list(dir, nullptr, subdirs, nullptr, error, 0);
}

bool ListDirectory(const QString& dir, const FilePattern& pattern, QStringList& subdirs, QStringList& files,
                   QString* error, quint64 device) {
  QList<DirectoryName> d, f;
  subdirs.clear();
  files.clear();
  if (!ListDirectory(QFile::encodeName(dir), pattern, d, f, error, device)) return false;
  for (const DirectoryName& n : d) subdirs.append(n.text);
  for (const DirectoryName& n : f) files.append(n.text);
  return true;
}

}  // namespace zuv
