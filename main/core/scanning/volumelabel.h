#pragma once
#include <QByteArray>
#include <QString>

namespace zuv {

// The medium a file lies on: the mounted volume that holds it.
struct VolumeInfo {
  QString label;          // file system label, else the mount point's last part
  bool readOnly = false;  // mounted read-only
};

// The label rule on its own: the file system's label, else the last part of
// the mount point ("" for "/").
QString VolumeLabelFrom(const QString& fileSystemName, const QString& mountPoint);

// The volume of a file. Looking a mount up is costly, so results are kept per
// device for a short while (media get swapped between runs, not within one).
VolumeInfo VolumeOf(const QString& path);
// The same when the caller already knows the file's device number (st_dev).
VolumeInfo VolumeOf(const QString& path, quint64 device);
// By the bytes of the file's name, which need not be valid text.
VolumeInfo VolumeOf(const QByteArray& nativePath, quint64 device);
inline QString VolumeLabel(const QString& path) { return VolumeOf(path).label; }

}  // namespace zuv
