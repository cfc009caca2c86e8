#include "scanning/volumelabel.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>

#include <chrono>
#include <mutex>

#include <sys/stat.h>

namespace zuv {
namespace {

// Long enough that a run over one medium asks the mount table once, short
// enough that a swapped disc in the same drive is seen by the next run.
constexpr auto kKeepFor = std::chrono::seconds(2);

struct Remembered {
  VolumeInfo info;
  std::chrono::steady_clock::time_point at;
};

std::mutex& cacheLock() {
  static std::mutex m;
  return m;
}
QHash<quint64, Remembered>& cache() {
  static QHash<quint64, Remembered> c;
  return c;
}

VolumeInfo infoOf(const QStorageInfo& s) {
  VolumeInfo v;
  if (!s.isValid()) return v;
  v.label = VolumeLabelFrom(s.name(), s.rootPath());
  v.readOnly = s.isReadOnly();
  return v;
}

VolumeInfo lookUp(const QString& path) { return infoOf(QStorageInfo(path)); }

// A path whose name is not valid text cannot be handed to QStorageInfo: the
// volume is then the mounted one on the same device.
VolumeInfo lookUp(const QByteArray& native, quint64 device) {
  const QString text = QFile::decodeName(native);
  if (QFile::encodeName(text) == native) {
    const QStorageInfo s(text);
    if (s.isValid()) return infoOf(s);
  }
  for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
    struct stat st;
    if (::stat(QFile::encodeName(s.rootPath()).constData(), &st) == 0 && quint64(st.st_dev) == device)
      return infoOf(s);
  }
  return VolumeInfo();
}

}  // namespace

QString VolumeLabelFrom(const QString& fileSystemName, const QString& mountPoint) {
  if (!fileSystemName.isEmpty()) return fileSystemName;
  QString m = mountPoint;
  while (m.size() > 1 && m.endsWith(u'/')) m.chop(1);
  return m == QLatin1String("/") ? QString() : m.mid(m.lastIndexOf(u'/') + 1);
}

VolumeInfo VolumeOf(const QString& path, quint64 device) { return VolumeOf(QFile::encodeName(path), device); }

VolumeInfo VolumeOf(const QByteArray& native, quint64 device) {
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard<std::mutex> g(cacheLock());
    auto it = cache().constFind(device);
    if (it != cache().constEnd() && now - it->at < kKeepFor) return it->info;
  }
  const VolumeInfo v = lookUp(native, device);
  std::lock_guard<std::mutex> g(cacheLock());
  cache().insert(device, {v, now});
  return v;
}

VolumeInfo VolumeOf(const QString& path) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return lookUp(path);
  return VolumeOf(path, quint64(st.st_dev));
}

}  // namespace zuv
