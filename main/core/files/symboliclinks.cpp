/*
 * Follows a link one hop at a time, up to 40 hops, until the name reached is no link or does not
 * exist.
 */
#include "files/symboliclinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zuv {

QString ResolveSymbolicLinks(const QString& path) {
  QString p = QFileInfo(path).absoluteFilePath();
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(QFile::encodeName(p).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    // Some file systems report size 0 for a link. The extra byte shows a cut target: readlink then
    // fills the buffer.
    std::vector<char> buf(size_t(st.st_size > 0 ? st.st_size : 4095) + 1);
    const ssize_t n = ::readlink(QFile::encodeName(p).constData(), buf.data(), buf.size());
    if (n <= 0 || size_t(n) >= buf.size()) return p;
    const QString link = QFile::decodeName(QByteArray(buf.data(), qsizetype(n)));
    // A relative target counts from the link's own folder: /a/b/x pointing to ../c gives /a/c.
    p = QDir::cleanPath(QDir::isAbsolutePath(link) ? link : QDir(QFileInfo(p).absolutePath()).filePath(link));
  }
  return p;
}

}  // namespace zuv
