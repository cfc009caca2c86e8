/*
 * Checks the four parts of a file dialog's preview (three lines of text and a picture number) and
 * the content text that can fill the third line. The FilePreview tests pass a folder and the text
 * of the name box to ComputeFilePreview, covering one file, a folder, no selection, several files
 * and failures. The PreviewText tests call FileInfoText directly on sample mp3 files and on small
 * files written to a temporary folder. Expected texts separate their lines with a bare \r.
 */
#include "scanning/filepreview.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zuv;

namespace {
// ZUV_TEST_DATA has to be a string literal, because it is joined to "/mp3/" at compile time.
QString dataFile(const char* name) { return QStringLiteral(ZUV_TEST_DATA "/mp3/") + QLatin1String(name); }
}  // namespace

TEST(FilePreview, OneFileShowsPathSizeContentTypeAndText) {
  zuvtest::CoreFixture fx;
  QByteArray text = "first\r\nsecond\r\n\r\nfourth\r\nfifth\r\nsixth\r\n";
  // The lines above take 39 bytes, so 1195 x's bring the file to the 1234 bytes expected in line1.
  // They come after the fifth line and must not show up in line3.
  text += QByteArray(1234 - text.size(), 'x');
  const QString p = fx.write(QStringLiteral("readme.txt"), text);
  // A name relative to the dialog's folder and a full path must give the same preview, with the
  // full path in line1.
  for (const QString& name : {QStringLiteral("readme.txt"), p}) {
    const FilePreview v = ComputeFilePreview(fx.dir.path(), name);
    EXPECT_EQ(v.line1, p + QStringLiteral(" (1234 bytes)"));
    EXPECT_EQ(v.line2, QStringLiteral("ZUV-Content-Type: Document: Text"));
    // The first five lines, empty ones counted.
    EXPECT_EQ(v.line3, QStringLiteral("first\rsecond\r\rfourth\rfifth"));
    EXPECT_TRUE(v.textLayout);
    EXPECT_EQ(v.picture, 4);
  }
  // An mp3 file without a tag, and a file of a kind without a text.
  fx.write(QStringLiteral("song.MP3"), QByteArray(300, '\0'));
  // 300 zero bytes hold no "TAG" marker, so the file counts as untagged. The upper-case extension
  // is still recognised as mp3.
  FilePreview v = ComputeFilePreview(fx.dir.path(), QStringLiteral("song.MP3"));
  EXPECT_EQ(v.line2, QStringLiteral("ZUV-Content-Type: Audio: unknown"));
  EXPECT_EQ(v.line3, QStringLiteral("Tagged: no\r<Other track information is unknown>"));
  EXPECT_FALSE(v.textLayout);
  EXPECT_EQ(v.picture, 1);
  fx.write(QStringLiteral("data.qqq"), "z");
  v = ComputeFilePreview(fx.dir.path(), QStringLiteral("data.qqq"));
  // The size text has no singular form: one byte reads "1 bytes".
  EXPECT_EQ(v.line1, fx.path(QStringLiteral("data.qqq")) + QStringLiteral(" (1 bytes)"));
  EXPECT_EQ(v.line3, QString());
}

TEST(FilePreview, FolderAndNothingSelected) {
  zuvtest::CoreFixture fx;
  QDir().mkpath(fx.path(QStringLiteral("Temp")));
  // An empty name box describes the dialog's folder itself.
  FilePreview v = ComputeFilePreview(fx.path(QStringLiteral("Temp")), QString());
  EXPECT_EQ(v.line1, QStringLiteral("Folder: ") + fx.path(QStringLiteral("Temp")));
  EXPECT_EQ(v.line2, QStringLiteral("Type: Folder"));
  EXPECT_EQ(v.line3, QString());
  EXPECT_EQ(v.picture, kPreviewPictureFolder);

  // A name made only of blanks counts as empty, and with no folder either there is nothing to
  // describe.
  v = ComputeFilePreview(QString(), QStringLiteral("  "));
  EXPECT_EQ(v.line1, QStringLiteral("<no file(s) selected!>"));
  EXPECT_EQ(v.line2, QStringLiteral("<no file(s) selected!>"));
  EXPECT_EQ(v.line3, QString());
}

TEST(FilePreview, MissingOrUnreadableGivesNoInformation) {
  zuvtest::CoreFixture fx;
  // A single missing file gives "no information", unlike a multiple selection in which no file
  // exists, which reads as nothing selected.
  FilePreview v = ComputeFilePreview(fx.dir.path(), QStringLiteral("gone.mp3"));
  EXPECT_EQ(v.line1, QStringLiteral("<no information available>"));
  EXPECT_EQ(v.line2, QStringLiteral("<no information available>"));
  EXPECT_EQ(v.picture, kPreviewPictureNoInfo);

  const QString locked = fx.write(QStringLiteral("locked.txt"), "secret");
  // Write-only permission makes reading fail although the file exists. Root can read it
  // regardless, so the open below probes whether the restriction has any effect before anything is
  // expected from it.
  QFile::setPermissions(locked, QFileDevice::WriteOwner);
  if (!QFile(locked).open(QIODevice::ReadOnly)) {  // not when running as root
    v = ComputeFilePreview(fx.dir.path(), QStringLiteral("locked.txt"));
    EXPECT_EQ(v.line1, QStringLiteral("<no information available>"));
  }
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(FilePreview, MultipleSelectionCountsExistingFilesIn64Bits) {
  zuvtest::CoreFixture fx;
  fx.write(QStringLiteral("a.mp3"), QByteArray(100, 'a'));
  fx.write(QStringLiteral("b.mp3"), QByteArray(23, 'b'));
  // A sparse file past 4 GiB: the total must not wrap around.
  {
    // The inner block closes the file before the preview looks at it. Resizing sets the length
    // without writing 5 GiB of data, and the qint64 cast is needed because 5 << 30 does not fit in
    // a 32-bit int.
    QFile big(fx.path(QStringLiteral("big.iso")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(5) << 30));
  }
  // One of the three names was deleted meanwhile.
  FilePreview v = ComputeFilePreview(fx.dir.path(), QStringLiteral("\"a.mp3\" \"deleted.mp3\" \"b.mp3\""));
  // The deleted name is left out of both the count and the sum: 100 + 23 = 123 bytes in 2 files.
  EXPECT_EQ(v.line1, QStringLiteral("2 files selected. (123 bytes)"));
  EXPECT_EQ(v.line2, QStringLiteral("<multiple files selected>"));
  EXPECT_EQ(v.line3, QStringLiteral("Path: ") + fx.dir.path());
  EXPECT_EQ(v.picture, kPreviewPictureMultiple);

  v = ComputeFilePreview(fx.dir.path(), QStringLiteral("\"a.mp3\" \"big.iso\""));
  // 100 + 5368709120 = 5368709220; a sum kept in 32 bits would wrap to 1073741924.
  EXPECT_EQ(v.line1, QStringLiteral("2 files selected. (5368709220 bytes)"));

  v = ComputeFilePreview(fx.dir.path(), QStringLiteral("\"x.mp3\" \"y.mp3\""));
  EXPECT_EQ(v.line1, QStringLiteral("<no file(s) selected!>"));
}

TEST(FilePreview, DisabledPanel) {
  const FilePreview v = DisabledPreview();
  EXPECT_EQ(v.line1, QStringLiteral("<INFORMATION-DISPLAY IS CURRENTLY DISABLED>"));
  EXPECT_TRUE(v.line2.isEmpty());
  EXPECT_TRUE(v.line3.isEmpty());
  // No picture is expected here, which -1 stands for.
  EXPECT_EQ(v.picture, -1);
}

// The suite needs a name other than FilePreview, since googletest does not allow TEST and TEST_F
// to share one suite. Each test gets its own fixture object, so files written by one test are not
// seen by another.
class PreviewText : public ::testing::Test {
 protected:
  // Returns the full path, so that a call can be passed straight to FileInfoText.
  QString write(const char* name, const QByteArray& data) {
    const QString p = dir.filePath(QLatin1String(name));
    zuvtest::WriteFile(p, data);
    return p;
  }
  QTemporaryDir dir;
};

TEST_F(PreviewText, TaggedAndUntaggedMp3) {
  EXPECT_EQ(FileInfoText(dataFile("cbr128_44100_joint.mp3")),
            "Tagged: yes\rTrack: Evening\rArtist: Some Band\rAlbum: Some Album\rGenre: Rock\rComment: first take");
  // Empty fields say so.
  EXPECT_EQ(FileInfoText(dataFile("cbr48_16000_mono.mp3")),
            "Tagged: yes\rTrack: Low Rate\rArtist: Mono Voice\rAlbum: <not set>\rGenre: Speech\rComment: <not set>");
  EXPECT_EQ(FileInfoText(dataFile("cbr192_44100_dual.mp3")), "Tagged: no\r<Other track information is unknown>");

  // Genre 0 has no name in the preview, nor has a byte past 115.
  QByteArray tag = "TAG" + QByteArray(124, '\0');
  // The marker and 124 zero bytes make 127, so the byte added here is the genre at index 127 and
  // completes the 128-byte ID3v1 tag. The tag has to be the last thing in the file, hence the x's
  // are put in front of it.
  tag.append('\0');
  EXPECT_TRUE(FileInfoText(write("g0.mp3", QByteArray(200, 'x') + tag)).contains("\rGenre: <unknown>\r"));
  // The same tag with only the genre byte changed; 200 lies past the named genres.
  tag[127] = char(200);
  EXPECT_TRUE(FileInfoText(write("g200.mp3", QByteArray(200, 'x') + tag)).contains("\rGenre: <unknown>\r"));
}

TEST_F(PreviewText, TextFilesShowTheirFirstFiveLines) {
  EXPECT_EQ(FileInfoText(write("eight.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n")), "1\r2\r3\r4\r5");
  // Leading empty lines are dropped but count towards the five.
  EXPECT_EQ(FileInfoText(write("leading.txt", "\r\n\r\nthree\r\n\r\nfive\r\nsix\r\n")), "three\r\rfive");
  // Both \n and \r\n end a line, and the final line end adds no empty line to the preview.
  EXPECT_EQ(FileInfoText(write("unix.doc", "a\nb\n")), "a\rb");
  EXPECT_EQ(FileInfoText(write("empty.txt", "")), "");
  // The single byte E9 is not valid UTF-8 here; it has to be read as Latin-1 to give the é.
  EXPECT_EQ(FileInfoText(write("latin.rtf", "Caf\xe9\n")), QString::fromUtf8("Caf\xc3\xa9"));
  // One enormous line: the preview reads a bounded start of it.
  const QString big = FileInfoText(write("big.txt", QByteArray(4 << 20, 'a')));
  EXPECT_GT(big.size(), 1000);
  // Of the 4 MiB line, at most 65536 characters may come back; the lower bound makes sure that the
  // line is shortened rather than dropped.
  EXPECT_LE(big.size(), 64 * 1024);
}

TEST_F(PreviewText, OtherKindsAndFailures) {
  // An existing file of a kind without preview text gives an empty string, which keeps it apart
  // from the error text for a file that cannot be read.
  EXPECT_EQ(FileInfoText(write("pic.png", "png")), "");
  EXPECT_EQ(FileInfoText(write("noext", "x")), "");
  const QString gone = dir.filePath("gone.txt");
  EXPECT_EQ(FileInfoText(gone), "Error while retrieving ZUV-Content information for: " + gone + " (txt)");
  const QString goneMp3 = dir.filePath("gone.MP3");
  // The message keeps the path as given but shows the extension in lower case.
  EXPECT_EQ(FileInfoText(goneMp3), "Error while retrieving ZUV-Content information for: " + goneMp3 + " (mp3)");
  // The kind the caller got from the extension decides.
  const QString tagged = dataFile("cbr128_44100_joint.mp3");
  // This file has a tag, as the first test shows, yet passing "image" as the kind suppresses the
  // mp3 text.
  EXPECT_EQ(FileInfoText(tagged, "image"), "");
}
