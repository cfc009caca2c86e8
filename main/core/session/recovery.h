#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zuv {

// Working files ("Document N.tmp") left in the program folder by a run that
// did not end the ordinary way (a crash, a kill, a signal during a question).
// The next run would reuse those names and overwrite the last copy of
// unsaved work, so start-up moves each one aside first.
struct RecoveryResult {
  QStringList recovered;  // the new file names, in the program folder
  QStringList failed;     // working files that could not be moved, with why
  int discarded = 0;      // empty catalogs: nothing to recover
};

// Moves every left working file to "recovered-<date and time> Document N.zuv"
// (a number added when that name is taken). A working file that holds nothing
// but an empty new catalog is removed instead. Only a run that holds the
// single-instance guard may call it: another instance's working files are
// alive.
RecoveryResult RecoverWorkingFiles(const QString& programFolder, const QDateTime& now = QDateTime::currentDateTime());

// The one message that tells about it; "" when there is nothing to say.
QString RecoveryMessage(const QString& programFolder, const RecoveryResult& result);

}  // namespace zuv
