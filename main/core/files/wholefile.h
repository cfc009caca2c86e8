#pragma once
#include <QByteArray>
#include <QString>

namespace zuv {

// Reads a whole file; a failure is reported as text.
bool ReadWholeFile(const QString& path, QByteArray& out, QString* error = nullptr);

}  // namespace zuv
