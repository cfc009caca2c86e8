// Every writer that replaces a whole file, against the failures a real disk
// gives: a full disk while writing, a read-only file system when the scratch
// file is made, a rename across file systems, a failing flush or close. The
// old file must keep its bytes, no scratch file may stay behind, and the
// caller must say what went wrong.
#include "catalog/catalogheader.h"
#include "catalog/catalogrewriter.h"
#include "catalog/foldersection.h"
#include "catalog/duplicates.h"
#include "files/atomicfile.h"
#include "files/atomicfilewriter.h"
#include "files/leftovercopies.h"
#include "files/filefaults.h"
#include "program/core.h"
#include "layouts/columnlayouts.h"
#include "program/keystore.h"
#include "settings/settings.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <ctime>
#include <unistd.h>

using namespace zuv;
using namespace zuvtest;

namespace {

struct Fault {
  const char* name;
  FileStep step;
  int err;
  const char* cause;  // what the report must say
};

const Fault kFaults[] = {
    {"ENOSPC on write", FileStep::Write, ENOSPC, "No space left on device"},
    {"EROFS on create", FileStep::Create, EROFS, "Read-only file system"},
    {"EXDEV on rename", FileStep::Rename, EXDEV, "Invalid cross-device link"},
    {"EIO on flush", FileStep::Flush, EIO, "Input/output error"},
    {"EIO on close", FileStep::Close, EIO, "Input/output error"},
};

// One caller of the writers: prepares its files, then writes; the result is
// whether it succeeded and what it reported (returned error text or told
// messages).
struct Caller {
  const char* name;
  // Fills the folder; returns the file whose old bytes must survive.
  std::function<QString(CoreFixture&)> prepare;
  std::function<bool(CoreFixture&, const QString& target, QString* report)> write;
  // Steps this caller never takes (e.g. a rename-only primitive creates nothing).
  QList<FileStep> skips;
};

const QByteArray kOldCatalog = MakeCatalog({{"A\\", "a", "1", "00000001"}},
                                           {MakeEntry("00000001", {"a.mp3", "1", "/m", "D"}),
                                            MakeEntry("00000001", {"b.mp3", "2", "/m", "D"})});

QString Told(const CoreFixture& fx) {
  QString all;
  for (const auto& m : fx.prompter.told) all += m.text + "\n";
  return all;
}

std::vector<Caller> Callers() {
  std::vector<Caller> c;
  c.push_back({"WriteFileAtomically",
               [](CoreFixture& fx) { return fx.write("plain.txt", "old contents\n"); },
               [](CoreFixture&, const QString& t, QString* r) { return WriteFileAtomically(t, "new contents\n", r); },
               {}});
  c.push_back({"AtomicFileWriter (streamed, search copies)",
               [](CoreFixture& fx) { return fx.write("sresult.tmp", "old contents\n"); },
               [](CoreFixture&, const QString& t, QString* r) {
                 AtomicFileWriter w(t, /*durable=*/true);
                 if (!w.open(r)) return false;
                 w.write("new ");
                 w.write(QByteArray(2 << 20, 'x'));  // past its buffer: straight to the file
                 w.write("contents\n");
                 return w.commit(r);
               },
               {}});
  c.push_back({"CopyFileAtomically (save)",
               [](CoreFixture& fx) {
                 fx.write("Document 1.tmp", kOldCatalog + MakeEntry("00000001", {"c.mp3"}) + "\r\n");
                 return fx.write("saved.zuv", kOldCatalog);
               },
               [](CoreFixture& fx, const QString& t, QString* r) {
                 return CopyFileAtomically(fx.path("Document 1.tmp"), t, r);
               },
               {}});
  c.push_back({"CatalogRewriter",
               [](CoreFixture& fx) { return fx.write("Document 1.tmp", kOldCatalog); },
               [](CoreFixture& fx, const QString& t, QString* r) {
                 CatalogRewriter w(*fx.core, t);
                 if (!w.begin(r)) return false;
                 w.writeFolder(TocEntry{"B\\", "b", 2, "00000002"});
                 w.endFolders();
                 w.writeEntryLine(MakeEntry("00000002", {"x.mp3"}));
                 return w.commit(r);
               },
               {}});
  c.push_back({"RemoveEntryLine (duplicate check)",
               [](CoreFixture& fx) { return fx.write("Document 1.tmp", kOldCatalog); },
               [](CoreFixture& fx, const QString& t, QString* r) {
                 const qsizetype at = kOldCatalog.indexOf(MakeEntry("00000001", {"a.mp3", "1", "/m", "D"}));
                 return RemoveEntryLine(*fx.core, t, at, MakeEntry("00000001", {"a.mp3", "1", "/m", "D"}), r);
               },
               {}});
  c.push_back({"zuv.ini (WriteIni)",
               [](CoreFixture& fx) {
                 EXPECT_TRUE(fx.core->WriteIni("SOMEKEY", IniValue(QStringLiteral("old"))));
                 return fx.path("zuv.ini");
               },
               [](CoreFixture& fx, const QString&, QString* r) {
                 return fx.core->WriteIni("SOMEKEY", IniValue(QStringLiteral("new")), r);
               },
               {}});
  c.push_back({"registry.ini (key store)",
               [](CoreFixture& fx) {
                 KeyStore store(fx.path("registry.ini"));
                 EXPECT_TRUE(store.RegWriteValue("HKEY_CURRENT_USER", "Software\\Quarnel\\ZUV", "V", "old"));
                 return fx.path("registry.ini");
               },
               [](CoreFixture&, const QString& t, QString* r) {
                 KeyStore store(t);
                 return store.RegWriteValue("HKEY_CURRENT_USER", "Software\\Quarnel\\ZUV", "V", "new", r);
               },
               {}});
  c.push_back({"column layout (saved by name)",
               [](CoreFixture& fx) {
                 EnsureConfigFolders(*fx.core);
                 const QString p = LayoutFilePath(*fx.core, "Mine");
                 WriteFile(p, SavedLayoutFileBytes(DefaultLayout()));
                 return p;
               },
               [](CoreFixture& fx, const QString&, QString* r) {
                 fx.prompter.yesNoAnswers = {true};  // replace the existing one
                 const bool ok = SaveColumnLayoutFile(*fx.core, "Mine", AudioShortLayout());
                 *r = Told(fx);
                 return ok;
               },
               {}});
  return c;
}

QStringList Leftovers(const QString& folder) {
  return QDir(folder).entryList({"*.zuvcopy-*", "tempfile.tmp", "tempfil2.tmp"}, QDir::Files | QDir::Hidden);
}

class AtomicWriters : public ::testing::Test {
 protected:
  void TearDown() override { SetFileFaultHook(nullptr); }
};

}  // namespace

TEST_F(AtomicWriters, EveryCallerKeepsTheOldFileAndReportsTheCause) {
  for (const Caller& caller : Callers()) {
    // Without a fault the write goes through (the table tests the right thing).
    {
      CoreFixture fx;
      const QString target = caller.prepare(fx);
      const QByteArray old = ReadFile(target);
      QString report;
      EXPECT_TRUE(caller.write(fx, target, &report)) << caller.name << ": " << report.toStdString();
      EXPECT_NE(ReadFile(target), old) << caller.name;
    }
    for (const Fault& fault : kFaults) {
      if (caller.skips.contains(fault.step)) continue;
      SCOPED_TRACE(std::string(caller.name) + ", " + fault.name);
      CoreFixture fx;
      const QString target = caller.prepare(fx);
      const QByteArray old = ReadFile(target);
      const QStringList before = Leftovers(fx.dir.path());
      int asked = 0;
      SetFileFaultHook([&](FileStep step, const QString&) {
        if (step != fault.step) return 0;
        ++asked;
        return fault.err;
      });
      QString report;
      const bool ok = caller.write(fx, target, &report);
      SetFileFaultHook(nullptr);
      EXPECT_GT(asked, 0);
      EXPECT_FALSE(ok);
      EXPECT_EQ(ReadFile(target), old);
      EXPECT_TRUE(report.contains(QString::fromLatin1(fault.cause))) << report.toStdString();
      QStringList after = Leftovers(fx.dir.path());
      // The named staging file of the primitives is the caller's to remove
      // only when it was used up; nothing new may appear.
      for (const QString& b : before) after.removeAll(b);
      EXPECT_TRUE(after.isEmpty()) << after.join(", ").toStdString();
    }
  }
}

TEST_F(AtomicWriters, FullDiskSaysWhatTheFileNeeds) {
  CoreFixture fx;
  fx.write("Document 1.tmp", QByteArray(300 * 1024, 'x'));
  const QString target = fx.write("c.zuv", "old");
  SetFileFaultHook([](FileStep step, const QString&) { return step == FileStep::Write ? ENOSPC : 0; });
  QString why;
  EXPECT_FALSE(CopyFileAtomically(fx.path("Document 1.tmp"), target, &why));
  EXPECT_TRUE(why.startsWith("No space left on device: the file needs 300.0 KB, ")) << why.toStdString();
  EXPECT_TRUE(why.endsWith(" are free")) << why.toStdString();
}


// A writer that streams (it does not know the size beforehand) still names
// what the whole file needs: the old file's size is the measure of a rewrite,
// and a fault after the last byte knows it exactly. Never "0 bytes".
TEST_F(AtomicWriters, FullDiskNamesWhatTheWholeStreamedWriteNeeds) {
  struct Case {
    const char* name;
    FileStep step;
    const char* qualifier;
    qint64 needed;
  };
  const qint64 entriesBytes = 300 * 1024;
  for (const Case& c : {Case{"on the first write", FileStep::Write, "about", 0},
                        Case{"on the flush", FileStep::Flush, "", 0}}) {
    SCOPED_TRACE(c.name);
    CoreFixture fx;
    QByteArray catalog = kOldCatalog;
    for (int i = 0; catalog.size() < entriesBytes; ++i)
      catalog += MakeEntry("00000001", {QStringLiteral("song %1.mp3").arg(i), "1", "/m", "D"}) + "\r\n";
    const QString target = fx.write("c.zuv", catalog);
    SetFileFaultHook([&](FileStep step, const QString&) { return step == c.step ? ENOSPC : 0; });
    CatalogRewriter w(*fx.core, target);
    QString why;
    bool ok = w.begin(&why);
    if (ok) {
      QFile in(target);
      ASSERT_TRUE(in.open(QIODevice::ReadOnly));
      w.writeRaw(in.readAll().mid(6));
      ok = w.commit(&why);
    }
    SetFileFaultHook(nullptr);
    EXPECT_FALSE(ok);
    const DiskFull d = ReadDiskFull(why);
    ASSERT_TRUE(d.found) << why.toStdString();
    EXPECT_EQ(d.qualifier, QString::fromLatin1(c.qualifier)) << why.toStdString();
    EXPECT_GE(d.needed, catalog.size() - 1024) << why.toStdString();
    EXPECT_LE(d.needed, catalog.size() + 1024) << why.toStdString();
    EXPECT_GT(d.free, 0) << why.toStdString();
    EXPECT_EQ(ReadFile(target), catalog);
  }
}

// On a disk that really runs full, what is free is what the write could
// have had: the space its own unfinished copy took is counted as free.
TEST_F(AtomicWriters, AReallyFullDiskNamesTheSpaceTheWriteHad) {
  CoreFixture fx;
  const QString disk = fx.path("disk");
  QDir().mkpath(disk);
  if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a small file system here";
  struct Unmount {
    QString where;
    ~Unmount() { ::umount2(QFile::encodeName(where).constData(), MNT_DETACH); }
  } unmount{disk};
  const QByteArray old(600 * 1024, 'o');
  const QString target = disk + "/c.zuv";
  WriteFile(target, old);
  const QString source = fx.write("new.zuv", QByteArray(700 * 1024, 'n'));
  struct statvfs before {};
  ASSERT_EQ(::statvfs(QFile::encodeName(disk).constData(), &before), 0);
  const qint64 freeBefore = qint64(before.f_bavail) * qint64(before.f_frsize);

  QString why;
  EXPECT_FALSE(CopyFileAtomically(source, target, &why));
  DiskFull d = ReadDiskFull(why);
  ASSERT_TRUE(d.found) << why.toStdString();
  EXPECT_EQ(d.needed, 700 * 1024) << why.toStdString();
  EXPECT_GE(d.free, freeBefore - 8192) << why.toStdString();
  EXPECT_LE(d.free, freeBefore + 8192) << why.toStdString();

  // The same through the streaming writer.
  AtomicFileWriter w(target);
  ASSERT_TRUE(w.open(&why));
  w.write(QByteArray(700 * 1024, 's'));
  EXPECT_FALSE(w.commit(&why));
  d = ReadDiskFull(why);
  ASSERT_TRUE(d.found) << why.toStdString();
  EXPECT_GE(d.needed, 600 * 1024) << why.toStdString();
  EXPECT_GE(d.free, freeBefore - 8192) << why.toStdString();
  EXPECT_EQ(ReadFile(target), old);
  EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList{"c.zuv"});
}

TEST_F(AtomicWriters, SavingThroughASymbolicLinkWritesItsTarget) {
  CoreFixture fx;
  QDir().mkpath(fx.path("real"));
  const QString real = fx.write("real/c.zuv", kOldCatalog);
  const QString link = fx.path("link.zuv");
  ASSERT_EQ(::symlink("real/c.zuv", QFile::encodeName(link).constData()), 0);
  // A link to a link, as well.
  const QString link2 = fx.path("link2.zuv");
  ASSERT_EQ(::symlink(QFile::encodeName(link).constData(), QFile::encodeName(link2).constData()), 0);
  fx.write("Document 1.tmp", NewCatalogBytes());
  ASSERT_TRUE(CopyFileAtomically(fx.path("Document 1.tmp"), link2));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_TRUE(QFileInfo(link2).isSymLink());
  EXPECT_EQ(ReadFile(real), NewCatalogBytes());
  EXPECT_TRUE(Leftovers(fx.path("real")).isEmpty());
  // The rewriter and the plain writer keep links too.
  ASSERT_TRUE(WriteFileAtomically(link, kOldCatalog));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(ReadFile(real), kOldCatalog);
  CatalogRewriter w(*fx.core, link2);
  ASSERT_TRUE(w.begin());
  w.endFolders();
  ASSERT_TRUE(w.commit());
  EXPECT_TRUE(QFileInfo(link2).isSymLink());
  EXPECT_EQ(ReadFile(real), NewCatalogBytes());
  // A dangling link gets its file made where it points.
  const QString dangling = fx.path("dangling.zuv");
  ASSERT_EQ(::symlink("real/new.zuv", QFile::encodeName(dangling).constData()), 0);
  ASSERT_TRUE(WriteFileAtomically(dangling, "x"));
  EXPECT_TRUE(QFileInfo(dangling).isSymLink());
  EXPECT_EQ(ReadFile(fx.path("real/new.zuv")), "x");
}

TEST_F(AtomicWriters, CopiesNeverGetWiderPermissionsThanTheCatalog) {
  CoreFixture fx;
  const mode_t mask = ::umask(022);
  struct Case {
    mode_t catalog;
    mode_t copy;  // a new file made from it
  } cases[] = {{0600, 0600}, {0640, 0640}, {0644, 0644}, {0400, 0600}, {0444, 0644}, {0660, 0660}};
  for (const Case& c : cases) {
    const QString src = fx.write("cat.zuv", kOldCatalog);
    ASSERT_EQ(::chmod(QFile::encodeName(src).constData(), c.catalog), 0);
    const QString work = fx.path("Document 1.tmp");
    QFile::remove(work);
    ASSERT_TRUE(CopyFileAtomically(src, work, nullptr, false));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(work).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.copy) << std::oct << c.catalog;
    // A save over an existing catalog keeps the catalog's own permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(src).constData(), 0600), 0);
    ASSERT_TRUE(CopyFileAtomically(work, src));
    ASSERT_EQ(::stat(QFile::encodeName(src).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
    ::chmod(QFile::encodeName(src).constData(), 0600);
  }
  // The rewriter's scratch file and result keep a private working file private.
  const QString work = fx.write("Document 2.tmp", kOldCatalog);
  ASSERT_EQ(::chmod(QFile::encodeName(work).constData(), 0600), 0);
  CatalogRewriter w(*fx.core, work);
  ASSERT_TRUE(w.begin());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(w.scratchPath()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
  w.endFolders();
  ASSERT_TRUE(w.commit());
  ASSERT_EQ(::stat(QFile::encodeName(work).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
  ::umask(mask);
}

TEST_F(AtomicWriters, LeftoverCopiesAreRemoved) {
  CoreFixture fx;
  const QStringList left = {"c.zuv.zuvcopy-a1B2c3", "Document 1.tmp.zuvcopy-Zz9Yy8", "d.zuv.zuvcopy-qwerty"};
  for (const QString& n : left) fx.write(n, "partial");
  fx.write("c.zuv", "catalog");
  fx.write("notes.zuvcopy-x", "not ours");  // not a name of ours
  EXPECT_EQ(RemoveLeftoverCopies(fx.dir.path(), "c.zuv"), 1);
  EXPECT_FALSE(QFile::exists(fx.path(left[0])));
  EXPECT_TRUE(QFile::exists(fx.path(left[1])));
  EXPECT_EQ(RemoveLeftoverCopies(fx.dir.path()), 2);
  EXPECT_TRUE(QFile::exists(fx.path("c.zuv")));
  EXPECT_TRUE(QFile::exists(fx.path("notes.zuvcopy-x")));
}

// A scratch file is stale only when no writer holds it: every atomic writer
// locks its scratch file while it writes, and a named one must also have been
// left alone for a while (its writer lets go just before the rename).
TEST_F(AtomicWriters, OnlyScratchFilesNobodyHoldsAreStale) {
  CoreFixture fx;
  const auto backdate = [](const QString& p) {
    const struct timeval times[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    ::utimes(QFile::encodeName(p).constData(), times);
  };
  // A copy being written stays, also when it looks old.
  AtomicFile writing(fx.path("c.zuv"));
  ASSERT_TRUE(writing.open());
  backdate(writing.scratchPath());
  EXPECT_EQ(RemoveLeftoverCopies(fx.dir.path()), 0);
  EXPECT_TRUE(QFile::exists(writing.scratchPath()));
  AtomicFile staging(fx.path("quilcfg.ini"), fx.path("zuvini.tmp"));
  ASSERT_TRUE(staging.open());
  backdate(fx.path("zuvini.tmp"));
  EXPECT_FALSE(RemoveStaleScratchFile(fx.path("zuvini.tmp")));
  ASSERT_TRUE(writing.write("done") && writing.commit());
  ASSERT_TRUE(staging.write("A=1\r\n") && staging.commit());
  EXPECT_EQ(ReadFile(fx.path("c.zuv")), "done");
  EXPECT_EQ(ReadFile(fx.path("quilcfg.ini")), "A=1\r\n");

  // A named scratch file: a fresh one stays, an old one goes; a link to one
  // is never followed.
  const QString named = fx.write("qsetzuv.tmp", "left by a killed run");
  EXPECT_FALSE(RemoveStaleScratchFile(named));
  backdate(named);
  ASSERT_EQ(::symlink(QFile::encodeName(named).constData(), QFile::encodeName(fx.path("link.tmp")).constData()), 0);
  EXPECT_FALSE(RemoveStaleScratchFile(fx.path("link.tmp")));
  EXPECT_TRUE(QFile::exists(named));
  EXPECT_TRUE(RemoveStaleScratchFile(named));
  EXPECT_FALSE(QFile::exists(named));
  EXPECT_FALSE(RemoveStaleScratchFile(fx.path("missing.tmp")));
}
