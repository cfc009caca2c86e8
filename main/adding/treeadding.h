#pragma once
#include "filepattern.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace zuv {

class Core;
class Prompter;

// Turns one file into an entry of a folder (ScanFile): the file's full path,
// the folder ID, whether tags may be read, whether the duplicate check runs.
using FileScanner =
    std::function<void(Core& core, QString& path, const QString& folderId, bool readTags, bool checkDuplicates)>;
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

// One tree-adding run into the active document's working file: a folder per
// directory (or one for all), every file through the scanner, the new folder
// records collected in temptoc.tmp and merged into the working file in one
// rewrite at the end.
class TreeAdder {
 public:
  TreeAdder(Core& core, TreeAddOptions options, FileScanner scanner = DefaultFileScanner());
  ~TreeAdder();

  // Rebuilds the document's views when the run is over (refresh_Click).
  std::function<void()> refresh;

  // The whole run from a start directory. False (after a message) when it was
  // refused before anything changed: no document, an unreadable catalog, no
  // selected folder where one is needed, or an unreadable start directory.
  bool AddTree(const QString& root);

  // Folder-section helpers.
  bool LoadTocCache(const QString& file, QString* error = nullptr);
  bool TocPathExists(const QString& path) const;
  QString TocPathId(const QString& path) const;
  void KillTempFiles();
  // Puts the records of temptoc.tmp behind the working file's folder records
  // and replaces the file in one step. A failure leaves the file as it was
  // and is reported.
  bool MergeTocRecords(const QString& file);

  // The options as the run used them (an unusable pattern became "*.*").
  const TreeAddOptions& options() const { return opt_; }
  int newFolderCount() const { return newFolders_; }

 private:
  void AddDirectory(const QString& dir, const QString& folderPath);
  void AddDirectoryFiles(const QString& dir, const QStringList& files, const QString& folderId, bool newFolder);
  void writeNewFolder(const QString& path, const QString& description, int image, const QString& id);
  QString folderPathOfId(const QString& id) const;
  void failRun(const QString& text);

  Core& core_;
  TreeAddOptions opt_;
  FileScanner scan_;
  FilePattern pattern_;
  quint64 device_ = 0;  // the start directory's file system

  // The folder-path cache: lower-cased paths, their IDs, the stored paths.
  QStringList Listbuf;
  QStringList idbuf;
  QStringList storedPaths_;
  QHash<QString, qsizetype> pathIndex_;  // lower-cased path -> first position

  QString RootPath;
  QString BasePath;
  QString CurrentFolderId;
  bool NewFolderFlag = false;

  QFile temptoc_;
  QString temptocError_;
  int newFolders_ = 0;
  QStringList unreadable_;
};

}  // namespace zuv
