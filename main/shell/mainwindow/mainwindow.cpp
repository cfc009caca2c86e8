/*
 * Builds and runs the program's main frame: menus, toolbar, progress band, status bar and the area
 * that holds the child windows. The constructor creates the widgets from two static tables and
 * hooks the frame into the core; load() then applies the stored settings, so it has to run after
 * construction. A click on a registered menu item or a tagged toolbar button goes through
 * request(), which emits commandRequested or holds the command back during start-up. Work reports
 * its state through status() and showProgress(), which share the status panels, the wait cursor
 * and the command-file timer. Closing runs through closeEvent(), which closes the child windows
 * first and only then writes the settings and ends the program.
 */
#include "mainwindow.h"

#include "aboutwindow.h"
#include "childwindow.h"
#include "cleanupwindow.h"
#include "flatlook.h"
#include "icons.h"
#include "qtprompter.h"
#include "windowplacement.h"
#include "program/version.h"

#include "program/enablemask.h"
#include "text/numeric.h"
#include "settings/options.h"
#include "text/paths.h"
#include "program/progressestimate.h"
#include "files/pathcheck.h"
#include "session/startup.h"
#include "program/summary.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDate>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <vector>

namespace zuv {

namespace {

// The settings keep window positions and sizes in twips, 15 to a pixel.
constexpr int kTwipsPerPixel = 15;

enum ItemFlag : unsigned {
  Disabled = 1,
  Hidden = 2,
  Checkable = 4,
  // Contains the Checkable bit, so its value is 12 and a plain non-zero test is not enough: an
  // item with only Checkable gives 4 & 12 = 4. Code that asks for Checked must compare the masked
  // value with Checked itself.
  Checked = 8 | Checkable,
  SubMenu = 16,
};

// One menu item. The table is read from top to bottom, so the row of a parent must stand above the
// rows that name it and must carry SubMenu. Names are looked up in lower case and therefore must
// differ in more than their case.
struct MenuRow {
  const char* parent;  // "" for the menu bar
  const char* name;
  const char* caption;  // "-" for a separator
  int icon;
  unsigned flags;
};

// The frame's menu tree in display order.
const MenuRow kMenuTree[] = {
    {"", "mnuFile", "&File", 0, SubMenu},
    {"mnuFile", "mnuFile0", "&New ZUV", 82, 0},
    {"mnuFile", "mnuFile1", "&Open ZUV...", 81, 0},
    {"mnuFile", "mnuFile2", "&Save ZUV", 58, Disabled},
    {"mnuFile", "mnuFile3", "Save ZUV &As...", 58, Disabled},
    {"mnuFile", "mnuFile4", "&Close Document", 40, Disabled},
    {"mnuFile", "nuttinbgas", "-", 0, 0},
    {"mnuFile", "mnuFile5", "&Export ZUV...", 72, Disabled},
    {"mnuFile", "nixyoas", "-", 0, 0},
    {"mnuFile", "recentTOP", "&Recent", 0, SubMenu | Disabled},
    {"recentTOP", "recentfile1", "01 ", 0, 0},
    {"mnuFile", "nuixd", "-", 0, 0},
    {"mnuFile", "mnuFile6", "&Quit ZUV", 64, 0},

    {"", "pathmnuTOP", "&Folder", 0, SubMenu | Disabled},
    {"pathmnuTOP", "pathmnu0", "&Create...", 73, 0},
    {"pathmnuTOP", "pathmnu1", "&Edit Properties...", 65, 0},
    {"pathmnuTOP", "pathmnu10", "&Find...", 86, 0},
    {"pathmnuTOP", "pathmnu2", "-", 0, 0},
    {"pathmnuTOP", "pathmnu3", "&Move...", 71, 0},
    {"pathmnuTOP", "pathmnu4", "&Delete", 64, 0},
    {"pathmnuTOP", "pathmnu5", "-", 0, 0},
    {"pathmnuTOP", "pathmnu6", "&Import Data...", 75, 0},
    {"pathmnuTOP", "pathmnu7", "E&xport Data", 72, SubMenu},
    {"pathmnu7", "expmnu0", "&Selected Folder", 77, 0},
    {"pathmnu7", "expmnu1", "Selected Folder &And Subfolders", 69, 0},
    {"pathmnuTOP", "pathmnu8", "-", 0, 0},
    {"pathmnuTOP", "pathmnu9", "&View", 69, SubMenu},
    {"pathmnu9", "expandmnu0", "&Expand Selected Tree", 68, 0},
    {"pathmnu9", "expandmnu1", "&Collapse Selected Tree", 76, 0},
    {"pathmnu9", "expandmnu2", "Expand &All Folders", 68, 0},
    {"pathmnu9", "expandmnu3", "Collapse All &Folders", 76, 0},

    {"", "foldermnuTOP", "&Entries", 0, SubMenu | Disabled},
    {"foldermnuTOP", "foldermnu10", "E&xecute", 85, 0},
    {"foldermnuTOP", "foldermnu8c", "-", 0, 0},
    {"foldermnuTOP", "foldermnu0", "&Find...", 37, 0},
    {"foldermnuTOP", "foldermnu1", "&Select", 78, SubMenu},
    {"foldermnu1", "selectmnu0", "&All In Listview", 74, 0},
    {"foldermnu1", "selectmnu1", "&By Name...", 37, 0},
    {"foldermnu1", "selectmnu2", "&Invert Selection", 56, 0},
    {"foldermnuTOP", "foldermnu2", "-", 0, 0},
    {"foldermnuTOP", "foldermnu3", "&Add", 51, SubMenu},
    {"foldermnu3", "addmnu0", "&Adding-Wizard...", 1, 0},
    {"foldermnu3", "addmnu1", "Audio-&CD Using CDDB...", 84, 0},
    {"foldermnu3", "addmnu2", "Files (Manually)...", 2, 0},
    {"foldermnuTOP", "foldermnu4", "&Edit", 55, SubMenu},
    {"foldermnu4", "editmnu0", "&Selected Entries...", 45, 0},
    {"foldermnu4", "editmnu1", "&All Entries...", 74, 0},
    {"foldermnuTOP", "foldermnu5", "-", 0, 0},
    {"foldermnuTOP", "foldermnu6", "&Copy / Move", 69, SubMenu},
    {"foldermnu6", "copymovemnu0", "&Copy Entries...", 63, 0},
    {"foldermnu6", "copymovemnu1", "&Move Entries...", 66, 0},
    {"foldermnuTOP", "foldermnu7", "&Delete", 64, 0},
    {"foldermnuTOP", "foldermnu8", "-", 0, 0},
    {"foldermnuTOP", "viewrootmnu0", "&View", 74, SubMenu},
    {"viewrootmnu0", "exemnu01", "E&xecute", 85, 0},
    {"viewrootmnu0", "exemnu02", "-", 0, 0},
    {"viewrootmnu0", "viewmnu7", "Listview-Column-Arrangement", 0, SubMenu},
    {"viewmnu7", "reportstylemnu0", "&Save Arrangement...", 58, 0},
    {"viewmnu7", "reportstylemnu1", "-", 0, 0},
    {"viewrootmnu0", "viewmnu6", "-", 0, 0},
    {"viewrootmnu0", "viewmnu2", "S&mall Icons", 45, Checkable},
    {"viewrootmnu0", "viewmnu3", "&Large Icons", 46, Checkable},
    {"viewrootmnu0", "viewmnu4", "L&ist", 47, Checkable},
    {"viewrootmnu0", "viewmnu5", "&Report", 42, Checkable},
    {"foldermnuTOP", "viewmnu0", "&Recursive-Entry-View (slower)", 0, Checkable},

    {"", "mnuView", "&ZUV", 0, SubMenu},
    {"mnuView", "mnuViewOptions", "&Options...", 67, 0},
    {"mnuView", "mnuViewBar2", "-", 0, 0},
    {"mnuView", "mnusymbol", "&Toolbars", 79, SubMenu},
    {"mnusymbol", "mbarstandard", "&Standard-Bar", 0, Checked},
    {"mnusymbol", "mbarprogress", "&Progress-Bar", 0, Checked},
    {"mnuView", "newsclientbar", "&News-Client", 0, Checked},
    {"mnuView", "mnuViewStatusBar", "Status&bar", 0, Checked},

    {"", "addonmnuTOP", "&Add-Ons", 0, SubMenu | Hidden},

    {"", "mnuwinTOP", "&Window", 0, SubMenu},
    {"mnuwinTOP", "mnuwin0", "&Cascade", 38, 0},
    {"mnuwinTOP", "mnuwin1", "&Tile", 60, 0},
    {"mnuwinTOP", "mnuwin2", "&Split", 35, 0},
    {"mnuwinTOP", "mnuwin3", "&Arrange Icons", 47, 0},

    {"", "mnuHelp", "&Help", 0, SubMenu},
    {"mnuHelp", "mnuHelpAbout", "&Info About ZUV...", 17, 0},

    {"", "addselyo", "addselyo", 0, SubMenu | Hidden},
    {"addselyo", "noplan", "noplan", 0, Hidden},
    {"addselyo", "nurnsrich", "-", 0, 0},
    {"addselyo", "addni", "&Add/Remove Extension-Shortcut...", 0, 0},
};

// One toolbar button or one entry of a drop-down. An entry finds its button by comparing captions,
// so renaming a button means changing the button field of its entries too, and the button's row
// must come before them.
struct ToolRow {
  const char* button;   // "" for a button of the bar, else the caption of the button whose drop-down holds it
  const char* caption;  // "" for the caption-less button, shown as a separator
  const char* tag;      // enable mask and command
  const char* tip;      // a button's tooltip, "" for its caption; entries have none of their own
};

// The toolbar in order: its buttons and, after them, the entries of their
// drop-down menus ("Folder" and "Add" have one).
const ToolRow kToolbar[] = {
    {"", "New", "xxxx_document_new", "Create New ZUV"},
    {"", "Load", "xxxx_document_open", "Opens a saved ZUV-Document"},
    {"", "Save", "dxxx_document_save", "Saves the current Document"},
    {"", "", "xxx_", ""},
    {"", "Options", "xxxx_document_options", "Displays the ZUV-Preferences-Dialogue"},
    {"", "Find", "dxxx_document_find", "Opens the Find-Entry-Dialgue"},
    {"", "Folder", "dxxx_folder_create", "Create New..."},
    {"Folder", "Create New...", "dxxx_folder_create", ""},
    {"Folder", "Edit Properties...", "dfxx_folder_properties", ""},
    {"Folder", "Delete", "dfxx_folder_delete", ""},
    {"", "Add", "dxxx_entry_add_wizard", "Wizard..."},
    {"Add", "Wizard...", "dxxx_entry_add_wizard", ""},
    {"Add", "Audio-CD...", "dxxx_entry_add_audiocd", ""},
    {"Add", "Manually...", "dxxx_entry_add_manually", ""},
    {"", "Edit", "dexx_entry_editstart", ""},
    {"", "About", "xxxx_zuv_about", "Shows the info-dialogue"},
};

// The settings keep switches as these exact words; load() and defnewbar() compare against them
// with case.
QString Yes(bool on) { return on ? QStringLiteral("YES") : QStringLiteral("NO"); }

// Name of the dynamic property that carries the use count on the window itself, so code that has
// only a QWidget pointer can ask for it.
const char* const kInUseProperty = "zuvWindowInUse";

}  // namespace

// Counts instead of setting a flag, so guards on the same window can nest: two guards raise the
// property from 0 to 2, and when the inner one ends it still reads 1. A window that never had a
// guard has no such property, which toInt() reads as 0.
WindowInUse::WindowInUse(QWidget* window) : window_(window) {
  if (window_) window_->setProperty(kInUseProperty, window_->property(kInUseProperty).toInt() + 1);
}

// Takes back exactly the one step its constructor added, so the window counts as unused only when
// its last guard has gone.
WindowInUse::~WindowInUse() {
  if (window_) window_->setProperty(kInUseProperty, window_->property(kInUseProperty).toInt() - 1);
}

// A null window counts as not in use. unloadHiddenWindows() asks this before it closes a hidden
// window.
bool WindowInUse::inUse(const QWidget* window) { return window && window->property(kInUseProperty).toInt() > 0; }

MainWindow::MainWindow(Core& core, QWidget* parent)
    : QMainWindow(parent),
      core_(core),
      prompter_(std::make_unique<QtPrompter>(this)),
      estimator_(std::make_unique<ProgressEstimator>()) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("ZUV - "));
  setWindowIcon(ProgramIcon());

  // The core gets a bare pointer and callbacks that capture this window, all of which the
  // destructor has to take back. The status and progress callbacks use the panels and timers made
  // further down, so the core must not report anything before the constructor has ended.
  core_.setPrompter(prompter_.get());
  core_.statusHook = [this](const QString& text) { status(text); };
  core_.progressHook = [this]() { showProgress(); };
  core_.setActiveChildSource([this]() -> ActiveWindow* { return activeChildWindow(); });

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  newsContainer_ = new QWidget(central);
  newsContainer_->setObjectName(QStringLiteral("Picture5"));
  auto* newsLayout = new QVBoxLayout(newsContainer_);
  newsLayout->setContentsMargins(0, 0, 0, 0);
  newsContainer_->hide();
  mdi_ = new QMdiArea(central);
  mdi_->setObjectName(QStringLiteral("mdiArea"));
  // A closed child window hands the activation back to the one used before
  // it (by creation order another one, or none while the frame waits to be
  // active again after a message box).
  mdi_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Mouse presses on the empty background reach the viewport of the area and not the area itself,
  // so eventFilter() has to watch the viewport.
  mdi_->viewport()->installEventFilter(this);
  layout->addWidget(newsContainer_);
  layout->addWidget(mdi_, 1);
  setCentralWidget(central);
  // A null window is also reported when the area merely loses its active child while others are
  // still open. The test for an empty list keeps the buttons as they are in that case.
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    // The last child window went away: nothing is selected any more.
    if (!w && mdi_->subWindowList().isEmpty()) enableForSelection(u'0', u'0', u'0', u'0', false);
  });

  buildMenus();
  buildToolbar();
  buildStatusBar();

  // The date, the command-file poll, the progress reset and the unloading
  // of unused hidden windows (not started here: the settings dialog runs its
  // own). Each timer keeps its name as its object name.
  const struct {
    // Address of the member to fill, so the loop below can create the timer and store it in one
    // go.
    QTimer** timer;
    const char* name;
    // The progress reset uses 1 ms because it is meant to fire as soon as the event loop runs
    // again; it stops itself on its first tick.
    int intervalMs;
    void (MainWindow::*tick)();
    bool running;
  } timers[] = {
      {&dateTimer_, "Timer1", 10000, &MainWindow::showDateUnlessEstimating, true},
      {&commandFileTimer_, "Timer2", 300, &MainWindow::readCommandFile, true},
      {&progressResetTimer_, "Timer5", 1, &MainWindow::resetProgressBar, true},
      {&hiddenWindowsTimer_, "Timer6", 3000, &MainWindow::unloadHiddenWindows, false},
  };
  for (const auto& t : timers) {
    *t.timer = new QTimer(this);
    (*t.timer)->setObjectName(QLatin1String(t.name));
    (*t.timer)->setInterval(t.intervalMs);
    connect(*t.timer, &QTimer::timeout, this, t.tick);
  }
  for (const auto& t : timers)
    if (t.running) (*t.timer)->start();

  setAcceptDrops(true);
  setWindowTitle(captionText());
}

MainWindow::~MainWindow() {
  // Override cursors belong to the application and form a stack, so one left behind would outlast
  // this window.
  if (busyCursor_) QApplication::restoreOverrideCursor();
  // The core outlives the window: it must not call back into it.
  core_.statusHook = nullptr;
  core_.progressHook = nullptr;
  core_.setActiveChildSource(nullptr);
  // Takes the prompter away only if it is still this window's own, which dies with the window. One
  // that was set by somebody else in the meantime stays in place.
  if (&core_.prompter() == prompter_.get()) core_.setPrompter(nullptr);
}

// ---------------------------------------------------------------- building

QAction* MainWindow::addItem(QMenu* parent, const QString& name, const QString& caption, int icon) {
  QAction* a = nullptr;
  // Separators are registered under their names as well, so they can be found and removed by key
  // like other items, but registerMenuAction() gives them no command.
  if (caption == QLatin1String("-")) {
    a = parent->addSeparator();
  } else {
    a = parent->addAction(caption);
  }
  a->setObjectName(name);
  // Only the number is kept here; load() walks the registered actions later and turns numbers
  // above 0 into pictures.
  a->setProperty("iconNumber", icon);
  registerMenuAction(name, a);
  return a;
}

QMenu* MainWindow::addSubMenu(QMenu* parent, const QString& name, const QString& caption, int icon) {
  QMenu* m = nullptr;
  if (parent) {
    // Owned by the window, not by the menu that holds it: a submenu that also
    // pops up on its own (the View menu over the search results) keeps
    // working while its host menu is greyed.
    m = new QMenu(caption, this);
    parent->addMenu(m);
  } else {
    m = menuBar()->addMenu(caption);
  }
  m->setObjectName(name);
  m->menuAction()->setObjectName(name);
  m->menuAction()->setProperty("iconNumber", icon);
  // Entered in both maps by hand and not through registerMenuAction(): opening a submenu must not
  // send a command. menuAction() then finds the action that greys or hides the submenu, and menu()
  // the menu that takes new items.
  const QString key = name.toLower();
  actions_.insert(key, m->menuAction());
  menus_.insert(key, m);
  return m;
}

void MainWindow::buildMenus() {
  // Each row looks its parent up among the menus made so far. For example, "expmnu0" lands in
  // "pathmnu7" because that row, a few lines higher, has already put its menu into menus_. An
  // empty parent name gives null, which addSubMenu() takes as the menu bar.
  for (const MenuRow& s : kMenuTree) {
    QMenu* parent = s.parent[0] ? menus_.value(QString::fromLatin1(s.parent).toLower()) : nullptr;
    const QString name = QString::fromLatin1(s.name);
    const QString caption = QString::fromLatin1(s.caption);
    QAction* a = nullptr;
    if (s.flags & SubMenu) {
      a = addSubMenu(parent, name, caption, s.icon)->menuAction();
    } else {
      a = addItem(parent, name, caption, s.icon);
    }
    if (s.flags & Disabled) a->setEnabled(false);
    if (s.flags & Hidden) a->setVisible(false);
    if (s.flags & Checkable) {
      a->setCheckable(true);
      // Compares with the whole Checked value, as Checkable alone shares a bit with it.
      a->setChecked((s.flags & Checked) == Checked);
    }
  }
  // The status-bar switch is the frame's own.
  connect(menuAction(QStringLiteral("mnuViewStatusBar")), &QAction::triggered, this, &MainWindow::toggleStatusBar);
}

void MainWindow::buildToolbar() {
  toolbar_ = new QToolBar(QStringLiteral("Standard"), this);
  toolbar_->setObjectName(QStringLiteral("Toolbar1"));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolbar_->setIconSize(QSize(24, 24));
  toolbar_->setMovable(false);
  addToolBar(Qt::TopToolBarArea, toolbar_);

  // A button or entry sends the command of its tag.
  auto sendCommand = [this](QAction* a) {
    // The tag is read at the time of the click, not when the connection is made, so a changed tag
    // takes effect at once. A tag without a command sends nothing.
    connect(a, &QAction::triggered, this, [this, a]() {
      const QString command = TagCommand(a->data().toString());
      if (!command.isEmpty()) request(command);
    });
  };

  for (const ToolRow& s : kToolbar) {
    const QString tag = QString::fromLatin1(s.tag);
    const QString caption = QString::fromLatin1(s.caption);
    // Entries end with continue and never enter toolbarButtons_; enableForSelection() reaches them
    // through the menu of their button.
    if (s.button[0]) {
      // An entry of its button's drop-down, made with its first entry.
      const auto owner = std::find_if(toolbarButtons_.cbegin(), toolbarButtons_.cend(),
                                      [&](const QAction* b) { return b->text() == QLatin1String(s.button); });
      Q_ASSERT(owner != toolbarButtons_.cend());
      QAction* button = *owner;
      if (!button->menu()) {
        button->setMenu(new QMenu(this));
        // The tool button exists only because addAction() already ran for its action. With
        // MenuButtonPopup a click on the button still triggers its own command, and only the arrow
        // beside it opens the drop-down.
        if (auto* b = qobject_cast<QToolButton*>(toolbar_->widgetForAction(button)))
          b->setPopupMode(QToolButton::MenuButtonPopup);
      }
      QAction* e = button->menu()->addAction(caption);
      e->setData(tag);
      sendCommand(e);
      continue;
    }
    QAction* a = nullptr;
    if (caption.isEmpty()) {
      // The caption-less button stands between the file and the tool buttons.
      a = toolbar_->addSeparator();
    } else {
      a = new QAction(ToolbarIcon(TagCommand(tag)), caption, toolbar_);
      a->setToolTip(s.tip[0] ? QString::fromLatin1(s.tip) : caption);
      toolbar_->addAction(a);
      sendCommand(a);
    }
    // The separator gets its tag and its place in the list too, so the list matches the buttons of
    // the table one for one.
    a->setData(tag);
    toolbarButtons_.append(a);
  }

  progressBand_ = new QToolBar(QStringLiteral("Progress"), this);
  progressBand_->setObjectName(QStringLiteral("CoolBarBand2"));
  progressBand_->setMovable(false);
  auto* percent = new QLabel(QStringLiteral(" % "), progressBand_);
  progressBand_->addWidget(percent);
  progress_ = new QProgressBar(progressBand_);
  progress_->setObjectName(QStringLiteral("balkpic"));
  // A starting range only; showProgress() sets the maximum to suit the running work.
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setMinimumWidth(160);
  progress_->setMaximumHeight(16);
  progressBand_->addWidget(progress_);
  addToolBar(Qt::TopToolBarArea, progressBand_);
}

void MainWindow::buildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("sbStatusBar"));
  bar->setSizeGripEnabled(true);
  // The three panels share their space between several texts: the first shows the version or the
  // totals of a list, the second the state, the third the date or the time estimate. The object
  // names count from 1, the array from 0.
  for (int i = 0; i < 3; ++i) {
    panel_[i] = new QLabel(bar);
    panel_[i]->setObjectName(QStringLiteral("panel%1").arg(i + 1));
    // Without this a label guesses the format, and a status text or path that looks like markup
    // would be drawn as rich text.
    panel_[i]->setTextFormat(Qt::PlainText);
    panel_[i]->setContentsMargins(4, 0, 4, 0);
  }
  bar->addWidget(panel_[0]);
  // The stretch gives the state panel the spare width. The last panel is added as a permanent
  // widget, which keeps it at the right edge.
  bar->addWidget(panel_[1], 1);
  bar->addPermanentWidget(panel_[2]);
}

// ---------------------------------------------------------------- menus

QAction* MainWindow::menuAction(const QString& key) const { return actions_.value(key.toLower()); }

QMenu* MainWindow::menu(const QString& key) const { return menus_.value(key.toLower()); }

// Files an action under its lower-case key and, if it is a plain item, makes it send that key as
// its command. A null action or an empty key is ignored. Each call adds a connection, so
// registering the same action twice without unregistering it would send its command twice per
// click. An action already held under the key is replaced in the map but keeps its own connection.
void MainWindow::registerMenuAction(const QString& key, QAction* action) {
  const QString k = key.toLower();
  if (!action || k.isEmpty()) return;
  actions_.insert(k, action);
  if (!action->isSeparator() && !action->menu()) {
    connect(action, &QAction::triggered, this, [this, k]() { request(k); });
  }
}

// The one way out for commands from menus and toolbar. During start-up they are only queued, as
// setStartingUp(false) sends them later.
void MainWindow::request(const QString& command) {
  if (startingUp_) heldCommands_ << command;
  else Q_EMIT commandRequested(command);
}

// The flag drops before the held commands are sent, so a command requested by one of their
// handlers goes out directly and is not queued again.
void MainWindow::setStartingUp(bool on) {
  startingUp_ = on;
  if (on) return;
  // What was chosen while start-up finished runs now, in its order.
  const QStringList held = std::exchange(heldCommands_, {});
  // Walks a local list, with the member already emptied. A handler may therefore start another
  // hold, and queue commands in it, without disturbing this loop.
  for (const QString& command : held) Q_EMIT commandRequested(command);
}

// Forgets the key and cuts the triggered connections from the action to this window; the action
// itself lives on, as do its connections to other receivers. An unknown key does nothing.
void MainWindow::unregisterMenuAction(const QString& key) {
  QAction* a = actions_.take(key.toLower());
  if (a) disconnect(a, &QAction::triggered, this, nullptr);
}

// Adds an item at the end of a menu, replacing a plain item that had the same key, which may
// therefore change its place. An unknown parent returns null before anything is removed, so the
// old item survives a failed call. The tag can be read back with menuTag(), which is how
// writeSettings() gets the recent paths.
QAction* MainWindow::addMenuItem(const QString& parentKey, const QString& key, const QString& caption, int icon,
                                 const QString& tag) {
  QMenu* parent = menu(parentKey);
  if (!parent) return nullptr;
  removeMenuItem(key);
  QAction* a = addItem(parent, key, caption, icon);
  if (icon) a->setIcon(MenuIcon(icon));
  a->setData(tag);
  return a;
}

void MainWindow::removeMenuItem(const QString& key) {
  QAction* a = actions_.value(key.toLower());
  // Submenus are left alone: their action belongs to its QMenu, which menus_ still points to.
  if (!a || a->menu()) return;
  // The key has to leave the map before the action is deleted, or actions_ would keep a dangling
  // pointer. Pointers obtained earlier from menuAction() for this key are dead after the call.
  unregisterMenuAction(key);
  delete a;
}

// An unknown key and an item without a tag both give an empty string, so the caller cannot tell
// them apart.
QString MainWindow::menuTag(const QString& key) const {
  QAction* a = menuAction(key);
  return a ? a->data().toString() : QString();
}

QMenu* MainWindow::toolbarMenu(QAction* button) const { return button ? button->menu() : nullptr; }

ChildWindow* MainWindow::activeChildWindow() const {
  // Asks for the current child and not the active one: Qt reports no active child while a window
  // outside the area, such as a message box, has the focus.
  QMdiSubWindow* sub = mdi_ ? mdi_->currentSubWindow() : nullptr;
  if (!sub) return nullptr;
  // A child window may be the content of the MDI frame or be that frame itself, so both are tried.
  // Any other widget gives null.
  if (auto* c = dynamic_cast<ChildWindow*>(sub->widget())) return c;
  return dynamic_cast<ChildWindow*>(sub);
}

// ---------------------------------------------------------------- load

QString MainWindow::versionPanelText() {
  return QStringLiteral("ZUV %1.%2 (B.%3)").arg(ZUV_VERSION_MAJOR).arg(ZUV_VERSION_MINOR).arg(zuv::VersionRevision());
}

QString MainWindow::captionText() { return QStringLiteral("ZUV %1.%2").arg(ZUV_VERSION_MAJOR).arg(ZUV_VERSION_MINOR); }

// Applies the stored settings to a frame that is already built. Bars and window state come first;
// the enabling of commands and the version text come after them. The hooks for the recent list and
// the layout must be set before the call, as they are called here once if present.
void MainWindow::load() {
  Flattener(this, FlatWindow::Main);
  // Menu icons by their numbers in the image list.
  for (QAction* a : std::as_const(actions_)) {
    const int n = a->property("iconNumber").toInt();
    if (n > 0) a->setIcon(MenuIcon(n));
  }
  menuAction(QStringLiteral("exemnu01"))->setEnabled(false);

  Recentlist.clear();
  // The stored keys count from 1 to 10. Blank ones are skipped and the list closes up: paths under
  // 1 and 3 with an empty 2 become entries 0 and 1.
  for (int n = 1; n <= 10; ++n) {
    const QString path =
        core_.ReadIni(QLatin1String(keys::RECENTFILE) + QString::number(n), defaults::RECENTFILE).toString().trimmed();
    if (!path.isEmpty()) Recentlist << path;
  }
  if (recentRefreshHook) recentRefreshHook();
  if (layoutRefreshHook) layoutRefreshHook();

  // Placement in twips; a value that is no usable number takes its default.
  auto twips = [this](const char* key, const IniValue& def, bool size) {
    const IniValue v = core_.ReadIni(QLatin1String(key), def);
    qint64 t = v.toInt();
    // A size of 0 or less falls back to the default, while a position may well be negative, for
    // instance on a screen to the left of the main one.
    if (size && t <= 0) t = def.toInt();
    // A stored 9000 gives 9000 / 15 = 600 pixels. The clamp comes before the narrowing to int, so
    // a huge stored number ends at 100000 instead of wrapping round.
    return int(std::clamp<qint64>(t / kTwipsPerPixel, -100000, 100000));
  };
  const int left = twips(keys::MainLeft, defaults::MainLeft, false);
  const int top = twips(keys::MainTop, defaults::MainTop, false);
  const int width = twips(keys::MainWidth, defaults::MainWidth, true);
  const int height = twips(keys::MainHeight, defaults::MainHeight, true);
  // Place and size are set before the window state, so a frame that opens maximized has this
  // geometry to return to.
  move(left, top);
  resize(width, height);

  const bool statusShown =
      core_.ReadIni(QLatin1String(keys::StatusBar), defaults::StatusBar).toString() == QLatin1String("YES");
  statusBar()->setVisible(statusShown);
  menuAction(QStringLiteral("mnuViewStatusBar"))->setChecked(statusShown);

  // Here everything but "NO" shows the strip, whereas the status bar above needs exactly "YES".
  setNewsStripShown(core_.ReadIni(QLatin1String(keys::SHOWNEWSCLIENT), defaults::SHOWNEWSCLIENT).toString() !=
                    QLatin1String("NO"));

  // Numbers other than 0 and 1 open the frame maximized. writeSettings() stores only 0 or 2.
  switch (core_.ReadIni(QLatin1String(keys::winState), defaults::winState).toInt()) {
    case 0: setWindowState(Qt::WindowNoState); break;
    case 1: setWindowState(Qt::WindowMinimized); break;
    default: setWindowState(Qt::WindowMaximized); break;
  }

  // Reads the flags that barmenustate() then puts on screen, so the two must stay in this order.
  defnewbar();
  barmenustate();

  estimator_->resetLastUpdate();
  enableForSelection(u'0', u'0', u'0', u'0', false);
  showVersionText();
  // A place stored on a screen that is no longer there (or a smaller one)
  // would open the frame out of sight.
  if (windowState() == Qt::WindowNoState) KeepOnScreen(this);
}

// ---------------------------------------------------------------- bars

void MainWindow::defnewbar() {
  // Only ever switches a flag on. Any text other than "YES" leaves the flag as it stands, so for a
  // stored "NO" to hide a bar the flag has to be false beforehand.
  if (core_.ReadIni(QLatin1String(keys::SHOWBAR1), defaults::SHOWBAR1).toString() == QLatin1String("YES"))
    BarFlag1 = true;
  if (core_.ReadIni(QLatin1String(keys::SHOWBAR4), defaults::SHOWBAR4).toString() == QLatin1String("YES"))
    BarFlag4 = true;
}

void MainWindow::barmenustate() {
  // The two bands share the top area; with both hidden the area is gone.
  toolbar_->setVisible(BarFlag1);
  // setChecked() does not emit triggered, so bringing the check mark in line sends no command and
  // cannot set off another toggle.
  menuAction(QStringLiteral("mbarstandard"))->setChecked(BarFlag1);
  progressBand_->setVisible(BarFlag4);
  menuAction(QStringLiteral("mbarprogress"))->setChecked(BarFlag4);
}

void MainWindow::toggleStandardBar() {
  BarFlag1 = !BarFlag1;
  barmenustate();
}

void MainWindow::toggleProgressBar() {
  BarFlag4 = !BarFlag4;
  barmenustate();
}

void MainWindow::toggleNewsStrip() { setNewsStripShown(!newsStripShown_); }

void MainWindow::setNewsStripShown(bool shown) {
  // Keeps the user's choice apart from what is visible. The choice is saved and survives while
  // there is no news bar to show.
  newsStripShown_ = shown;
  menuAction(QStringLiteral("newsclientbar"))->setChecked(shown);
  // Until a news bar is put in, the strip stays empty and out of sight.
  newsContainer_->setVisible(shown && newsBar_);
}

void MainWindow::setNewsBar(QWidget* bar) {
  if (newsBar_) {
    newsContainer_->layout()->removeWidget(newsBar_);
    // Destruction waits for the event loop, so a bar may be replaced from one of its own handlers.
    // Do not pass the bar that is already in place, since it would be the one deleted.
    newsBar_->deleteLater();
  }
  newsBar_ = bar;
  // The layout makes the container the parent of the bar, and with it the owner. Passing null just
  // empties the strip, and the call below then hides it.
  if (bar) newsContainer_->layout()->addWidget(bar);
  setNewsStripShown(newsStripShown_);
}

void MainWindow::toggleStatusBar() {
  // isVisibleTo() tells whether the bar would show along with the frame. isVisible() would say no
  // whenever the frame itself is hidden and make the toggle go the wrong way.
  const bool show = !statusBar()->isVisibleTo(this);
  statusBar()->setVisible(show);
  menuAction(QStringLiteral("mnuViewStatusBar"))->setChecked(show);
}

bool MainWindow::statusBarShown() const { return statusBar()->isVisibleTo(const_cast<MainWindow*>(this)); }

// ---------------------------------------------------------------- status and progress

QString MainWindow::statusPanelText(int panel) const {
  // Panels count from 1 to 3 for callers; other numbers give an empty text.
  if (panel < 1 || panel > 3) return QString();
  return panel_[panel - 1]->text();
}

void MainWindow::showDate() {
  panel_[2]->setText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat).trimmed());
}

// Switches between busy and idle: a text means work is going on, an empty one that it has ended.
// From idle, "A" marks the start for the estimate, sets the wait cursor, refuses drops and stops
// the command-file poll; a following "B" only updates progress and text; the empty text undoes it
// all and puts the date back. Work that sets a text must finish with an empty one, or the frame
// stays busy.
void MainWindow::status(const QString& text) {
  const QString shown = panel_[1]->text();
  const QString prefix = QStringLiteral("State: ");
  // A repeated text is taken as a sign of progress, which spares the panel a needless change.
  if (!text.isEmpty() && shown == prefix + text) {
    showProgress();
    return;
  }
  // Read before the panel is rewritten, because the text on show is the only record of the idle
  // state.
  const bool wasIdle = shown == prefix + IdleStatusText;
  QString t = text;
  if (!t.isEmpty()) {
    if (!wasIdle || core_.ProgressValue > 0) showProgress();
    else estimator_->markStart();
    // One push for a whole run of texts, matched by one restore at the end; a push per text would
    // leave wait cursors on the stack.
    if (!busyCursor_) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      busyCursor_ = true;
    }
    setAcceptDrops(false);
    // Keeps readCommandFile() from starting inside a running command that lets the event loop
    // turn.
    commandFileTimer_->stop();
  } else {
    t = IdleStatusText;
    if (busyCursor_) {
      QApplication::restoreOverrideCursor();
      busyCursor_ = false;
    }
    setAcceptDrops(true);
    commandFileTimer_->start();
    showDate();
    statusBar()->repaint();
  }
  panel_[1]->setText(prefix + t);
  // Painted at once when work begins, since a long command may not return to the event loop for
  // some time.
  if (wasIdle) statusBar()->repaint();
}

void MainWindow::showProgress() {
  const std::optional<QString> text = estimator_->update(core_.ProgressValue, core_.ProgressMax);
  // The estimator decides whether there is anything to show for this call; without a text neither
  // bar nor panel is touched.
  if (!text) return;
  if (BarFlag4) {
    // Catalog offsets pass the range of the bar: scale both figures down.
    const qint64 max = qMax<qint64>(core_.ProgressMax, 0);
    // The shift is worked out only when the maximum changes. With 6000000000, one step gives
    // 3000000000, still above INT_MAX (2147483647); two give 1500000000, which fits. A value of
    // 3000000000 then becomes 750000000, still half of the bar.
    if (max != barMax_) {
      barMax_ = max;
      barShift_ = 0;
      while ((max >> barShift_) > INT_MAX) ++barShift_;
      progress_->setValue(0);
      progress_->setMaximum(int(max >> barShift_));
    }
    // Bounded before the shift, so the result cannot pass the maximum of the bar nor the range of
    // int.
    const qint64 value = qBound<qint64>(0, core_.ProgressValue, max);
    progress_->setValue(int(value >> barShift_));
    progress_->repaint();
    // Restarted by each update. While the work blocks the event loop the timer cannot fire; once
    // the loop runs again it sets the bar back to 0.
    progressResetTimer_->start();
  }
  if (panel_[2]->text() != *text) {
    // An empty estimate leaves the old text standing.
    if (!text->isEmpty()) panel_[2]->setText(*text);
    statusBar()->repaint();
  }
}

void MainWindow::summarize(const QAbstractItemModel* list, const QItemSelectionModel* selection, int theshift) {
  if (!list) return;
  const int rows = list->rowCount();
  // The column with the sizes lies one to the right of the given shift: a shift of 0 reads column
  // 1.
  const int column = theshift + 1;
  // One mark per row, because a selection can hold several ranges that touch the same row, for
  // example one per column, and each row may count only once.
  std::vector<char> selected(size_t(qMax(rows, 0)), 0);
  if (selection) {
    for (const QItemSelectionRange& r : selection->selection()) {
      // Ranges of another model or below the top level have row numbers that mean nothing for this
      // list.
      if (r.model() != list || r.parent().isValid()) continue;
      for (int row = qMax(r.top(), 0); row <= r.bottom() && row < rows; ++row) selected[size_t(row)] = 1;
    }
  }
  double total = 0;
  double selectedSum = 0;
  qint64 selectedRows = 0;
  for (int row = 0; row < rows; ++row) {
    // If the list has no such column, its rows still count, with a size of 0.
    const double size = column < list->columnCount() ? NumericValue(list->index(row, column).data().toString()) : 0;
    total += size;
    if (selected[size_t(row)]) {
      ++selectedRows;
      selectedSum += size;
    }
  }
  summarize(rows, selectedRows, total, selectedSum);
}

void MainWindow::summarize(qint64 rows, qint64 selectedRows, double totalSize, double selectedSize) {
  // The locale gives the decimal point as a string; the summary takes a single character, so the
  // first one is used, or a full stop if there is none.
  const QString point = QLocale().decimalPoint();
  panel_[0]->setText(SummaryText(rows, selectedRows, totalSize, selectedSize, point.isEmpty() ? u'.' : point.at(0)));
}

// Shares its panel with the totals of summarize(), so whichever was called last is shown.
void MainWindow::showVersionText() { panel_[0]->setText(versionPanelText()); }

void MainWindow::showDateUnlessEstimating() {
  // A text that begins with "ETR" is a running estimate, which the date must not overwrite.
  // status() puts the date back when the work ends.
  if (!panel_[2]->text().startsWith(QLatin1String("ETR"))) {
    showDate();
    statusBar()->repaint();
  }
}

void MainWindow::resetProgressBar() {
  if (progress_->value() > 0) progress_->setValue(0);
  // One tick is enough; showProgress() starts the timer again when the bar next moves.
  progressResetTimer_->stop();
}

bool MainWindow::commandPollActive() const { return commandFileTimer_->isActive(); }
bool MainWindow::dateTimerActive() const { return dateTimer_->isActive(); }
bool MainWindow::progressResetActive() const { return progressResetTimer_->isActive(); }

// Stops all four timers, but not for good: a later status() with an empty text starts the
// command-file poll again, and showProgress() the progress reset.
void MainWindow::stopTimers() {
  dateTimer_->stop();
  commandFileTimer_->stop();
  progressResetTimer_->stop();
  hiddenWindowsTimer_->stop();
}

// ---------------------------------------------------------------- enabling

void MainWindow::enableForSelection(QChar d, QChar e, QChar f, QChar x, bool quicklist) {
  const SelectionState state{d, e, f, x};
  // The verdict depends on the action's tag and the selection. Unchanged leaves the action as it
  // was, so the result can depend on earlier calls.
  auto apply = [&](QAction* a) {
    switch (EvaluateEnableMask(a->data().toString(), state, quicklist)) {
      case MaskVerdict::Enable: a->setEnabled(true); break;
      case MaskVerdict::Disable: a->setEnabled(false); break;
      case MaskVerdict::Unchanged: break;
    }
  };
  for (QAction* button : std::as_const(toolbarButtons_)) {
    apply(button);
    // Entries have tags of their own and are judged apart from their button: "Folder" carries
    // "dxxx" while its "Delete" entry carries "dfxx", so one may be enabled without the other.
    if (QMenu* m = button->menu()) {
      for (QAction* entry : m->actions()) apply(entry);
    }
  }
  enableMenusForSelection();
}

void MainWindow::enableMenusForSelection() {
  ChildWindow* w = activeChildWindow();
  // Both "E&xecute" items open the selected entries of the active document
  // or search window: they can act only while some are selected.
  const bool picked = w && w->entriesSelected();
  for (const char* key : {"exemnu01", "foldermnu10"}) {
    const QString k = QLatin1String(key);
    // The commandAvailable hook can only forbid, never allow: without a selection the item stays
    // grey whatever it says, and without a hook the selection alone decides.
    menuAction(k)->setEnabled(picked && (!commandAvailable || commandAvailable(k)));
  }
  // With no child window left, the check marks below keep their last state.
  if (!w) return;
  const QString name = w->windowName();
  const bool document = name == QLatin1String("frmDocument");
  const bool search = name == QLatin1String("searcher");
  if (document) menuAction(QStringLiteral("viewmnu0"))->setChecked(w->subViewing());
  if (document || search) {
    // The position in this list is the number that listViewMode() returns, so the order must not
    // change: mode 0 checks "viewmnu3", mode 3 checks "viewmnu5", and the other three lose their
    // mark.
    const char* const items[] = {"viewmnu3", "viewmnu2", "viewmnu4", "viewmnu5"};
    const int mode = w->listViewMode();
    for (int i = 0; i < 4; ++i) menuAction(QLatin1String(items[i]))->setChecked(i == mode);
  }
}

// ---------------------------------------------------------------- small windows, quitting

void MainWindow::showAbout() {
  // Over the main window, which it keeps in front of while it shows.
  AboutWindow about(core_, this);
  about.setWindowModality(Qt::ApplicationModal);
  about.exec();
}

void MainWindow::ConfirmQuit() {
  if (!core_.prompter().askYesNo(QStringLiteral("Closing ZUV..."),
                                 QStringLiteral("Are you sure that you want to quit ZUV already?"), MsgIcon::None))
    return;
  // Runs closeEvent() before it returns, so closed_ already tells whether the child windows agreed
  // to go.
  close();
  if (!closed_) return;  // a document window kept the program open
  quitRequested_ = true;
  QCoreApplication::quit();
}

void MainWindow::ShowFileMenu() {
  if (QMenu* m = menu(QStringLiteral("mnuFile"))) m->popup(QCursor::pos());
}

void MainWindow::unloadHiddenWindows() {
  const QWidgetList windows = QApplication::topLevelWidgets();
  // Walks a copy of the window list from its end, so windows that vanish from the application's
  // list do not shift the index.
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    QWidget* w = windows.at(i);
    if (w == this || w->isVisible()) continue;
    if (w->objectName() == QLatin1String("frmControls")) continue;
    const Qt::WindowType type = w->windowType();
    // Leaves out popups, tool tips and other helper windows, which are top-level widgets too.
    if (type != Qt::Window && type != Qt::Dialog) continue;
    // Only windows made to go away when closed are unloaded: anything else
    // may live on somebody's stack or be kept for later. A window that hid
    // itself while it still runs a command, or that runs a modal loop, is
    // still in use.
    if (!w->testAttribute(Qt::WA_DeleteOnClose)) continue;
    if (WindowInUse::inUse(w) || w == QApplication::activeModalWidget()) continue;
    w->close();
  }
}

void MainWindow::PLUGSTART(const QString& eventName) {
  if (plugStartHook) plugStartHook(eventName);
}

void MainWindow::AddOnStart(const QString& eXecUtive) {
  if (addOnStartHook) addOnStartHook(eXecUtive);
}

// Without a hook the answer is NotStarted, so callers get a usable outcome and need not test for
// the hook.
AddOnOutcome MainWindow::FilterStart(const QString& eXecUtive, const QString& reason) {
  return filterStartHook ? filterStartHook(eXecUtive, reason) : AddOnOutcome::NotStarted;
}

// ---------------------------------------------------------------- command file

void MainWindow::readCommandFile() {
  // The timer alone does not prevent re-entry: a message box or an opened document can run the
  // event loop, and a status() with an empty text in there starts the poll again. The flag holds
  // off a second reading until this one is done.
  if (polling_ || !CommandFilePending(core_.programFolder())) return;
  polling_ = true;
  activateWindow();
  raise();
  status(QStringLiteral("External Document Loading Detected..."));
  const QStringList lines = TakeCommandFile(core_.programFolder());
  QString lastOpened;
  for (const QString& line : lines) {
    // Cleared for each line, so a skipped or refused line does not leave the path of the one
    // before it behind.
    PendingDocument.clear();
    // Drops only repeats that follow directly: A, A, B, A is handled as A, B, A. The line is
    // remembered before it is checked, so a bad path given twice in a row is reported once.
    if (line == lastOpened) continue;
    lastOpened = line;
    // The second start hands every path over; what cannot be opened is told
    // here, where the user is looking.
    if (const QString problem = CatalogPathProblem(line); !problem.isEmpty()) {
      core_.prompter().tell(QStringLiteral("ZUV"), CannotOpenCatalogText(problem), MsgIcon::Exclamation);
      continue;
    }
    PendingDocument = line;
    if (openDocumentHook) openDocumentHook(line);
  }
  PendingDocument.clear();
  // Back to idle, also when nothing could be opened: otherwise the poll
  // would stay stopped until some other command set the status.
  status(QString());
  polling_ = false;
}

// ---------------------------------------------------------------- close

void MainWindow::writeSettings() {
  const bool minimized = isMinimized();
  const bool maximized = isMaximized();
  auto write = [this](const char* key, const IniValue& value) { core_.WriteIni(QLatin1String(key), value); };
  // While minimized or maximized the frame does not have its normal geometry, so the values stored
  // earlier are kept for the next start.
  if (!minimized && !maximized) {
    // The reverse of load(): 600 pixels are stored as 9000. x() and y() include the window frame
    // just as move() does, and width() and height() leave it out just as resize() does, so the
    // window does not creep from one session to the next.
    write(keys::MainLeft, x() * kTwipsPerPixel);
    write(keys::MainTop, y() * kTwipsPerPixel);
    write(keys::MainWidth, width() * kTwipsPerPixel);
    write(keys::MainHeight, height() * kTwipsPerPixel);
  }
  write(keys::NEWSCLIENTMINIMIZED, Yes(newsMinimized));
  write(keys::SHOWNEWSCLIENT, Yes(newsStripShown_));
  // Nothing is written for a minimized frame, which leaves the last stored state, so the program
  // does not start minimized on this account.
  if (!minimized) write(keys::winState, maximized ? 2 : 0);
  write(keys::StatusBar, Yes(statusBarShown()));
  write(keys::SHOWBAR1, Yes(BarFlag1));
  write(keys::SHOWBAR2, Yes(BarFlag2));
  write(keys::SHOWBAR3, Yes(BarFlag3));
  write(keys::SHOWBAR4, Yes(BarFlag4));
  write(keys::lastsavepath, LastSaveFolder);
  write(keys::lastloadpath, LastLoadFolder);
  write(keys::lastaddpath, LastAddFolder);
  for (int i = 0; i < 10; ++i) {
    // The recent-file items carry the paths; while no such items were built
    // the list itself is kept, so the paths are not lost.
    QString path = menuTag(QStringLiteral("recentfile%1").arg(i));
    if (path.isEmpty() && i < Recentlist.size()) path = Recentlist.at(i);
    // Item numbers run from 0 to 9 and stored keys from 1 to 10. Empty places are written as well,
    // which clears old paths; load() skips them.
    core_.WriteIni(QLatin1String(keys::RECENTFILE) + QString::number(i + 1), path);
  }
}

// The settings are written while the bars and the recent-file items still exist, as their state is
// read from them. The clean-up dialog runs last, after the loop that closes windows, or that loop
// would close it too.
void MainWindow::closeSequence() {
  PLUGSTART(QStringLiteral("ZUVQUIT"));
  status(QStringLiteral("Closing ZUV..."));
  writeSettings();
  // Every other window goes, the newest first.
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    QWidget* w = windows.at(i);
    if (w == this) continue;
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::SplashScreen && type != Qt::Tool) continue;
    if (w->isVisible()) w->close();
  }
  CleanupWindow cleanup(core_, this);
  cleanup.exec();
  // Restores the cursor directly. Calling status() with an empty text would do so too, but would
  // also restart the command-file poll and accept drops again.
  if (busyCursor_) {
    QApplication::restoreOverrideCursor();
    busyCursor_ = false;
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A further close after the sequence has begun is simply accepted, so the sequence runs only
  // once.
  if (closed_) {
    event->accept();
    return;
  }
  // The child windows close first; each document asks about its changes.
  bool childrenClosed = true;
  // Both ways must report whether every child has gone. A single one that refuses, say because the
  // user cancelled, stops the closing before any setting is written.
  if (closeAllDocumentsHook) {
    childrenClosed = closeAllDocumentsHook();
  } else {
    mdi_->closeAllSubWindows();
    childrenClosed = mdi_->subWindowList().isEmpty();
  }
  if (!childrenClosed) {
    event->ignore();
    return;
  }
  // Set before the sequence starts, because its dialog runs an event loop in which another close
  // event may arrive. ConfirmQuit() also reads it to learn the result.
  closed_ = true;
  closeSequence();
  event->accept();
  QCoreApplication::quit();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  setWindowTitle(captionText());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // status() switches drops off during work, and the test here holds to that.
  if (acceptDrops() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    // Links to places other than local files are left out. If nothing remains, the drop is not
    // accepted and the hook is not called.
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  if (dropFilesHook) dropFilesHook(paths);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mdi_->viewport() && event->type() == QEvent::MouseButtonPress) {
    // Only presses on the bare background of the area arrive here. Returning true ends the event,
    // so the area does not handle the same press again.
    if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
      ShowFileMenu();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace zuv
