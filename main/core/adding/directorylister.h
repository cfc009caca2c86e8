#pragma once
#include "adding/addingrun.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zuv {

class FilePattern;

// One name found in a directory: its bytes, which open it, and its text
// (UTF-8, else Windows-1252), which the catalog records and the pattern sees.
struct DirectoryName {
  QByteArray native;
  QString text;
};

// The names of one directory's sub-directories and of its regular files that
// match the pattern, each sorted by text without regard to case (ties by
// exact text, then bytes), so that the same tree always walks in the same
// order. Hidden files count. Symbolic links are not followed, whether they
// lead to a directory (it could lead back up the tree) or to a file (it could
// lead off the medium being added), and devices, pipes and sockets are left
// out (reading one could block the run). With a device number,
// sub-directories on another file system, such as other mounted volumes or
// /proc, are left out too. False when the directory cannot be read.
bool ListDirectory(const QByteArray& dir, const FilePattern& pattern, QList<DirectoryName>& subdirs,
                   QList<DirectoryName>& files, QString* error = nullptr, quint64 device = 0);
// The sub-directories alone (the directory view): files are not even named.
bool ListSubdirectories(const QByteArray& dir, QList<DirectoryName>& subdirs, QString* error = nullptr);
// The same by a directory's text, with the names' texts.
bool ListDirectory(const QString& dir, const FilePattern& pattern, QStringList& subdirs, QStringList& files,
                   QString* error = nullptr, quint64 device = 0);
// The device number of the file system that holds a path, 0 when unknown.
quint64 DeviceOfNative(const QByteArray& nativePath);

}  // namespace zuv
