/*
 * Checks how commands reach their handlers and what they do there. The table tests question
 * Dispatcher::find and Dispatcher::prefixOf directly and need no window. The others build a
 * ShellFixture, send a command by dispatch, by a menu or toolbar action or by a key press, and
 * read the outcome from the main window, the active document and the fixture's records of file
 * requests, questions and messages. Those records grow through a whole test, so a later count
 * includes what came before. Prepared answers and replaced hooks must be in place before the
 * command that uses them.
 */
#include "shellfixture.h"

#include "documentview.h"
#include "entrylistview.h"
#include "foldertreemodel.h"
#include "documentwindow.h"
#include "entryeditor.h"
#include "entrylistview.h"
#include "editor/editorfields.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTreeView>
#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <new>
#include <stdexcept>
#include <optional>

using namespace zuv;
using zuvtest::ShellFixture;

namespace {

// Every menu key and command name of the table reaches the handler of its
// command, the key and the name the same one; another letter case reaches
// nothing.
TEST(DispatcherTable, KeysAndNamesReachTheirHandler) {
  // A null key or name means that the row can be reached by the other one only: entry_editstart
  // has no menu key, viewmnu5 has no command name. Two keys may share a handler, as foldermnu10
  // and exemnu01 do, so an equal handler does not prove an equal row.
  struct Case {
    const char* key;
    const char* name;
    Dispatcher::Handler handler;
  } cases[] = {
      {nullptr, "entry_editstart", &Dispatcher::editStart},
      {"mbarstandard", "zuv_toolbars_standard", &Dispatcher::toolbarStandard},
      {"mbarprogress", "zuv_toolbars_progress", &Dispatcher::toolbarProgress},
      {"newsclientbar", "zuv_toolbars_newsclient", &Dispatcher::toolbarNews},
      {"mnuwin0", "zuv_windows_cascase", &Dispatcher::windowsCascade},
      {"mnuwin1", "zuv_windows_tile", &Dispatcher::windowsTileHorizontally},
      {"mnuwin2", "zuv_windows_split", &Dispatcher::windowsTileVertically},
      {"mnuwin3", "zuv_windows_arrange_icons", &Dispatcher::windowsArrangeIcons},
      {"mnuhelpabout", "zuv_about", &Dispatcher::about},
      {"mnufile0", "document_new", &Dispatcher::documentNew},
      {"mnufile1", "document_open", &Dispatcher::documentOpen},
      {"mnufile2", "document_save", &Dispatcher::documentSave},
      {"mnufile3", "document_saveas", &Dispatcher::documentSaveAs},
      {"mnufile4", "document_close", &Dispatcher::documentClose},
      {"mnufile5", "document_export", &Dispatcher::documentExport},
      {"mnufile6", "zuv_quit", &Dispatcher::quit},
      {"addmnu0", "entry_add_wizard", &Dispatcher::addWizard},
      {"addmnu1", "entry_add_audiocd", &Dispatcher::addAudioCd},
      {"addmnu2", "entry_add_manually", &Dispatcher::addManually},
      {"pathmnu0", "folder_create", &Dispatcher::folderCreate},
      {"pathmnu1", "folder_properties", &Dispatcher::folderProperties},
      {"pathmnu3", "folder_move", &Dispatcher::folderMove},
      {"pathmnu10", "folder_find", &Dispatcher::folderFind},
      {"pathmnu4", "folder_delete", &Dispatcher::folderDelete},
      {"pathmnu6", "document_import", &Dispatcher::documentImport},
      {"expmnu0", "export_selection", &Dispatcher::exportSelection},
      {"expmnu1", "export_selsub", &Dispatcher::exportSelSub},
      {"expandmnu0", "folder_expandsel", &Dispatcher::folderExpandSelected},
      {"expandmnu1", "folder_collapsesel", &Dispatcher::folderCollapseSelected},
      {"expandmnu2", "folder_expandall", &Dispatcher::folderExpandAll},
      {"expandmnu3", "folder_collapseall", &Dispatcher::folderCollapseAll},
      {"foldermnu0", "document_find", &Dispatcher::documentFind},
      {"selectmnu0", "document_select_all", &Dispatcher::selectAll},
      {"selectmnu1", "document_select_named", &Dispatcher::selectNamed},
      {"selectmnu2", "document_select_invert", &Dispatcher::selectInvert},
      {"viewmnu0", "document_view_subview", &Dispatcher::viewSubView},
      {"viewmnu4", "document_view_list", &Dispatcher::viewList},
      {"viewmnu2", "document_view_smallicon", &Dispatcher::viewSmallIcons},
      {"viewmnu3", "document_view_icon", &Dispatcher::viewLargeIcons},
      {"viewmnu5", nullptr, &Dispatcher::viewReport},
      {"foldermnu7", "entry_delete", &Dispatcher::entryDelete},
      {"copymovemnu0", "entry_copy", &Dispatcher::entryCopy},
      {"copymovemnu1", "entry_move", &Dispatcher::entryMove},
      {"foldermnu10", "entry_execute", &Dispatcher::entryExecute},
      {"exemnu01", "search_results_execute", &Dispatcher::entryExecute},
      {"editmnu0", "entry_editsel", &Dispatcher::editSelected},
      {"editmnu1", "entry_editall", &Dispatcher::editAll},
      {"reportstylemnu0", "document_view_savecols", &Dispatcher::saveColumnLayout},
      {"mnuviewoptions", "document_options", &Dispatcher::showOptions},
  };
  for (const Case& c : cases) {
    // The first case has no key, so the trace falls back to its name.
    SCOPED_TRACE(c.key ? c.key : c.name);
    for (const char* command : {c.key, c.name}) {
      if (!command) continue;
      const Dispatcher::Row* row = Dispatcher::find(QString::fromLatin1(command));
      // An assertion rather than an expectation, because the row is dereferenced next.
      ASSERT_NE(row, nullptr) << command;
      EXPECT_TRUE(row->handler == c.handler) << command;
      // Exact comparison: another case matches nothing.
      EXPECT_EQ(Dispatcher::find(QString::fromLatin1(command).toUpper()), nullptr) << command;
    }
  }
  // Every row of the table is among the cases.
  EXPECT_EQ(Dispatcher::rows().size(), std::size(cases));
}

TEST(DispatcherTable, UnknownCommandsMatchNothing) {
  // Near misses of real entries: a bare prefix without its number, a trailing blank, other
  // capitals and a number the table lacks. The match is on the exact text, so zuv_windows_cascade
  // finds nothing beside the table's own zuv_windows_cascase.
  for (const char* c : {"", "mnufile", "mnufile1 ", "Document_Open", "viewmnu6", "zuv_windows_cascade",
                        // the report view has no command name of its own
                        "document_view_report"}) {
    EXPECT_EQ(Dispatcher::find(QString::fromLatin1(c)), nullptr) << c;
  }
  // prefixOf serves the numbered items that have no row of their own. It answers with the known
  // prefix the command starts with, whether or not anything follows: both "recentfile0" and
  // "recentfile" give "recentfile", while "recentfil" is one letter short and gives an empty
  // string.
  EXPECT_EQ(Dispatcher::prefixOf(QStringLiteral("recentfile0")), QStringLiteral("recentfile"));
  EXPECT_EQ(Dispatcher::prefixOf(QStringLiteral("recentfile")), QStringLiteral("recentfile"));
  EXPECT_EQ(Dispatcher::prefixOf(QStringLiteral("recentfil")), QString());
  EXPECT_EQ(Dispatcher::prefixOf(QStringLiteral("RECENTFILE0")), QString());
  EXPECT_EQ(Dispatcher::prefixOf(QStringLiteral("chset2")), QStringLiteral("chset"));
  EXPECT_EQ(Dispatcher::prefixOf(QStringLiteral("chse")), QString());
  // The add-on items go to the extension runner.
  EXPECT_EQ(Dispatcher::prefixOf(QStringLiteral("entryaddons(0)")), QStringLiteral("entryaddons("));
  // The opening bracket is part of the prefix, so the word without it does not match.
  EXPECT_EQ(Dispatcher::prefixOf(QStringLiteral("entryaddons")), QString());
}

TEST(Dispatcher, MenuItemsAndToolbarButtonsReachTheDocumentCommands) {
  ShellFixture s;
  // The menu item "New ZUV", the command name, the toolbar button.
  s.main->menuAction(QStringLiteral("mnuFile0"))->trigger();
  // Each of the three routes must add exactly one window, hence the counts 1, 2 and 3 below.
  EXPECT_EQ(s.windowCount(), 1);
  s.docs->dispatch(QStringLiteral("document_new"));
  EXPECT_EQ(s.windowCount(), 2);
  // The button is found by the data it carries, not by its place, so the toolbar can be rearranged
  // without breaking this test.
  QAction* newButton = nullptr;
  for (QAction* b : s.main->toolbarButtons())
    if (b->data().toString() == QLatin1String("xxxx_document_new")) newButton = b;
  ASSERT_NE(newButton, nullptr);
  newButton->trigger();
  EXPECT_EQ(s.windowCount(), 3);
  // Differently cased commands do nothing.
  s.docs->dispatch(QStringLiteral("MNUFILE0"));
  // The count of 3 from the toolbar button must still hold after both of these.
  s.docs->dispatch(QStringLiteral("Document_New"));
  EXPECT_EQ(s.windowCount(), 3);

  // "mnufile1" and "document_open" both show the Load dialog.
  s.docs->dispatch(QStringLiteral("mnufile1"));
  s.docs->dispatch(QStringLiteral("document_open"));
  // Stops the test if a request is absent, since the elements are indexed next. The same holds for
  // the later check for 4, which counts these two load requests and the two save requests after
  // them.
  ASSERT_EQ(s.requests.size(), 2u);
  EXPECT_EQ(s.requests[0].mode.mode, QStringLiteral("load"));
  EXPECT_EQ(s.requests[1].mode.mode, QStringLiteral("load"));

  // Save As for the active window; Save of a new document also asks for a name.
  s.docs->dispatch(QStringLiteral("document_saveas"));
  s.docs->dispatch(QStringLiteral("mnufile2"));
  ASSERT_EQ(s.requests.size(), 4u);
  EXPECT_EQ(s.requests[2].mode.mode, QStringLiteral("save"));
  EXPECT_EQ(s.requests[3].mode.mode, QStringLiteral("save"));
  // The third window made above is the active one, and its name is the one offered for saving.
  EXPECT_EQ(s.requests[3].fileName, QStringLiteral("Document 3.zuv"));

  // Close the active window: it asks its save question (No).
  s.docs->dispatch(QStringLiteral("document_close"));
  ShellFixture::settle();
  EXPECT_EQ(s.windowCount(), 2);
  // One question in the whole test: neither the load nor the save commands before the close asked
  // one.
  EXPECT_EQ(s.fx.prompter.asked.size(), 1);
}

TEST(Dispatcher, FolderMenuItemsReachTheActiveDocument) {
  ShellFixture s;
  // Without a child window nothing happens.
  for (const char* c : {"pathmnu0", "folder_properties", "pathmnu3", "folder_delete", "expandmnu2"})
    s.docs->dispatch(QString::fromLatin1(c));
  EXPECT_TRUE(s.fx.prompter.asked.isEmpty());

  DocumentWindow* w = s.docs->LoadNewDoc();
  DocumentView* v = w->view();
  QStringList dialogs;
  // Stands in for the properties dialog and notes how it was called. A new folder is always given
  // the name "Disc", and an existing one is renamed to "Disc 1", so the two uses can be told apart
  // in the working file.
  v->hooks.folderProperties = [&](bool neu, const QString& name, const QString&, int, bool) {
    dialogs << (neu ? QStringLiteral("create ") : QStringLiteral("properties ")) + name;
    return FolderProperties{neu ? QStringLiteral("Disc") : QStringLiteral("Disc 1"), QString(), 10, true};
  };
  // Stands in for the target picker and chooses the top level, so that a folder moved there loses
  // its parent.
  v->hooks.pickTarget = [&](const QString&, const QString& faction) {
    dialogs << QStringLiteral("picker ") + faction;
    return QStringLiteral("\\");
  };
  s.main->menuAction(QStringLiteral("pathmnu0"))->trigger();
  s.docs->dispatch(QStringLiteral("folder_create"));  // below the first one
  // Both folders are called "Disc", which is possible because the second lies inside the first.
  EXPECT_EQ(v->folderCount(), 2);
  EXPECT_TRUE(w->changed());
  // The first folder is still the selected one after the second was made: it is the one that
  // carries the name "Disc 1" in the working file below.
  s.docs->dispatch(QStringLiteral("pathmnu1"));
  s.docs->dispatch(QStringLiteral("folder_expandall"));
  EXPECT_TRUE(v->treeView()->isExpanded(v->folderModel()->indexOfNode(0)));
  s.docs->dispatch(QStringLiteral("expandmnu3"));
  EXPECT_FALSE(v->treeView()->isExpanded(v->folderModel()->indexOfNode(0)));
  // Node 1 is the inner folder. Moving it to the top turns its path from "Disc 1\Disc\" into
  // "Disc\", which is what the working file is searched for.
  v->selectFolderNode(1);
  s.docs->dispatch(QStringLiteral("folder_move"));
  EXPECT_EQ(dialogs, (QStringList{"create New Empty Folder", "create New Empty Folder", "properties Disc", "picker folder"}));
  EXPECT_TRUE(zuvtest::ReadFile(w->workingFile()).contains("Disc 1\\\r\n2\r\n00000000\r\nDisc\\\r\n2\r\n00000001\r\n"));
  // The Delete key in the tree goes the same way and asks first (Yes).
  s.fx.prompter.yesNoAnswers.push_back(true);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  // sendEvent delivers the key press before it returns, so the answer has to be queued beforehand
  // and the result can be read straight after.
  QApplication::sendEvent(v->treeView(), &del);
  // The create, properties and move commands asked nothing, so the deletion's question is the only
  // one recorded.
  ASSERT_EQ(s.fx.prompter.asked.size(), 1);
  EXPECT_EQ(v->folderCount(), 1);
}

TEST(Dispatcher, ViewCommandsActOnTheActiveWindow) {
  ShellFixture s;
  // Without a child window nothing happens.
  for (const char* c : {"viewmnu4", "viewmnu0", "selectmnu0", "document_select_invert", "mnufile2", "mnufile3",
                        "mnufile4", "mnuwin1"})
    s.docs->dispatch(QString::fromLatin1(c));
  // Save and Save As come to nothing without a document, so no file dialog was requested.
  EXPECT_TRUE(s.requests.empty());

  DocumentWindow* w = s.docs->LoadNewDoc();
  // The number in a menu key is not the view mode: viewmnu4 sets mode 2 and viewmnu3 sets mode 0.
  // The modes run 2, 1, 0, 3, 1, 0, so from the second case on each command has to change the mode
  // to pass, and the last three modes are reached by the other spelling where there is one.
  struct Case {
    const char* command;
    int view;
    const char* ticked;
  } cases[] = {
      {"document_view_list", 2, "viewmnu4"},      {"viewmnu2", 1, "viewmnu2"},
      {"document_view_icon", 0, "viewmnu3"},      {"viewmnu5", 3, "viewmnu5"},
      {"document_view_smallicon", 1, "viewmnu2"}, {"viewmnu3", 0, "viewmnu3"},
  };
  for (const Case& c : cases) {
    s.docs->dispatch(QString::fromLatin1(c.command));
    EXPECT_EQ(w->listViewMode(), c.view) << c.command;
    // All four items are checked each time, so a tick left behind on the previous view fails as
    // well as one that is absent.
    for (const char* item : {"viewmnu2", "viewmnu3", "viewmnu4", "viewmnu5"})
      EXPECT_EQ(s.main->menuAction(QString::fromLatin1(item))->isChecked(), qstrcmp(item, c.ticked) == 0)
          << c.command << " " << item;
  }

  // The test takes the starting state as it finds it and only requires that one command flips it
  // and the second flips it back, with the menu tick following both times.
  const bool before = w->subViewing();
  s.docs->dispatch(QStringLiteral("document_view_subview"));
  EXPECT_EQ(w->subViewing(), !before);
  EXPECT_EQ(s.main->menuAction(QStringLiteral("viewmnu0"))->isChecked(), !before);
  s.docs->dispatch(QStringLiteral("viewmnu0"));
  EXPECT_EQ(w->subViewing(), before);
  EXPECT_EQ(s.main->menuAction(QStringLiteral("viewmnu0"))->isChecked(), before);
}

TEST(Dispatcher, WindowArrangement) {
  ShellFixture s;
  for (int i = 0; i < 3; ++i) s.docs->LoadNewDoc();
  const QRect area = s.main->mdiArea()->viewport()->rect();
  // subWindowList lists the windows in the order of their creation by default, so subs[0] stays
  // the oldest one whichever window is active. The position checks below depend on that.
  const auto subs = s.main->mdiArea()->subWindowList();

  s.docs->dispatch(QStringLiteral("zuv_windows_tile"));  // one above the other
  for (QMdiSubWindow* sub : subs) EXPECT_EQ(sub->width(), area.width());
  EXPECT_EQ(subs[0]->y(), 0);
  EXPECT_LT(subs[0]->y(), subs[1]->y());

  s.docs->dispatch(QStringLiteral("mnuwin2"));  // side by side
  for (QMdiSubWindow* sub : subs) EXPECT_EQ(sub->height(), area.height());
  EXPECT_LT(subs[0]->x(), subs[1]->x());

  s.docs->dispatch(QStringLiteral("mnuwin0"));  // cascade: each further down and right
  EXPECT_LT(subs[0]->pos().y(), subs[1]->pos().y());

  subs[1]->showMinimized();
  s.docs->dispatch(QStringLiteral("zuv_windows_arrange_icons"));
  // QRect::bottom() is top + height - 1, so a window resting on the lower edge of an area 600 high
  // has its bottom at 599, not at 600.
  EXPECT_EQ(subs[1]->geometry().bottom(), area.height() - 1);
  EXPECT_EQ(subs[1]->x(), 0);
}

TEST(Dispatcher, ColumnLayoutIsSavedUnderANonBlankNameAndApplied) {
  ShellFixture s;
  // The layout is written as a file into this folder, so the folder is made first.
  QDir().mkpath(s.fx.core->configFolder());
  QStringList prompts;
  // Two answers that must be refused, one empty and one of blanks only, and then a name whose
  // outer blanks have to survive.
  std::deque<std::optional<QString>> typed{QString(), QStringLiteral("   "), QStringLiteral(" Mine ")};
  // Each call uses up one answer, so the three answers cover exactly the three prompts expected.
  // The suggested name stays "<no name>" on each repeat; only the prompt changes after a refusal.
  s.docs->dispatcher().inputBox = [&](const QString& prompt, const QString& title, const QString& def) {
    prompts << prompt;
    EXPECT_EQ(title, QStringLiteral("Save Current Listview-Setting"));
    EXPECT_EQ(def, QStringLiteral("<no name>"));
    const std::optional<QString> a = typed.front();
    typed.pop_front();
    return a;
  };
  // No active window: nothing is asked.
  s.docs->dispatch(QStringLiteral("document_view_savecols"));
  EXPECT_TRUE(prompts.isEmpty());

  DocumentWindow* w = s.docs->LoadNewDoc();
  EntryListView* list = w->entryListView();
  ASSERT_NE(list, nullptr);
  // A recognisable sort state to save. It is overwritten with 0, 0 before the layout is applied,
  // so finding 3 and 1 again proves that they came from the saved layout.
  list->setSortState(3, 1);
  s.docs->dispatch(QStringLiteral("reportstylemnu0"));
  ASSERT_EQ(prompts.size(), 3);
  EXPECT_EQ(prompts[0], QStringLiteral("Please enter a name for the setting."));
  EXPECT_EQ(prompts[1], QStringLiteral("Invalid Name!\rPlease enter a name for the setting."));
  EXPECT_EQ(prompts[2], prompts[1]);
  // Saved with its blanks, and the layout menu lists it.
  EXPECT_TRUE(QFile::exists(s.fx.core->configFolder() + QStringLiteral("/ Mine .zlc")));
  // The slot the new layout gets in the menu is not assumed: the ten tags are searched and the
  // loop ends at the first match. The key found, "chset" and a digit, is then dispatched like any
  // menu item.
  QString key;
  for (int i = 0; i < 10 && key.isEmpty(); ++i)
    if (s.main->menuTag(QStringLiteral("chset%1").arg(i)) == QLatin1String(" Mine ")) key = QStringLiteral("chset%1").arg(i);
  ASSERT_FALSE(key.isEmpty());

  list->setSortState(0, 0);
  s.docs->dispatch(key);
  EXPECT_EQ(list->sortKey(), 3);
  EXPECT_EQ(list->sortOrder(), 1);
}

// Cancel, Esc and the close box leave the box at once, also after it came
// back for a blank name: nothing is saved and the layout menu is as it was.
TEST(Dispatcher, TheLayoutNameBoxCanBeCancelled) {
  // A std::nullopt answer means that the box was left without a name, which differs from a blank
  // text: the blank one brings the box back, the empty optional ends the asking.
  struct Case {
    const char* what;
    std::vector<std::optional<QString>> answers;
  } cases[] = {
      {"cancelled at once", {std::nullopt}},
      {"cancelled after a blank name", {QStringLiteral("  "), std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShellFixture s;
    QDir().mkpath(s.fx.core->configFolder());
    DocumentWindow* w = s.docs->LoadNewDoc();
    ASSERT_NE(w->entryListView(), nullptr);
    // Taken after the document is loaded, so that files written during start and load are not
    // mistaken for a saved layout.
    const QStringList before = QDir(s.fx.core->configFolder()).entryList(QDir::Files);
    const QString menuBefore = s.main->menuTag(QStringLiteral("chset1"));
    std::deque<std::optional<QString>> typed(c.answers.begin(), c.answers.end());
    int asked = 0;
    s.docs->dispatcher().inputBox = [&](const QString&, const QString&, const QString&) -> std::optional<QString> {
      ++asked;
      // If the box came back after a cancel, this usable name would end the asking instead of
      // letting it go on without end, and the count of calls below would then fail.
      if (typed.empty()) return QStringLiteral("never asked this often");
      const std::optional<QString> a = typed.front();
      typed.pop_front();
      return a;
    };
    s.docs->dispatch(QStringLiteral("document_view_savecols"));
    // One call for the case cancelled at once, two for the one that gives a blank name first.
    EXPECT_EQ(asked, int(c.answers.size()));
    EXPECT_EQ(QDir(s.fx.core->configFolder()).entryList(QDir::Files), before);
    EXPECT_EQ(s.main->menuTag(QStringLiteral("chset1")), menuBefore);
  }
}

// What the core throws inside a command (an allocation that failed, the
// search buffer's logic error) ends that command with a message, never the
// program: the catalog is as it was, and the next command runs.
TEST(Dispatcher, ACommandThatThrowsIsToldAndTheProgramGoesOn) {
  // fail throws the exception of the case; told is how the message shown to the user has to begin.
  struct Case {
    const char* what;
    std::function<void()> fail;
    QString told;
  } cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); },
       QStringLiteral("There is not enough memory to finish \"Delete\".")},
      {"a logic error", [] { throw std::logic_error("a growing buffer would move while another thread reads it"); },
       QStringLiteral("\"Delete\" could not be finished: a growing buffer would move while another thread reads it")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShellFixture s;
    const QString path = s.catalog(QStringLiteral("throws.zuv"));
    s.main->PendingDocument = path;
    DocumentWindow* w = s.docs->LoadDoc();
    ASSERT_NE(w, nullptr);
    const QByteArray before = zuvtest::ReadFile(w->workingFile());
    s.docs->dispatch(QStringLiteral("document_select_all"));
    // The core fails where the delete reports its start.
    const auto shown = s.fx.core->statusHook;
    // Wraps the hook already installed, so other status texts still pass through. The throw comes
    // from deep inside the running command, after the user has confirmed the deletion.
    s.fx.core->statusHook = [&](const QString& text) {
      if (text == QLatin1String("Removing selected entries...")) c.fail();
      if (shown) shown(text);
    };
    // Without a Yes the deletion would not get as far as the status text that sets off the
    // failure.
    s.fx.prompter.yesNoAnswers = {true};
    QAction* del = s.main->menuAction(QStringLiteral("foldermnu7"));
    ASSERT_NE(del, nullptr);
    del->trigger();
    ASSERT_EQ(s.fx.prompter.told.size(), 1);
    EXPECT_EQ(s.fx.prompter.told[0].title, QStringLiteral("ZUV-Error"));
    EXPECT_EQ(s.fx.prompter.told[0].icon, MsgIcon::Critical);
    // Only the start is compared, so the message may go on after the reason.
    EXPECT_TRUE(s.fx.prompter.told[0].text.startsWith(c.told)) << s.fx.prompter.told[0].text.toStdString();
    // The working file must be byte for byte what it was before the failed deletion.
    EXPECT_EQ(zuvtest::ReadFile(w->workingFile()), before);
    // The program goes on: the same command runs to its end.
    s.fx.core->statusHook = shown;
    // The deletion asks again, so it needs another Yes. The entries are not selected anew: the
    // second run works on the selection that the failed one left in place.
    s.fx.prompter.yesNoAnswers = {true};
    s.docs->dispatch(QStringLiteral("entry_delete"));
    // Still the one message from the failure, so the second run reported no error.
    EXPECT_EQ(s.fx.prompter.told.size(), 1);
    EXPECT_NE(zuvtest::ReadFile(w->workingFile()), before);
    EXPECT_EQ(w->view()->listView()->rowCount(), 0);
  }
}

TEST(Dispatcher, BarSwitches) {
  ShellFixture s;
  // The flags are set by hand, and barmenustate then brings the menu ticks in line with them, so
  // both bars start from a known state. BarFlag1 follows the standard bar and BarFlag4 the
  // progress bar.
  s.main->BarFlag1 = true;
  s.main->BarFlag4 = true;
  s.main->barmenustate();
  s.docs->dispatch(QStringLiteral("zuv_toolbars_standard"));
  EXPECT_FALSE(s.main->BarFlag1);
  EXPECT_FALSE(s.main->menuAction(QStringLiteral("mbarstandard"))->isChecked());
  s.docs->dispatch(QStringLiteral("mbarstandard"));
  EXPECT_TRUE(s.main->BarFlag1);
  s.docs->dispatch(QStringLiteral("mbarprogress"));
  EXPECT_FALSE(s.main->BarFlag4);
  // The news strip's starting state is not fixed here, so the test only asks that the command
  // reverses it.
  const bool news = s.main->newsStripShown();
  s.docs->dispatch(QStringLiteral("newsclientbar"));
  EXPECT_EQ(s.main->newsStripShown(), !news);
}

}  // namespace

// TEST registers its case during static initialisation, before main is entered, so the test that
// follows this line is run as well.
ZUV_WIDGET_TEST_MAIN()

namespace {

// The Entries menu's Edit items and the toolbar's Edit button open the entry
// editor of the active document; saving takes the editor's pending edits
// into the catalog.
TEST(Dispatcher, EditCommandsOpenTheEditorAndSaveTakesItsPendingEdits) {
  ShellFixture s;
  const QString path = s.catalog(QStringLiteral("edit.zuv"));
  // LoadDoc is given no path; it opens the one left in PendingDocument, which therefore has to be
  // set first.
  s.main->PendingDocument = path;
  DocumentWindow* w = s.docs->LoadDoc();
  ASSERT_NE(w, nullptr);
  s.docs->dispatch(QStringLiteral("document_select_all"));
  // Triggering a disabled action does nothing, so the item has to be enabled by the selection
  // before it is used.
  ASSERT_TRUE(s.main->menuAction(QStringLiteral("editmnu0"))->isEnabled());
  s.main->menuAction(QStringLiteral("editmnu0"))->trigger();
  // Tab 1 holds the entry editor; the entry list is hidden while it is in front.
  EXPECT_EQ(w->view()->currentTab(), 1);
  EXPECT_TRUE(w->editor()->selectedOnlyBox()->isChecked());
  EXPECT_FALSE(w->view()->listView()->isVisible());
  EXPECT_EQ(w->editor()->positionLabel()->text(), QStringLiteral("Entry 1 of 1"));
  s.docs->dispatch(QStringLiteral("editmnu1"));
  // The two Edit items differ in this box: editmnu0 ticks it to walk through the selected entries,
  // editmnu1 clears it to walk through all of them.
  EXPECT_FALSE(w->editor()->selectedOnlyBox()->isChecked());
  s.docs->dispatch(QStringLiteral("entry_editstart"));
  EXPECT_EQ(w->view()->currentTab(), 1);

  static_cast<QLineEdit*>(w->editor()->fieldControl(FieldComment))->setText(QStringLiteral("saved comment"));
  // Typed text waits in the editor and does not mark the catalog as changed, so saving cannot rely
  // on that mark alone to know whether there is something to write.
  EXPECT_FALSE(w->changed());
  s.docs->dispatch(QStringLiteral("document_save"));
  EXPECT_TRUE(zuvtest::ReadFile(path).contains("saved comment"));
  EXPECT_FALSE(w->changed());
  // The save has used up the pending edits, so the same edit is not left waiting for the next
  // save.
  EXPECT_TRUE(w->editor()->buffer().isEmpty());
}

}  // namespace
