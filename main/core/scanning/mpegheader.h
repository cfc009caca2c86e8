#pragma once
#include <QByteArrayView>
#include <QString>

#include <array>

namespace zuv {

// The audio fields of an mp3 entry, as GetMp3Info leaves them. A file that
// could not be decoded keeps these values: no length, bitrate and frequency
// "0", no mode.
struct Mp3Info {
  QString length;                          // "m:ss", "" when unknown
  QString bitrate = QStringLiteral("0");   // kbit/s
  QString frequency = QStringLiteral("0"); // Hz
  QString mode;                            // "Stereo", "Joint-Stereo", "Dual Channel", "Mono"
  QString description;                     // one line; "" when nothing was decoded
};

// Element 8*i + j is bit j (0 = least significant) of byte i; at most 4 bytes.
std::array<bool, 32> BytesToBits(QByteArrayView bytes);
// The sum of 2^k over the set elements k of bits[first .. first+count-1],
// the lowest element being the least significant bit.
int BitsToNumber(const std::array<bool, 32>& bits, int first, int count);

// The size in bytes of the ID3v2 tag at the start of the data (its 10-byte
// header, body and footer): 0 when the data does not start with "ID3", -1
// when it does but the header is damaged (fewer than 10 bytes, a size byte
// with its top bit set).
qint64 Id3v2TagSize(QByteArrayView head);

// True when the four bytes carry the frame sync (11 set bits).
bool HasFrameSync(QByteArrayView header);

// Decodes four header bytes of a file whose audio part is audioBytes long
// (the playing time is audioBytes divided by the byte rate). The layer is
// always taken as 3; MPEG 2 has no bitrate, so no length.
Mp3Info DecodeMp3Header(QByteArrayView header, qint64 audioBytes);

// The whole decision on a file's first bytes: head holds at least the first
// 10 bytes of a file of fileSize bytes (fewer for a shorter file), and
// frameAfterTag the 4 bytes right after its ID3v2 tag (ignored when there is
// none). A file shorter than 5 bytes gives no data. Without an ID3v2 tag the
// first four bytes are decoded as they stand; after an ID3v2 tag only a
// header with frame sync is, and the tag does not count towards the length.
Mp3Info DecodeMp3Start(QByteArrayView head, QByteArrayView frameAfterTag, qint64 fileSize);

// Reads an mp3 file's header. A file that does not exist or is shorter than
// 5 bytes gives the not-decoded values and true. False when opening or
// reading the file failed; the system's error number goes to *errnum.
// The scan reads the header through detail::ReadMp3Start on the file it holds
// open already; this opens one file by its path for the tests and the
// cross-check against TagLib, which compare that same decoding.
bool GetMp3Info(const QString& path, Mp3Info& info, int* errnum = nullptr);

}  // namespace zuv
