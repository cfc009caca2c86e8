/*
 * Checks the helpers that split paths, cut and convert text, and test files, largely with tables
 * of inputs and expected results. The path and date tests are plain string work, while the last
 * test makes a real file in the fixture's folder and changes its permissions. Its steps build on
 * each other: the file is writable, then protected, then released again.
 */
#include "text/paths.h"
#include "program/writeprotection.h"
#include "testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zuv;
using namespace zuvtest;

// The drive runs to the first colon, the folder to the last backslash, and the extension follows
// the last dot behind that. Without a backslash the base name stays empty, as for "song.mp3". A
// final dot gives an empty extension with HasExtension still true.
TEST(SplitPath, Table) {
  const struct {
    const char *path, *drive, *dir, *base, *ext;
    bool hasExt;
  } cases[] = {
      {"C:\\Music\\Album\\Song.mp3", "C:", "C:\\Music\\Album", "Song", "mp3", true},
      {"C:\\x\\a.b.mp3", "C:", "C:\\x", "a.b", "mp3", true},
      {"C:\\Music\\", "C:", "C:\\Music", "", "", false},
      {"C:\\a.b\\readme", "C:", "C:\\a.b", "readme", "", false},
      {"song.mp3", "", "", "", "mp3", true},
      {"C:\\x.", "C:", "C:", "x", "", true},
      {"", "", "", "", "", false},
      {"a:b:c\\d", "a:", "a:b:c", "d", "", false},
  };
  for (const auto& c : cases) {
    const PathParts p = SplitPath(QString::fromUtf8(c.path));
    EXPECT_EQ(p.Drive, c.drive) << c.path;
    EXPECT_EQ(p.Directory, c.dir) << c.path;
    EXPECT_EQ(p.BaseName, c.base) << c.path;
    EXPECT_EQ(p.Extension, c.ext) << c.path;
    EXPECT_EQ(p.HasExtension, c.hasExt) << c.path;
  }
}

TEST(SplitNativePath, UsesSlashForNativePaths) {
  // In a native path the backslash is an ordinary character, so "Mu\sic" stays one folder name.
  const PathParts p = SplitNativePath("/media/u/DISC 1/Mu\\sic/a.b.mp3");
  EXPECT_EQ(p.Directory, "/media/u/DISC 1/Mu\\sic");
  EXPECT_EQ(p.BaseName, "a.b");
  EXPECT_EQ(p.Extension, "mp3");
  const PathParts q = SplitNativePath("/song");
  EXPECT_EQ(q.Directory, "/");
  EXPECT_EQ(q.BaseName, "song");
}

TEST(LastPathPart, Table) {
  EXPECT_EQ(LastPathPart("C:\\Music\\Album\\"), "Album");
  EXPECT_EQ(LastPathPart("C:\\"), "C:");
  EXPECT_EQ(LastPathPart("plain"), "plain");
  EXPECT_EQ(LastPathPart("a\\b\\c"), "c");
}

TEST(CutAtNul, Table) {
  const QString nul(QChar(0));
  EXPECT_EQ(CutAtNul("ab" + nul + "cd"), "ab");
  EXPECT_EQ(CutAtNul("abc"), "abc");
  // One or two NULs in a row are kept as content; the cut comes at the first run of three.
  EXPECT_EQ(CutAtTripleNul("a" + nul + "b" + nul + nul + nul + "c"), "a" + nul + "b");
  EXPECT_EQ(CutAtTripleNul("a" + nul + nul + "b"), "a" + nul + nul + "b");
}

TEST(NormalizeDate, Table) {
  // Dotted dates change from day-month to month-day, while dates with slashes merely lose their
  // time. Two-digit years up to 29 become 20xx, and from 30 on 19xx. A missing year leaves the
  // trailing dash.
  const struct {
    const char *in, *out;
  } cases[] = {{"12.05.2000 14:30:00", "05-12-2000"}, {"12.05.99", "05-12-1999"},
               {"12.05.29", "05-12-2029"},          {"12.05.30", "05-12-1930"},
               {"5/12/2000 2:30:00 PM", "5/12/2000"}, {"1.5.2000", "5-1-2000"},
               {"  12.05.2000  ", "05-12-2000"},    {"12.05", "05-12-"},
               {"1:2", ""}};
  for (const auto& c : cases) EXPECT_EQ(NormalizeDate(QString::fromUtf8(c.in)), c.out) << c.in;
}

TEST(CharShift, IsReversibleForEveryByte) {
  QByteArray all;
  for (int i = 0; i < 256; ++i) all += char(i);
  EXPECT_NE(CharShiftUp(all), all);
  EXPECT_EQ(CharShiftDown(CharShiftUp(all)), all);
  EXPECT_EQ(CharShiftUp(all).size(), 256);
}

TEST(ShellOpenUrl, OnlyWebAddressesAndLocalPaths) {
  EXPECT_EQ(ShellOpenUrl("https://example.org/x").scheme(), "https");
  EXPECT_EQ(ShellOpenUrl("http://example.org").scheme(), "http");
  EXPECT_FALSE(ShellOpenUrl("file:///etc/passwd").isValid());
  EXPECT_FALSE(ShellOpenUrl("javascript:alert(1)").isValid());
  EXPECT_FALSE(ShellOpenUrl("").isValid());
  EXPECT_TRUE(ShellOpenUrl("/tmp/a b.mp3").isLocalFile());
}

// EnsureWritable returns true when the file is still write-protected afterwards, and false when it
// is writable, missing or has just been released.
TEST(FileAndWritable, Behaviour) {
  CoreFixture fx;
  EXPECT_FALSE(FileExists(fx.path("missing")));
  EXPECT_FALSE(FileExists(fx.dir.path()));  // a folder is no file
  EXPECT_FALSE(EnsureWritable(fx.path("missing"), fx.prompter));
  EXPECT_TRUE(fx.prompter.asked.isEmpty());

  const QString p = fx.write("ro.zuv", "x");
  EXPECT_TRUE(FileExists(p));
  EXPECT_FALSE(EnsureWritable(p, fx.prompter));  // writable: no question
  QFile::setPermissions(p, QFileDevice::ReadOwner);
  fx.prompter.yesNoAnswers = {false};
  EXPECT_TRUE(EnsureWritable(p, fx.prompter));
  ASSERT_EQ(fx.prompter.asked.size(), 1);
  EXPECT_EQ(fx.prompter.asked[0].title, "ZUV");
  EXPECT_TRUE(fx.prompter.asked[0].text.startsWith("The file \"" + p + "\" is write-protected!\r"));
  fx.prompter.yesNoAnswers = {true};
  EXPECT_FALSE(EnsureWritable(p, fx.prompter));
  EXPECT_TRUE(QFileInfo(p).permissions() & QFileDevice::WriteOwner);
}
