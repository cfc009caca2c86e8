/*
 * Checks the bookkeeping around open catalogs: which window holds which numbered slot, whether a
 * file is already open in one of them, and whether a path may be opened at all. Windows enter a
 * table by slot, and a path is matched against their captions, so the answer to an open request
 * depends on the table's state as well as on the path. The later tests need no table and cover the
 * version byte, the recent files list and the column layout names. Tests that depend on real files
 * write them through a fixture, while the others pass plain path strings without creating
 * anything.
 */
#include "session/documenttable.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace zuv;

namespace {

// The least a window must be to sit in the table. The caption is the only answer that differs
// between instances, so it is what findOpen has to match a path against.
struct Captioned : ActiveWindow {
  explicit Captioned(QString c) : title(std::move(c)) {}
  bool isSearchWindow() const override { return false; }
  QString workingFile() const override { return QString(); }
  bool changed() const override { return false; }
  void setChanged(bool) override {}
  QString caption() const override { return title; }
  QString title;
};

}  // namespace

// Slots count from 1. With 1 to 3 taken the lowest free one is 4, and releasing 2 brings the
// answer back to 2 rather than going on from the highest slot used.
TEST(DocumentTableSlots, LowestFreeSlotIsReusedAfterRelease) {
  DocumentTable t;
  Captioned a(QStringLiteral("a")), b(QStringLiteral("b")), c(QStringLiteral("c"));
  EXPECT_EQ(t.LowestFreeSlot(), 1);
  ASSERT_TRUE(t.take(1, &a));
  ASSERT_TRUE(t.take(2, &b));
  ASSERT_TRUE(t.take(3, &c));
  EXPECT_EQ(t.LowestFreeSlot(), 4);
  t.release(2);
  EXPECT_EQ(t.LowestFreeSlot(), 2);
  EXPECT_FALSE(t.used(2));
  EXPECT_EQ(t.window(2), nullptr);
  EXPECT_EQ(t.usedCount(), 2);
  // The other slots keep their windows, in slot order.
  const auto ws = t.usedWindows();
  ASSERT_EQ(ws.size(), 2u);
  EXPECT_EQ(ws[0], &a);
  // The list is packed: index 1 holds the window of slot 3, so an index into it is not a slot
  // number.
  EXPECT_EQ(ws[1], &c);
}

// Valid slots are 1 to kSlots. Outside that range take refuses with false and release does
// nothing, so callers may release a window that never had a slot.
TEST(DocumentTableSlots, SlotNumbersOutsideTheTableFreeNothing) {
  DocumentTable t;
  Captioned a(QStringLiteral("a"));
  EXPECT_FALSE(t.take(0, &a));
  EXPECT_FALSE(t.take(DocumentTable::kSlots + 1, &a));
  ASSERT_TRUE(t.take(1, &a));
  t.release(0);  // a dropped catalog's window has no slot
  t.release(-5);
  t.release(DocumentTable::kSlots + 1);
  EXPECT_TRUE(t.used(1));
  EXPECT_EQ(t.usedCount(), 1);
  t.release(1);
  t.release(1);  // twice: still one slot freed, the count does not go below 0
  EXPECT_EQ(t.usedCount(), 0);
}

// A full table answers 0, which cannot be mistaken for a slot because slots start at 1. One window
// fills every slot here, so take does not insist on a different window for each.
TEST(DocumentTableSlots, FullTableHasNoFreeSlotUntilOneIsReleased) {
  DocumentTable t;
  Captioned a(QStringLiteral("a"));
  for (int s = 1; s <= DocumentTable::kSlots; ++s) ASSERT_TRUE(t.take(s, &a));
  EXPECT_EQ(t.LowestFreeSlot(), 0);
  t.release(64000);
  EXPECT_EQ(t.LowestFreeSlot(), 64000);
  // The lower slot is released second on purpose: the answer must drop from 64000 to 31999. In the
  // other order the second release would leave the answer unchanged.
  t.release(31999);
  EXPECT_EQ(t.LowestFreeSlot(), 31999);
}

// findOpen returns the slot of the matching window, or 0 for none. Doubled slashes and "." parts
// are ignored, but letter case and a trailing blank count as part of the name.
TEST(DocumentTableSlots, AlreadyOpenComparesExactlyAndSkipsFreedSlots) {
  DocumentTable t;
  Captioned a(QStringLiteral("/data/cat.zuv")), b(QStringLiteral("Document 2"));
  t.take(1, &a);
  t.take(2, &b);
  EXPECT_EQ(t.findOpen(QStringLiteral("/data/cat.zuv")), 1);
  EXPECT_EQ(t.findOpen(QStringLiteral("/data//./cat.zuv")), 1);
  // Another case is another file on this system.
  EXPECT_EQ(t.findOpen(QStringLiteral("/DATA/CAT.ZUV")), 0);
  EXPECT_EQ(t.findOpen(QStringLiteral("/data/cat.zuv ")), 0);
  EXPECT_EQ(t.findOpen(QStringLiteral("/data/other.zuv")), 0);
  t.release(1);
  EXPECT_EQ(t.findOpen(QStringLiteral("/data/cat.zuv")), 0);
}

// Every spelling of one catalog file finds the window that has it open.
TEST(DocumentTableSlots, AlreadyOpenComparesFileIdentity) {
  zuvtest::CoreFixture fx;
  const QString catalog = fx.write(QStringLiteral("c.zuv"), zuvtest::MakeCatalog({}, {}));
  // Same bytes as c.zuv but a file of its own, so equal content must not count as the same file.
  // This needs a file system that tells upper from lower case; elsewhere it would write over
  // c.zuv.
  fx.write(QStringLiteral("C.ZUV"), zuvtest::MakeCatalog({}, {}));
  ASSERT_TRUE(QFile::link(catalog, fx.path(QStringLiteral("link.zuv"))));
  // A hard link has no target to resolve, so comparing resolved paths alone would miss it; the two
  // names share only the file itself.
  ASSERT_EQ(::link(QFile::encodeName(catalog).constData(),
                   QFile::encodeName(fx.path(QStringLiteral("hard.zuv"))).constData()), 0);
  // The folder has to exist, or the system could not resolve the "sub/.." spellings below.
  QDir().mkpath(fx.path(QStringLiteral("sub")));
  DocumentTable t;
  Captioned open(catalog);
  t.take(1, &open);
  const QString folder = fx.dir.path();
  struct Case {
    QString path;
    int slot;
  } cases[] = {
      {catalog, 1},
      {folder + QStringLiteral("/./c.zuv"), 1},
      {folder + QStringLiteral("//c.zuv"), 1},
      {folder + QStringLiteral("/sub/../c.zuv"), 1},
      {fx.path(QStringLiteral("link.zuv")), 1},
      {fx.path(QStringLiteral("hard.zuv")), 1},
      {fx.path(QStringLiteral("C.ZUV")), 0},
      {fx.path(QStringLiteral("missing.zuv")), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(t.findOpen(c.path), c.slot) << qPrintable(c.path);
  // Relative to the current folder as well.
  const QString before = QDir::currentPath();
  // The current folder belongs to the whole process, so it is put back at the end. The checks in
  // between use EXPECT, which carries on after a failure, so the restore is still reached.
  QDir::setCurrent(folder);
  EXPECT_EQ(t.findOpen(QStringLiteral("./c.zuv")), 1);
  EXPECT_EQ(t.findOpen(QStringLiteral("sub/../link.zuv")), 1);
  QDir::setCurrent(before);
}

// Each call to nextDocument uses up a number and sets NewDocumentName to match. The number is
// independent of slots: no window is taken here, yet the third call gives 3.
TEST(DocumentTableNaming, CounterNamesEveryWindowAndWorkingFile) {
  DocumentTable t;
  EXPECT_EQ(t.nextDocument(), 1);
  EXPECT_EQ(t.NewDocumentName, QStringLiteral("Document 1"));
  t.nextDocument();
  EXPECT_EQ(t.nextDocument(), 3);
  EXPECT_EQ(t.NewDocumentName, QStringLiteral("Document 3"));
  EXPECT_EQ(WorkingFilePath(QStringLiteral("/prog"), 3), QStringLiteral("/prog/Document 3.tmp"));
}

// The order is empty path, extension, full table, already open; the first that applies is the
// answer. The extension is compared without regard to case and only in the last path part, so
// "/data.zuv/noext" fails, while "/DATA/Cat.Zuv" passes and is not taken for the open
// "/data/cat.zuv".
TEST(OpenRequest, ChecksInOrder) {
  DocumentTable t;
  Captioned open(QStringLiteral("/data/cat.zuv"));
  t.take(1, &open);
  struct Case {
    const char* path;
    OpenCheck expected;
  } cases[] = {
      {"", OpenCheck::Cancelled},
      {"/data/notes.txt", OpenCheck::WrongExtension},
      {"/data/cat.zuv.bak", OpenCheck::WrongExtension},
      {"/data/noext", OpenCheck::WrongExtension},
      {"/data.zuv/noext", OpenCheck::WrongExtension},
      {"/data/new.ZUV", OpenCheck::Ok},
      {"/data/cat.zuv", OpenCheck::AlreadyOpen},
      {"/DATA/Cat.Zuv", OpenCheck::Ok},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckOpenRequest(QString::fromUtf8(c.path), t), c.expected) << c.path;

  // A full table is reported before the already-open test, but after the
  // extension.
  Captioned other(QStringLiteral("x"));
  // Slot 1 keeps cat.zuv, so the path that gave AlreadyOpen above now gives TooManyDocuments.
  for (int s = 2; s <= DocumentTable::kSlots; ++s) t.take(s, &other);
  EXPECT_EQ(CheckOpenRequest(QStringLiteral("/data/cat.zuv"), t), OpenCheck::TooManyDocuments);
  EXPECT_EQ(CheckOpenRequest(QStringLiteral("/data/a.txt"), t), OpenCheck::WrongExtension);
}

// The first byte is compared with the highest version allowed, here 1: 0 and 1 pass, 2 is too new,
// and so is plain text, whose "h" is 104. A file of two bytes is unreadable even though its first
// byte is 1.
TEST(CatalogVersion, FirstByteDecides) {
  zuvtest::CoreFixture fx;
  struct Case {
    const char* name;
    // Contents with zero bytes are built with an explicit length, since a plain C string would end
    // at the first zero.
    QByteArray bytes;
    VersionCheck expected;
  } cases[] = {
      {"v1.zuv", QByteArray("\x01\x00\x00\x00\x08\r\n", 7), VersionCheck::Ok},
      // An odd entry offset does not matter: it is recomputed on every change.
      {"odd.zuv", QByteArray("\x01\x63\x63\x63\x63\r\n", 7), VersionCheck::Ok},
      {"v0.zuv", QByteArray("\x00\x00\x00\x00\x08\r\n", 7), VersionCheck::Ok},
      {"v2.zuv", QByteArray("\x02\x00\x00\x00\x08\r\n", 7), VersionCheck::TooNew},
      {"text.zuv", QByteArray("hello world\r\n"), VersionCheck::TooNew},
      {"short.zuv", QByteArray("\x01\x00", 2), VersionCheck::Unreadable},
      {"empty.zuv", QByteArray(), VersionCheck::Unreadable},
  };
  for (const Case& c : cases) {
    const QString p = fx.write(QString::fromUtf8(c.name), c.bytes);
    EXPECT_EQ(CheckCatalogVersion(p, 1), c.expected) << c.name;
  }
  EXPECT_EQ(CheckCatalogVersion(fx.path(QStringLiteral("missing.zuv")), 1), VersionCheck::Unreadable);
}

// Add trims the path, drops every entry equal to it apart from case, and puts the new spelling
// first. Here both old spellings of a.zuv go, leaving two entries; a blank path changes nothing.
TEST(RecentFiles, NewestFirstWithoutCaseDuplicatesAtMostTen) {
  QStringList list{QStringLiteral("/x/b.zuv"), QStringLiteral("c:\\a.zuv"), QStringLiteral("C:\\A.ZUV")};
  recent::Add(list, QStringLiteral("  C:\\A.zuv "));
  EXPECT_EQ(list, (QStringList{QStringLiteral("C:\\A.zuv"), QStringLiteral("/x/b.zuv")}));

  recent::Add(list, QStringLiteral("   "));
  EXPECT_EQ(list.size(), 2);

  QStringList full;
  // Counts down so that 10 is first and 1 last, as the list runs from newest to oldest.
  for (int i = 10; i >= 1; --i) full.append(QStringLiteral("/c/%1.zuv").arg(i));
  recent::Add(full, QStringLiteral("/c/11.zuv"));
  ASSERT_EQ(full.size(), 10);
  EXPECT_EQ(full.first(), QStringLiteral("/c/11.zuv"));
  EXPECT_EQ(full.last(), QStringLiteral("/c/2.zuv"));  // the oldest, 1, is gone

  // Re-adding an entry that is already in a full list moves it up, dropping
  // nothing else.
  recent::Add(full, QStringLiteral("/C/2.ZUV"));
  ASSERT_EQ(full.size(), 10);
  EXPECT_EQ(full.first(), QStringLiteral("/C/2.ZUV"));
  EXPECT_EQ(full.last(), QStringLiteral("/c/3.zuv"));
}

// Indexes start at 0 and shown numbers at 1. The "&" marks the menu key: index 0 gives "0&1",
// while index 9 gives "&10" without the leading 0.
TEST(RecentFiles, MenuKeysAndCaptions) {
  EXPECT_EQ(recent::ItemKey(0), QStringLiteral("recentfile0"));
  EXPECT_EQ(recent::ItemKey(9), QStringLiteral("recentfile9"));
  EXPECT_EQ(recent::ItemCaption(0, QStringLiteral("/a.zuv")), QStringLiteral("0&1 /a.zuv"));
  EXPECT_EQ(recent::ItemCaption(8, QStringLiteral("/a.zuv")), QStringLiteral("0&9 /a.zuv"));
  EXPECT_EQ(recent::ItemCaption(9, QStringLiteral("/a.zuv")), QStringLiteral("&10 /a.zuv"));
}

// Names come without their extension and sorted regardless of case: "audio" precedes "Default",
// although capitals come first in byte order. The folder is read on each call, so a removed layout
// is gone from the next list, and a missing folder gives an empty one.
TEST(ColumnLayoutItems, ListsLayoutFilesByName) {
  zuvtest::CoreFixture fx;
  const QString config = fx.path(QStringLiteral("CONFIG"));
  QDir().mkpath(config);
  zuvtest::WriteFile(config + QStringLiteral("/Default.zlc"), "1\r\n");
  zuvtest::WriteFile(config + QStringLiteral("/audio.zlc"), "1\r\n");
  zuvtest::WriteFile(config + QStringLiteral("/Wide.zlc"), "1\r\n");
  zuvtest::WriteFile(config + QStringLiteral("/notes.txt"), "x");
  EXPECT_EQ(ColumnLayoutNames(config),
            (QStringList{QStringLiteral("audio"), QStringLiteral("Default"), QStringLiteral("Wide")}));
  QFile::remove(config + QStringLiteral("/Default.zlc"));
  EXPECT_EQ(ColumnLayoutNames(config), (QStringList{QStringLiteral("audio"), QStringLiteral("Wide")}));
  EXPECT_TRUE(ColumnLayoutNames(fx.path(QStringLiteral("nowhere"))).isEmpty());
  EXPECT_EQ(ColumnLayoutItemKey(2), QStringLiteral("chset2"));
  EXPECT_EQ(ColumnLayoutItemCaption(QStringLiteral("Wide")), QStringLiteral("&Wide"));
}
