/*
 * Follows a catalog line to a file that can be opened: cutting name and path from the line and
 * joining them, looking whether the file is there, moving an old path onto another drive, and
 * telling whether opening it may start a program. Catalogs can hold Windows paths while this
 * system uses "/". Joining therefore keeps their backslashes, the look on disk turns them down,
 * and replaceme makes local paths of them.
 */
#include "opening/catalogedfiles.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace zuv;
using namespace zuvtest;

TEST(CatalogedFileTest, FieldsAndTheJoinedPath) {
  struct Case {
    const char* what;
    QByteArray line;
    const char* name;
    const char* path;
    const char* full;
  };
  // The other fields stay fixed, so the cases differ only in name and path. DISC1 and Holiday come
  // back as the medium's ID and description.
  auto entry = [](const char* name, const char* path) {
    return MakeEntry(QStringLiteral("00000001"), {QString::fromUtf8(name), "12", QString::fromUtf8(path), "DISC1", "0",
                                                  "Holiday"});
  };
  // No second separator is added to a path that already ends with one. The short lines at the end
  // must give empty fields rather than be read past their end. The literal is split after \x01
  // because the "a" that follows would be taken as another hex digit.
  const Case cases[] = {
      {"a path of this system", entry("a.mp3", "/media/u/DISC1/Music"), "a.mp3", "/media/u/DISC1/Music",
       "/media/u/DISC1/Music/a.mp3"},
      {"a path that ends with its separator", entry("a.mp3", "/"), "a.mp3", "/", "/a.mp3"},
      {"a Windows path", entry("a.mp3", "d:\\Music"), "a.mp3", "d:\\Music", "d:\\Music\\a.mp3"},
      {"a Windows root", entry("a.mp3", "d:\\"), "a.mp3", "d:\\", "d:\\a.mp3"},
      {"blanks around name and path go", entry("  a.mp3 ", " /x "), "a.mp3", "/x", "/x/a.mp3"},
      {"a blank name: nothing to open", entry("   ", "/x"), "", "/x", ""},
      {"a blank path: nothing to open", entry("a.mp3", ""), "a.mp3", "", ""},
      {"missing fields", QByteArray("00000001\x01" "a.mp3"), "a.mp3", "", ""},
      {"no fields at all", QByteArray("00000001"), "", "", ""},
      {"shorter than an ID", QByteArray("0001"), "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CatalogedFile f = CatalogedFileOf(c.line);
    EXPECT_EQ(f.name, QString::fromUtf8(c.name));
    EXPECT_EQ(f.path, QString::fromUtf8(c.path));
    EXPECT_EQ(f.fullPath, QString::fromUtf8(c.full));
  }
  const CatalogedFile f = CatalogedFileOf(entry("a.mp3", "/x"));
  EXPECT_EQ(f.mediumId, "DISC1");
  EXPECT_EQ(f.mediumDescription, "Holiday");
}

TEST(CatalogedFileTest, WindowsPathsAreNeverLookedUpHere) {
  QTemporaryDir dir;
  // A file in the current folder named like the Windows path must not count.
  const QString old = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  // Colon and backslash are ordinary characters here, so this makes a single file with that whole
  // name. A plain look from the current folder would find it, which is just what must not happen.
  WriteFile(dir.filePath(QStringLiteral("d:\\Music\\a.mp3")), "x");
  EXPECT_FALSE(CatalogedFileExists(QStringLiteral("d:\\Music\\a.mp3")));
  EXPECT_TRUE(CatalogedFileExists(dir.filePath(QStringLiteral("d:\\Music\\a.mp3"))));
  EXPECT_FALSE(CatalogedFileExists(dir.path()));  // a folder is no file
  EXPECT_FALSE(CatalogedFileExists(QString()));
  // The current folder belongs to the whole process. It is put back for the tests that follow, and
  // before the temporary folder is removed.
  QDir::setCurrent(old);
}

TEST(CatalogedFileTest, replacemeKeepsWhatLiesBelowTheMedium) {
  struct Case {
    const char* old;
    const char* drive;
    const char* medium;
    const char* expected;
  };
  // Mounts under /media can have a level for the user. This path uses the real login name and is
  // passed without a medium name, so three levels have to go: media, user and disc.
  const QByteArray user = qgetenv("USER");
  const QString mine = QStringLiteral("/media/%1/DISC1/Music/a.mp3").arg(QString::fromLocal8Bit(user));
  // How much goes depends on the place: /mnt/cd loses two levels, /run/media/bob/Photos four, and
  // a path under no mount place, such as /home/u/Music, is kept whole below the new drive. A
  // folder named like the medium goes only once. Server and share names stay as folders.
  const Case cases[] = {
      // Catalogs made on Windows: the drive part goes, "\" becomes "/".
      {"E:\\music\\a.mp3", "/media/u/D", "", "/media/u/D/music/a.mp3"},
      {"E:\\a.mp3", "/media/u/D", "", "/media/u/D/a.mp3"},
      {"\\\\server\\share\\x\\a.mp3", "/media/u/D", "", "/media/u/D/server/share/x/a.mp3"},
      {"d:\\Music\\Live\\b", "/mnt/cd/", "", "/mnt/cd/Music/Live/b"},
      {"d:\\Music\\a.mp3", "/", "", "/Music/a.mp3"},
      // Paths of this system: the old mount point goes.
      {"/media/u/DISC1/Music/a.mp3", "/media/u/DISC2", "DISC1", "/media/u/DISC2/Music/a.mp3"},
      {"/media/u/DISC1/DISC1/a.mp3", "/mnt/x", "DISC1", "/mnt/x/DISC1/a.mp3"},
      {"/run/media/bob/Photos/2004/p.jpg", "/mnt/y", "", "/mnt/y/2004/p.jpg"},
      {"/mnt/cd/a.mp3", "/media/u/D", "", "/media/u/D/a.mp3"},
      {"/media/DISC1/a.mp3", "/media/u/D", "", "/media/u/D/a.mp3"},
      {"/home/u/Music/a.mp3", "/media/u/D", "", "/media/u/D/home/u/Music/a.mp3"},
      {"/a.mp3", "/media/u/D", "", "/media/u/D/a.mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old);
    EXPECT_EQ(replaceme(QString::fromUtf8(c.old), QString::fromUtf8(c.drive), QString::fromUtf8(c.medium)),
              QString::fromUtf8(c.expected));
  }
  // Without USER the path would have an empty level and say nothing about login names.
  if (!user.isEmpty()) {
    EXPECT_EQ(replaceme(mine, QStringLiteral("/mnt/z")), QStringLiteral("/mnt/z/Music/a.mp3"));
  }
}

TEST(CatalogedFileTest, ProgramsAndScriptsAreTold) {
  QTemporaryDir dir;
  auto make = [&](const char* name, const QByteArray& bytes, bool exec) {
    const QString p = dir.filePath(QString::fromUtf8(name));
    WriteFile(p, bytes);
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
    if (exec) perms |= QFile::ExeOwner;
    // The permissions are set outright, so the result does not hang on the umask.
    QFile::setPermissions(p, perms);
    return p;
  };
  // Lengths are given because the data holds NUL bytes, and "ELF" is a literal of its own because
  // its E would be read as part of the hex escape.
  QByteArray elf("\x7f" "ELF\x02\x01\x01", 7);
  elf.append(QByteArray(9, '\0')).append(QByteArray("\x02\x00\x3e\x00", 4)).append(QByteArray(200, '\0'));
  struct Case {
    const char* what;
    QString path;
    bool expected;
  };
  // Content, name and execute bit can each be enough alone: the script "run" has only its first
  // line, "install.sh" only its name, "notes" only the bit. The bit does not count for a.mp3, as
  // discs may be mounted with every file executable.
  const Case cases[] = {
      {"a program", make("tool", elf, true), true},
      {"a script with its first line", make("run", "#!/bin/sh\necho hi\n", false), true},
      {"a shell script by name", make("install.sh", "echo hi\n", false), true},
      {"a launcher", make("x.desktop", "[Desktop Entry]\nType=Application\nExec=xterm\n", false), true},
      {"a Windows program", make("setup.exe", QByteArray("MZ") + QByteArray(300, '\0'), false), true},
      {"a text that may be executed", make("notes", "hello\n", true), true},
      {"a plain text", make("notes.txt", "hello\n", false), false},
      {"music with an execute bit (a CD's files)", make("a.mp3", QByteArray(400, '\0'), true), false},
      {"a picture", make("p.jpg", "\xff\xd8\xff\xe0", false), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString kind;
    EXPECT_EQ(MayStartProgram(c.path, &kind), c.expected) << kind.toStdString();
  }
  EXPECT_FALSE(MayStartProgram(dir.filePath(QStringLiteral("missing"))));
  EXPECT_FALSE(MayStartProgram(dir.path()));
}
