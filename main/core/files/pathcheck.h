#pragma once
#include <QFile>
#include <QString>

namespace zuv {

// What a path that is to be read as a file turns out to be. Checked without
// opening anything that could block (a FIFO, a device).
enum class PathKind {
  RegularFile,
  Missing,       // nothing there, or a dangling symbolic link
  Directory,
  LinkLoop,      // symbolic links that point at each other
  NotRegular,    // FIFO, socket, character or block device
  Inaccessible,  // a folder on the way cannot be searched, or similar
};

PathKind CheckPathKind(const QString& path);
// "a named pipe (FIFO)", "a device", "a folder", ... for messages.
QString DescribePathKind(const QString& path, PathKind kind);

// Opens a regular file for reading. A FIFO or device is never opened in a way
// that waits for a writer: it is refused with a reason, as is anything else
// that is not a regular file.
bool OpenRegularForReading(QFile& file, const QString& path, QString* error = nullptr);

// The identity of a file: device and inode of what the path names (links
// followed). Two spellings of one file ("./c.zuv", "//c.zuv", a symbolic link,
// a hard link) have the same identity.
struct FileIdentity {
  bool valid = false;
  quint64 device = 0;
  quint64 inode = 0;
  bool operator==(const FileIdentity& o) const { return valid && o.valid && device == o.device && inode == o.inode; }
};
FileIdentity IdentityOf(const QString& path);

// True when both paths name the same file: by identity when both exist, else
// by their cleaned absolute paths, compared exactly (case matters here).
bool SameFile(const QString& a, const QString& b);

// Why the program folder cannot take a working copy of 'neededBytes' bytes:
// it is missing, read-only, not writable for this user, or too full. ""
// when none of these holds. 'error' is the failed write's own reason, if any.
QString ProgramFolderProblem(const QString& programFolder, qint64 neededBytes, const QString& error = QString());

}  // namespace zuv
