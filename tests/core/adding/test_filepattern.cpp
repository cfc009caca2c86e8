/*
 * Tests what decides which names in a folder are scanned: a pattern list parsed from text, and the
 * listing that filters and sorts what a directory holds. The table that ties folder kinds to image
 * numbers is checked as well. The listing runs on real directories, because links, pipes, raw name
 * bytes and mount points come from the file system. ListDirectory takes two kinds of result list:
 * plain strings, or names that keep their bytes beside the text.
 */
#include "adding/directorylister.h"
#include "adding/filepattern.h"
#include "adding/foldertypes.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

#include <sys/stat.h>

using namespace zuv;

TEST(FilePatternTest, MatchTable) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},            // "*.*" also takes names without a dot
      {"*.*", "a.b.c", true},
      {"*.mp3", "Song.MP3", true},        // case does not matter
      {"*.mp3", "song.mp3.txt", false},
      {"*.mp3", "mp3", false},
      {"*.mp3;*.wav", "x.wav", true},
      {"*.mp3;*.wav", "x.au", false},
      {"*.mp3;*.wav;*.mpeg3 ;*.au", "x.mpeg3", true},  // the stored audio pattern carries a blank
      {"track??.cda", "Track01.cda", true},
      {"track??.cda", "Track1.cda", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"notes.*", "notes", true},         // ".*" at the end: the extension may be missing
      {"notes.*", "notes.txt", true},
      {"notes.*", "notesX", false},
      {"Ä*.txt", "äpfel.TXT", true},
  };
  for (const auto& c : cases) {
    const auto p = FilePattern::parse(QString::fromUtf8(c.pattern));
    // An empty optional must not be dereferenced, so a pattern that fails to parse ends the test
    // here.
    ASSERT_TRUE(p.has_value()) << c.pattern;
    EXPECT_EQ(p->matches(QString::fromUtf8(c.name)), c.match) << c.pattern << " / " << c.name;
  }
}

// A list with nothing but blanks and semicolons holds no pattern and is refused. One bad part
// refuses the whole list, as "*.mp3;a/b" shows, even though its first part is good.
TEST(FilePatternTest, RefusedPatterns) {
  for (const char* bad : {"", "  ", ";", " ; ", "*.mp3;a/b", "c:*.mp3", "..\\*.*", "a|b", "<x>", "\"x\"", "a\x01"}) {
    EXPECT_FALSE(FilePattern::parse(QString::fromUtf8(bad)).has_value()) << bad;
  }
}

TEST(FolderTypesTest, TableAndLookups) {
  EXPECT_STREQ(FolderTypes[0].name, "Folder");
  EXPECT_STREQ(FolderTypes[4].name, "CD(-ROM)/DVD");
  EXPECT_STREQ(FolderTypes[15].name, "ZUV-Logo");
  // Image numbers in the order of the positions, which count from 1. The two lookups undo each
  // other: position 4 gives image 3, and image 3 gives position 4. The array needs one number for
  // each of the kFolderTypeCount positions, or the loop reads past its end.
  const int images[] = {10, 16, 1, 3, 4, 8, 17, 7, 12, 13, 18, 14, 6, 11, 5, 19};
  for (int pos = 1; pos <= kFolderTypeCount; ++pos) {
    EXPECT_EQ(FolderTypeImage(pos), images[pos - 1]) << pos;
    EXPECT_EQ(FolderTypePosition(images[pos - 1]), pos);
  }
  // A position outside the table gives -1, while an image without a kind gives 0, which is no
  // valid position.
  EXPECT_EQ(FolderTypeImage(0), -1);
  EXPECT_EQ(FolderTypeImage(17), -1);
  EXPECT_EQ(FolderTypePosition(2), 0);  // 2, 9 and 15 belong to no kind
}

class DirectoryListerTest : public ::testing::Test {
 protected:
  // WriteFile also makes the folders on the way, so a relative path such as "real/file.txt" needs
  // no mkdir first.
  void touch(const QString& rel) { zuvtest::WriteFile(dir.filePath(rel), "x"); }
  QTemporaryDir dir;
};

TEST_F(DirectoryListerTest, SortedCaseInsensitiveWithHiddenFiles) {
  for (const char* f : {"b.txt", "A.txt", "a.txt", ".hidden", "C.mp3"}) touch(f);
  for (const char* d : {"zeta", "Alpha", "beta", ".cache"}) QDir(dir.path()).mkdir(d);
  QStringList subdirs, files;
  ASSERT_TRUE(ListDirectory(dir.path(), FilePattern(), subdirs, files));
  EXPECT_EQ(subdirs, QStringList({".cache", "Alpha", "beta", "zeta"}));
  // Equal names without regard to case fall back to the exact text.
  EXPECT_EQ(files, QStringList({".hidden", "A.txt", "a.txt", "b.txt", "C.mp3"}));

  // The lists still hold the names from the first call. Finding only C.mp3 shows that a call
  // replaces their contents and does not append to them.
  ASSERT_TRUE(ListDirectory(dir.path(), *FilePattern::parse("*.MP3"), subdirs, files));
  EXPECT_EQ(files, QStringList({"C.mp3"}));
  EXPECT_EQ(subdirs.size(), 4);  // the pattern never hides directories
}

TEST_F(DirectoryListerTest, LinksPipesAndUnreadable) {
  // The targets lie beside "sub", not in it, so "sub" holds only links and a pipe and its listing
  // must come out empty.
  touch("real/file.txt");
  QDir(dir.path()).mkdir("sub");
  ASSERT_TRUE(QFile::link(dir.filePath("real"), dir.filePath("sub/linkdir")));
  ASSERT_TRUE(QFile::link(dir.filePath("real/file.txt"), dir.filePath("sub/linkfile.txt")));
  ASSERT_TRUE(QFile::link(dir.filePath("missing"), dir.filePath("sub/broken.txt")));
  ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("sub/pipe")).constData(), 0600), 0);
  QStringList subdirs, files;
  // A broken link or a pipe is passed over; it does not make the whole listing fail.
  ASSERT_TRUE(ListDirectory(dir.filePath("sub"), FilePattern(), subdirs, files));
  // Links are not followed, to a directory (it could lead back up the tree)
  // nor to a file (it could lead off the medium).
  EXPECT_TRUE(subdirs.isEmpty());
  EXPECT_TRUE(files.isEmpty());

  // Only a directory that cannot be read gives false, and the reason is then put into the optional
  // text.
  QString why;
  EXPECT_FALSE(ListDirectory(dir.filePath("nothere"), FilePattern(), subdirs, files, &why));
  EXPECT_FALSE(why.isEmpty());
}

// A lone byte e9 is not valid UTF-8 but is é in Windows-1252, while c3 a9 is é in UTF-8. Both
// kinds of name must come out as the same letter, and the order follows the text without regard to
// case.
TEST_F(DirectoryListerTest, NamesThatAreNotUtf8KeepTheirBytes) {
  const QByteArray base = QFile::encodeName(dir.path());
  for (const QByteArray& n : {QByteArray("b\xe9.mp3"), QByteArray("a\xc3\xa9.mp3"), QByteArray("C.mp3")}) {

    // The files are made with system calls because QFile takes its name as text and would encode é
    // as two bytes.
    const int fd = ::open((base + '/' + n).constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  ASSERT_EQ(::mkdir((base + "/Caf\xe9").constData(), 0755), 0);
  QList<DirectoryName> subdirs, files;
  ASSERT_TRUE(ListDirectory(base, *FilePattern::parse("*.mp3"), subdirs, files));
  ASSERT_EQ(files.size(), 3);
  // Windows-1252 bytes read as such; the bytes still open the file.
  EXPECT_EQ(files[0].text, QString::fromUtf8("aé.mp3"));
  EXPECT_EQ(files[1].text, QString::fromUtf8("bé.mp3"));
  EXPECT_EQ(files[1].native, QByteArray("b\xe9.mp3"));
  EXPECT_EQ(files[2].text, "C.mp3");
  ASSERT_EQ(subdirs.size(), 1);
  EXPECT_EQ(subdirs[0].text, QString::fromUtf8("Café"));
  EXPECT_EQ(subdirs[0].native, QByteArray("Caf\xe9"));
  struct stat st;
  // Encoding the text again would give c3 a9 and so the name of a different file. Only the native
  // bytes lead back to this one.
  EXPECT_EQ(::stat((base + '/' + files[1].native).constData(), &st), 0);
}

TEST(DirectoryListerDevices, OtherFileSystemsAreLeftOut) {
  // "/" holds mount points of other file systems (/proc at least).
  QStringList all, same, files;
  ASSERT_TRUE(ListDirectory("/", FilePattern(), all, files));
  const quint64 root = DeviceOfNative("/");
  ASSERT_NE(root, 0u);
  // With a device number given, subdirectories on another device are left out of the result.
  ASSERT_TRUE(ListDirectory("/", FilePattern(), same, files, nullptr, root));
  int others = 0;
  for (const QString& d : all) {
    const bool onRoot = DeviceOfNative(QFile::encodeName("/" + d)) == root;
    others += onRoot ? 0 : 1;
    EXPECT_EQ(same.contains(d), onRoot) << d.toStdString();
  }
  // Without at least one foreign mount point the loop above would pass with nothing filtered.
  EXPECT_GT(others, 0);
}
