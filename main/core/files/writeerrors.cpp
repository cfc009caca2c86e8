/*
 * Turns an error number into a message, adding for a full disk or quota what the file needs and
 * what is free.
 */
#include "files/writeerrors.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>

namespace zuv {

namespace {

// Steps of 1024: 1536 bytes become "1.5 KB", 1023 stay "1023 bytes".
QString formatBytes(qint64 bytes) {
  if (bytes < 1024) return QStringLiteral("%1 bytes").arg(bytes);
  const double kb = double(bytes) / 1024.0;
  if (kb < 1024) return QStringLiteral("%1 KB").arg(kb, 0, 'f', 1);
  const double mb = kb / 1024.0;
  if (mb < 1024) return QStringLiteral("%1 MB").arg(mb, 0, 'f', 1);
  return QStringLiteral("%1 GB").arg(mb / 1024.0, 0, 'f', 2);
}

}  // namespace

QString WriteErrorText(int err, const QString& folder, qint64 needed, qint64 reclaimable, const QString& qualifier) {
  QString text = QString::fromLocal8Bit(std::strerror(err));
  // A negative needed, the default, leaves the bare error text; 0 drops only the part on what the
  // file needs.
  if ((err == ENOSPC || err == EDQUOT) && needed >= 0) {
    QStringList parts;
    if (needed > 0) parts << QStringLiteral("the file needs %1%2").arg(qualifier, formatBytes(needed));
    // Without a folder, or when statvfs fails, the free part is left out; a negative reclaimable
    // counts as 0.
    struct statvfs vfs {};
    if (!folder.isEmpty() && ::statvfs(QFile::encodeName(folder).constData(), &vfs) == 0)
      parts << QStringLiteral("%1 are free")
                   .arg(formatBytes(qint64(vfs.f_bavail) * qint64(vfs.f_frsize) + std::max<qint64>(reclaimable, 0)));
    if (!parts.isEmpty()) text += QStringLiteral(": ") + parts.join(QStringLiteral(", "));
  }
  return text;
}

}  // namespace zuv
