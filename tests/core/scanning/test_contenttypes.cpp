#include "scanning/contenttypes.h"

#include "settings/options.h"

#include "testsupport.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zuv;

namespace {
QString dataFile(const char* name) { return QStringLiteral(ZUV_TEST_DATA "/mp3/") + QLatin1String(name); }
}  // namespace

TEST(ContentTypeOf, HandPickedExtensions) {
  // A few rows chosen by hand (not copied from the table): first and later
  // extensions of a row, look-alikes of neighbouring rows, a type without a
  // kind, two types of one kind, and extensions the table does not know.
  struct Row {
    const char* extension;
    const char* type;
    const char* kind;
  } rows[] = {
      {"zuv", "Document: ZUV DataBase", "zuv"},
      {"doc", "Document: Text", "txt"},
      {"hlp", "Document: Help File", ""},  // a type without a kind
      {"mp3", "Audio: unknown", "mp3"},
      {"mpeg3", "Audio: unknown", "mp3"},
      {"mpeg", "Document: Video/Animation", "video"},  // not the audio alias above
      {"mp2", "Document: Video/Animation", "video"},   // nor audio by its name
      {"tiff", "Document: Image", "image"},
      {"sys", "Document: System File", "system"},
      {"diz", "Document: Information File", "info"},
      {"wav", "Audio: unknown", "sound"},  // the same type as mp3, another kind
      {"gz", "Document: Compressed File", "compressed"},
      {"html", "Document: Html", "html"},
      {"exe", "Software: Application", "exe"},
      {"bat", "Software: unknown", "exe"},  // same kind, other type
      // The unknown-extension row.
      {"flac", "<Unknown Content Type>", ""},
      {"7z", "<Unknown Content Type>", ""},
      {"mp", "<Unknown Content Type>", ""},  // a prefix of known ones
      {"mp33", "<Unknown Content Type>", ""},
  };
  for (const Row& r : rows) {
    QString arg = QString::fromLatin1(r.extension);
    const ContentClass c = ContentTypeOf(arg);
    EXPECT_EQ(c.contentType, r.type) << r.extension;
    EXPECT_EQ(c.fileKind, r.kind) << r.extension;
    EXPECT_EQ(arg, QString::fromLatin1(r.extension));
  }
}

TEST(ContentTypeOf, NormalisesTheExtensionItWasGiven) {
  struct Case {
    const char* given;
    const char* normalised;
    const char* kind;
  } cases[] = {
      {"MP3", "mp3", "mp3"},  {".Mp3", "mp3", "mp3"}, {"  .TXT  ", "txt", "txt"}, {"..mp3", ".mp3", ""},
      {"", "", ""},           {" ", "", ""},          {".", "", ""},             {"m p3", "m p3", ""},
  };
  for (const Case& c : cases) {
    QString arg = QString::fromLatin1(c.given);
    const ContentClass cls = ContentTypeOf(arg);
    EXPECT_EQ(arg, c.normalised) << c.given;
    EXPECT_EQ(cls.fileKind, c.kind) << c.given;
  }
  QString none;
  EXPECT_EQ(ContentTypeOf(none).contentType, "<Unknown Content Type>");
}

TEST(ContentTypeIcon, VocabularyAndIcons) {
  ASSERT_EQ(kContentTypeCount, 30);
  QSet<QString> names;
  for (const ContentTypeInfo& t : kContentTypes) {
    names.insert(QString::fromLatin1(t.name));
    EXPECT_EQ(ContentTypeIconNumber(QString::fromLatin1(t.name)), t.icon) << t.name;
  }
  EXPECT_EQ(names.size(), 30);
  struct Case {
    const char* type;
    int icon;
  } cases[] = {
      {"Audio: Album", 1},           {"Audio: unknown", 1},          {"Document: Text", 4},
      {"Document: Presentation", 13}, {"Document: ZUV DataBase", 11}, {"Document: Encrypted File", 2},
      {"Document: Help File", 20},    {"Document: Information File", 3}, {"Software: Freeware", 9},
      {"unknown", 18},                {"<Unknown Content Type>", 18}, {"audio: album", 18},  // names compare exactly
      {"", 18},
  };
  for (const Case& c : cases) EXPECT_EQ(ContentTypeIconNumber(QString::fromLatin1(c.type)), c.icon) << c.type;
}

TEST(ContentTypeIcon, OptionsDecideWhetherTheStoredTypeCounts) {
  struct Case {
    bool enhanced, enhanceNormal;
    const char* path;
    const char* stored;
    const char* typeAfter;
    int icon;
  } cases[] = {
      // Enhanced view off: the extension decides, whatever is stored.
      {false, true, "/m/a.mp3", "Document: Text", "Audio: unknown", 1},
      {false, false, "/m/a.txt", "Audio: Album", "Document: Text", 4},
      // On: the stored type counts...
      {true, false, "/m/a.mp3", "Document: Text", "Document: Text", 4},
      // ...unless it is empty...
      {true, false, "/m/a.zip", "", "Document: Compressed File", 17},
      {true, false, "/m/noext", "", "<Unknown Content Type>", 18},
      // ...or "unknown" while the normal view is enhanced too.
      {true, true, "/m/a.html", "unknown", "Document: Html", 15},
      {true, false, "/m/a.html", "unknown", "unknown", 18},
      {true, true, "C:\\old\\a.NFO", "unknown", "Document: Information File", 3},
  };
  for (const Case& c : cases) {
    Options o;
    o.USEENHANCEDVIEW = c.enhanced;
    o.ENHANCENORMALVIEW = c.enhanceNormal;
    QString type = QString::fromLatin1(c.stored);
    EXPECT_EQ(ContentTypeIcon(QString::fromLatin1(c.path), type, o), c.icon) << c.path << " " << c.stored;
    EXPECT_EQ(type, c.typeAfter) << c.path << " " << c.stored;
  }
}

class FilePreview : public ::testing::Test {
 protected:
  QString write(const char* name, const QByteArray& data) {
    const QString p = dir.filePath(QLatin1String(name));
    zuvtest::WriteFile(p, data);
    return p;
  }
  QTemporaryDir dir;
};

TEST_F(FilePreview, TaggedAndUntaggedMp3) {
  EXPECT_EQ(FileInfoText(dataFile("cbr128_44100_joint.mp3")),
            "Tagged: yes\rTrack: Evening\rArtist: Some Band\rAlbum: Some Album\rGenre: Rock\rComment: first take");
  // Empty fields say so.
  EXPECT_EQ(FileInfoText(dataFile("cbr48_16000_mono.mp3")),
            "Tagged: yes\rTrack: Low Rate\rArtist: Mono Voice\rAlbum: <not set>\rGenre: Speech\rComment: <not set>");
  EXPECT_EQ(FileInfoText(dataFile("cbr192_44100_dual.mp3")), "Tagged: no\r<Other track information is unknown>");

  // Genre 0 has no name in the preview, nor has a byte past 115.
  QByteArray tag = "TAG" + QByteArray(124, '\0');
  tag.append('\0');
  EXPECT_TRUE(FileInfoText(write("g0.mp3", QByteArray(200, 'x') + tag)).contains("\rGenre: <unknown>\r"));
  tag[127] = char(200);
  EXPECT_TRUE(FileInfoText(write("g200.mp3", QByteArray(200, 'x') + tag)).contains("\rGenre: <unknown>\r"));
}

TEST_F(FilePreview, TextFilesShowTheirFirstFiveLines) {
  EXPECT_EQ(FileInfoText(write("eight.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n")), "1\r2\r3\r4\r5");
  // Leading empty lines are dropped but count towards the five.
  EXPECT_EQ(FileInfoText(write("leading.txt", "\r\n\r\nthree\r\n\r\nfive\r\nsix\r\n")), "three\r\rfive");
  EXPECT_EQ(FileInfoText(write("unix.doc", "a\nb\n")), "a\rb");
  EXPECT_EQ(FileInfoText(write("empty.txt", "")), "");
  EXPECT_EQ(FileInfoText(write("latin.rtf", "Caf\xe9\n")), QString::fromUtf8("Caf\xc3\xa9"));
  // One enormous line: the preview reads a bounded start of it.
  const QString big = FileInfoText(write("big.txt", QByteArray(4 << 20, 'a')));
  EXPECT_GT(big.size(), 1000);
  EXPECT_LE(big.size(), 64 * 1024);
}

TEST_F(FilePreview, OtherKindsAndFailures) {
  EXPECT_EQ(FileInfoText(write("pic.png", "png")), "");
  EXPECT_EQ(FileInfoText(write("noext", "x")), "");
  const QString gone = dir.filePath("gone.txt");
  EXPECT_EQ(FileInfoText(gone), "Error while retrieving ZUV-Content information for: " + gone + " (txt)");
  const QString goneMp3 = dir.filePath("gone.MP3");
  EXPECT_EQ(FileInfoText(goneMp3), "Error while retrieving ZUV-Content information for: " + goneMp3 + " (mp3)");
  // The kind the caller got from the extension decides.
  const QString tagged = dataFile("cbr128_44100_joint.mp3");
  EXPECT_EQ(FileInfoText(tagged, "image"), "");
}
