#pragma once
#include <QByteArray>
#include <QString>

namespace zuv {

// Reads a whole file; a failure is reported as text.
bool ReadWholeFile(const QString& path, QByteArray& out, QString* error = nullptr);

// Makes sure a file exists: an empty one when there is none; one that is
// there stays as it is.
void MakeSureFileExists(const QString& path);

}  // namespace zuv
