#pragma once
#include <QList>
#include <QString>

namespace zuv {

// A drive of the wizard's device list: a mounted volume.
struct Drive {
  QString root;   // the drive text: its mount point
  QString label;  // its volume label, "" when it has none
};

// The mounted volumes that hold real file systems, "/" first, then by mount
// point.
QList<Drive> MountedDrives();
// The drive that holds a path: the one with the longest mount point above it.
QString DriveOfPath(const QList<Drive>& drives, const QString& path);

// The last part of a native directory path (a trailing "/" removed first);
// "/" stays "/".
QString LastDirectoryPart(const QString& path);

// The proposed parental folder name: the chosen directory's last part when
// only a sub-directory is added, else "LABEL (drive)" or, without a label,
// "Drive " and the drive.
QString ProposedFolderName(bool subdirsOnly, const QString& directory, const Drive& drive);

}  // namespace zuv
