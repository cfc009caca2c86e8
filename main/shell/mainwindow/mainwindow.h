#pragma once
#include "extensions/runrules.h"
#include "program/core.h"

#include <QChar>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QAction;
class QItemSelectionModel;
class QLabel;
class QMdiArea;
class QMenu;
class QProgressBar;
class QTimer;
class QToolBar;
class QToolButton;

namespace zuv {

class ChildWindow;
class ProgressEstimator;
class QtPrompter;

// The main window (frmMain): the multiple-document frame with its menus, the
// standard toolbar, the progress bar, the status bar and the news-bar strip.
// It reports status and progress for every other window, enables the toolbar
// from the active window's selection state and hands every menu and toolbar
// command to whoever listens to commandRequested.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(Core& core, QWidget* parent = nullptr);
  ~MainWindow() override;

  Core& core() const { return core_; }
  QtPrompter& prompter() const { return *prompter_; }

  // Child windows (document windows, the search window) are sub-windows here.
  QMdiArea* mdiArea() const { return mdi_; }
  // The active child window, or null.
  ChildWindow* activeChildWindow() const;

  // Every menu item by its key (its object name; looked up without regard to
  // case: "mnuFile1" and "mnufile1" are the same item). Items made at run time
  // (recent files, column layouts, add-ons) are registered under their key
  // too; their tag is the action's data() as a string.
  QAction* menuAction(const QString& key) const;
  QMenu* menu(const QString& key) const;
  // registerMenuAction also makes the item send its key on commandRequested.
  void registerMenuAction(const QString& key, QAction* action);
  void unregisterMenuAction(const QString& key);
  // Adds an item at the end of the menu parentKey (a menu or sub-menu key,
  // e.g. "recentTOP", "viewmnu7", "addonmnuTOP"); its tag is its data().
  QAction* addMenuItem(const QString& parentKey, const QString& key, const QString& caption,
                       int icon = 0, const QString& tag = QString());
  // Removes and deletes the item with that key; a missing item is skipped.
  void removeMenuItem(const QString& key);
  // The tag of the item with that key, "" when there is none.
  QString menuTag(const QString& key) const;

  // The toolbar and its buttons; a button action's data() is its tag
  // ("dfxx_folder_delete"), as are the entries of the drop-down menus.
  QToolBar* toolbar() const { return toolbar_; }
  QList<QAction*> toolbarButtons() const { return toolbarButtons_; }
  QMenu* toolbarMenu(QAction* button) const;
  QProgressBar* progressBar() const { return progress_; }
  QToolBar* progressBand() const { return progressBand_; }
  // The container of the news bar at the top of the frame. The
  // strip shows only while it is switched on and holds a news bar.
  QWidget* newsContainer() const { return newsContainer_; }
  void setNewsBar(QWidget* bar);
  bool newsStripShown() const { return newsStripShown_; }
  void setNewsStripShown(bool shown);
  bool statusBarShown() const;
  // Text of status-bar panel 1..3.
  QString statusPanelText(int panel) const;

  // Loads the window: icons, recent files, placement, bars and the first
  // selection state. Main runs it once after construction.
  void load();

  // --- status and progress
  void status(const QString& text);
  // The progress bar and the time-left estimate in panel 3 from the core's
  // progress figures.
  void showProgress();
  // Panel 1: entry count, selection and size sum of a list whose rows are
  // entries; the size is read from column theshift + 1 (0-based).
  void summarize(const QAbstractItemModel* list, const QItemSelectionModel* selection,
                 int theshift = 0);
  // The same from figures a view keeps itself.
  void summarize(qint64 rows, qint64 selectedRows, double totalSize, double selectedSize);
  // Panel 1 back to the version text (no child window left to summarise).
  void showVersionText();
  // Every 10 s: the date in panel 3 unless it shows a time estimate. Once
  // after a run: the progress bar back to empty.
  void showDateUnlessEstimating();
  void resetProgressBar();

  // --- enabling
  void enableForSelection(QChar d, QChar e, QChar f, QChar x, bool quicklist = false);
  void enableMenusForSelection();

  // --- bars (the dispatcher's bar and news-bar commands call these)
  bool BarFlag1 = false;
  bool BarFlag2 = false;
  bool BarFlag3 = false;
  bool BarFlag4 = false;
  void defnewbar();
  void barmenustate();
  void toggleStandardBar();   // "zuv_toolbars_standard"
  void toggleProgressBar();   // "zuv_toolbars_progress"
  void toggleNewsStrip();     // "zuv_toolbars_newsclient"
  void toggleStatusBar();     // mnuViewStatusBar
  // The news bar's minimised state, written at close as NEWSCLIENTMINIMIZED.
  bool newsMinimized = false;

  // --- small windows and quitting
  void showAbout();           // "zuv_about"
  // Asks before quitting; on Yes closes the frame (documents, settings,
  // cleanup) and ends the event loop.
  void ConfirmQuit();
  bool quitRequested() const { return quitRequested_; }
  // The close sequence has run.
  bool isClosed() const { return closed_; }
  void ShowFileMenu();
  // Unloads hidden top-level windows that nobody uses any more; the settings
  // dialog calls it every 3 s.
  void unloadHiddenWindows();
  // Command-file poll: opens every path a second start handed over.
  void readCommandFile();
  bool commandPollActive() const;
  bool dateTimerActive() const;
  bool progressResetActive() const;
  // Stops the date, command-file, progress-reset and hidden-window timers,
  // in this order (the cleanup).
  void stopTimers();

  // --- extension events: a seam until the extension runner is connected.
  void PLUGSTART(const QString& eventName);
  std::function<void(const QString& eventName)> plugStartHook;
  // Starts an extension from its AddOnTag (the extension runner connects it).
  void AddOnStart(const QString& eXecUtive);
  std::function<void(const QString& eXecUtive)> addOnStartHook;
  // Starts an import or export filter and returns how its run ended.
  AddOnOutcome FilterStart(const QString& eXecUtive, const QString& reason);
  std::function<AddOnOutcome(const QString& eXecUtive, const QString& reason)> filterStartHook;

  // --- program-wide values kept by the frame
  QString PendingDocument;
  QString IdleStatusText = QStringLiteral("Ready.");
  QString LastSaveFolder;
  QString LastLoadFolder;
  QString LastAddFolder;
  // Recentlist: the recent document paths, newest first, at most 10. The
  // document side builds the "recentfile<n>" menu items from it.
  QStringList Recentlist;

  // --- hooks the document side sets
  // Opens one catalog (LoadDoc with PendingDocument set to path).
  std::function<void(const QString& path)> openDocumentHook;
  // Closes every document window, asking to save; false when the user kept
  // one open, which stops the quit.
  std::function<bool()> closeAllDocumentsHook;
  // RecentRefresh and CheadRefresh: rebuild the recent-file and layout items.
  std::function<void()> recentRefreshHook;
  std::function<void()> layoutRefreshHook;
  // Shell files dropped on the frame's free area.
  std::function<void(const QStringList& paths)> dropFilesHook;
  // Whether a menu key has a command behind it; an item without one is not
  // enabled by the selection rules (unset: every key has).
  std::function<bool(const QString& key)> commandAvailable;

  // While start-up finishes from the event loop (the window is up and
  // answers input, plug-ins and the command-line catalog are still to
  // come), chosen commands wait and then run in their order.
  void setStartingUp(bool on);
  bool startingUp() const { return startingUp_; }

  // Version texts: "ZUV 1.0 (B.0)" (panel 1 at load) and "ZUV 1.0" (caption).
  static QString versionPanelText();
  static QString captionText();

 Q_SIGNALS:
  // The lower-cased menu key of a chosen menu item, or the command part of a
  // clicked toolbar button's tag ("document_open").
  void commandRequested(const QString& key);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Sends a chosen command, or holds it while start-up finishes.
  void request(const QString& command);
  void buildMenus();
  void buildToolbar();
  void buildStatusBar();
  void showDate();
  void writeSettings();
  void closeSequence();
  QAction* addItem(QMenu* parent, const QString& name, const QString& caption, int icon = 0);
  QMenu* addSubMenu(QMenu* parent, const QString& name, const QString& caption, int icon = 0);

  Core& core_;
  std::unique_ptr<QtPrompter> prompter_;
  std::unique_ptr<ProgressEstimator> estimator_;
  QMdiArea* mdi_ = nullptr;
  QWidget* newsContainer_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  QToolBar* progressBand_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* panel_[3] = {nullptr, nullptr, nullptr};
  QList<QAction*> toolbarButtons_;
  QHash<QString, QAction*> actions_;
  QHash<QString, QMenu*> menus_;
  QTimer* dateTimer_ = nullptr;
  QTimer* commandFileTimer_ = nullptr;
  QTimer* progressResetTimer_ = nullptr;
  QTimer* hiddenWindowsTimer_ = nullptr;
  QWidget* newsBar_ = nullptr;
  bool newsStripShown_ = true;
  qint64 barMax_ = -1;
  int barShift_ = 0;
  bool polling_ = false;
  bool busyCursor_ = false;
  bool closed_ = false;
  bool quitRequested_ = false;
  bool startingUp_ = false;
  QStringList heldCommands_;
};

// Marks a top-level window as in use while the guard lives (for example a
// window that has hidden itself and is still running a command), so that the
// hidden-window unloading leaves it alone.
class WindowInUse {
 public:
  explicit WindowInUse(QWidget* window);
  ~WindowInUse();
  WindowInUse(const WindowInUse&) = delete;
  WindowInUse& operator=(const WindowInUse&) = delete;
  static bool inUse(const QWidget* window);

 private:
  QPointer<QWidget> window_;
};

}  // namespace zuv
