#pragma once
#include <QString>
#include <QStringList>

namespace zuv {

class FilePattern;

// The names of one directory's sub-directories and of its files that match
// the pattern, each sorted by name without regard to case (ties by exact
// text), so that the same tree always walks in the same order. Hidden files
// count. A symbolic link to a file is a file; a link to a directory is not
// followed and not listed, and neither are devices, pipes or sockets (reading
// one could block the run). With a device number, sub-directories on another
// file system, such as other mounted volumes or /proc, are left out too.
// False when the directory cannot be read.
bool ListDirectory(const QString& dir, const FilePattern& pattern, QStringList& subdirs, QStringList& files,
                   QString* error = nullptr, quint64 device = 0);
// The device number of the file system that holds a path, 0 when unknown.
quint64 DeviceOf(const QString& path);

// The sort order of ListDirectory.
void SortNames(QStringList& names);

}  // namespace zuv
