/*
 * Helpers for paths, files, dates and link targets that share no state and can be called in any
 * order. Both path splitters hand their separator to splitAt, which does the work in one backward
 * scan. The text helpers return a changed copy and leave the argument alone; of the functions
 * here, only MakeWritable changes anything on disk.
 */
#include "text/paths.h"

#include <QFile>
#include <QFileInfo>

namespace zuv {
namespace {

// Scanning from the end makes the first point met the last one, and stopping at the separator
// keeps points in folder names out of it. "C:\a.b\c.tar.gz" gives "C:", "C:\a.b", "c.tar" and
// "gz".
PathParts splitAt(const QString& path, QChar sep) {
  PathParts p;
  const qsizetype colon = path.indexOf(u':');
  if (colon >= 0) p.Drive = path.left(colon + 1);
  qsizetype tailEnd = path.size();  // the tail runs from the current position to here
  for (qsizetype i = path.size() - 1; i >= 0; --i) {
    const QChar c = path[i];
    if (c == sep) {
      p.BaseName = path.mid(i + 1, tailEnd - (i + 1));
      p.Directory = path.left(i);
      return p;
    }
    if (c == u'.' && !p.HasExtension) {
      p.HasExtension = true;
      p.Extension = path.mid(i + 1);
      tailEnd = i;
    }
  }
  return p;
}

}  // namespace

PathParts SplitPath(const QString& path) { return splitAt(path, u'\\'); }

PathParts SplitNativePath(const QString& path) {
  if (!path.startsWith(u'/')) return splitAt(path, u'\\');
  PathParts p = splitAt(path, u'/');
  // A file right in the root folder: its directory is "/", not nothing.
  if (p.Directory.isEmpty()) p.Directory = QStringLiteral("/");
  return p;
}

QString LastPathPart(const QString& path) {
  QString t = path;
  // Just one trailing separator is dropped, so "a\b\" gives "b".
  if (t.endsWith(u'\\')) t.chop(1);
  const qsizetype last = t.lastIndexOf(u'\\');
  return last >= 0 ? t.mid(last + 1) : t;
}

bool FileExists(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo fi(path);
  return fi.exists() && fi.isFile();
}

bool IsWriteProtected(const QString& path) {
  // The read-only attribute is the owner's write bit; it is tested as such so
  // that it also holds for a user (root) whom the file system lets write anyway.
  return FileExists(path) && !(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
}

bool MakeWritable(const QString& path) {
  QFile f(path);
  // The permissions are read back from the disk, so success means the bit is really set.
  return f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser) &&
         (QFileInfo(path).permissions() & QFileDevice::WriteOwner);
}

QString CutAtNul(const QString& text) {
  const qsizetype i = text.indexOf(QChar(0));
  return i >= 0 ? text.left(i) : text;
}

QString CutAtTripleNul(const QString& text) {
  const qsizetype i = text.indexOf(QString(3, QChar(0)));
  return i >= 0 ? text.left(i) : text;
}

QString NormalizeDate(const QString& date) {
  QString t = date.trimmed();
  const qsizetype colon = t.indexOf(u':');
  // Cuts the time off from two characters before the colon, the place of the hour: "05.03.04
  // 12:30" leaves "05.03.04". With a one-digit hour the second character is the blank. qMax covers
  // a colon nearer the start.
  if (colon >= 0) t = t.left(qMax<qsizetype>(0, colon + 1 - 3)).trimmed();
  const qsizetype dot = t.indexOf(u'.');
  if (dot < 0) return t;
  const QString day = t.left(dot);
  const QString rest = t.mid(dot + 1).trimmed();
  const qsizetype dot2 = rest.indexOf(u'.');
  // With one point only the month is there and the year is empty.
  const QString month = (dot2 >= 0 ? rest.left(dot2) : rest).trimmed();
  QString year = (dot2 >= 0 ? rest.mid(dot2 + 1) : QString()).trimmed();
  if (year.size() == 2) {
    bool ok = false;
    const int v = year.toInt(&ok);
    // Two-digit years up to 29 belong to the 2000s, the others to the 1900s: "04" becomes 2004,
    // "30" becomes 1930.
    year = ((ok && v <= 29) ? QStringLiteral("20") : QStringLiteral("19")) + year;
  }
  // right() shortens but does not pad, so a one-digit day or month stays one digit.
  return month.right(2) + u'-' + day.right(2) + u'-' + year.right(4);
}

QUrl ShellOpenUrl(const QString& target) {
  const QString t = target.trimmed();
  if (t.isEmpty()) return QUrl();
  const QUrl u(t, QUrl::StrictMode);
  const QString scheme = u.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return u.isValid() ? u : QUrl();
  // fromLocalFile keeps "#" and "?" as part of the file name, where parsing as an address would
  // split there.
  if (t.startsWith(u'/')) return QUrl::fromLocalFile(t);
  return QUrl();
}

QByteArray CharShiftUp(const QByteArray& text) {
  QByteArray out = text;
  // The unsigned cast and the mask make the shift wrap: 0xFA becomes 0x01.
  for (char& c : out) c = char((static_cast<unsigned char>(c) + kCharShiftOffset) & 0xFF);
  return out;
}

QByteArray CharShiftDown(const QByteArray& text) {
  QByteArray out = text;
  // Adding 256 first keeps the sum from going negative, so 0x01 returns to 0xFA.
  for (char& c : out) c = char((static_cast<unsigned char>(c) + 256 - kCharShiftOffset) & 0xFF);
  return out;
}

}  // namespace zuv
