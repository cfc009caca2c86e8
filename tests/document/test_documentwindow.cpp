/*
 * Exercises a document window from opening to closing and checks what it leaves behind. The
 * fixture's open() numbers a window, puts it in a slot of the document table and shows it in an
 * MDI area. The tests then close it, refresh it or ask for its selection state, and compare the
 * host's records, the prompter's questions, the table and the working file on disk. One host and
 * one table serve all windows of a test, so records are cleared where a later check depends on
 * them. Closed windows are deleted later, so a test must deliver the deferred deletes before it
 * looks for them.
 */
#include "documenthost.h"
#include "documentwindow.h"

#include "testsupport.h"
#include "session/documenttable.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <gtest/gtest.h>

using namespace zuv;

namespace {

// Records what a document window asks of the main window.
class FakeHost : public DocumentHost {
 public:
  void status(const QString& text) override { statuses.append(text); }
  void PLUGSTART(const QString& e) override { events.append(e); }
  // Clears the changed flag only on success, as a real save would. A failed save therefore leaves
  // the window changed, which the close test relies on when it closes a second time.
  bool SaveDoc(DocumentWindow& w) override {
    ++saveCalls;
    if (saveSucceeds) w.setChanged(false);
    return saveSucceeds;
  }
  void dispatch(const QString& c) override { commands.append(c); }
  // Joins the four characters into one string and adds "q" for a quick update: d, 0, 0, 0 with
  // quick set is recorded as "d000q".
  void enableForSelection(QChar d, QChar e, QChar f, QChar x, bool quick) override {
    states.append(QString(d) + e + f + x + (quick ? QStringLiteral("q") : QString()));
  }
  void summarizeCounts(qint64, qint64, double, double) override {}
  // Keys are stored in lower case, so lookups have to use lower case too: "pathmnuTOP" is found as
  // "pathmnutop".
  void setMenuEnabled(const QString& key, bool on) override { enabled[key.toLower()] = on; }
  void setMenuChecked(const QString& key, bool on) override { checked[key.toLower()] = on; }
  void documentClosed(DocumentWindow&) override { ++closedCalls; }

  QStringList statuses, events, commands, states;
  QMap<QString, bool> enabled, checked;
  bool saveSucceeds = true;
  int saveCalls = 0;
  int closedCalls = 0;
};

class DocumentWindowTest : public ::testing::Test {
 protected:
  // A document window inside a sub-window of an MDI area, as the main window
  // shows it.
  DocumentWindow* open(const QString& caption, int slot, bool newDocument) {
    // Has to be set before the window is built, since it decides how the window starts; the
    // new-document tests find it false again afterwards.
    table.CreatingNewDocument = newDocument;
    const int n = table.nextDocument();
    auto* w = new DocumentWindow(*fx.core, table, &host);
    w->tableSlot = slot;
    table.take(slot, w);
    w->setCaption(caption.isEmpty() ? DocumentName(n) : caption);
    // A new document gets its working file while it is built. For an opened one the path is set
    // here and an empty catalog written to it, so that closing has a file to remove.
    if (!newDocument) {
      w->setWorkingFile(WorkingFilePath(fx.dir.path(), n));
      zuvtest::WriteFile(w->workingFile(), NewCatalogBytesForTest());
    }
    QMdiSubWindow* sub = area.addSubWindow(w);
    // Closing the sub-window schedules its deletion, and the document window goes with it as its
    // child.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    return w;
  }
  // The length is given because the bytes contain zeros; without it the array would end after the
  // first byte.
  static QByteArray NewCatalogBytesForTest() { return QByteArray("\x01\x00\x00\x00\x08\r\n", 7); }

  zuvtest::CoreFixture fx;
  DocumentTable table;
  FakeHost host;
  // Declared last and so destroyed first: windows still open go while the core, table and host
  // they refer to exist.
  QMdiArea area;
};

TEST_F(DocumentWindowTest, NewDocumentWorkingFileIsAnEmptyCatalog) {
  table.DocumentCounter = 2;  // two catalogs opened before
  DocumentWindow* w = open(QString(), 1, true);
  ASSERT_TRUE(w->loadSucceeded());
  EXPECT_EQ(w->workingFile(), fx.path(QStringLiteral("Document 3.tmp")));
  EXPECT_EQ(w->caption(), QStringLiteral("Document 3"));
  EXPECT_EQ(zuvtest::ReadFile(w->workingFile()), QByteArray("\x01\x00\x00\x00\x08\r\n", 7));
  EXPECT_FALSE(table.CreatingNewDocument);
  EXPECT_EQ(fx.core->ProgressValue, 0);
  EXPECT_TRUE(host.statuses.contains(QStringLiteral("Generating temporary file \"Document 3\"...")));
  // The last status is empty, so the progress message does not stay on display.
  EXPECT_EQ(host.statuses.last(), QString());
}

TEST_F(DocumentWindowTest, NewDocumentInAnUnwritableFolderReportsTheFailedLoad) {
  // The folder does not exist, so no working file can be created there. The window must still be
  // built and report the failure through loadSucceeded().
  zuv::Core elsewhere(fx.path(QStringLiteral("no/such/folder")), &fx.prompter);
  table.CreatingNewDocument = true;
  table.nextDocument();
  DocumentWindow w(elsewhere, table, &host);
  EXPECT_FALSE(w.loadSucceeded());
  EXPECT_TRUE(w.workingFile().isEmpty());
  EXPECT_FALSE(table.CreatingNewDocument);
}

TEST_F(DocumentWindowTest, LoadAppliesDefaultListStyleAndSubView) {
  // Style names match by exact case: "List" gives view 2, while "list" and the empty text fall
  // back to the report view, 3.
  struct Case {
    const char* style;
    int view;
    const char* tick;
  } cases[] = {
      {"List", 2, "viewmnu4"},        {"Small Icons", 1, "viewmnu2"}, {"Large Icons", 0, "viewmnu3"},
      {"Report", 3, "viewmnu5"},      {"list", 3, "viewmnu5"},        {"", 3, "viewmnu5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    fx.core->options.DEFAULTLISTSTYLE = QString::fromUtf8(c.style);
    fx.core->options.DEFAULTSUBVIEWING = QStringLiteral("YES");
    // Ticks left from the previous round could hide a menu item that this window fails to set.
    host.checked.clear();
    DocumentWindow w(*fx.core, table, &host);
    EXPECT_EQ(w.listViewMode(), c.view);
    EXPECT_TRUE(w.subViewing());
    EXPECT_TRUE(host.checked.value(QStringLiteral("viewmnu0")));
    for (const char* item : {"viewmnu2", "viewmnu3", "viewmnu4", "viewmnu5"})
      EXPECT_EQ(host.checked.value(QString::fromLatin1(item)), qstrcmp(item, c.tick) == 0) << item;
  }
  fx.core->options.DEFAULTSUBVIEWING = QStringLiteral("yes");  // exactly "YES" only
  DocumentWindow w(*fx.core, table, &host);
  EXPECT_FALSE(w.subViewing());
}

TEST_F(DocumentWindowTest, ClosingAsksToSaveAndKeepsUnsavedWork) {
  // The window closes unless the user answers Yes and the save fails; in that case the document
  // must stay open with its changes.
  struct Case {
    const char* what;
    bool changed;
    bool answerYes;
    bool saveSucceeds;
    bool asked, closes;
    int saves;
  } cases[] = {
      {"unchanged", false, false, true, false, true, 0},
      {"changed, No", true, false, true, true, true, 0},
      {"changed, Yes, saved", true, true, true, true, true, 1},
      {"changed, Yes, save cancelled or failed", true, true, false, true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Assigning over the host keeps its address valid for windows. It also resets saveSucceeds to
    // true, so the case's value has to be set after this.
    host = FakeHost();
    fx.prompter.asked.clear();
    fx.prompter.yesNoAnswers = {c.answerYes};
    host.saveSucceeds = c.saveSucceeds;
    QPointer<DocumentWindow> w = open(QStringLiteral("/data/cat.zuv"), 1, false);
    w->setChanged(c.changed);
    // Copied now, because the window may be gone by the time the file is checked.
    const QString cfn = w->workingFile();

    const bool closed = w->closeWindow();
    // No event loop runs here, so the deferred deletion has to be delivered by hand before the
    // QPointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(closed, c.closes);
    EXPECT_EQ(host.saveCalls, c.saves);
    ASSERT_EQ(fx.prompter.asked.size(), c.asked ? 1 : 0);
    if (c.asked) {
      EXPECT_EQ(fx.prompter.asked[0].title, QStringLiteral("ZUV"));
      EXPECT_EQ(fx.prompter.asked[0].text, QStringLiteral("Would you like to save the changes in: \"/data/cat.zuv\" ?"));
    }
    EXPECT_EQ(QFile::exists(cfn), !c.closes);
    EXPECT_EQ(table.used(1), !c.closes);
    EXPECT_EQ(host.events.contains(QStringLiteral("ZUVCLOSE")), c.closes);
    EXPECT_EQ(host.closedCalls, c.closes ? 1 : 0);
    EXPECT_EQ(w.isNull(), c.closes);  // the sub-window and its window are gone
    EXPECT_EQ(area.subWindowList().size(), c.closes ? 0 : 1);
    if (!c.closes) {
      // Still the same document, still changed; the next close asks again.
      EXPECT_TRUE(w->changed());
      // No discards the changes and closes the window, which frees slot 1 and empties the area for
      // the next case.
      fx.prompter.yesNoAnswers = {false};
      EXPECT_TRUE(w->closeWindow());
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_FALSE(QFile::exists(cfn));
    }
  }
}

TEST_F(DocumentWindowTest, ClosingWithoutPromptSkipsTheQuestionOnce) {
  DocumentWindow* w = open(QStringLiteral("/data/cat.zuv"), 4, false);
  w->setChanged(true);
  table.CloseWithoutPrompt = true;
  EXPECT_TRUE(w->closeWindow());
  EXPECT_TRUE(fx.prompter.asked.isEmpty());
  EXPECT_FALSE(table.CloseWithoutPrompt);
  EXPECT_FALSE(table.used(4));
}

TEST_F(DocumentWindowTest, RefreshUnderCloseWithoutPromptClosesTheWindow) {
  DocumentWindow* kept = open(QStringLiteral("/data/other.zuv"), 1, false);
  QPointer<DocumentWindow> w = open(QStringLiteral("/data/cat.zuv"), 2, false);
  w->setChanged(true);
  const QString cfn = w->workingFile();
  table.CloseWithoutPrompt = true;
  // The refresh itself closes the window here, without a question, and sets ClosedByRefresh. The
  // other window must keep its slot and stay loaded.
  w->refreshView();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  EXPECT_TRUE(table.ClosedByRefresh);
  EXPECT_FALSE(table.CloseWithoutPrompt);
  EXPECT_TRUE(fx.prompter.asked.isEmpty());
  EXPECT_FALSE(QFile::exists(cfn));
  EXPECT_FALSE(table.used(2));
  EXPECT_TRUE(table.used(1));
  EXPECT_FALSE(kept->isUnloaded());
}

TEST_F(DocumentWindowTest, WindowWithoutSlotFreesNothing) {
  DocumentWindow* a = open(QStringLiteral("/data/a.zuv"), 1, false);
  (void)a;
  // Slot 0 stands for no slot, so closing this window must leave the document in slot 1
  // registered.
  DocumentWindow* dropped = open(QStringLiteral("/data/b.zuv"), 0, false);
  EXPECT_TRUE(dropped->closeWindow());
  EXPECT_TRUE(table.used(1));
  EXPECT_EQ(table.usedCount(), 1);
}

TEST_F(DocumentWindowTest, SelectionReportOfAnEmptyDocument) {
  DocumentWindow* w = open(QStringLiteral("/data/a.zuv"), 1, false);
  host.states.clear();
  host.enabled.clear();
  w->updateSelectionState(false, false);
  ASSERT_FALSE(host.states.isEmpty());
  EXPECT_EQ(host.states.last(), QStringLiteral("d000"));
  for (const char* on : {"foldermnuTOP", "pathmnuTOP", "mnuFile2", "mnuFile3", "mnuFile4", "mnuFile5"})
    EXPECT_TRUE(host.enabled.value(QString::fromLatin1(on).toLower())) << on;
  // The default of true makes an item that was never reported fail here, just as the default of
  // false does for the enabled items above.
  for (const char* off : {"selectmnu0", "selectmnu1", "foldermnu7", "expandmnu2", "pathmnu4"})
    EXPECT_FALSE(host.enabled.value(QString::fromLatin1(off).toLower(), true)) << off;

  // List-only mode leaves the folder items and the document items alone.
  host.enabled.clear();
  w->updateSelectionState(true, false);
  EXPECT_EQ(host.states.last(), QStringLiteral("d000q"));
  EXPECT_FALSE(host.enabled.contains(QStringLiteral("pathmnu4")));
  EXPECT_FALSE(host.enabled.contains(QStringLiteral("mnufile2")));
}

}  // namespace

int main(int argc, char** argv) {
  // Test discovery runs the binary outside ctest's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt chooses its platform plugin here, so the variable must be set by now; a value given from
  // outside is kept.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
