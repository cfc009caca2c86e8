#pragma once
#include "adding/directorylister.h"
#include "adding/filepattern.h"

#include "adding/addingrun.h"
#include "adding/entrybatch.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace zuv {

class Core;
class Prompter;

// Turns one file into an entry of a folder (ScanFile): the file, the folder
// ID, whether tags may be read, whether the duplicate check runs, and the run
// it belongs to (where its entry goes, the answers given so far).
using FileScanner = std::function<void(Core& core, const ScanPath& file, const QString& folderId, bool readTags,
                                       bool checkDuplicates, AddingRun& run)>;
// The program's scanner.
FileScanner DefaultFileScanner();

// The wizard's choices that steer a tree-adding run.
struct TreeAddOptions {
  bool makeParental = true;       // "Create a new-parental-folder"
  QString parentalName;           // "Root-folder name:"
  bool addAsSubData = true;       // under the selected folder; false: "Add as root-folder"
  bool realFolders = true;        // one folder per directory
  bool autoDetag = true;          // "Auto-detag audio-files"
  bool useOwnDescription = true;  // own text; false: the directory's path
  QString ownDescription;
  int topLevelImage = 4;          // image numbers, not positions
  int subLevelImage = 10;
  bool onlyPattern = false;       // "Only add files that match this pattern:"
  QString pattern = QStringLiteral("*.*");
};

// The checks of "Add to ZUV" on the parental folder's name: trims it (the
// caller shows the trimmed text) and refuses a backslash or an empty name.
bool CheckParentalName(QString& name, Prompter& prompter);

// The pattern the file walker uses: the given text when the pattern is to be
// applied, else every file. A pattern the walker cannot use is reported and
// both it and the text become "*.*".
FilePattern ApplyFilePattern(bool onlyPattern, QString& patternText, Prompter& prompter);

// A path as a catalog folder name: "\" (the level separator) and control
// characters become "_".
QString FolderNameOf(const QString& directoryName);

// Options that cannot add anything: the catalog's top level as the target
// with neither a parental folder nor a folder per directory leaves every file
// without a folder. Says so and returns false.
bool CheckTreeAddOptions(const TreeAddOptions& options, Prompter& prompter);

// One tree-adding run into the active document's working file: a folder per
// directory (or one for all), every file through the scanner, the new folder
// records collected in temptoc.tmp and the new entries in tempent.tmp, both
// merged into the working file in one rewrite at the end. Until then the
// working file is only read: a run that cannot finish (a full disk, a failed
// merge, a stop) leaves it exactly as it was.
class TreeAdder {
 public:
  TreeAdder(Core& core, TreeAddOptions options, FileScanner scanner = DefaultFileScanner());
  ~TreeAdder();

  // Rebuilds the document's views when the run is over (refreshView).
  std::function<void()> refresh;

  // The whole run from a start directory. False (after a message) when it was
  // refused before anything changed: no document, an unreadable catalog, no
  // selected folder where one is needed, options that add nothing, or an
  // unreadable start directory.
  bool AddTree(const QString& root);
  bool AddTree(const ScanPath& root);

  // Folder-section helpers.
  bool LoadTocCache(const QString& file, QString* error = nullptr);
  bool TocPathExists(const QString& path) const;
  QString TocPathId(const QString& path) const;
  void KillTempFiles();
  // Puts the records of temptoc.tmp behind the working file's folder records,
  // the run's entries (tempent.tmp) behind its entries, leaves out the old
  // entries the duplicate check deleted, and replaces the file in one step.
  // A failure leaves the file as it was and is reported with its reason.
  bool MergeTocRecords(const QString& file);

  // The options as the run used them (an unusable pattern became "*.*").
  const TreeAddOptions& options() const { return opt_; }
  int newFolderCount() const { return newFolders_; }
  // The run's memory of answers and where its entries go.
  AddingRun& run() { return run_; }

 private:
  void AddDirectory(const ScanPath& dir, const QString& folderPath);
  void AddDirectoryFiles(const ScanPath& dir, const QList<DirectoryName>& files, const QString& folderId,
                         bool newFolder);
  void writeNewFolder(const QString& path, const QString& description, int image, const QString& id);
  // A new folder's ID; "" once IDs run out, which stops the run.
  QString newFolderId(const ScanPath& dir);
  // Writes what the scratch files keep; a failure asks (once per cause)
  // whether to stop.
  void flushScratch();
  QString folderPathOfId(const QString& id) const;
  void failRun(const QString& text);

  Core& core_;
  TreeAddOptions opt_;
  FileScanner scan_;
  FilePattern pattern_;
  quint64 device_ = 0;  // the start directory's file system
  EntryBatch batch_;
  ScratchAppender toc_;
  AddingRun run_;
  bool batchInUse_ = false;  // the run's entries wait in tempent.tmp
  QString idLimitAt_;        // the directory where folder IDs ran out

  // The folder-path cache: lower-cased paths, their IDs, the stored paths.
  QStringList Listbuf;
  QStringList idbuf;
  QStringList storedPaths_;
  QHash<QString, qsizetype> pathIndex_;  // lower-cased path -> first position

  QString RootPath;
  QString BasePath;
  QString CurrentFolderId;
  bool NewFolderFlag = false;

  int newFolders_ = 0;
  QStringList unreadable_;
};

}  // namespace zuv
