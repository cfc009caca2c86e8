#include "scanning/filepreview.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace zuv;

TEST(FilePreview, OneFileShowsPathSizeContentTypeAndText) {
  zuvtest::CoreFixture fx;
  QByteArray text = "first\r\nsecond\r\n\r\nfourth\r\nfifth\r\nsixth\r\n";
  text += QByteArray(1234 - text.size(), 'x');
  const QString p = fx.write(QStringLiteral("readme.txt"), text);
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
  FilePreview v = ComputeFilePreview(fx.dir.path(), QStringLiteral("song.MP3"));
  EXPECT_EQ(v.line2, QStringLiteral("ZUV-Content-Type: Audio: unknown"));
  EXPECT_EQ(v.line3, QStringLiteral("Tagged: no\r<Other track information is unknown>"));
  EXPECT_FALSE(v.textLayout);
  EXPECT_EQ(v.picture, 1);
  fx.write(QStringLiteral("data.qqq"), "z");
  v = ComputeFilePreview(fx.dir.path(), QStringLiteral("data.qqq"));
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

  v = ComputeFilePreview(QString(), QStringLiteral("  "));
  EXPECT_EQ(v.line1, QStringLiteral("<no file(s) selected!>"));
  EXPECT_EQ(v.line2, QStringLiteral("<no file(s) selected!>"));
  EXPECT_EQ(v.line3, QString());
}

TEST(FilePreview, MissingOrUnreadableGivesNoInformation) {
  zuvtest::CoreFixture fx;
  FilePreview v = ComputeFilePreview(fx.dir.path(), QStringLiteral("gone.mp3"));
  EXPECT_EQ(v.line1, QStringLiteral("<no information available>"));
  EXPECT_EQ(v.line2, QStringLiteral("<no information available>"));
  EXPECT_EQ(v.picture, kPreviewPictureNoInfo);

  const QString locked = fx.write(QStringLiteral("locked.txt"), "secret");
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
    QFile big(fx.path(QStringLiteral("big.iso")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(5) << 30));
  }
  // One of the three names was deleted meanwhile.
  FilePreview v = ComputeFilePreview(fx.dir.path(), QStringLiteral("\"a.mp3\" \"deleted.mp3\" \"b.mp3\""));
  EXPECT_EQ(v.line1, QStringLiteral("2 files selected. (123 bytes)"));
  EXPECT_EQ(v.line2, QStringLiteral("<multiple files selected>"));
  EXPECT_EQ(v.line3, QStringLiteral("Path: ") + fx.dir.path());
  EXPECT_EQ(v.picture, kPreviewPictureMultiple);

  v = ComputeFilePreview(fx.dir.path(), QStringLiteral("\"a.mp3\" \"big.iso\""));
  EXPECT_EQ(v.line1, QStringLiteral("2 files selected. (5368709220 bytes)"));

  v = ComputeFilePreview(fx.dir.path(), QStringLiteral("\"x.mp3\" \"y.mp3\""));
  EXPECT_EQ(v.line1, QStringLiteral("<no file(s) selected!>"));
}

TEST(FilePreview, DisabledPanel) {
  const FilePreview v = DisabledPreview();
  EXPECT_EQ(v.line1, QStringLiteral("<INFORMATION-DISPLAY IS CURRENTLY DISABLED>"));
  EXPECT_TRUE(v.line2.isEmpty());
  EXPECT_TRUE(v.line3.isEmpty());
  EXPECT_EQ(v.picture, -1);
}
