#pragma once
#include "catalog/addentry.h"
#include "catalog/entrybuilding.h"
#include "program/prompter.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace zuv {

class Core;

// A file as an adding run meets it: the bytes the file system knows it by,
// and its path as the catalog records it. Names that are not valid UTF-8
// (Windows-1252 or Latin-1 bytes from old discs) are read as Windows-1252,
// one name at a time, so every file can still be opened by its bytes.
struct ScanPath {
  QByteArray native;
  QString text;
  // A path the program holds as text (file dialog, drop, tests).
  static ScanPath fromText(const QString& path);
  // A name inside a directory: both forms grow by one level.
  ScanPath child(const QByteArray& nativeName) const;
};

// The text of one file or directory name read from the file system.
QString DecodeFileName(QByteArrayView nativeName);

// Where the scanner puts the entries it makes.
class EntrySink {
 public:
  virtual ~EntrySink() = default;
  // The finished values of one file; checkDuplicates as for AddEntry.
  // Failed means the entry could not be stored (the reason in *error).
  virtual AddResult put(Core& core, EntryValues values, bool checkDuplicates, QString* error) = 0;
};

// What one adding run remembers between its files: the answers the user
// gave, so that a run never asks the same question twice for the same cause
// (a vanished disc or a full disk would otherwise ask once per file), and
// whether the run is to stop.
class AddingRun {
 public:
  // sink: where entries go; null: straight into the active document's
  // working file (AddEntry).
  explicit AddingRun(Core& core, EntrySink* sink = nullptr);
  ~AddingRun();
  AddingRun(const AddingRun&) = delete;
  AddingRun& operator=(const AddingRun&) = delete;

  Core& core() const { return *core_; }
  // Forgets the answers and the stop: a new run begins.
  void reset();
  EntrySink* sink() const { return sink_; }

  // A file could not be read (errnum). Asks the scan error question the
  // first time a cause comes up; later files with the same cause are skipped
  // without asking and counted for skippedReport().
  FileErrorAnswer fileError(int errnum, const ScanPath& file);

  // Storing entries failed (why: the system's reason). The first failure of
  // a cause asks the question; the answer stands for later failures of that
  // cause. True: stop. lost: an entry is gone (counted for the report), not
  // kept to be written again later.
  bool storeFailed(const QString& question, const QString& why, bool lost = true);

  bool stopped() const { return stopped_; }
  void stop() { stopped_ = true; }

  // A handle on the directory the run is in (the last one asked for), so
  // that its files are looked up by name instead of by their whole path.
  // -1 when it cannot be opened.
  int directoryHandle(QByteArrayView directory);
  void forgetDirectory();

  // Files left out without asking and entries that could not be stored, or
  // "" when there were none.
  QString skippedReport() const;

 private:
  struct Skipped {
    qsizetype count = 0;
    QStringList first;  // the first few paths
  };
  Core* core_;
  EntrySink* sink_;
  QHash<QString, FileErrorAnswer> answered_;  // scan error message -> answer
  QHash<QString, bool> storeAnswers_;         // reason -> stop
  QStringList storeCauses_;                   // in the order they came up
  QHash<QString, qsizetype> storeFailures_;   // reason -> entries lost
  QStringList causes_;                        // in the order they came up
  QHash<QString, Skipped> skipped_;
  bool stopped_ = false;
  QByteArray dirName_;
  int dirFd_ = -1;
};

}  // namespace zuv
