#pragma once
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zuv {

class Core;

// zuvopen.tmp: the paths a second start hands to the running instance.
inline constexpr const char* kCommandFileName = "zuvopen.tmp";
// Held by the running instance for its whole run.
inline constexpr const char* kInstanceLockName = "zuvinstance.lck";
// Held while the command file is appended to or taken over.
inline constexpr const char* kCommandLockName = "zuvopen.lck";

// True when the program folder is the root of a drive ("/" here; "C:\" for
// a folder given in Windows form).
bool IsRootFolder(const QString& programFolder);

// The whole argument text is one path: the arguments joined by blanks, then
// one leading and one trailing double quote removed.
QString CommandLinePath(const QStringList& arguments);

// A path given relative to the current folder, made absolute (and cleaned),
// so that it means the same in a program started from another folder.
QString AbsoluteFromHere(const QString& path);

// Why a catalog path cannot be opened ("" when it can): missing, a folder, a
// loop of links, a FIFO or device (never opened, so nothing blocks), or not
// readable. The text names the path.
QString CatalogPathProblem(const QString& path);

// Second start: appends the path as one line (CR LF) to the command file,
// creating the file when it is missing. Every path is handed over, also one
// that cannot be opened: the running instance says what is wrong with it.
// False (with a reason) when the file could not be opened or written, or the
// running instance kept it locked too long.
bool AppendToCommandFile(const QString& programFolder, const QString& path, QString* error = nullptr);

// The program folder's scratch files of a run: the whole-file rewrites and
// merges (tempfile.tmp, the copy and move result tempfil2.tmp, the adding
// runs' tempfil.tmp, temptoc.tmp and tempent.tmp, the import's tmpadd.tmp),
// the settings' zuvini.tmp, the search copies and results and the export
// backup. Start-up removes those a killed run left; the exit cleanup takes
// every *.tmp anyway.
inline constexpr const char* kProgramFolderScratchFiles[] = {
    "tempfile.tmp", "tempfil.tmp", "tempfil2.tmp", "temptoc.tmp",  "tempent.tmp",   "tmpadd.tmp",  "zuvini.tmp",
    "searchr.tmp",  "searcht.tmp", "searchf.tmp",  "sresult.tmp", "sresult2.tmp", "expback.tmp",
};

// Start-up: a stale command file from an earlier run is removed.
void DropStaleCommandFile(const QString& programFolder);

// The name a command file is renamed to when it is taken over (n from 1),
// and whether a name is one of those; start-up removes such files that a
// killed run left.
QString TakenCommandFileName(int n);
bool IsTakenCommandFileName(const QString& name);

// True when the command file exists and is not empty (the cheap poll test).
bool CommandFilePending(const QString& programFolder);

// The running instance takes the whole command file: it is renamed away first
// (so a line appended meanwhile starts a new file instead of being lost), then
// read completely and deleted. Returns its non-empty lines in order.
QStringList TakeCommandFile(const QString& programFolder, QString* error = nullptr);

// The single-instance lock. It is held in two places: in the program folder
// and in the user's runtime folder ($XDG_RUNTIME_DIR) under a name made from
// the program folder's canonical path, so that a program folder that cannot
// be written keeps the guard. A lock left by a crashed run is recognised as
// stale and taken over.
class InstanceLock {
 public:
  // runtimeFolder: where the second lock lies; by default $XDG_RUNTIME_DIR
  // (or a private folder of the user's in the temporary folder). Empty: none.
  explicit InstanceLock(const QString& programFolder, const QString& runtimeFolder = DefaultRuntimeFolder());
  ~InstanceLock();
  // True when this process now holds the guard (at least one of the locks,
  // and no other process holds either).
  bool tryAcquire();
  bool held() const { return held_; }
  // After a failed tryAcquire: true when another running instance holds a
  // lock, false when no lock could be made at all, which says nothing about
  // other instances.
  bool heldByAnother() const { return heldByAnother_; }
  // The runtime-folder lock's path ("" when there is none).
  QString runtimeLockPath() const { return runtimePath_; }

  static QString DefaultRuntimeFolder();
  // "zuv-<hash of the canonical program folder>.lck"
  static QString RuntimeLockName(const QString& programFolder);

 private:
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLockFile> runtimeLock_;
  QString runtimePath_;
  bool held_ = false;
  bool inFolder_ = false;
  bool inRuntime_ = false;
  bool heldByAnother_ = false;
};

// Start-up checks whose findings are told once the main window is up.
// The settings file when it exists but is no regular file (it is then
// neither read nor written): the message, else "".
QString SettingsFileProblem(const Core& core);

// The values start-up reads from the settings before the windows come up.
struct StartupSettings {
  QString firstStart;      // Firststart, "yes" by default
  QString lastSaveFolder;  // lastsavepath
  QString lastLoadFolder;  // lastloadpath
  QString lastAddFolder;   // lastaddpath
};
StartupSettings ReadStartupSettings(const Core& core);

// NEWSCLIENTMINIMIZED is "YES" exactly (case matters).
bool NewsBarStartsMinimized(const Core& core);

// The exit cleanup: deletes every *.zui and then every *.tmp file of the
// program folder (not of its sub-folders), except the files in keep (working
// files kept for the next start). progress(done, max) is called before the
// first delete and after each one. Files that cannot be deleted are listed in
// the result and skipped.
struct CleanupResult {
  int total = 0;
  int deleted = 0;
  QStringList failed;
};
CleanupResult CleanupScratchFiles(const QString& programFolder,
                                  const std::function<void(int done, int max)>& progress = {},
                                  const QStringList& keep = {});

// What the start-up sequence asks of the windows. The program implements it
// with the real windows; tests record the calls.
class StartupHost {
 public:
  virtual ~StartupHost() = default;
  virtual bool anotherInstanceRunning() = 0;
  // CONFIG, PLUGINS and the default column layouts; failures do not stop
  // start-up. Returns what the user should be told about them.
  virtual QStringList ensureConfigFolders() = 0;
  virtual void publishRegistryInfo() = 0;
  virtual void showSplash() = 0;
  virtual void splashStatus(const QString& text) = 0;
  // Loads the main window with the values read so far; then shows it, sets
  // the idle status and puts the splash window in front of it.
  virtual void loadMainWindow(const StartupSettings& settings) = 0;
  virtual void showMainWindow() = 0;
  virtual void loadFileDialogHost() = 0;
  virtual void loadPlugins() = 0;
  virtual void loadAddOns() = 0;
  virtual void buildAddOnMenus() = 0;
  virtual void startNewsBar(bool minimized, const QString& major, const QString& minor,
                            const QString& release) = 0;
  virtual void mainStatus(const QString& text) = 0;
  virtual void registerFileTypes() = 0;
  virtual void plugStart(const QString& eventName) = 0;
  // No document: unload the splash, focus the main window, show the start
  // window modally.
  virtual void showStartWindow() = 0;
  // A document: open it (LoadDoc), focus the main window, let the splash
  // close itself after "All done.".
  virtual void openDocument(const QString& path) = 0;
  virtual void finishSplash() = 0;
  // A quit was requested while start-up ran (e.g. the session ends): the
  // remaining questions and windows are skipped.
  virtual bool quitRequested() const { return false; }
  // Runs the next steps of start-up once the main window has been painted
  // and the input that came meanwhile has been handled: the window answers
  // the user while plug-ins, add-ons, the news bar and the command-line
  // catalog follow, in their order. By default at once.
  virtual void whenWindowFree(std::function<void()> steps) { steps(); }
  // The last step is done.
  virtual void startupFinished() {}
};

enum class StartupOutcome { Running, Ended };

// Main: every start-up step in order. Ended means the program ends now (root
// folder, hand-over to a running instance); Running means the main window
// is up and the event loop takes over; the steps after the main window's
// show run through the host's whenWindowFree (the program: from the event
// loop). A first instance moves working files
// left by an earlier run aside before anything else; that, a settings file
// that is no file and a command-line catalog that cannot be opened are told
// once the main window shows, before the welcome question.
StartupOutcome RunStartup(Core& core, const QStringList& arguments, StartupHost& host);

// The texts start-up shows.
QString HardErrorText();
// A catalog named on the command line (or handed over) that cannot be opened.
QString CannotOpenCatalogText(const QString& problem);
QString HandOverErrorText();
QString WelcomeText();

}  // namespace zuv
