// current.zui and selected.zui for a document window, the search window and
// no window; the bounded lock release.
#include "testsupport.h"

#include "extensions/context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// Readable failures: QString as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace zuv;
using zuvtest::CoreFixture;

// selected.zui holds the folder, a flag and then the entries. The flag is 1 here although two
// entries are selected, so it is not a count: it follows subView, and the search window gives 1 as
// well.
TEST(ExtensionContext, DocumentWindowWithACatalogCaption) {
  CoreFixture fx;
  fx.window.cfn = QStringLiteral("/tmp/prog/Document 1.tmp");
  fx.window.title = QStringLiteral("/home/me/Cat/media.ZUV");
  fx.window.folderId = QStringLiteral("00000007");
  fx.window.subView = true;
  fx.window.selected = {"00000007|a.mp3|1", "00000007|c.mp3|3"};
  // Set beforehand so that finding it empty afterwards proves that writing the context clears it.
  fx.core->DuplicateMode = QStringLiteral("keepall");
  ASSERT_TRUE(WriteExtensionContext(*fx.core, QStringLiteral("*USER-CALL*")));
  EXPECT_EQ(fx.read(QStringLiteral("current.zui")),
            QByteArray("*USER-CALL*\r\n/tmp/prog/Document 1.tmp\r\n/home/me/Cat/media.ZUV\r\n"));
  EXPECT_EQ(fx.read(QStringLiteral("selected.zui")),
            QByteArray("00000007\r\n1\r\n00000007|a.mp3|1\r\n00000007|c.mp3|3\r\n"));
  EXPECT_TRUE(fx.core->DuplicateMode.isEmpty());
}

// The caption must end in .zuv, in any case. The extension in the middle of a name or in a
// folder's name does not count, and the third line is then left empty rather than omitted.
TEST(ExtensionContext, CaptionLineOnlyForCatalogFiles) {
  struct Case {
    const char* caption;
    const char* line3;
  };
  const Case cases[] = {
      {"Document 3", ""},
      {"/data/cat.zuv", "/data/cat.zuv"},
      {"/data/cat.zuv.bak", ""},
      {"/data.zuv/Document 4", ""},
      {"C:\\Cat\\media.ZUV", "C:\\Cat\\media.ZUV"},
  };
  for (const Case& c : cases) {
    zuvtest::FakeWindow w;
    w.title = QString::fromUtf8(c.caption);
    w.cfn = QStringLiteral("/p/Document 3.tmp");
    // Builds the bytes directly from a window, so no fixture or file is needed.
    EXPECT_EQ(CurrentContextBytes(&w, QStringLiteral("ZUVLOAD")),
              QByteArray("ZUVLOAD\r\n/p/Document 3.tmp\r\n") + c.line3 + "\r\n")
        << c.caption;
  }
}

// File, caption and folder are all filled in, so any of them leaking into the output would show.
// The entries are still written, since a search result can be selected too.
TEST(ExtensionContext, SearchWindowNamesNoFileCaptionOrFolder) {
  CoreFixture fx;
  fx.window.search = true;
  fx.window.cfn = QStringLiteral("ignored");
  fx.window.title = QStringLiteral("/x/ignored.zuv");
  fx.window.folderId = QStringLiteral("00000001");
  fx.window.selected = {"00000001|hit.mp3|9"};
  ASSERT_TRUE(WriteExtensionContext(*fx.core, QStringLiteral("ZUVREFRESHS")));
  EXPECT_EQ(fx.read(QStringLiteral("current.zui")), QByteArray("ZUVREFRESHS\r\n\r\n\r\n"));
  EXPECT_EQ(fx.read(QStringLiteral("selected.zui")), QByteArray("\r\n1\r\n00000001|hit.mp3|9\r\n"));
}

TEST(ExtensionContext, EmptyListGivesTwoLinesAndNoFolderAnEmptyFirstLine) {
  CoreFixture fx;
  ASSERT_TRUE(WriteExtensionContext(*fx.core, QStringLiteral("ZUVNEW")));
  // The folder line stays although it is empty, which keeps the flag on the second line and the
  // entries from the third on.
  EXPECT_EQ(fx.read(QStringLiteral("selected.zui")), QByteArray("\r\n0\r\n"));
  // Both files are replaced, not appended to.
  fx.window.selected = {"x"};
  ASSERT_TRUE(WriteExtensionContext(*fx.core, QStringLiteral("ZUVNEW")));
  ASSERT_TRUE(WriteExtensionContext(*fx.core, QStringLiteral("ZUVNEW")));
  EXPECT_EQ(fx.read(QStringLiteral("selected.zui")), QByteArray("\r\n0\r\nx\r\n"));
}

TEST(ExtensionContext, NoChildWindow) {
  CoreFixture fx;
  // A null window is a valid answer of the source. Both files are still written with their fixed
  // lines, so a reader finds the same layout as with a window.
  fx.core->setActiveChildSource([] { return nullptr; });
  ASSERT_TRUE(WriteExtensionContext(*fx.core, QStringLiteral("ZUVSTART")));
  EXPECT_EQ(fx.read(QStringLiteral("current.zui")), QByteArray("ZUVSTART\r\n\r\n\r\n"));
  EXPECT_EQ(fx.read(QStringLiteral("selected.zui")), QByteArray("\r\n0\r\n"));
}

TEST(ExtensionContext, EntryLinesAreCopiedByteForByte) {
  CoreFixture fx;
  // A Windows-1252 line and a UTF-8 line stay exactly as the file has them.
  fx.window.selected = {"00000000|Caf\xe9.mp3|1", "00000000|Caf\xc3\xa9.mp3|1"};
  // The call name is a QString and is encoded as UTF-8 in current.zui, whereas the entry lines are
  // bytes and pass through without conversion.
  ASSERT_TRUE(WriteExtensionContext(*fx.core, QStringLiteral(u"R\u00e9ason")));
  EXPECT_EQ(fx.read(QStringLiteral("selected.zui")),
            QByteArray("\r\n0\r\n00000000|Caf\xe9.mp3|1\r\n00000000|Caf\xc3\xa9.mp3|1\r\n"));
  // The literal is split because the "a" of "ason" would otherwise be read as another digit of the
  // hex escape.
  EXPECT_TRUE(fx.read(QStringLiteral("current.zui")).startsWith("R\xc3\xa9" "ason\r\n"));
}

TEST(ExtensionContext, AFileThatCannotBeWrittenIsReportedByTheResult) {
  CoreFixture fx;
  // A directory with the file's name makes opening it for writing fail.
  QDir(fx.dir.path()).mkdir(QStringLiteral("current.zui"));
  fx.core->DuplicateMode = QStringLiteral("delall");
  EXPECT_FALSE(WriteExtensionContext(*fx.core, QStringLiteral("x")));
  EXPECT_TRUE(fx.core->DuplicateMode.isEmpty());
  // The failure of current.zui does not stop selected.zui from being written, and DuplicateMode is
  // cleared all the same. The user is not told either, so the caller has to act on the result.
  EXPECT_EQ(fx.read(QStringLiteral("selected.zui")), QByteArray("\r\n0\r\n"));
  EXPECT_TRUE(fx.prompter.told.isEmpty());
}

TEST(ExtensionLock, ReleaseRemovesTheLockOrSaysWhyNot) {
  CoreFixture fx;
  const QString plugins = fx.path(QStringLiteral("PLUGINS"));
  // No folder, no lock: nothing to do.
  EXPECT_TRUE(ReleaseExtensionLock(plugins));
  QDir().mkpath(plugins);
  EXPECT_TRUE(ReleaseExtensionLock(plugins));
  zuvtest::WriteFile(ExtensionLockPath(plugins), "");
  EXPECT_TRUE(ReleaseExtensionLock(plugins));
  EXPECT_FALSE(QFile::exists(ExtensionLockPath(plugins)));
  // A lock that cannot be deleted: the retries end, quickly (a bounded
  // number of short pauses), with a reason.
  QDir().mkpath(ExtensionLockPath(plugins) + QStringLiteral("/inside"));
  int pauses = 0;
  QString error;
  // The callback takes the place of the real pause, so the test counts the waits without spending
  // the time.
  EXPECT_FALSE(ReleaseExtensionLock(plugins, &error, kLockReleaseAttempts, [&] { ++pauses; }));
  // Pauses lie between attempts and none follows the last one, hence one fewer than the attempts.
  EXPECT_EQ(pauses, kLockReleaseAttempts - 1);
  EXPECT_LE(pauses * kLockRetryPauseMs, 1000);
  EXPECT_FALSE(error.isEmpty());
  // A lock that another program lets go of during the pauses is released.
  pauses = 0;
  error.clear();
  // The third pause removes the lock, so the fourth attempt succeeds and no further pause is made.
  EXPECT_TRUE(ReleaseExtensionLock(plugins, &error, kLockReleaseAttempts, [&] {
    if (++pauses == 3) QDir(ExtensionLockPath(plugins)).removeRecursively();
  }));
  EXPECT_EQ(pauses, 3);
  EXPECT_FALSE(QFileInfo::exists(ExtensionLockPath(plugins)));
}
