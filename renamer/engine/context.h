#pragma once
#include <QString>

namespace quillset {

// The renamer's own folder: the main program's PLUGINS folder. When the main
// program runs on another program folder (ZUV_HOME), that folder's PLUGINS
// is where its context files, lock and our settings belong.
QString RenamerFolder(const QString& applicationDir);

// The command line as the start-up compares it: all arguments joined by
// blanks, blanks trimmed at both ends, lower-cased.
QString NormalizedCommandLine(const QStringList& arguments);

// What current.zui (in the folder above the renamer's) says.
struct CatalogContext {
  enum class State {
    NotNamed,   // missing or too short: no catalog named, no message
    NoCatalog,  // empty, no working file named, or the named file is no catalog
    Named,
  };
  State state = State::NotNamed;
  QString workingFile;   // line 2
  QString documentName;  // line 3, or line 2 for a document never saved
};
CatalogContext ReadCatalogContext(const QString& renamerFolder);

// The number of entry lines of selected.zui (every line after the two header
// lines counts, an empty one too); -1 when the file is missing or ends
// before its first entry line.
qint64 CountSelectedEntries(const QString& renamerFolder);

QString CurrentContextPath(const QString& renamerFolder);
QString SelectedContextPath(const QString& renamerFolder);

// The scratch files a killed run left in the renamer's folder (the catalog
// update's qsetzuv.tmp, the settings' zuvini.tmp) are removed at its start;
// one that a running renamer still writes is left alone.
void RemoveStaleScratchFiles(const QString& renamerFolder);

// extlock.tmp in the renamer's folder. It exists while the renamer runs, so
// the main program waits; only the run that made it deletes it again.
class ExtensionLockFile {
 public:
  explicit ExtensionLockFile(const QString& renamerFolder);
  ~ExtensionLockFile() = default;
  // Creates the lock when it is missing; an existing one is left as it is
  // (and is not ours). Errors are ignored.
  void acquire();
  // Deletes the lock when this run made it.
  void release();
  bool madeByThisRun() const { return made_; }
  const QString& path() const { return path_; }

 private:
  QString path_;
  bool made_ = false;
};

}  // namespace quillset
