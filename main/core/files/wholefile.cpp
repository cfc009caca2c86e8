/*
 * Reads a file into memory in one go, or creates an empty one where none exists.
 */
#include "files/wholefile.h"

#include <QFile>

namespace zuv {

bool ReadWholeFile(const QString& path, QByteArray& out, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  out = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

void MakeSureFileExists(const QString& path) {
  QFile f(path);
  // Append, since plain WriteOnly would truncate a file created after the check.
  if (!f.exists()) (void)f.open(QIODevice::WriteOnly | QIODevice::Append);
}

}  // namespace zuv
