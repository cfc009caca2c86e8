#include "scanning/mpegheader.h"

#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace zuv;

namespace {

QByteArray bytes(std::initializer_list<int> b) {
  QByteArray out;
  for (int v : b) out.append(char(v));
  return out;
}

// An ID3v2 header announcing a body of 'body' bytes (stored 7 bits a byte).
QByteArray id3v2Header(qint64 body, int version = 3, int flags = 0) {
  return bytes({'I', 'D', '3', version, 0, flags, int((body >> 21) & 0x7F), int((body >> 14) & 0x7F),
                int((body >> 7) & 0x7F), int(body & 0x7F)});
}

const QByteArray kMpeg1Header = bytes({255, 251, 144, 100});  // 128 kbit/s, 44100 Hz, joint stereo

QString dataFile(const char* name) { return QStringLiteral(ZUV_TEST_DATA "/mp3/") + QLatin1String(name); }

}  // namespace

TEST(MpegBits, ElementsFollowByteAndBitOrder) {
  const auto bits = BytesToBits(bytes({0x01, 0x80, 0x0C, 0xC0}));
  for (int k = 0; k < 32; ++k) {
    const bool expected = k == 0 || k == 15 || k == 18 || k == 19 || k == 30 || k == 31;
    EXPECT_EQ(bits[size_t(k)], expected) << k;
  }
  EXPECT_EQ(BitsToNumber(bits, 18, 2), 3);
  EXPECT_EQ(BitsToNumber(bits, 14, 2), 2);  // element 14 is the least significant
  EXPECT_EQ(BitsToNumber(bits, 30, 2), 3);
  // Fewer than four bytes leave the rest clear.
  const auto two = BytesToBits(bytes({0xFF}));
  EXPECT_EQ(BitsToNumber(two, 0, 8), 255);
  EXPECT_EQ(BitsToNumber(two, 8, 16), 0);
}

TEST(MpegHeader, DecodesTheFirstFourBytesAsAFrameHeader) {
  const Mp3Info i = DecodeMp3Header(kMpeg1Header, 4000000);
  EXPECT_EQ(i.description, "MPEG 1 Layer 3 Bitrate: 128 Freq: 44100 Mode: Joint-Stereo Length: 4:10");
  EXPECT_EQ(i.bitrate, "128");
  EXPECT_EQ(i.frequency, "44100");
  EXPECT_EQ(i.mode, "Joint-Stereo");
  EXPECT_EQ(i.length, "4:10");
}

TEST(MpegHeader, FieldsThatHaveNoValue) {
  struct Case {
    QByteArray header;
    qint64 size;
    const char* description;
    const char* bitrate;
    const char* frequency;
    const char* length;
  } cases[] = {
      // MPEG 2 has no bitrate and so no length.
      {bytes({255, 243, 128, 196}), 100000, "MPEG 2 Layer 3 Bitrate: n/a Freq: 22050 Mode: Mono Length: n/a", "0",
       "22050", ""},
      {bytes({255, 243, 136, 196}), 100000, "MPEG 2 Layer 3 Bitrate: n/a Freq: 16000 Mode: Mono Length: n/a", "0",
       "16000", ""},
      // Bitrate indexes 0 and 15 are no bitrate.
      {bytes({255, 251, 0, 0}), 100000, "MPEG 1 Layer 3 Bitrate: n/a Freq: 44100 Mode: Stereo Length: n/a", "0",
       "44100", ""},
      {bytes({255, 251, 240, 128}), 100000, "MPEG 1 Layer 3 Bitrate: n/a Freq: 44100 Mode: Dual Channel Length: n/a",
       "0", "44100", ""},
      // Frequency index 3 is none.
      {bytes({255, 251, 156, 64}), 16000, "MPEG 1 Layer 3 Bitrate: 128 Freq: n/a Mode: Joint-Stereo Length: 0:01",
       "128", "0", "0:01"},
      // A Layer II header is still read with the Layer III bitrates.
      {bytes({255, 253, 160, 0}), 20000, "MPEG 1 Layer 3 Bitrate: 160 Freq: 44100 Mode: Stereo Length: 0:01", "160",
       "44100", "0:01"},
  };
  for (const Case& c : cases) {
    const Mp3Info i = DecodeMp3Header(c.header, c.size);
    EXPECT_EQ(i.description, c.description);
    EXPECT_EQ(i.bitrate, c.bitrate) << c.description;
    EXPECT_EQ(i.frequency, c.frequency) << c.description;
    EXPECT_EQ(i.length, c.length) << c.description;
  }
}

TEST(MpegHeader, PlayingTimeRoundsHalvesToEvenAndNeverOverflows) {
  struct Case {
    qint64 size;  // at 128 kbit/s: 16000 bytes a second
    const char* length;
  } cases[] = {
      {952000, "1:00"},   // 59.5 s
      {936000, "0:58"},   // 58.5 s
      {2000000, "2:05"},  // 125 s
      {7999, "0:00"},
      {16000LL * 32768, "546:08"},            // past what 16 bits hold
      {16000LL * 100 * 3600, "6000:00"},      // 100 hours
      {(1LL << 40), "1145324:37"},             // a terabyte
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeMp3Header(kMpeg1Header, c.size).length, c.length) << c.size;
}

TEST(MpegHeader, Id3v2TagSize) {
  EXPECT_EQ(Id3v2TagSize(id3v2Header(0)), 10);
  EXPECT_EQ(Id3v2TagSize(id3v2Header(1134)), 1144);
  EXPECT_EQ(Id3v2TagSize(id3v2Header((1 << 28) - 1)), (1 << 28) + 9);
  EXPECT_EQ(Id3v2TagSize(id3v2Header(100, 4, 0x10)), 120);  // version 4 with a footer
  EXPECT_EQ(Id3v2TagSize(id3v2Header(100, 3, 0x10)), 110);  // no footer before version 4
  EXPECT_EQ(Id3v2TagSize(kMpeg1Header), 0);
  EXPECT_EQ(Id3v2TagSize("ID"), 0);
  EXPECT_EQ(Id3v2TagSize(bytes({'I', 'D', '3', 3, 0})), -1);  // header cut short
  QByteArray bad = id3v2Header(100);
  bad[7] = char(0x80);  // not a 7-bit size byte
  EXPECT_EQ(Id3v2TagSize(bad), -1);
}

TEST(MpegStart, Id3v2TagIsSkippedAndOnlyARealFrameCounts) {
  const QByteArray tag = id3v2Header(990);  // 1000 bytes of tag
  // A frame header behind the tag: decoded, and the tag is not playing time.
  Mp3Info i = DecodeMp3Start(tag, kMpeg1Header, 1000 + 160000);
  EXPECT_EQ(i.bitrate, "128");
  EXPECT_EQ(i.frequency, "44100");
  EXPECT_EQ(i.mode, "Joint-Stereo");
  EXPECT_EQ(i.length, "0:10");

  // No frame sync behind the tag, a damaged tag, or a tag running past the
  // end of the file: no audio data at all.
  for (const Mp3Info& none : {DecodeMp3Start(tag, bytes({0, 0, 0, 0}), 5000), DecodeMp3Start(tag, "ID3\x03", 5000),
                              DecodeMp3Start(tag, QByteArray(), 5000), DecodeMp3Start(tag, kMpeg1Header, 1000),
                              DecodeMp3Start(bytes({'I', 'D', '3', 3, 0, 0, 0x80, 0x80, 0x80, 0x80}), kMpeg1Header, 5000)}) {
    EXPECT_EQ(none.bitrate, "0");
    EXPECT_EQ(none.frequency, "0");
    EXPECT_TRUE(none.mode.isEmpty());
    EXPECT_TRUE(none.length.isEmpty());
    EXPECT_TRUE(none.description.isEmpty());
  }
}

TEST(MpegStart, WithoutId3v2TheFirstBytesAreDecodedAsTheyStand) {
  // No search for a sync: whatever stands first is taken for the header.
  const Mp3Info i = DecodeMp3Start(bytes({'R', 'I', 'F', 'F', 0, 0}), QByteArray(), 100000);
  EXPECT_EQ(i.description, "MPEG 1 Layer 3 Bitrate: 56 Freq: 48000 Mode: Joint-Stereo Length: 0:14");
  // Fewer than 5 bytes: nothing is read.
  const Mp3Info four = DecodeMp3Start(kMpeg1Header, QByteArray(), 4);
  EXPECT_EQ(four.bitrate, "0");
  EXPECT_EQ(four.frequency, "0");
  EXPECT_TRUE(four.mode.isEmpty());
  EXPECT_TRUE(four.length.isEmpty());
  EXPECT_TRUE(four.description.isEmpty());
}

class MpegFile : public ::testing::Test {
 protected:
  QString write(const char* name, const QByteArray& data) {
    const QString p = dir.filePath(QLatin1String(name));
    zuvtest::WriteFile(p, data);
    return p;
  }
  QTemporaryDir dir;
};

TEST_F(MpegFile, ShortMissingAndUnreadableFiles) {
  Mp3Info i;
  int err = 0;
  for (const QByteArray& data : {QByteArray(), QByteArray("\xff"), kMpeg1Header}) {
    i.bitrate = "junk";
    ASSERT_TRUE(GetMp3Info(write("short.mp3", data), i, &err));
    EXPECT_EQ(i.bitrate, "0");
    EXPECT_TRUE(i.mode.isEmpty());
    EXPECT_TRUE(i.description.isEmpty());
  }
  EXPECT_TRUE(GetMp3Info(write("five.mp3", kMpeg1Header + "x"), i, &err));
  EXPECT_EQ(i.bitrate, "128");

  // A file that is not there has no data; that is no failure.
  EXPECT_TRUE(GetMp3Info(dir.filePath("gone.mp3"), i, &err));
  EXPECT_EQ(i.bitrate, "0");
  // A directory cannot be read.
  EXPECT_FALSE(GetMp3Info(dir.path(), i, &err));
  EXPECT_EQ(err, EISDIR);
  if (::geteuid() != 0) {
    const QString locked = write("locked.mp3", kMpeg1Header + "x");
    QFile::setPermissions(locked, QFileDevice::Permissions());
    EXPECT_FALSE(GetMp3Info(locked, i, &err));
    EXPECT_EQ(err, EACCES);
  }
}

TEST_F(MpegFile, LargeFilesKeepTheirWholeLength) {
  // A sparse 6 GiB file: the size does not fit 32 bits, the seconds not 16.
  const QString p = write("huge.mp3", kMpeg1Header);
  QFile f(p);
  ASSERT_TRUE(f.resize(6LL << 30));
  Mp3Info i;
  ASSERT_TRUE(GetMp3Info(p, i));
  EXPECT_EQ(i.length, "6710:53");  // 402653.184 s
}

// The fixtures were made by lame (see tests/data/mp3/make_fixtures.sh): the
// reader must report what the encoder was told. MPEG 2 rates carry no bitrate.
TEST(MpegFixtures, ReportWhatTheEncoderWasTold) {
  struct Case {
    const char* file;
    const char* bitrate;
    const char* frequency;
    const char* mode;
    const char* length;  // nullptr: cut short, not checked
  } cases[] = {
      {"cbr128_44100_joint.mp3", "128", "44100", "Joint-Stereo", nullptr},
      {"cbr320_48000_stereo.mp3", "320", "48000", "Stereo", nullptr},
      {"cbr192_44100_dual.mp3", "192", "44100", "Dual Channel", nullptr},
      {"cbr32_32000_mono.mp3", "32", "32000", "Mono", "0:03"},  // the whole 3-second file
      {"cbr64_22050_joint.mp3", "0", "22050", "Joint-Stereo", ""},
      {"cbr48_16000_mono.mp3", "0", "16000", "Mono", ""},
      // Starts with an ID3v2 tag; the first frame is lame's info frame.
      {"id3v2_cbr160_44100_joint.mp3", "160", "44100", "Joint-Stereo", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Mp3Info i;
    ASSERT_TRUE(GetMp3Info(dataFile(c.file), i));
    EXPECT_EQ(i.bitrate, c.bitrate);
    EXPECT_EQ(i.frequency, c.frequency);
    EXPECT_EQ(i.mode, c.mode);
    if (c.length) {
      EXPECT_EQ(i.length, c.length);
    }
    EXPECT_FALSE(i.description.isEmpty());
  }
}
