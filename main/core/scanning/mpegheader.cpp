/*
 * Describes an mp3 file from a single frame header, without reading the audio. GetMp3Info() opens
 * the file, ReadMp3Start() reads its first bytes and, behind an ID3v2 tag, four more, and
 * DecodeMp3Start() chooses which four bytes DecodeMp3Header() decodes. The playing time comes from
 * the byte count and that one bitrate, so it fits recordings with a constant bitrate.
 */
#include "scanning/mpegheader.h"

#include "text/numeric.h"

#include "scanning/scanreaders.h"

namespace zuv {
namespace {

// Layer III bitrates of MPEG 1 in kbit/s by index; 0 means none.
constexpr int kBitrates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
// Row 0 is for MPEG 2 and row 1 for MPEG 1; 0 marks an index without a frequency.
constexpr int kFrequencies[2][4] = {{22050, 24000, 16000, 0}, {44100, 48000, 32000, 0}};
const char* const kModes[4] = {"Stereo", "Joint-Stereo", "Dual Channel", "Mono"};

constexpr qint64 kId3v2HeaderSize = 10;

}  // namespace

// Bits are numbered from the lowest of each byte, so bit 11 is bit 3 of the second byte. Bytes
// beyond the input stay 0, and those past the fourth are ignored.
std::array<bool, 32> BytesToBits(QByteArrayView bytes) {
  std::array<bool, 32> bits{};
  const qsizetype n = qMin<qsizetype>(bytes.size(), 4);
  for (qsizetype i = 0; i < n; ++i)
    for (int j = 0; j < 8; ++j) bits[size_t(8 * i + j)] = (quint8(bytes[i]) >> j) & 1;
  return bits;
}

// The bit at first has the lowest weight. With 0x90 as third header byte, bits 20 and 23 are set,
// so (20, 4) gives 1 + 8 = 9, which is 128 kbit/s in kBitrates.
int BitsToNumber(const std::array<bool, 32>& bits, int first, int count) {
  int v = 0;
  for (int k = 0; k < count && first + k < 32; ++k)
    if (bits[size_t(first + k)]) v |= 1 << k;
  return v;
}

qint64 Id3v2TagSize(QByteArrayView head) {
  if (head.size() < 3 || !head.startsWith("ID3")) return 0;
  // 0 means no tag, -1 a tag whose size cannot be told; DecodeMp3Start() treats the two
  // differently.
  if (head.size() < kId3v2HeaderSize) return -1;
  qint64 body = 0;
  for (int i = 6; i < 10; ++i) {
    const quint8 b = quint8(head[i]);
    if (b & 0x80) return -1;  // sizes are stored 7 bits per byte
    // Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so the whole tag takes 267 bytes with its
    // header.
    body = (body << 7) | b;
  }
  // From version 4 on, a flag announces a footer as long as the header, which the stored size
  // leaves out.
  const bool footer = quint8(head[3]) >= 4 && (quint8(head[5]) & 0x10);
  return kId3v2HeaderSize + body + (footer ? kId3v2HeaderSize : 0);
}

bool HasFrameSync(QByteArrayView h) {
  return h.size() >= 4 && quint8(h[0]) == 0xFF && (quint8(h[1]) & 0xE0) == 0xE0;
}

Mp3Info DecodeMp3Header(QByteArrayView header, qint64 audioBytes) {
  Mp3Info info;
  const std::array<bool, 32> bits = BytesToBits(header);
  const bool mpeg1 = bits[11];
  QString d = mpeg1 ? QStringLiteral("MPEG 1") : QStringLiteral("MPEG 2");
  d += QStringLiteral(" Layer 3");

  // The table covers MPEG 1 only, so an MPEG 2 file gets bitrate 0 and therefore no length either.
  const int bitrate = mpeg1 ? kBitrates[BitsToNumber(bits, 20, 4)] : 0;
  info.bitrate = QString::number(bitrate);
  d += bitrate ? QStringLiteral(" Bitrate: ") + info.bitrate : QStringLiteral(" Bitrate: n/a");

  const int frequency = kFrequencies[mpeg1 ? 1 : 0][BitsToNumber(bits, 18, 2)];
  info.frequency = QString::number(frequency);
  d += frequency ? QStringLiteral(" Freq: ") + info.frequency : QStringLiteral(" Freq: n/a");

  info.mode = QString::fromLatin1(kModes[BitsToNumber(bits, 30, 2)]);
  d += QStringLiteral(" Mode: ") + info.mode;

  if (bitrate) {
    // 64-bit all the way: a long recording never overflows the playing time.
    const qint64 seconds = RoundHalfEven(double(audioBytes) / (double(bitrate) * 125.0));
    // 4000000 bytes at 128 kbit/s are 4000000 / 16000 = 250 s, shown as "4:10"; the padding turns
    // 65 s into "1:05".
    info.length = QString::number(seconds / 60) + u':' + QString::number(seconds % 60).rightJustified(2, u'0');
    d += QStringLiteral(" Length: ") + info.length;
  } else {
    d += QStringLiteral(" Length: n/a");
  }
  info.description = d;
  return info;
}

Mp3Info DecodeMp3Start(QByteArrayView head, QByteArrayView frameAfterTag, qint64 fileSize) {
  if (fileSize < 5 || head.size() < 4) return Mp3Info();
  const qint64 tag = Id3v2TagSize(head);
  if (tag == 0) return DecodeMp3Header(head.first(4), fileSize);
  // Behind an ID3v2 tag only a real frame header is audio; the tag's own
  // bytes would decode to nonsense.
  if (tag < 0 || tag >= fileSize || !HasFrameSync(frameAfterTag)) return Mp3Info();
  // The tag's bytes are taken off, or a large embedded picture would lengthen the playing time.
  return DecodeMp3Header(frameAfterTag.first(4), fileSize - tag);
}

namespace detail {
bool ReadMp3Start(PosixFile& f, qint64 size, Mp3Info& info) {
  info = Mp3Info();
  if (size < 5) return true;
  QByteArray head, frame;
  if (!f.readAt(0, kId3v2HeaderSize, head)) return false;
  const qint64 tag = Id3v2TagSize(head);
  // For a tag that is unusable or reaches the end of the file, frame stays empty and
  // DecodeMp3Start() returns an empty result, which is not a failure.
  if (tag > 0 && tag < size && !f.readAt(tag, 4, frame)) return false;
  info = DecodeMp3Start(head, frame, size);
  return true;
}
}  // namespace detail

bool GetMp3Info(const QString& path, Mp3Info& info, int* errnum) {
  info = Mp3Info();
  detail::PosixFile f(path);
  if (!f.isOpen()) {
    // A file whose length cannot be read is no failure here: it has no data.
    if (f.error() == ENOENT || f.error() == ENOTDIR) return true;
    if (errnum) *errnum = f.error();
    return false;
  }
  const qint64 size = f.size();
  // On failure the error number is taken from f, so f must still be in scope here.
  if (size < 0 || !detail::ReadMp3Start(f, size, info)) {
    if (errnum) *errnum = f.error();
    return false;
  }
  return true;
}

}  // namespace zuv
