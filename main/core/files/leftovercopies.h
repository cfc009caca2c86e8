#pragma once
#include <QString>

namespace zuv {

// Removes what killed saves and copies left beside 'file' ("<name>.zuvcopy-
// XXXXXX"), or every such leftover in 'folder' when file is empty. A copy
// that its writer still holds (every atomic writer locks its scratch file
// while it writes) is left alone. Returns how many were removed.
int RemoveLeftoverCopies(const QString& folder, const QString& fileName = QString());

// Removes a named scratch file (qsetzuv.tmp, zuvini.tmp) that a killed run
// left: only a regular file that no writer holds and that was not changed for
// minAgeMs (a writer lets go of it just before its rename; where no writer
// of ours can be at work, such as a program folder whose single-instance
// guard the caller holds, 0 will do). True when it was removed.
inline constexpr qint64 kStaleScratchAgeMs = 10000;
bool RemoveStaleScratchFile(const QString& path, qint64 minAgeMs = kStaleScratchAgeMs);

}  // namespace zuv
