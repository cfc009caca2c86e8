/*
 * Drives the list of files waiting to be added to a catalog, with a fake document and recording
 * callbacks in place of the catalog window, the dialogs and the scanner. make() hands three of
 * those callbacks to a bare list that the test owns, while ShowFileAddingList takes the host
 * object and runs the whole command, modal loop included. Rows come from drops, direct calls or
 * the add dialog's answer, and addToCatalog turns them into scanner calls that land in one log.
 * The tests compare that log with the rows, the count label, the prompts and the document's
 * refresh count.
 */
#include "addingcommands.h"
#include "insertlist.h"

#include "fakedocument.h"
#include "testsupport.h"
#include "program/core.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zuv;
using namespace zuvtest;

// The callbacks capture this and write into the members below, so a list must not outlive the
// fixture. The tests keep theirs in local pointers, which go before the fixture does.
class InsertListTest : public ::testing::Test {
 protected:
  // Runs before the first fixture object is built, because widgets need an application object to
  // exist first.
  static void SetUpTestSuite() { addingtest::EnsureApplication(); }
  InsertListTest() {
    doc.file = fx.window.workingFile();
    // The starting state is a document with one folder, and that folder selected, so a list opens
    // without asking for anything. Tests change doc to leave this state.
    doc.folderId = "00000003";
    doc.folders = 1;
    // Hands out the address of doc itself, so a change made to doc in the middle of a test is seen
    // at the next lookup.
    fx.core->setActiveChildSource([this]() -> ActiveWindow* { return &doc; });
    // Each scan becomes one string of path, folder ID and the two flags as 0 or 1, for example
    // /z/b.mp3|00000003|0|1. One comparison then covers both the arguments and the order of the
    // calls.
    host.scanner = [this](Core& c, const ScanPath& file, const QString& id, bool tags, bool check, AddingRun&) {
      const QString& path = file.text;
      scanned << QStringLiteral("%1|%2|%3|%4").arg(path, id).arg(tags).arg(check);
      // The size is taken after logging, so abortAt = 1 raises the flag during the first scan. The
      // default of -1 never equals a size.
      if (scanned.size() == abortAt) c.AbortAdding = true;
    };
    // Returns nothing, so the list can learn whether a folder was made by looking at the document
    // again. With createGives at 0 this plays a user who declines.
    host.createFolder = [this] {
      ++createAsked;
      doc.folders = createGives;
    };
    host.showAddDialog = [this] {
      ++dialogShown;
      return dialogAnswer;
    };
  }
  // The braces fill Host by position: dialog, folder creation, scanner. Nothing else set in host
  // reaches a list made here.
  std::unique_ptr<InsertList> make() {
    return std::make_unique<InsertList>(*fx.core, InsertList::Host{host.showAddDialog, host.createFolder, host.scanner});
  }
  // Leaves the folders out, for tests where just the choice and order of names matter.
  static QStringList names(const InsertList& l) {
    QStringList n;
    for (const FileRow& r : l.rows()) n << r.name;
    return n;
  }
  // sendEvent delivers straight to the widget and returns when it has been handled, so no focus is
  // needed and the event may live on the stack.
  void key(QWidget* w, int k, Qt::KeyboardModifiers m) {
    QKeyEvent e(QEvent::KeyPress, k, m);
    QCoreApplication::sendEvent(w, &e);
  }

  CoreFixture fx;
  addingtest::FakeDocument doc;
  AddingHost host;
  QStringList scanned;
  int abortAt = -1;
  int createAsked = 0, createGives = 0, dialogShown = 0;
  // Holds paths separated by null characters, or nothing when the dialog gives no files.
  QString dialogAnswer;
};

TEST_F(InsertListTest, OpensOnlyWithAFolder) {
  auto l = make();
  ASSERT_TRUE(l->showForActiveFolder());
  EXPECT_TRUE(l->isVisible());
  EXPECT_EQ(l->windowTitle(), "ZUV-File-Adding");
  EXPECT_EQ(l->countLabel->text(), "Currently are 0 files selected for inserting.");
  EXPECT_EQ(createAsked, 0);

  // A catalog without folders: folder creation is offered; declined, the
  // list closes and the add dialog is never shown.
  l->close();
  doc.folders = 0;
  // Creation is declined here, so the command returns before any modal loop and no timer is needed
  // to end it.
  ShowFileAddingList(*fx.core, host);
  EXPECT_EQ(createAsked, 1);
  EXPECT_EQ(dialogShown, 0);
}

// The callback raises the folder count from 0 to 1, so the list must count again after asking
// instead of keeping its first answer.
TEST_F(InsertListTest, FolderMadeOnRequestOpensTheList) {
  doc.folders = 0;
  createGives = 1;
  auto l = make();
  EXPECT_TRUE(l->showForActiveFolder());
  EXPECT_EQ(createAsked, 1);
  EXPECT_TRUE(l->isVisible());
}

TEST_F(InsertListTest, DroppedFilesBecomeRows) {
  QTemporaryDir d;
  for (const char* f : {"song.mp3", "README", "a.b.c.txt"}) WriteFile(d.filePath(f), "x");
  QDir(d.path()).mkdir("Album.2001");
  auto l = make();
  ASSERT_TRUE(l->showForActiveFolder());
  // Four paths give two rows. README goes because it has no extension, and Album.2001 goes because
  // it is a folder, although its name looks like it has one. A name with several dots stays whole.
  l->addDroppedFiles({d.filePath("song.mp3"), d.filePath("README"), d.filePath("Album.2001"), d.filePath("a.b.c.txt")});
  EXPECT_EQ(l->rows(), (QList<FileRow>{{"song.mp3", d.path()}, {"a.b.c.txt", d.path()}}));
  EXPECT_EQ(l->countLabel->text(), "Currently are 2 files selected for inserting.");
  l->addDroppedFiles({d.filePath("song.mp3")});  // the same file may stand twice
  EXPECT_EQ(l->rows().size(), 3);
}

TEST_F(InsertListTest, KeysOnTheList) {
  auto l = make();
  ASSERT_TRUE(l->showForActiveFolder());
  for (const char* n : {"a.mp3", "b.mp3", "c.mp3"}) l->appendRow(n, "/m");
  l->updateRowsAndCount();
  EXPECT_EQ(l->countLabel->text(), "Currently are 3 files selected for inserting.");

  // Tried while nothing is selected, so a selection left by the plain Ctrl+A cannot hide a wrong
  // match. The extra Shift must make it a different key.
  key(l->fileList, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(l->fileList->selectedItems().size(), 0);
  key(l->fileList, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(l->fileList->selectedItems().size(), 3);

  l->fileList->clearSelection();
  l->fileList->topLevelItem(1)->setSelected(true);
  key(l->fileList, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(l->rows().size(), 3);
  key(l->fileList, Qt::Key_Delete, Qt::NoModifier);
  EXPECT_EQ(names(*l), QStringList({"a.mp3", "c.mp3"}));
  EXPECT_EQ(l->countLabel->text(), "Currently are 2 files selected for inserting.");
  // Row 1 is c.mp3 now that b.mp3 is gone. Removing it leaves one file, which switches the label
  // to its singular wording.
  l->fileList->topLevelItem(1)->setSelected(true);
  l->removeSelectedFiles();
  EXPECT_EQ(l->countLabel->text(), "Currently is 1 file selected for inserting.");
}

// "Remove file(s)" can be pressed only while files are chosen in the list.
TEST_F(InsertListTest, RemoveFollowsTheChosenRows) {
  auto l = make();
  ASSERT_TRUE(l->showForActiveFolder());
  EXPECT_FALSE(l->removeButton->isEnabled());
  for (const char* n : {"a.mp3", "b.mp3"}) l->appendRow(n, "/m");
  l->updateRowsAndCount();
  EXPECT_FALSE(l->removeButton->isEnabled());
  // No update call follows: the button has to react to the selection change itself.
  l->fileList->topLevelItem(0)->setSelected(true);
  EXPECT_TRUE(l->removeButton->isEnabled());
  l->removeButton->click();
  EXPECT_EQ(names(*l), QStringList{"b.mp3"});
  // The removed row took the selection with it, so the button goes grey although b.mp3 is still
  // listed.
  EXPECT_FALSE(l->removeButton->isEnabled());
}

TEST_F(InsertListTest, AddsInListOrderAndCloses) {
  auto l = make();
  ASSERT_TRUE(l->showForActiveFolder());
  l->appendRow("b.mp3", "/z");
  // An empty folder sorts last in descending order, and the path is still joined with a slash,
  // giving /a.mp3 in the log.
  l->appendRow("a.mp3", "");
  l->appendRow("c.mp3", "/m");
  // The first click on the current sort column turns the order round.
  Q_EMIT l->fileList->header()->sectionClicked(0);
  EXPECT_EQ(names(*l), QStringList({"c.mp3", "b.mp3", "a.mp3"}));
  Q_EMIT l->fileList->header()->sectionClicked(1);  // another column keeps the order
  // Descending by folder: /z, then /m, then the empty one. This differs from the name order, so
  // the scan log below shows which sort was followed.
  EXPECT_EQ(names(*l), QStringList({"b.mp3", "c.mp3", "a.mp3"}));
  l->autoDetag->setChecked(false);
  QStringList statuses;
  // Hooked after the list is open, so just the texts of addToCatalog are recorded: the message,
  // then an empty text that clears it.
  fx.core->statusHook = [&](const QString& t) { statuses << t; };
  l->addToCatalog();
  EXPECT_EQ(scanned, QStringList({"/z/b.mp3|00000003|0|1", "/m/c.mp3|00000003|0|1", "/a.mp3|00000003|0|1"}));
  EXPECT_EQ(statuses, QStringList({"Adding Entries To ZUV...", ""}));
  // One refresh for the whole run of three files, not one per file.
  EXPECT_EQ(doc.refreshes, 1);
  EXPECT_FALSE(l->isVisible());
  EXPECT_TRUE(l->rows().isEmpty());
}

// The entry editor's pending edits are written before the files are added;
// when they cannot be, the list stays open with its rows and nothing is added.
TEST_F(InsertListTest, PendingEditorEditsAreWrittenFirst) {
  for (const bool written : {false, true}) {
    SCOPED_TRACE(written ? "edits written" : "edits not written");
    // These are fixture members and would carry the first pass's counts into the second.
    scanned.clear();
    doc.flushes = 0;
    doc.onFlush = [&] { return written; };
    auto l = make();
    ASSERT_TRUE(l->showForActiveFolder());
    l->appendRow("a.mp3", "/m");
    l->addToCatalog();
    EXPECT_EQ(doc.flushes, 1);
    EXPECT_EQ(scanned.size(), written ? 1 : 0);
    EXPECT_EQ(l->isVisible(), !written);
    EXPECT_EQ(l->rows().size(), written ? 0 : 1);
  }
  // The lambda refers to the loop's variable, which is gone by now, so it must not stay behind in
  // doc.
  doc.onFlush = nullptr;
}

// The flag goes up during a.mp3, so b.mp3 is not scanned. The document is refreshed all the same,
// because one file has already been through the scanner.
TEST_F(InsertListTest, StopAfterAFileErrorStillRefreshes) {
  abortAt = 1;
  auto l = make();
  ASSERT_TRUE(l->showForActiveFolder());
  l->appendRow("a.mp3", "/m");
  l->appendRow("b.mp3", "/m");
  l->addToCatalog();
  EXPECT_EQ(scanned.size(), 1);
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].text, "Skipped Rest Of Adding-Procedure!");
  EXPECT_EQ(doc.refreshes, 1);
  EXPECT_FALSE(l->isVisible());
}

TEST_F(InsertListTest, NoSelectedFolderKeepsTheList) {
  // The folder count stays at 1, so the list still opens. Opening asks whether a folder exists,
  // adding asks whether one is selected.
  doc.folderId.clear();
  auto l = make();
  ASSERT_TRUE(l->showForActiveFolder());
  l->appendRow("a.mp3", "/m");
  l->addToCatalog();
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].title, "Error.");
  EXPECT_TRUE(scanned.isEmpty());
  EXPECT_TRUE(l->isVisible());
  EXPECT_EQ(l->rows().size(), 1);
}

TEST_F(InsertListTest, EmptyListAddsNothing) {
  auto l = make();
  ASSERT_TRUE(l->showForActiveFolder());
  l->addToCatalog();
  EXPECT_EQ(doc.refreshes, 0);
  EXPECT_FALSE(l->isVisible());
  EXPECT_TRUE(fx.prompter.told.isEmpty());
}

TEST_F(InsertListTest, CloseBoxAndCancelEmptyTheList) {
  auto l = make();
  ASSERT_TRUE(l->showForActiveFolder());
  l->appendRow("a.mp3", "/m");
  l->close();
  EXPECT_TRUE(l->rows().isEmpty());
  // The same object is shown again after its close, so closing has to empty the list but leave it
  // usable.
  ASSERT_TRUE(l->showForActiveFolder());
  l->appendRow("a.mp3", "/m");
  l->cancelAdding();
  EXPECT_TRUE(l->rows().isEmpty());
  EXPECT_FALSE(l->isVisible());
}

TEST_F(InsertListTest, AddDialogAnswerFillsTheModalList) {
  // The first part is a folder that the following names are joined to, but an absolute path stands
  // by itself: /o/y.ogg does not become /music//o/y.ogg. A name without extension is kept here,
  // unlike in a drop.
  dialogAnswer = QStringLiteral("/music") + QChar(0) + "x.mp3" + QChar(0) + "noext" + QChar(0) + "/o/y.ogg";
  QStringList seenRows;
  QString modality;
  QStringList statuses;
  fx.core->statusHook = [&](const QString& t) { statuses << t; };
  host.owner = nullptr;
  // The list opens modally after the dialog; look at it and add.
  QTimer::singleShot(0, [&] {
    // The command makes the list itself, so the test has to look for it among the application's
    // windows.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* l = qobject_cast<InsertList*>(w); l && l->isVisible()) {
        for (const FileRow& r : l->rows()) seenRows << r.fullPath();
        modality = l->isModal() ? "modal" : "modeless";
        // Adding closes the list, which ends the modal loop and lets ShowFileAddingList return.
        l->addToCatalog();
      }
  });
  ShowFileAddingList(*fx.core, host);
  EXPECT_EQ(dialogShown, 1);
  EXPECT_EQ(modality, "modal");
  EXPECT_EQ(seenRows, QStringList({"/music/x.mp3", "/music/noext", "/o/y.ogg"}));
  EXPECT_EQ(scanned.size(), 3);
  // The texts of the adding run come after these two and are not compared here.
  EXPECT_EQ(statuses.mid(0, 2), QStringList({"Showing \"File Adding\" Dialogue...", ""}));
}

TEST_F(InsertListTest, AddFilesPressedInsideTheModalListKeepsItOpenWithBothAnswers) {
  // The first answer opens the list modally; "Add file(s)..." pressed in it
  // asks again. The list must stay up (no recursive modal loop) with both.
  QStringList answers = {"/music/a.mp3", QStringLiteral("/other") + QChar(0) + "b.mp3" + QChar(0) + "c.mp3"};
  host.showAddDialog = [&] {
    ++dialogShown;
    // An answer without a null character is one file with its full path. Once the answers run out,
    // the dialog acts as cancelled.
    return answers.isEmpty() ? QString() : answers.takeFirst();
  };
  QStringList rowsAfterSecond;
  bool visibleAfterSecond = false, modalAfterSecond = false;
  // Becomes null if the list is deleted, which the inner timer checks before touching it.
  QPointer<InsertList> shown;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* l = qobject_cast<InsertList*>(w); l && l->isVisible()) shown = l;
    ASSERT_TRUE(shown);
    // click() returns after its handler has run, so the second answer has been taken before the
    // inner timer is set.
    shown->addFilesButton->click();
    // Back in the list's own modal loop: look at it once events ran.
    QTimer::singleShot(0, [&] {
      if (!shown) return;
      visibleAfterSecond = shown->isVisible();
      modalAfterSecond = QApplication::activeModalWidget() == shown;
      for (const FileRow& r : shown->rows()) rowsAfterSecond << r.fullPath();
      // Closes the list, without which the modal loop would keep the test waiting.
      shown->addToCatalog();
    });
  });
  ShowFileAddingList(*fx.core, host);
  EXPECT_EQ(dialogShown, 2);
  EXPECT_TRUE(visibleAfterSecond);
  EXPECT_TRUE(modalAfterSecond);
  EXPECT_EQ(rowsAfterSecond, QStringList({"/music/a.mp3", "/other/b.mp3", "/other/c.mp3"}));
  EXPECT_EQ(scanned.size(), 3);
}
