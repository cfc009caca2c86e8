#pragma once
#include <QtGlobal>

namespace zuv {

inline constexpr char kFieldSeparator = '\x01';
inline constexpr int kEntryFieldCount = 22;
inline constexpr int kHeaderSize = 5;
inline constexpr int kFolderIdLength = 8;
inline constexpr qint64 kMaxEntriesOffset = 99999999;
inline constexpr qint64 kMaxFolderId = 99999999;
inline constexpr int kFolderIconBase = 40;
// The most of one line that readers holding lines in memory take: real
// entry lines are a few hundred bytes, and a damaged file with one line of
// hundreds of megabytes must not cost gigabytes (8 MB: a few such lines on
// screen at once still fit). Rewrites still copy every
// byte; only what is shown and indexed is cut.
inline constexpr qint64 kMaxLineBytes = 8 << 20;

// The captions of the 22 entry fields, in record order.
extern const char* const kEntryFieldCaptions[kEntryFieldCount];

}  // namespace zuv
