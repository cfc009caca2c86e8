#pragma once
#include <QByteArray>
#include <QString>

namespace zuvtest {

// Runs every input kept in tests/data/fuzz/<family>/ through 'run' (a fuzz
// target's checks, which answer "" or what broke) and fails the test for
// each input that broke something, and when the folder holds none.
void ReplayFolder(const char* family, QString (*run)(const QByteArray&));

}  // namespace zuvtest
