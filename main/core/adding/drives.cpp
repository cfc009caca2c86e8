/*
 * Lists the mounted volumes that can hold files to catalog, finds the one a path belongs to and
 * proposes a folder name for what is added. The list from MountedDrives() is what DriveOfPath()
 * searches, and a chosen drive's label and root go into the proposed name.
 */
#include "adding/drives.h"

#include <QSet>
#include <QStorageInfo>

#include <algorithm>

namespace zuv {
namespace {

// Kernel and memory file systems: nothing there is a medium to catalog.
bool pseudoFileSystem(const QByteArray& type) {
  static const QSet<QByteArray> pseudo = {
      "proc",      "sysfs",     "devtmpfs", "devpts",     "tmpfs",      "ramfs",   "cgroup",  "cgroup2",
      "securityfs", "pstore",   "debugfs",  "tracefs",    "configfs",   "fusectl", "mqueue",  "hugetlbfs",
      "bpf",       "autofs",    "binfmt_misc", "efivarfs", "nsfs",      "rpc_pipefs", "squashfs", "selinuxfs",
      "overlay",   "fuse.portal", "fuse.gvfsd-fuse", "nfsd"};
  return pseudo.contains(type);
}

bool underSystemFolder(const QString& root) {
  // The added slash limits the match to whole path parts: "/dev/shm" is under "/dev", "/devices"
  // is not.
  for (const char* p : {"/proc", "/sys", "/dev", "/run/user", "/run/lock", "/snap"})
    if (root == QLatin1String(p) || root.startsWith(QLatin1String(p) + u'/')) return true;
  return false;
}

}  // namespace

QList<Drive> MountedDrives() {
  QList<Drive> out;
  for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
    if (!s.isValid() || !s.isReady()) continue;
    const QString root = s.rootPath();
    // The root file system always counts, whatever it is made of.
    if (root != QLatin1String("/") && (pseudoFileSystem(s.fileSystemType()) || underSystemFolder(root))) continue;
    // Several mounts can share one mount point; the first one listed is kept.
    if (std::any_of(out.cbegin(), out.cend(), [&](const Drive& d) { return d.root == root; })) continue;
    QString label = s.name();
    if (label.isEmpty() && root != QLatin1String("/")) label = LastDirectoryPart(root);
    out.append({root, label});
  }
  std::sort(out.begin(), out.end(), [](const Drive& a, const Drive& b) {
    // The root file system sorts first, the others by path.
    if ((a.root == QLatin1String("/")) != (b.root == QLatin1String("/"))) return a.root == QLatin1String("/");
    return a.root < b.root;
  });
  return out;
}

QString DriveOfPath(const QList<Drive>& drives, const QString& path) {
  QString best;
  for (const Drive& d : drives) {
    // The slash keeps "/mnt/cd" from claiming "/mnt/cd2/x". Among matching drives the longest root
    // wins, so "/mnt/cd/a" belongs to "/mnt/cd" rather than "/". Without a match the result is
    // empty.
    const QString r = d.root.endsWith(u'/') ? d.root : d.root + u'/';
    if ((path == d.root || path.startsWith(r) || d.root == QLatin1String("/")) && d.root.size() > best.size())
      best = d.root;
  }
  return best;
}

QString LastDirectoryPart(const QString& path) {
  QString p = path;
  // "/mnt/cd/" gives "cd", "/" stays as it is, and a text without a slash comes back whole.
  if (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
  if (p == QLatin1String("/")) return p;
  const qsizetype i = p.lastIndexOf(u'/');
  return i >= 0 ? p.mid(i + 1) : p;
}

QString ProposedFolderName(bool subdirsOnly, const QString& directory, const Drive& drive) {
  if (subdirsOnly) return LastDirectoryPart(directory);
  // A drive labelled "Music" at "/mnt/cd" gives "Music (/mnt/cd)"; an unlabelled root gives "Drive
  // /".
  if (!drive.label.isEmpty()) return drive.label + QStringLiteral(" (") + drive.root + u')';
  return QStringLiteral("Drive ") + drive.root;
}

}  // namespace zuv
