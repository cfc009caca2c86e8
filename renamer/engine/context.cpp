/*
 * Locates the renamer's folder and reads two files in its parent folder: one names the current
 * catalog, the other lists the selected entries. It also clears leftover scratch files and keeps a
 * lock file, both inside the renamer's folder. These paths all derive from the folder the caller
 * passes in.
 */
#include "context.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "files/linereader.h"
#include "files/leftovercopies.h"
#include "text/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

namespace quillset {

QString RenamerFolder(const QString& applicationDir) {
  const QString home = qEnvironmentVariable("ZUV_HOME");
  if (!home.isEmpty()) return QDir(QDir(home).absolutePath()).filePath(QStringLiteral("PLUGINS"));
  return QDir(applicationDir).absolutePath();
}

QString NormalizedCommandLine(const QStringList& arguments) {
  return arguments.join(QLatin1Char(' ')).trimmed().toLower();
}

QString CurrentContextPath(const QString& renamerFolder) {
  // cleanPath resolves the ".." in the text alone: "/opt/zuv/PLUGINS" gives
  // "/opt/zuv/current.zui".
  return QDir::cleanPath(QDir(renamerFolder).filePath(QStringLiteral("../current.zui")));
}

QString SelectedContextPath(const QString& renamerFolder) {
  return QDir::cleanPath(QDir(renamerFolder).filePath(QStringLiteral("../selected.zui")));
}

// A file that can't be opened or has fewer than three lines returns the default state, while an
// empty one means NoCatalog.
CatalogContext ReadCatalogContext(const QString& renamerFolder) {
  CatalogContext c;
  QFile f(CurrentContextPath(renamerFolder));
  if (!f.open(QIODevice::ReadOnly)) return c;
  if (f.size() == 0) {
    c.state = CatalogContext::State::NoCatalog;
    return c;
  }
  zuv::LineReader r(&f);
  QByteArray lines[3];
  for (QByteArray& l : lines)
    if (!r.readLine(l)) return c;
  const QString working = zuv::DecodeLine(lines[1]);
  if (working.isEmpty()) {
    c.state = CatalogContext::State::NoCatalog;
    return c;
  }
  // A working file that is gone or is no catalog cannot be updated.
  QFile wf(working);
  QByteArray head;
  int version = 0;
  qint64 offset = 0;
  // The checks run in this order so that the decoder only gets a full header. The version is not
  // compared here, whereas UpdateWorkingFile insists on CatalogFormatVersion.
  if (!QFileInfo(working).isFile() || !wf.open(QIODevice::ReadOnly) ||
      (head = wf.read(zuv::kHeaderSize)).size() < zuv::kHeaderSize ||
      !zuv::DecodeCatalogHeader(head, &version, &offset)) {
    c.state = CatalogContext::State::NoCatalog;
    return c;
  }
  c.state = CatalogContext::State::Named;
  c.workingFile = working;
  const QString catalog = zuv::DecodeLine(lines[2]);
  c.documentName = catalog.isEmpty() ? working : catalog;
  return c;
}

qint64 CountSelectedEntries(const QString& renamerFolder) {
  QFile f(SelectedContextPath(renamerFolder));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  if (f.size() == 0) return 0;
  zuv::LineReader r(&f);
  QByteArray line;
  // Two leading lines are skipped, so a file of five lines counts 3. One with nothing after them
  // gives -1, not 0; only an empty file means no selection.
  if (!r.readLine(line) || !r.readLine(line)) return -1;
  qint64 count = 0;
  while (r.readLine(line)) ++count;
  return count == 0 ? -1 : count;
}

void RemoveStaleScratchFiles(const QString& renamerFolder) {
  for (const char* name : {"qsetzuv.tmp", "zuvini.tmp"})
    zuv::RemoveStaleScratchFile(QDir(renamerFolder).filePath(QLatin1String(name)));
}

ExtensionLockFile::ExtensionLockFile(const QString& renamerFolder)
    : path_(QDir(renamerFolder).filePath(QStringLiteral("extlock.tmp"))) {}

void ExtensionLockFile::acquire() {
  if (made_) return;
  // O_EXCL makes the existence test and the creation one step, so two processes can't both make
  // the file. Its presence is the whole message, hence the immediate close.
  const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return;  // there already, or the folder refuses: not ours either way
  ::close(fd);
  made_ = true;
}

void ExtensionLockFile::release() {
  // Only a file this object created is removed, so another holder's lock stays; a second release
  // does nothing.
  if (!made_) return;
  QFile::remove(path_);
  made_ = false;
}

}  // namespace quillset
