/*
 * Drives the real main window against a temporary program folder and checks its menus, toolbar,
 * settings, status panels and command file. Most tests follow one path: write zuv.ini if needed,
 * build the window, set hooks, call load(), act, then read back widgets or settings. Hooks and a
 * scripted prompter stand in for the document side and the user, so no test waits for input. Fake
 * child windows supply the selection and view state that the menus follow. Settings are read at
 * load and written at close, so the order of these steps matters.
 */
#include "mainwindow.h"

#include "childwindow.h"
#include "patience.h"
#include "testsupport.h"
#include "program/version.h"

#include "catalog/catalogheader.h"
#include "session/startup.h"

#include <QAction>
#include <QImage>
#include <QPixmap>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QUrl>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include <sys/stat.h>

// Readable failures: QString as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using zuv::MainWindow;
using zuvtest::CoreFixture;

namespace {

// A child window whose reported state the test sets.
class FakeChild : public QWidget, public zuv::ChildWindow {
 public:
  // One string serves as window name and caption, and the name "searcher" makes the fake a search
  // window.
  explicit FakeChild(QString name) : name_(std::move(name)) {}
  QWidget* widget() override { return this; }
  QString windowName() const override { return name_; }
  bool isSearchWindow() const override { return name_ == QLatin1String("searcher"); }
  QString workingFile() const override { return QString(); }
  bool changed() const override { return false; }
  void setChanged(bool) override {}
  QString caption() const override { return name_; }
  bool subViewing() const override { return subView; }
  int listViewMode() const override { return mode; }
  bool entriesSelected() const override { return selected; }

  // What the child reports is read when the menus are refreshed; changing these fields alone
  // changes nothing on screen.
  bool subView = false;
  // In the tests 2 ticks the List item, 0 ticks Large Icons, and 7 matches no view item.
  int mode = 3;
  bool selected = false;

 private:
  QString name_;
};

// Collects what the window sends to the dispatcher.
struct Commands {
  // The connection lasts as long as the window and its lambda points at this object, so no command
  // may be sent once the spy has gone.
  explicit Commands(MainWindow* w) {
    QObject::connect(w, &MainWindow::commandRequested, w, [this](const QString& c) { sent << c; });
  }
  QStringList sent;
};

// QApplication keeps a reference to the argument count and uses the array for its whole life, so
// both have static storage.
int argcStore = 1;
char arg0[] = "test_mainwindow";
char* argvStore[] = {arg0, nullptr};

// Building and loading are separate steps so that a test can put zuv.ini in place before the
// window and hooks in place before load().
class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One application serves the whole run, since Qt allows just one at a time; an existing one is
    // reused.
    if (!qApp) new QApplication(argcStore, argvStore);
  }

  void makeWindow() {
    w = std::make_unique<MainWindow>(*f.core);
    // Set after the window is built, so the scripted prompter is the one in place whatever the
    // constructor did.
    f.core->setPrompter(&f.prompter);
    // Lets close() go through by default; the test for a refused close replaces it.
    w->closeAllDocumentsHook = []() { return true; };
  }

  // The default tells a key that is absent from one stored empty. Keys are found in either case,
  // so MainLeft reads a MAINLEFT line.
  QString ini(const char* key) const {
    return f.core->ReadIni(QString::fromLatin1(key), QStringLiteral("<missing>")).toString();
  }

  // Activates the new window explicitly because the menus follow the active one. The MDI area
  // takes ownership, so the returned pointer is valid only while the child window is open.
  FakeChild* addChild(const QString& name) {
    auto* child = new FakeChild(name);
    QMdiSubWindow* sub = w->mdiArea()->addSubWindow(child);
    sub->show();
    w->mdiArea()->setActiveSubWindow(sub);
    return child;
  }

  // Declared before the window, so it is destroyed after it: the window holds a reference to the
  // core.
  CoreFixture f;
  std::unique_ptr<MainWindow> w;
};

// One expected item; the icon number 0 means that no picture is set.
struct MenuRow {
  const char* key;
  const char* caption;
  int icon;
  const char* state;  // "" enabled and visible; "disabled", "hidden", "ticked"
};

// The frame's menu items as the user sees them.
const MenuRow kMenuRows[] = {
    {"mnuFile", "&File", 0, ""},
    {"mnuFile0", "&New ZUV", 82, ""},
    {"mnuFile1", "&Open ZUV...", 81, ""},
    {"mnuFile2", "&Save ZUV", 58, "disabled"},
    {"mnuFile3", "Save ZUV &As...", 58, "disabled"},
    {"mnuFile4", "&Close Document", 40, "disabled"},
    {"mnuFile5", "&Export ZUV...", 72, "disabled"},
    {"recentTOP", "&Recent", 0, "disabled"},
    {"recentfile1", "01 ", 0, ""},
    {"mnuFile6", "&Quit ZUV", 64, ""},
    {"pathmnuTOP", "&Folder", 0, "disabled"},
    {"pathmnu0", "&Create...", 73, ""},
    {"pathmnu1", "&Edit Properties...", 65, ""},
    {"pathmnu10", "&Find...", 86, ""},
    {"pathmnu3", "&Move...", 71, ""},
    {"pathmnu4", "&Delete", 64, ""},
    {"pathmnu6", "&Import Data...", 75, ""},
    {"pathmnu7", "E&xport Data", 72, ""},
    {"expmnu0", "&Selected Folder", 77, ""},
    {"expmnu1", "Selected Folder &And Subfolders", 69, ""},
    {"pathmnu9", "&View", 69, ""},
    {"expandmnu0", "&Expand Selected Tree", 68, ""},
    {"expandmnu1", "&Collapse Selected Tree", 76, ""},
    {"expandmnu2", "Expand &All Folders", 68, ""},
    {"expandmnu3", "Collapse All &Folders", 76, ""},
    {"foldermnuTOP", "&Entries", 0, "disabled"},
    {"foldermnu10", "E&xecute", 85, "disabled"},
    {"foldermnu0", "&Find...", 37, ""},
    {"foldermnu1", "&Select", 78, ""},
    {"selectmnu0", "&All In Listview", 74, ""},
    {"selectmnu1", "&By Name...", 37, ""},
    {"selectmnu2", "&Invert Selection", 56, ""},
    {"foldermnu3", "&Add", 51, ""},
    {"addmnu0", "&Adding-Wizard...", 1, ""},
    {"addmnu1", "Audio-&CD Using CDDB...", 84, ""},
    {"addmnu2", "Files (Manually)...", 2, ""},
    {"foldermnu4", "&Edit", 55, ""},
    {"editmnu0", "&Selected Entries...", 45, ""},
    {"editmnu1", "&All Entries...", 74, ""},
    {"foldermnu6", "&Copy / Move", 69, ""},
    {"copymovemnu0", "&Copy Entries...", 63, ""},
    {"copymovemnu1", "&Move Entries...", 66, ""},
    {"foldermnu7", "&Delete", 64, ""},
    {"viewrootmnu0", "&View", 74, ""},
    {"exemnu01", "E&xecute", 85, "disabled"},
    {"viewmnu7", "Listview-Column-Arrangement", 0, ""},
    {"reportstylemnu0", "&Save Arrangement...", 58, ""},
    {"viewmnu2", "S&mall Icons", 45, ""},
    {"viewmnu3", "&Large Icons", 46, ""},
    {"viewmnu4", "L&ist", 47, ""},
    {"viewmnu5", "&Report", 42, ""},
    {"viewmnu0", "&Recursive-Entry-View (slower)", 0, ""},
    {"mnuView", "&ZUV", 0, ""},
    {"mnuViewOptions", "&Options...", 67, ""},
    {"mnusymbol", "&Toolbars", 79, ""},
    {"mbarstandard", "&Standard-Bar", 0, "ticked"},
    {"mbarprogress", "&Progress-Bar", 0, "ticked"},
    {"newsclientbar", "&News-Client", 0, "ticked"},
    {"mnuViewStatusBar", "Status&bar", 0, "ticked"},
    {"addonmnuTOP", "&Add-Ons", 0, "hidden"},
    {"mnuwinTOP", "&Window", 0, ""},
    {"mnuwin0", "&Cascade", 38, ""},
    {"mnuwin1", "&Tile", 60, ""},
    {"mnuwin2", "&Split", 35, ""},
    {"mnuwin3", "&Arrange Icons", 47, ""},
    {"mnuHelp", "&Help", 0, ""},
    {"mnuHelpAbout", "&Info About ZUV...", 17, ""},
    {"addselyo", "addselyo", 0, "hidden"},
    {"addni", "&Add/Remove Extension-Shortcut...", 0, ""},
};

}  // namespace

// ---------------------------------------------------------------- menus and toolbar

TEST_F(MainWindowTest, EveryMenuItemHasItsKeyCaptionIconAndFirstState) {
  // Walks the whole table after load(), since the first states are those that load() leaves behind
  // with no settings and no document.
  makeWindow();
  w->load();
  int withIcon = 0;
  for (const MenuRow& r : kMenuRows) {
    QAction* a = w->menuAction(QString::fromLatin1(r.key));
    ASSERT_NE(a, nullptr) << r.key;
    EXPECT_EQ(a->objectName(), QString::fromLatin1(r.key));
    EXPECT_EQ(a->text(), QString::fromLatin1(r.caption)) << r.key;
    EXPECT_EQ(a->property("iconNumber").toInt(), r.icon) << r.key;
    // Ties the number to a real picture: a numbered item must have an icon, and an item with 0
    // must have none.
    EXPECT_EQ(!a->icon().isNull(), r.icon > 0) << r.key;
    const QString state = QString::fromLatin1(r.state);
    // (an action that is not visible counts as disabled as well)
    EXPECT_EQ(a->isVisible(), state != QLatin1String("hidden")) << r.key;
    if (a->isVisible()) {
      EXPECT_EQ(a->isEnabled(), state != QLatin1String("disabled")) << r.key;
    }
    EXPECT_EQ(a->isChecked(), state == QLatin1String("ticked")) << r.key;
    if (r.icon) ++withIcon;
  }
  // Guards the table itself: a number wrongly changed to 0 on both sides would pass the row checks
  // but alter this total.
  EXPECT_EQ(withIcon, 52);
  // Lookup ignores case; separators have keys too.
  EXPECT_EQ(w->menuAction(QStringLiteral("MNUFILE1")), w->menuAction(QStringLiteral("mnuFile1")));
  ASSERT_NE(w->menuAction(QStringLiteral("nuttinbgas")), nullptr);
  EXPECT_TRUE(w->menuAction(QStringLiteral("nuttinbgas"))->isSeparator());
  ASSERT_NE(w->menu(QStringLiteral("foldermnu6")), nullptr);
  EXPECT_EQ(w->menu(QStringLiteral("foldermnu6"))->actions().size(), 2);
}

// Runs without load(), so the titles and their order come from construction alone.
TEST_F(MainWindowTest, MenuBarShowsTheTopMenusInOrder) {
  makeWindow();
  QStringList shown;
  for (QAction* a : w->menuBar()->actions()) {
    // Hidden menus are left out, which is why Add-Ons is not among the six titles.
    if (a->isVisible()) shown << a->text();
  }
  EXPECT_EQ(shown, (QStringList{"&File", "&Folder", "&Entries", "&ZUV", "&Window", "&Help"}));
}

TEST_F(MainWindowTest, MenuItemsSendTheirLowerCasedKey) {
  makeWindow();
  Commands spy(w.get());
  w->menuAction(QStringLiteral("mnuFile1"))->trigger();
  w->menuAction(QStringLiteral("copymovemnu1"))->trigger();
  w->menuAction(QStringLiteral("mnuHelpAbout"))->trigger();
  EXPECT_EQ(spy.sent, (QStringList{"mnufile1", "copymovemnu1", "mnuhelpabout"}));
}

// While start-up finishes from the event loop, chosen menu items and buttons
// wait; they run in their order once it is done (a catalog chosen then must
// not open before the start-up event and the command-line catalog).
TEST_F(MainWindowTest, CommandsChosenWhileStartingUpRunAfterwardsInOrder) {
  makeWindow();
  Commands spy(w.get());
  // From here commands are held back instead of sent. The menu item and the toolbar button must
  // share one queue, or their order would be lost.
  w->setStartingUp(true);
  w->menuAction(QStringLiteral("mnuFile1"))->trigger();
  QAction* button = w->toolbarButtons().at(0);
  // Enabled by hand, so the test does not depend on load() having set the button states.
  button->setEnabled(true);
  button->trigger();  // New
  EXPECT_TRUE(spy.sent.isEmpty());
  // Ending start-up sends what waited, before the call returns: no event loop runs between this
  // line and the check.
  w->setStartingUp(false);
  EXPECT_EQ(spy.sent, (QStringList{"mnufile1", "document_new"}));
  // Afterwards nothing waits.
  w->menuAction(QStringLiteral("mnuHelpAbout"))->trigger();
  EXPECT_EQ(spy.sent.last(), "mnuhelpabout");
  // Ending start-up a second time must not send the old commands again: two that waited and one
  // direct make 3.
  w->setStartingUp(false);
  EXPECT_EQ(spy.sent.size(), 3);
}

// The pictures are drawn when shown, at the size asked for, and greyed as
// the style greys any icon.
TEST_F(MainWindowTest, MenuPicturesAreDrawnAtTheSizeShown) {
  makeWindow();
  w->load();
  const QIcon icon = w->menuAction(QStringLiteral("mnuFile1"))->icon();
  for (const int side : {16, 20, 24, 48}) {
    // An icon made of fixed bitmaps may give back a smaller pixmap than asked for, so an exact
    // size at 48 shows that the picture is drawn to measure.
    const QPixmap pm = icon.pixmap(QSize(side, side));
    ASSERT_FALSE(pm.isNull()) << side;
    EXPECT_EQ(pm.size(), QSize(side, side)) << side;
    // Something is drawn on the transparent ground.
    const QImage image = pm.toImage();
    // Counts pixels with any alpha, soft edges included. At 16 by 16 more than 32 of the 256 must
    // be set, which a blank picture cannot reach.
    int opaque = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) opaque += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(opaque, side * side / 8) << side;
  }
  // Compares the same size in both modes, so the difference can come only from the greying.
  EXPECT_NE(icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage(), icon.pixmap(QSize(24, 24)).toImage());
}

// Follows one item through its life: added under a menu, found by key in another case, chosen,
// then removed.
TEST_F(MainWindowTest, RunTimeItemsCarryKeyAndTag) {
  makeWindow();
  Commands spy(w.get());
  // The last argument is the tag, kept apart from the caption: the caption carries a number and an
  // access key, while the tag is the bare path.
  QAction* a = w->addMenuItem(QStringLiteral("recentTOP"), QStringLiteral("recentfile0"), QStringLiteral("0&1 /a.zuv"),
                              25, QStringLiteral("/a.zuv"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(w->menuTag(QStringLiteral("RecentFile0")), QStringLiteral("/a.zuv"));
  a->trigger();
  EXPECT_EQ(spy.sent, QStringList{QStringLiteral("recentfile0")});
  w->removeMenuItem(QStringLiteral("recentfile0"));
  EXPECT_EQ(w->menuAction(QStringLiteral("recentfile0")), nullptr);
  // A missing item gives an empty tag, so callers need not check for the item first.
  EXPECT_EQ(w->menuTag(QStringLiteral("recentfile0")), QString());
  w->removeMenuItem(QStringLiteral("recentfile7"));  // missing: skipped
  // An unknown parent menu gives null, which a caller must expect.
  EXPECT_EQ(w->addMenuItem(QStringLiteral("nosuchmenu"), QStringLiteral("x"), QStringLiteral("x")), nullptr);
}

// A tag is four mask characters, an underscore and the command, as in dxxx_document_save. The
// masks are used for enabling, the rest is what gets sent.
TEST_F(MainWindowTest, ToolbarButtonsHaveTheirCaptionsTagsAndTips) {
  makeWindow();
  // A row without a caption is the separator. Drop-down entries are written as text, a bar and the
  // tag, so one comparison covers both.
  const struct {
    const char* caption;
    const char* tag;
    const char* tip;
    QStringList dropDown;
  } rows[] = {
      {"New", "xxxx_document_new", "Create New ZUV", {}},
      {"Load", "xxxx_document_open", "Opens a saved ZUV-Document", {}},
      {"Save", "dxxx_document_save", "Saves the current Document", {}},
      {"", "xxx_", "", {}},
      {"Options", "xxxx_document_options", "Displays the ZUV-Preferences-Dialogue", {}},
      {"Find", "dxxx_document_find", "Opens the Find-Entry-Dialgue", {}},
      {"Folder", "dxxx_folder_create", "Create New...",
       {"Create New...|dxxx_folder_create", "Edit Properties...|dfxx_folder_properties", "Delete|dfxx_folder_delete"}},
      {"Add", "dxxx_entry_add_wizard", "Wizard...",
       {"Wizard...|dxxx_entry_add_wizard", "Audio-CD...|dxxx_entry_add_audiocd",
        "Manually...|dxxx_entry_add_manually"}},
      {"Edit", "dexx_entry_editstart", "Edit", {}},
      {"About", "xxxx_zuv_about", "Shows the info-dialogue", {}},
  };
  const QList<QAction*> buttons = w->toolbarButtons();
  ASSERT_EQ(buttons.size(), qsizetype(std::size(rows)));
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    const auto& r = rows[i];
    EXPECT_EQ(buttons[i]->data().toString(), QString::fromLatin1(r.tag));
    // For the separator only the tag is compared; it has no tip or picture to look at.
    if (!r.caption[0]) continue;
    EXPECT_EQ(buttons[i]->text(), QString::fromLatin1(r.caption));
    EXPECT_EQ(buttons[i]->toolTip(), QString::fromLatin1(r.tip));
    EXPECT_FALSE(buttons[i]->icon().isNull()) << r.caption;
    QStringList entries;
    // A button without a drop-down gives null here; the list then stays empty and matches the
    // row's empty one.
    if (QMenu* m = w->toolbarMenu(buttons[i])) {
      for (QAction* e : m->actions()) entries << e->text() + u'|' + e->data().toString();
    }
    EXPECT_EQ(entries, r.dropDown) << r.caption;
  }
}

// Cuts the mask off: dfxx_folder_delete must arrive as folder_delete, from a drop-down entry just
// as from a button.
TEST_F(MainWindowTest, ToolbarSendsTheCommandPartOfTheTag) {
  makeWindow();
  Commands spy(w.get());
  const QList<QAction*> buttons = w->toolbarButtons();
  buttons[0]->setEnabled(true);
  buttons[0]->trigger();  // New
  // Position 6 counts the separator at 3, as in the table of the test above.
  QAction* folder = buttons[6];
  QAction* del = w->toolbarMenu(folder)->actions().at(2);
  del->setEnabled(true);
  del->trigger();
  EXPECT_EQ(spy.sent, (QStringList{"document_new", "folder_delete"}));
}

// ---------------------------------------------------------------- enabling

TEST_F(MainWindowTest, EnableForSelectionFollowsMasks) {
  // Reports different selections one after the other on the same window, so each call must switch
  // things off as well as on.
  makeWindow();
  w->load();
  // Lists what is on as text, a drop-down entry as button/entry, so that one comparison covers the
  // whole bar.
  auto enabled = [this]() {
    QStringList on;
    for (QAction* b : w->toolbarButtons()) {
      if (b->isEnabled() && !b->isSeparator()) on << b->text();
      if (QMenu* m = w->toolbarMenu(b)) {
        for (QAction* e : m->actions()) {
          if (e->isEnabled()) on << b->text() + u'/' + e->text();
        }
      }
    }
    return on;
  };
  // After load: only the "xxxx" buttons.
  EXPECT_EQ(enabled(), (QStringList{"New", "Load", "Options", "About"}));
  // Each letter of a mask other than x must be among the reported ones, at any position:
  // dfxx_folder_delete comes on because d and f are reported, although f is the third argument and
  // the second mask letter. Edit, with dexx, stays off for want of e.
  w->enableForSelection(u'd', u'0', u'f', u'0');
  EXPECT_EQ(enabled(), (QStringList{"New", "Load", "Save", "Options", "Find", "Folder", "Folder/Create New...",
                                    "Folder/Edit Properties...", "Folder/Delete", "Add", "Add/Wizard...",
                                    "Add/Audio-CD...", "Add/Manually...", "About"}));
  // Now e replaces f: Edit comes on, while Edit Properties and Delete in the Folder drop-down go
  // off again.
  w->enableForSelection(u'd', u'e', u'0', u'0');
  EXPECT_EQ(enabled(), (QStringList{"New", "Load", "Save", "Options", "Find", "Folder", "Folder/Create New...", "Add",
                                    "Add/Wizard...", "Add/Audio-CD...", "Add/Manually...", "Edit", "About"}));
  // quicklist: the folder entries keep their state although "f" is reported now.
  w->enableForSelection(u'd', u'e', u'f', u'0', true);
  EXPECT_FALSE(enabled().contains(QStringLiteral("Folder/Delete")));
  // A '0' reports nothing, so the state after load comes back: only masks made of x alone are met.
  w->enableForSelection(u'0', u'0', u'0', u'0');
  EXPECT_EQ(enabled(), (QStringList{"New", "Load", "Options", "About"}));
  // The separator button never comes on.
  EXPECT_FALSE(w->toolbarButtons().at(3)->isEnabled());
}

// Two child windows with different states are added in turn. The marks must come from the one that
// is active at the time of the refresh.
TEST_F(MainWindowTest, MenuSelectionizerFollowsTheActiveWindow) {
  makeWindow();
  w->load();
  w->show();
  FakeChild* doc = addChild(QStringLiteral("frmDocument"));
  doc->subView = true;
  doc->mode = 2;
  // Refreshes the menus as well as the toolbar, so no separate call is needed here.
  w->enableForSelection(u'd', u'0', u'0', u'0');
  EXPECT_TRUE(w->menuAction(QStringLiteral("viewmnu0"))->isChecked());
  EXPECT_TRUE(w->menuAction(QStringLiteral("viewmnu4"))->isChecked());
  EXPECT_FALSE(w->menuAction(QStringLiteral("viewmnu5"))->isChecked());

  // Adding it makes it the active window, so the document's list mode and recursive view no longer
  // count for the menus.
  FakeChild* search = addChild(QStringLiteral("searcher"));
  search->mode = 0;
  search->selected = true;
  // No selection is reported in the arguments, yet Execute comes on: the menu asks the active
  // child itself.
  w->enableForSelection(u'0', u'0', u'0', u'0');
  EXPECT_TRUE(w->menuAction(QStringLiteral("exemnu01"))->isEnabled());
  // An Execute with no command behind it stays off.
  w->commandAvailable = [](const QString& key) { return key != QLatin1String("exemnu01"); };
  // Refreshes the menus alone and asks commandAvailable again, so a changed answer takes effect
  // without a new selection.
  w->enableMenusForSelection();
  EXPECT_FALSE(w->menuAction(QStringLiteral("exemnu01"))->isEnabled());
  EXPECT_TRUE(w->menuAction(QStringLiteral("foldermnu10"))->isEnabled());
  // An empty function means no filter, so every command counts as available.
  w->commandAvailable = nullptr;
  w->enableMenusForSelection();
  EXPECT_TRUE(w->menuAction(QStringLiteral("viewmnu3"))->isChecked());
  EXPECT_FALSE(w->menuAction(QStringLiteral("viewmnu4"))->isChecked());
  // The recursive view keeps its last mark for the search window.
  EXPECT_TRUE(w->menuAction(QStringLiteral("viewmnu0"))->isChecked());

  search->mode = 7;  // no view item for that
  // With an unknown mode the old tick must go too, or Large Icons would stay marked from the
  // previous refresh.
  w->enableMenusForSelection();
  for (const char* k : {"viewmnu2", "viewmnu3", "viewmnu4", "viewmnu5"})
    EXPECT_FALSE(w->menuAction(QLatin1String(k))->isChecked()) << k;
  // The fake has two base classes, and the cast gives the address of its ChildWindow part, which
  // is the pointer that the window returns.
  EXPECT_EQ(w->activeChildWindow(), static_cast<zuv::ChildWindow*>(search));
  // The core must know the same child, since it is told of the active window through its own
  // interface.
  EXPECT_EQ(f.core->activeChild(), static_cast<zuv::ActiveWindow*>(search));
}

TEST_F(MainWindowTest, BothExecuteItemsCanBeChosenExactlyWhileEntriesAreSelected) {
  // Entries > Execute and Entries > View > Execute open the selected entries
  // of the active document or search window.
  makeWindow();
  w->load();
  w->show();
  // Gives one digit per item, Entries > Execute first, so that 11 means both are on.
  auto executes = [this] {
    return QString::number(w->menuAction(QStringLiteral("foldermnu10"))->isEnabled()) +
           QString::number(w->menuAction(QStringLiteral("exemnu01"))->isEnabled());
  };
  EXPECT_EQ(executes(), QStringLiteral("00")) << "no child window";
  struct Case {
    const char* window;
    bool selected;
    const char* expected;
  } cases[] = {{"frmDocument", false, "00"}, {"frmDocument", true, "11"}, {"searcher", false, "00"},
               {"searcher", true, "11"}};
  for (const Case& c : cases) {
    // Earlier children stay open; the new one counts because it is activated on top of them.
    FakeChild* child = addChild(QString::fromLatin1(c.window));
    child->selected = c.selected;
    w->enableForSelection(u'd', c.selected ? u'e' : u'0', u'0', u'0', true);
    EXPECT_EQ(executes(), QString::fromLatin1(c.expected)) << c.window << " " << c.selected;
    // Flips the selection without reporting it by letters, so the refresh must ask the child
    // again. A result kept from the call before would fail here.
    child->selected = !c.selected;
    w->enableMenusForSelection();
    EXPECT_NE(executes(), QString::fromLatin1(c.expected)) << c.window << " after the selection changed";
  }
}

// ---------------------------------------------------------------- load and close

TEST_F(MainWindowTest, LoadWithoutSettingsShowsEveryBarAndTheVersion) {
  // No zuv.ini is written, so this pins the defaults: all bars shown and the frame maximised.
  makeWindow();
  w->load();
  // The first flag belongs to the toolbar and SHOWBAR1, the fourth to the progress band and
  // SHOWBAR4.
  EXPECT_TRUE(w->BarFlag1);
  EXPECT_TRUE(w->BarFlag4);
  EXPECT_FALSE(w->toolbar()->isHidden());
  EXPECT_FALSE(w->progressBand()->isHidden());
  EXPECT_TRUE(w->statusBarShown());
  // This is the switch, not the visibility: it is on by default while the container stays hidden
  // for want of a news bar.
  EXPECT_TRUE(w->newsStripShown());
  EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(w->statusPanelText(1), QStringLiteral("ZUV %1.%2 (B.%3)")
                                       .arg(ZUV_VERSION_MAJOR)
                                       .arg(ZUV_VERSION_MINOR)
                                       .arg(zuv::VersionRevision()));
  // The build's own number, never the 0 of an unnumbered build.
  EXPECT_GT(zuv::VersionRevision(), 0);
  EXPECT_FALSE(w->statusPanelText(1).endsWith(QLatin1String("(B.0)")));
  // The title carries major and minor number only; the revision is shown in the status panel.
  EXPECT_EQ(w->windowTitle(), QStringLiteral("ZUV %1.%2").arg(ZUV_VERSION_MAJOR).arg(ZUV_VERSION_MINOR));
  // The news strip stays out of sight until a news bar is put in.
  EXPECT_TRUE(w->newsContainer()->isHidden());
}

TEST_F(MainWindowTest, YesNoSettingsAreComparedExactly) {
  // Lower-case words match neither YES nor NO. The status bar needs an exact YES, so yes hides it;
  // the news strip goes only with an exact NO, so no leaves it shown.
  f.write(QStringLiteral("zuv.ini"), "STATUSBAR=yes\r\nSHOWNEWSCLIENT=no\r\nSHOWBAR1=NO\r\nSHOWBAR4=NO\r\nWINSTATE=0\r\n");
  makeWindow();
  w->load();
  EXPECT_FALSE(w->statusBarShown());
  EXPECT_FALSE(w->menuAction(QStringLiteral("mnuViewStatusBar"))->isChecked());
  EXPECT_TRUE(w->newsStripShown());
  EXPECT_TRUE(w->menuAction(QStringLiteral("newsclientbar"))->isChecked());
  EXPECT_FALSE(w->BarFlag1);
  EXPECT_FALSE(w->BarFlag4);
  EXPECT_TRUE(w->toolbar()->isHidden());
  EXPECT_TRUE(w->progressBand()->isHidden());
  EXPECT_FALSE(w->menuAction(QStringLiteral("mbarstandard"))->isChecked());
  EXPECT_FALSE(w->menuAction(QStringLiteral("mbarprogress"))->isChecked());
  // Switching one bar on shows that band only.
  w->toggleStandardBar();
  EXPECT_FALSE(w->toolbar()->isHidden());
  EXPECT_TRUE(w->progressBand()->isHidden());
  EXPECT_TRUE(w->menuAction(QStringLiteral("mbarstandard"))->isChecked());
  // A stored state of 0 is the normal window, neither maximised nor minimised.
  EXPECT_FALSE(w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
}

TEST_F(MainWindowTest, RecentFilesAreReadInKeyOrderWithoutGaps) {
  // The missing third key must not end the reading, and the blanks around the second path are
  // trimmed.
  f.write(QStringLiteral("zuv.ini"), "RECENTFILE1=/a.zuv\r\nRECENTFILE2=  /b.zuv  \r\nRECENTFILE4=/d.zuv\r\n");
  makeWindow();
  int refreshed = 0;
  // Set between building and loading, because load() is what calls it: once for the finished list,
  // not per path.
  w->recentRefreshHook = [&]() { ++refreshed; };
  w->load();
  EXPECT_EQ(w->Recentlist, (QStringList{"/a.zuv", "/b.zuv", "/d.zuv"}));
  EXPECT_EQ(refreshed, 1);
}

// A place stored for a screen that is gone (or larger) brings the frame back
// onto the screen instead of opening it out of sight.
TEST_F(MainWindowTest, AStoredPlaceOffTheScreenIsBroughtBack) {
  // Places are stored at 15 units to the pixel. The left edge is at 20000 pixels, the top at -6000
  // and the width is 4000, while 6000 units give a height of 400.
  f.write(QStringLiteral("zuv.ini"), "MAINLEFT=300000\r\nMAINTOP=-90000\r\nMAINWIDTH=60000\r\nMAINHEIGHT=6000\r\n"
                                     "WINSTATE=0\r\n");
  makeWindow();
  w->load();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(w->geometry())) << w->geometry().x() << "," << w->geometry().y() << " "
                                              << w->geometry().width() << "x" << w->geometry().height();
  // A height that fits is kept; bringing the frame back changes only what does not fit.
  EXPECT_EQ(w->height(), 400);
}

TEST_F(MainWindowTest, ClosingInTheNormalStateWritesEverySetting) {
  // At 15 units to the pixel, 1500 becomes 100 pixels and 9000 becomes 600. The recent keys have
  // gaps and go past 9, which tests order and closing up together.
  f.write(QStringLiteral("zuv.ini"),
          "MAINLEFT=1500\r\nMAINTOP=1500\r\nMAINWIDTH=9000\r\nMAINHEIGHT=6000\r\nWINSTATE=0\r\n"
          "RECENTFILE1=/a.zuv\r\nRECENTFILE3=/c.zuv\r\nRECENTFILE10=/j.zuv\r\n");
  makeWindow();
  QStringList events;
  // Set before load(), so the single expected event also shows that load() raises none through
  // this hook.
  w->plugStartHook = [&](const QString& e) { events << e; };
  w->load();
  w->show();
  EXPECT_EQ(w->x(), 100);
  EXPECT_EQ(w->width(), 600);
  w->LastSaveFolder = QStringLiteral("/save");
  w->LastLoadFolder = QStringLiteral("/load");
  w->LastAddFolder = QStringLiteral("/add");
  // The three switches turn bars off that were on by default, so the NO values below come from the
  // toggles and not from a default.
  w->toggleProgressBar();
  w->toggleNewsStrip();
  w->toggleStatusBar();
  w->newsMinimized = true;
  ASSERT_TRUE(w->close());
  EXPECT_EQ(events, QStringList{QStringLiteral("ZUVQUIT")});
  // The position survives the way to pixels and back: 1500 units, 100 pixels, 1500 units.
  EXPECT_EQ(ini("MainLeft"), QStringLiteral("1500"));
  EXPECT_EQ(ini("MainTop"), QStringLiteral("1500"));
  EXPECT_EQ(ini("MainWidth"), QStringLiteral("9000"));
  EXPECT_EQ(ini("MainHeight"), QStringLiteral("6000"));
  EXPECT_EQ(ini("winState"), QStringLiteral("0"));
  EXPECT_EQ(ini("StatusBar"), QStringLiteral("NO"));
  EXPECT_EQ(ini("SHOWNEWSCLIENT"), QStringLiteral("NO"));
  EXPECT_EQ(ini("NEWSCLIENTMINIMIZED"), QStringLiteral("YES"));
  EXPECT_EQ(ini("SHOWBAR1"), QStringLiteral("YES"));
  // The keys for bars 2 and 3 are written as NO as well, though nothing here switches them.
  EXPECT_EQ(ini("SHOWBAR2"), QStringLiteral("NO"));
  EXPECT_EQ(ini("SHOWBAR3"), QStringLiteral("NO"));
  EXPECT_EQ(ini("SHOWBAR4"), QStringLiteral("NO"));
  EXPECT_EQ(ini("lastsavepath"), QStringLiteral("/save"));
  EXPECT_EQ(ini("lastloadpath"), QStringLiteral("/load"));
  EXPECT_EQ(ini("lastaddpath"), QStringLiteral("/add"));
  // The recent list closes its gaps: three paths in the first three keys.
  EXPECT_EQ(ini("RECENTFILE1"), QStringLiteral("/a.zuv"));
  EXPECT_EQ(ini("RECENTFILE2"), QStringLiteral("/c.zuv"));
  EXPECT_EQ(ini("RECENTFILE3"), QStringLiteral("/j.zuv"));
  EXPECT_EQ(ini("RECENTFILE4"), QStringLiteral("<missing>"));
  // The old tenth key must be removed: left in place, /j.zuv would be read twice at the next
  // start.
  EXPECT_EQ(ini("RECENTFILE10"), QStringLiteral("<missing>"));
  EXPECT_TRUE(w->isClosed());
  // Both timers must stop with the close, since the window object lives on until the fixture is
  // torn down.
  EXPECT_FALSE(w->commandPollActive());
  EXPECT_FALSE(w->dateTimerActive());
}

TEST_F(MainWindowTest, RecentItemsWinOverTheListWhenTheyExist) {
  f.write(QStringLiteral("zuv.ini"), "RECENTFILE1=/old.zuv\r\n");
  makeWindow();
  // Runs during load() and swaps the item made for the stored path. The new item's tag and the
  // list then disagree, which shows what closing writes.
  w->recentRefreshHook = [this]() {
    w->removeMenuItem(QStringLiteral("recentfile1"));
    w->addMenuItem(QStringLiteral("recentTOP"), QStringLiteral("recentfile0"), QStringLiteral("0&1 /new.zuv"), 25,
                   QStringLiteral("/new.zuv"));
  };
  w->load();
  w->show();
  w->close();
  // Item recentfile0 goes to setting RECENTFILE1: items count from 0 and settings from 1. The
  // stored text is the item's tag, not its caption.
  EXPECT_EQ(ini("RECENTFILE1"), QStringLiteral("/new.zuv"));
}

// The size of a maximised frame is not the one to restore, so the placement keys are left alone:
// the old left edge stays and no width is added.
TEST_F(MainWindowTest, ClosingMaximisedKeepsThePlacementAndWritesTheState) {
  f.write(QStringLiteral("zuv.ini"), "MAINLEFT=1500\r\n");
  makeWindow();
  w->load();
  w->show();
  w->setWindowState(Qt::WindowMaximized);
  w->close();
  EXPECT_EQ(ini("MainLeft"), QStringLiteral("1500"));
  EXPECT_EQ(ini("MainWidth"), QStringLiteral("<missing>"));
  EXPECT_EQ(ini("winState"), QStringLiteral("2"));
}

// Starts from a stored 2, so the check can tell a state left untouched from one overwritten by the
// minimised window.
TEST_F(MainWindowTest, ClosingMinimisedWritesNeitherPlacementNorState) {
  f.write(QStringLiteral("zuv.ini"), "WINSTATE=2\r\n");
  makeWindow();
  w->load();
  w->show();
  w->setWindowState(Qt::WindowMinimized);
  w->close();
  EXPECT_EQ(ini("MainLeft"), QStringLiteral("<missing>"));
  EXPECT_EQ(ini("winState"), QStringLiteral("2"));
  // The other settings are still written; only the placement and the state are held back.
  EXPECT_EQ(ini("StatusBar"), QStringLiteral("YES"));
}

TEST_F(MainWindowTest, ADocumentThatStaysOpenStopsTheClose) {
  makeWindow();
  w->load();
  w->show();
  // Returns false as a document does when it stays open. The close must stop before it writes a
  // setting, which the missing StatusBar key shows.
  w->closeAllDocumentsHook = []() { return false; };
  EXPECT_FALSE(w->close());
  EXPECT_FALSE(w->isClosed());
  EXPECT_EQ(ini("StatusBar"), QStringLiteral("<missing>"));
}

// Puts leftovers both in the program folder and one level below it, to show how far the cleaning
// reaches.
TEST_F(MainWindowTest, CloseCleansTheProgramFolder) {
  f.write(QStringLiteral("current.zui"), "x");
  f.write(QStringLiteral("Document 1.tmp"), "x");
  QDir(f.dir.path()).mkpath(QStringLiteral("PLUGINS"));
  f.write(QStringLiteral("PLUGINS/export.tmp"), "x");
  makeWindow();
  w->load();
  w->show();
  w->close();
  EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("current.zui"))));
  EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("Document 1.tmp"))));
  // Not created by this test: closing, which writes the settings, must not leave it behind either.
  EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("zuvini.tmp"))));
  // The cleaning does not go into subfolders, so a temporary file of the same ending in PLUGINS
  // survives.
  EXPECT_TRUE(QFileInfo::exists(f.path(QStringLiteral("PLUGINS/export.tmp"))));
  EXPECT_TRUE(QFileInfo::exists(f.path(QStringLiteral("zuv.ini"))));
}

TEST_F(MainWindowTest, ConfirmQuitAsksFirst) {
  makeWindow();
  w->load();
  w->show();
  // Answers are taken from this list in order, so the one question is answered No and the window
  // must stay as it is.
  f.prompter.yesNoAnswers = {false};
  w->ConfirmQuit();
  ASSERT_EQ(f.prompter.asked.size(), 1);
  EXPECT_EQ(f.prompter.asked[0].title, QStringLiteral("Closing ZUV..."));
  EXPECT_EQ(f.prompter.asked[0].text, QStringLiteral("Are you sure that you want to quit ZUV already?"));
  EXPECT_FALSE(w->isClosed());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(ini("StatusBar"), QStringLiteral("<missing>"));

  // The second round uses the same window, so a refused quit must leave nothing behind that blocks
  // a later one.
  f.prompter.yesNoAnswers = {true};
  w->ConfirmQuit();
  EXPECT_TRUE(w->isClosed());
  // Closing alone is not enough here: the request to quit is a separate state that must be set as
  // well.
  EXPECT_TRUE(w->quitRequested());
  EXPECT_EQ(ini("StatusBar"), QStringLiteral("YES"));
}

// ---------------------------------------------------------------- bars and switches

TEST_F(MainWindowTest, NewsStripAndStatusBarSwitches) {
  makeWindow();
  w->load();
  w->show();
  // Calls the switch directly; the tick on the menu item must follow even when the item itself was
  // not used.
  w->toggleNewsStrip();
  EXPECT_FALSE(w->newsStripShown());
  EXPECT_FALSE(w->menuAction(QStringLiteral("newsclientbar"))->isChecked());
  w->toggleNewsStrip();
  EXPECT_TRUE(w->newsStripShown());
  EXPECT_TRUE(w->newsContainer()->isHidden());  // still empty
  auto* bar = new QLabel(QStringLiteral("news"));
  bar->setFixedHeight(22);
  // The strip is switched on at this point, so putting in a bar must show the container at once.
  w->setNewsBar(bar);
  EXPECT_FALSE(w->newsContainer()->isHidden());
  w->toggleNewsStrip();
  EXPECT_TRUE(w->newsContainer()->isHidden());

  // No dispatcher is attached, so the window itself must act on this item.
  w->menuAction(QStringLiteral("mnuViewStatusBar"))->trigger();
  EXPECT_FALSE(w->statusBarShown());
  EXPECT_FALSE(w->menuAction(QStringLiteral("mnuViewStatusBar"))->isChecked());
  w->menuAction(QStringLiteral("mnuViewStatusBar"))->trigger();
  EXPECT_TRUE(w->statusBarShown());
  EXPECT_TRUE(w->menuAction(QStringLiteral("mnuViewStatusBar"))->isChecked());
}

TEST_F(MainWindowTest, RightClickOnTheFreeAreaPopsUpTheFileMenu) {
  makeWindow();
  w->load();
  w->show();
  // A scroll area receives its mouse events on the viewport, so events sent to the MDI area itself
  // would not test the click.
  QWidget* area = w->mdiArea()->viewport();
  QMouseEvent left(QEvent::MouseButtonPress, QPointF(10, 10), area->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(area, &left);
  EXPECT_FALSE(w->menu(QStringLiteral("mnuFile"))->isVisible());
  QMouseEvent right(QEvent::MouseButtonPress, QPointF(10, 10), area->mapToGlobal(QPointF(10, 10)), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(area, &right);
  // The send has returned while the menu is open, so the menu must pop up without waiting for a
  // choice; a blocking one would hang the test.
  EXPECT_TRUE(w->menu(QStringLiteral("mnuFile"))->isVisible());
  // Closes the popup, which would otherwise hold the mouse and keyboard.
  w->menu(QStringLiteral("mnuFile"))->hide();
}

// ---------------------------------------------------------------- status and progress

TEST_F(MainWindowTest, StatusSwitchesBetweenIdleAndBusy) {
  makeWindow();
  w->load();
  w->show();
  w->status(QString());
  EXPECT_EQ(w->statusPanelText(2), QStringLiteral("State: Ready."));
  EXPECT_FALSE(w->statusPanelText(3).isEmpty());  // the date
  EXPECT_TRUE(w->commandPollActive());
  EXPECT_TRUE(w->acceptDrops());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  w->status(QStringLiteral("Working..."));
  EXPECT_EQ(w->statusPanelText(2), QStringLiteral("State: Working..."));
  // Polling and drops stop while busy, so that no further document is opened in the middle of the
  // work.
  EXPECT_FALSE(w->commandPollActive());
  EXPECT_FALSE(w->acceptDrops());
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Qt stacks override cursors. If each busy text pushed its own, the single idle call below would
  // leave the hourglass on.
  w->status(QStringLiteral("Working..."));
  w->status(QStringLiteral("Still working..."));
  w->status(QString());
  // One hourglass, taken back once.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(w->commandPollActive());
  EXPECT_TRUE(w->acceptDrops());
}

TEST_F(MainWindowTest, CoreStatusAndProgressReachTheWindow) {
  makeWindow();
  w->load();
  w->show();
  // Goes through the core instead of the window, which checks that the window has connected itself
  // to the core's reports.
  f.core->status(QStringLiteral("Scanning..."));
  EXPECT_EQ(w->statusPanelText(2), QStringLiteral("State: Scanning..."));
  // Set by hand in place of a running job: 50 of 200 must arrive in the bar unscaled.
  f.core->ProgressMax = 200;
  f.core->ProgressValue = 50;
  f.core->reportProgress();  // the first update after load is not held back
  EXPECT_TRUE(w->statusPanelText(3).startsWith(QStringLiteral("ETR: ")));
  EXPECT_EQ(w->progressBar()->maximum(), 200);
  EXPECT_EQ(w->progressBar()->value(), 50);
  // The update arms a timer that clears the bar later; resetProgressBar() below does the same at
  // once and stops it.
  EXPECT_TRUE(w->progressResetActive());
  // The date timer leaves the estimate alone; the idle status replaces it.
  w->showDateUnlessEstimating();
  EXPECT_TRUE(w->statusPanelText(3).startsWith(QStringLiteral("ETR: ")));
  w->resetProgressBar();
  EXPECT_EQ(w->progressBar()->value(), 0);
  EXPECT_FALSE(w->progressResetActive());
  // Idle puts the date back in the third panel, ending the estimate that the date timer had to
  // respect.
  f.core->status(QString());
  EXPECT_FALSE(w->statusPanelText(3).startsWith(QStringLiteral("ETR")));
  // Leaves the core without a job under way before the window and the fixture are torn down.
  f.core->ProgressValue = 0;
}

TEST_F(MainWindowTest, ProgressBarHiddenLeavesItsValue) {
  f.write(QStringLiteral("zuv.ini"), "SHOWBAR4=NO\r\n");
  makeWindow();
  w->load();
  f.core->ProgressMax = 10;
  f.core->ProgressValue = 5;
  w->showProgress();
  // With the bar switched off its value stays at 0, but the estimate in the status panel is
  // independent of it and still appears.
  EXPECT_EQ(w->progressBar()->value(), 0);
  EXPECT_TRUE(w->statusPanelText(3).startsWith(QStringLiteral("ETR: ")));
  f.core->ProgressValue = 0;
}

TEST_F(MainWindowTest, HugeProgressFiguresStillFillTheBar) {
  makeWindow();
  w->load();
  // 6 GiB is 6442450944, beyond the 2147483647 that a progress bar's int can hold, so the figures
  // must be scaled down together.
  f.core->ProgressMax = qint64(6) << 30;  // a 6 GiB catalog
  f.core->ProgressValue = qint64(3) << 30;
  w->showProgress();
  EXPECT_GT(w->progressBar()->maximum(), 0);
  // Only the ratio is checked: 3 of 6 GiB is one half, whatever scale was chosen.
  EXPECT_NEAR(double(w->progressBar()->value()) / w->progressBar()->maximum(), 0.5, 0.001);
  f.core->ProgressValue = 0;
}

TEST_F(MainWindowTest, SummaryOfAList) {
  makeWindow();
  // Sizes are in column 1. The 99999 in column 2 would show up in the sum if the wrong column were
  // read.
  QStandardItemModel model(0, 3);
  // Text without a leading number counts as 0, and "2048 bytes" gives its number.
  const char* sizes[] = {"1000", "500", "abc", "2048 bytes", "0"};
  for (const char* s : sizes) {
    model.appendRow({new QStandardItem(QStringLiteral("name")), new QStandardItem(QString::fromLatin1(s)),
                     new QStandardItem(QStringLiteral("99999"))});
  }
  QItemSelectionModel selection(&model);
  w->summarize(&model, &selection);
  // 1000 + 500 + 0 + 2048 + 0 is 3548 bytes, and 3548 / 1024 is 3.46.
  EXPECT_EQ(w->statusPanelText(1), QStringLiteral("5 entries (3.46 KB)"));
  selection.select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  selection.select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  w->summarize(&model, &selection);
  // With a selection only its rows are added: 1500 / 1024 is 1.46, while the count of all entries
  // stays in the text.
  EXPECT_EQ(w->statusPanelText(1), QStringLiteral("2 of 5 entries selected (1.46 KB)"));
  // The search window's list has its size one column further right.
  QStandardItemModel shifted(0, 3);
  shifted.appendRow({new QStandardItem(QStringLiteral("name")), new QStandardItem(QStringLiteral("folder")),
                     new QStandardItem(QStringLiteral("1025"))});
  // The shift of 1 moves the size to column 2. 1025 / 1024 rounds to 1, shown without decimals,
  // and a null selection means none.
  w->summarize(&shifted, nullptr, 1);
  EXPECT_EQ(w->statusPanelText(1), QStringLiteral("1 entry (1 KB)"));
  QStandardItemModel empty(0, 3);
  w->summarize(&empty, nullptr);
  // An empty list has no size part at all, not a zero one.
  EXPECT_EQ(w->statusPanelText(1), QStringLiteral("0 entries"));
}

TEST_F(MainWindowTest, DroppedFilesReachTheDocumentSideOnlyWhileIdle) {
  makeWindow();
  w->load();
  w->show();
  w->status(QString());
  QStringList dropped;
  w->dropFilesHook = [&](const QStringList& paths) { dropped = paths; };
  QMimeData data;
  // The web address between the two files must be left out, and the blank in the second name must
  // arrive as a blank.
  data.setUrls({QUrl::fromLocalFile(QStringLiteral("/data/a.zuv")), QUrl(QStringLiteral("https://example.org/x")),
                QUrl::fromLocalFile(QStringLiteral("/data/b c.mp3"))});
  // Sends a fresh event on each call and returns its own accepted flag, which is how a window
  // agrees to a drop.
  auto drag = [&]() {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &enter);
    return enter.isAccepted();
  };
  EXPECT_TRUE(drag());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w.get(), &drop);
  // Order is kept and the paths are local file names, not addresses.
  EXPECT_EQ(dropped, (QStringList{"/data/a.zuv", "/data/b c.mp3"}));
  // While busy, dropped files are refused.
  w->status(QStringLiteral("Working..."));
  // Refusal works through the widget's own switch, so Qt delivers no drag to the window while it
  // is busy.
  EXPECT_FALSE(w->acceptDrops());
  w->status(QString());
}

// ---------------------------------------------------------------- command file

TEST_F(MainWindowTest, CommandFilePollOpensEveryExistingPathOnce) {
  makeWindow();
  w->load();
  w->show();
  w->status(QString());
  const QString a = f.write(QStringLiteral("a.zuv"), zuv::NewCatalogBytes());
  const QString b = f.write(QStringLiteral("b.zuv"), zuv::NewCatalogBytes());
  // One path twice, one missing file and one more path: duplicates are opened once, and a bad line
  // must not stop those after it.
  f.write(QLatin1String(zuv::kCommandFileName),
          (a + "\r\n" + a + "\r\n" + f.path(QStringLiteral("gone.zuv")) + "\r\n" + b + "\r\n").toUtf8());
  QStringList opened;
  QStringList pending;
  w->openDocumentHook = [&](const QString& p) {
    opened << p;
    // Records the pending path from within the hook, to show that it is set before the document
    // opens and names that same document.
    pending << w->PendingDocument;
    // Opening a catalog runs its own status texts.
    w->status(QStringLiteral("Buffering ZUV-Document..."));
    w->status(QString());
  };
  // Called directly instead of waiting for the timer, so the checks below see the result of
  // exactly one poll.
  w->readCommandFile();
  EXPECT_EQ(opened, (QStringList{a, b}));
  EXPECT_EQ(pending, opened);
  // The path that cannot be opened is told, naming it.
  ASSERT_EQ(f.prompter.told.size(), 1);
  EXPECT_TRUE(f.prompter.told[0].text.contains(f.path(QStringLiteral("gone.zuv")))) << qPrintable(f.prompter.told[0].text);
  EXPECT_TRUE(f.prompter.told[0].text.contains(QStringLiteral("does not exist")));
  // Must be empty again afterwards, or the last document would still count as waiting.
  EXPECT_TRUE(w->PendingDocument.isEmpty());
  // The file is removed once read; left in place, the next poll would open the same paths again.
  EXPECT_FALSE(QFileInfo::exists(f.path(QLatin1String(zuv::kCommandFileName))));
  EXPECT_EQ(w->statusPanelText(2), QStringLiteral("State: Ready."));
  // Each opening goes through busy and idle by itself, and the poll must still end with its timer
  // running.
  EXPECT_TRUE(w->commandPollActive());
}

TEST_F(MainWindowTest, APollThatOpensNothingReturnsToIdle) {
  makeWindow();
  w->load();
  w->status(QString());
  // The single path does not exist, so no opening takes place that could bring back the idle
  // state; the poll has to do it itself.
  f.write(QLatin1String(zuv::kCommandFileName), (f.path(QStringLiteral("gone.zuv")) + "\r\n").toUtf8());
  int opened = 0;
  w->openDocumentHook = [&](const QString&) { ++opened; };
  w->readCommandFile();
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(f.prompter.told.size(), 1);
  EXPECT_EQ(w->statusPanelText(2), QStringLiteral("State: Ready."));
  EXPECT_TRUE(w->commandPollActive());
  EXPECT_FALSE(QFileInfo::exists(f.path(QLatin1String(zuv::kCommandFileName))));
}

// A handed-over path that is a folder, a FIFO or a loop is told and never
// opened (a FIFO would block the program for good).
TEST_F(MainWindowTest, HandedOverPathsThatAreNoFilesAreTold) {
  makeWindow();
  w->load();
  w->status(QString());
  QDir(f.dir.path()).mkdir(QStringLiteral("folder.zuv"));
  // Opening a FIFO for reading waits for a writer, so the kind of file has to be found out without
  // opening it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(f.path(QStringLiteral("fifo.zuv"))).constData(), 0600), 0);
  // The two links point at each other, so following either of them never reaches a file.
  ASSERT_TRUE(QFile::link(f.path(QStringLiteral("loop2.zuv")), f.path(QStringLiteral("loop1.zuv"))));
  ASSERT_TRUE(QFile::link(f.path(QStringLiteral("loop1.zuv")), f.path(QStringLiteral("loop2.zuv"))));
  const struct {
    const char* name;
    const char* says;
  } cases[] = {{"folder.zuv", "is a folder"}, {"fifo.zuv", "FIFO"}, {"loop1.zuv", "loop"}};
  QByteArray lines;
  for (const auto& c : cases) lines += f.path(QString::fromLatin1(c.name)).toUtf8() + "\r\n";
  f.write(QLatin1String(zuv::kCommandFileName), lines);
  int opened = 0;
  w->openDocumentHook = [&](const QString&) { ++opened; };
  w->readCommandFile();
  EXPECT_EQ(opened, 0);
  // Must stop on failure, since the loop reads three messages by position, in the order of the
  // lines in the file.
  ASSERT_EQ(f.prompter.told.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(f.prompter.told[i].text.contains(f.path(QString::fromLatin1(cases[i].name))));
    EXPECT_TRUE(f.prompter.told[i].text.contains(QLatin1String(cases[i].says))) << qPrintable(f.prompter.told[i].text);
  }
}

TEST_F(MainWindowTest, ThePollRunsOnItsTimer) {
  makeWindow();
  w->load();
  w->show();
  w->status(QString());
  const QString a = f.write(QStringLiteral("a.zuv"), zuv::NewCatalogBytes());
  // Uses the program's own function for handing over a path, so the writing and the reading side
  // are tested together.
  ASSERT_TRUE(zuv::AppendToCommandFile(f.dir.path(), a));
  QStringList opened;
  w->openDocumentHook = [&](const QString& p) { opened << p; };
  // Runs the event loop until the hook has been called; nothing here calls the poll itself.
  EXPECT_TRUE(zuvtest::EventsUntil([&] { return !opened.isEmpty(); }));
  EXPECT_EQ(opened, QStringList{a});
}

// ---------------------------------------------------------------- hidden windows

TEST_F(MainWindowTest, HiddenWindowUnloadingSparesWindowsInUse) {
  // Each dialog stands for one reason to be closed or spared; the pass may take only those that
  // are hidden, idle and made to be deleted on close.
  makeWindow();
  w->show();
  auto make = [](QWidget* parent = nullptr) {
    // Held by QPointer, which becomes null when the dialog is deleted, so the checks below can
    // tell without touching freed memory.
    auto* d = new QDialog(parent);
    d->setAttribute(Qt::WA_DeleteOnClose);
    return QPointer<QDialog>(d);
  };
  QPointer<QDialog> hidden = make();
  // Owned by the main window, which must not protect it: it goes just as the one without a parent
  // does.
  QPointer<QDialog> hiddenOwned = make(w.get());
  QPointer<QDialog> busy = make();
  QPointer<QDialog> shown = make();
  QPointer<QDialog> host = make();
  // Hidden and made for deletion like the first, so it is this object name that spares it.
  host->setObjectName(QStringLiteral("frmControls"));
  // Not made to be deleted on close: it may live on a caller's stack.
  QDialog onStack;
  shown->show();
  {
    // Marks the dialog as in use until the block ends, so the first pass has to leave it although
    // it is hidden.
    zuv::WindowInUse guard(busy);
    w->unloadHiddenWindows();
    // Deletion on close is only posted, and no event loop runs here, so the posted deletions are
    // carried out by hand before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(hidden.isNull());
    EXPECT_TRUE(hiddenOwned.isNull());
    EXPECT_FALSE(busy.isNull());
  }
  EXPECT_FALSE(zuv::WindowInUse::inUse(busy));
  EXPECT_FALSE(shown.isNull());
  EXPECT_FALSE(host.isNull());
  // With the mark gone the same dialog is closed by the second pass, so the guard only delays it.
  w->unloadHiddenWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(busy.isNull());
  // Both outlived the passes and have no parent, so the test has to delete them itself.
  delete shown.data();
  delete host.data();
}
