#pragma once
#include <QString>

namespace zuv {

// Capitalisation of name fields: 0 unchanged, 1 first upper rest lower,
// 2 words, 3 upper, 4 lower. A mode outside 0..4 leaves the text unchanged.
QString ApplyCaseMode(const QString& text, int mode, bool underscoreIsBoundary);

// The track number padded to at least 1, 2, 3 or 4 digits for the renumbering
// level 0..3; an empty value becomes "0" in the caller's variable. A level
// outside 0..3 gives an empty text.
QString FormatTrackNumber(QString& track, int renumberingLevel);

QString TrimAll(const QString& text);

}  // namespace zuv
