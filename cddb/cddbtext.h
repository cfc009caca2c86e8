#pragma once
#include "tunefetch_export.h"

#include <QByteArrayView>
#include <QString>

namespace tunefetch {

// The longest artist, title or category text taken from a server.
inline constexpr int kMaxServerText = 255;

// A line from the server: UTF-8 when it is valid UTF-8, else Windows-1252
// (what older databases hold).
TUNEFETCH_EXPORT QString DecodeServerLine(QByteArrayView bytes);
// Server text made safe to show and store: control characters removed, blanks
// trimmed at both ends, cut to kMaxServerText characters (never inside a
// surrogate pair).
TUNEFETCH_EXPORT QString CleanServerText(const QString& text);
// A category is used only if it is one word of letters, digits, "_" or "-".
TUNEFETCH_EXPORT bool IsUsableCategory(const QString& category);
// Eight hexadecimal digits.
TUNEFETCH_EXPORT bool IsDiscId(const QString& text);
// A value for one field of the hello command: no blanks or control
// characters; "unknown" when nothing is left.
TUNEFETCH_EXPORT QString HelloField(const QString& text);

}  // namespace tunefetch
