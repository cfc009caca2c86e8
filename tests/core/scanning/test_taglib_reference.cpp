// Our MPEG header and ID3v1 readers against TagLib's reading of the same
// fixtures: a second opinion that does not come from our own reading.
#include "scanning/id3v1.h"
#include "scanning/mpegheader.h"

#include <QDir>

#include <gtest/gtest.h>

#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegheader.h>

using namespace zuv;

namespace {

QStringList fixtures() {
  const QDir d(QStringLiteral(ZUV_TEST_DATA "/mp3"));
  QStringList out;
  for (const QString& n : d.entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name)) out << d.filePath(n);
  return out;
}

const char* modeName(TagLib::MPEG::Header::ChannelMode m) {
  switch (m) {
    case TagLib::MPEG::Header::Stereo: return "Stereo";
    case TagLib::MPEG::Header::JointStereo: return "Joint-Stereo";
    case TagLib::MPEG::Header::DualChannel: return "Dual Channel";
    case TagLib::MPEG::Header::SingleChannel: return "Mono";
  }
  return "?";
}

QString text(const TagLib::String& s) { return QString::fromStdWString(s.toWString()).trimmed(); }

}  // namespace

// TagLib finds the first frame itself (past an ID3v2 tag) and decodes its
// header: we must agree with it on that header.
TEST(TagLibReference, FirstFrameHeaderMatches) {
  const QStringList files = fixtures();
  ASSERT_GE(files.size(), 5);
  for (const QString& path : files) {
    SCOPED_TRACE(path.toStdString());
    TagLib::MPEG::File ref(QFile::encodeName(path).constData(), false);
    ASSERT_TRUE(ref.isValid());
    const TagLib::MPEG::Header h(&ref, ref.firstFrameOffset(), false);
    ASSERT_TRUE(h.isValid());
    Mp3Info ours;
    ASSERT_TRUE(GetMp3Info(path, ours));
    EXPECT_EQ(ours.frequency.toInt(), h.sampleRate());
    EXPECT_EQ(ours.mode, modeName(h.channelMode()));
    EXPECT_EQ(h.layer(), 3);
    if (h.version() == TagLib::MPEG::Header::Version1) {
      EXPECT_EQ(ours.bitrate.toInt(), h.bitrate());
    } else {
      EXPECT_EQ(ours.bitrate, "0");  // we give MPEG 2 no bitrate
    }
  }
}

TEST(TagLibReference, Id3v1FieldsMatch) {
  int tagged = 0;
  for (const QString& path : fixtures()) {
    SCOPED_TRACE(path.toStdString());
    TagLib::MPEG::File ref(QFile::encodeName(path).constData(), false);
    Id3v1Tag ours;
    ASSERT_TRUE(ReadId3v1Tag(path, ours));
    EXPECT_EQ(ours.present, ref.hasID3v1Tag());
    if (!ref.hasID3v1Tag()) continue;
    const TagLib::ID3v1::Tag* t = ref.ID3v1Tag(false);
    ASSERT_NE(t, nullptr);
    ++tagged;
    EXPECT_EQ(ours.title, text(t->title()));
    EXPECT_EQ(ours.artist, text(t->artist()));
    EXPECT_EQ(ours.album, text(t->album()));
    EXPECT_EQ(ours.comment, text(t->comment()));
    EXPECT_EQ(ours.track, int(t->track()));
    EXPECT_EQ(ours.genreNumber, QString::number(t->genreNumber()));
    if (t->year() >= 100) {
      EXPECT_EQ(ours.year, int(t->year()));  // two-digit years we widen
    }
  }
  EXPECT_GE(tagged, 3);
}
