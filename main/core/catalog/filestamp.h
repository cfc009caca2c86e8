#pragma once
#include <QString>

#include <optional>

struct stat;

namespace zuv {

// Identity of a file on disk: a rewrite through a scratch file gives a new
// inode, an append a new size, an edit in place a new modification time. The
// caches of a working file compare it to know whether they still hold.
struct FileStamp {
  quint64 device = 0, inode = 0;
  qint64 size = -1;
  qint64 mtimeNs = 0, ctimeNs = 0;
  bool operator==(const FileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs;
  }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
  // One system call; nothing (and the reason) when the file cannot be seen.
  static std::optional<FileStamp> of(const QString& path, QString* error = nullptr);
  // The stamp of what stat() or fstat() told.
  static FileStamp of(const struct stat& st);
};

}  // namespace zuv
