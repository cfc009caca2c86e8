/*
 * Start-up scans the program folder for left working files, and each match is either deleted as
 * empty or renamed to a free catalog name. RecoverWorkingFiles collects the outcome in a
 * RecoveryResult, which RecoveryMessage turns into text without touching the disk. The scan has to
 * come before this run makes working files of its own, because the name alone marks a file as left
 * over.
 */
#include "session/recovery.h"

#include "catalog/catalogheader.h"
#include "files/pathcheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace zuv {

namespace {

const QRegularExpression& WorkingFilePattern() {
  static const QRegularExpression re(QStringLiteral("^Document ([0-9]+)\\.tmp$"));
  return re;
}

// A file that cannot be opened counts as not empty, so in doubt it is renamed rather than deleted.
// Zero bytes count as empty.
bool HoldsOnlyAnEmptyCatalog(const QString& path) {
  if (QFileInfo(path).size() > 64) return false;
  QFile f;
  if (!OpenRegularForReading(f, path)) return false;
  const QByteArray bytes = f.readAll();
  return bytes.isEmpty() || bytes == NewCatalogBytes();
}

}  // namespace

RecoveryResult RecoverWorkingFiles(const QString& programFolder, const QDateTime& now) {
  RecoveryResult r;
  const QDir dir(programFolder);
  if (programFolder.isEmpty() || !dir.exists()) return r;
  // Only regular files: QDir::Files without System leaves FIFOs and devices out.
  const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
  const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
  for (const QString& name : names) {
    const QRegularExpressionMatch m = WorkingFilePattern().match(name);
    if (!m.hasMatch()) continue;
    const QString path = dir.filePath(name);
    if (HoldsOnlyAnEmptyCatalog(path)) {
      if (QFile::remove(path)) ++r.discarded;
      continue;
    }
    const QString base = QStringLiteral("recovered-%1 Document %2").arg(stamp, m.captured(1));
    QString target = base + QStringLiteral(".zuv");
    // exists() follows links and is false for a dangling one, hence the extra isSymLink test. If
    // the plain name is taken, the next tries end in " (2).zuv", then " (3).zuv".
    for (int n = 2; QFileInfo::exists(dir.filePath(target)) || QFileInfo(dir.filePath(target)).isSymLink(); ++n)
      target = QStringLiteral("%1 (%2).zuv").arg(base).arg(n);
    QFile f(path);
    // QFile::rename does not overwrite an existing target; it fails instead, and the reason goes
    // into the failed list.
    if (f.rename(dir.filePath(target))) r.recovered << target;
    else r.failed << QStringLiteral("%1 (%2)").arg(name, f.errorString());
  }
  return r;
}

QString RecoveryMessage(const QString& programFolder, const RecoveryResult& r) {
  // Discarded empty catalogs alone produce no message.
  if (r.recovered.isEmpty() && r.failed.isEmpty()) return QString();
  QString text = QStringLiteral("ZUV was not closed properly last time.");
  if (!r.recovered.isEmpty()) {
    // The folder is filled in last, so a "%1" within its path is not taken for a placeholder.
    text += QStringLiteral("\rThe unsaved work of %1 document(s) was kept in the program folder \"%2\" as:")
                .arg(r.recovered.size())
                .arg(QDir::toNativeSeparators(programFolder));
    for (const QString& n : r.recovered) text += QStringLiteral("\r  ") + n;
    text += QStringLiteral("\rOpen them with \"Open ZUV...\" and save them where you want them.");
  }
  if (!r.failed.isEmpty()) {
    text += QStringLiteral("\rThese working files could not be moved aside and may be overwritten:");
    for (const QString& n : r.failed) text += QStringLiteral("\r  ") + n;
  }
  return text;
}

}  // namespace zuv
