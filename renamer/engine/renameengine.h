#pragma once
#include "cleanups.h"
#include "id3v1writer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>

namespace quillset {

// What the options window sets for a run.
struct RenamerOptions {
  QString scheme = QStringLiteral("$N $A - $S");  // RenameScheme
  CleanUpSwitches cleanUps;
  bool renameNonAudio = false;   // "Also Rename non-audio-files"
  bool trackRenumbering = false; // "Track#-renumbering (e.g. 01 instead of 1)"
  bool tagging = true;           // "ID3-(Re-)Tag All MP3s"
  bool renaming = true;          // "Mass-Rename Files"
  TagOptions tag;
  qint64 stepStart = 0;
  qint64 stepSize = 1;
  int zeroRenumberLevel = 2;
};

// The values of the entry being processed, from its record line.
struct EntryValues {
  QString artist, title, album, producer, track, year, comment, genre, contentType;
  QByteArray line;  // the whole record line as read from the selection
};

// The parts of a full path: the folder (without a trailing "/"), the base
// name and the extension after the last dot of the name.
struct FileParts {
  QString folder, baseName, extension;
  bool hasExtension = false;
};

// Renames and tags one catalogued file at a time and remembers each rename
// for the catalog update. Every outcome goes to the log as one line.
class RenameEngine {
 public:
  explicit RenameEngine(std::function<void(const QString&)> logLine = {});

  RenamerOptions options;
  EntryValues entry;
  qint64 StepCounter = 0;
  int TaggedCount = 0;

  // The old record lines and new full paths of the renames of this run.
  const QList<QByteArray>& RenamedLines() const { return renamedLines_; }
  const QStringList& RenamedPaths() const { return renamedPaths_; }
  int RenamedCount() const { return int(renamedLines_.size()); }
  // Files that were tagged but not renamed: their records are rewritten
  // with the size the file has now (a new tag made it longer).
  const QList<QByteArray>& ResizedLines() const { return resizedLines_; }
  const QStringList& ResizedPaths() const { return resizedPaths_; }
  void RememberNewSize(const QString& path);
  // How many renames can be remembered (a test makes it small).
  void setRememberLimit(int limit) { rememberLimit_ = limit; }

  // A new run: counters and the remembered renames cleared, the step
  // counter at its start.
  void startRun();

  // The tagging pass (tagMode) or the renaming pass for one file.
  void ProcessFile(const QString& path, bool tagMode);
  // Returns the new full path, or "" when nothing was renamed.
  QString RenameByScheme(const QString& path);
  void TagFile(const QString& path);
  // Writes the tag of the entry's (prepared) texts and logs the outcome;
  // a written tag is counted in TaggedCount.
  void WriteId3v1Tag(const QString& path);

  QString NextCounterText();
  QString ZeroRenumber(qint64 value) const;
  // Renames to newName plus the old extension in the same folder; newName
  // holds the new full path afterwards. False when it was refused.
  bool RenameFile(const QString& oldPath, QString& newName);
  static FileParts SplitFilePath(const QString& path);

  void LogLine(const QString& text) const {
    if (log_) log_(text);
  }
  void setLog(std::function<void(const QString&)> log) { log_ = std::move(log); }

 private:
  std::function<void(const QString&)> log_;
  QList<QByteArray> renamedLines_;
  QStringList renamedPaths_;
  QList<QByteArray> resizedLines_;
  QStringList resizedPaths_;
  int rememberLimit_ = std::numeric_limits<int>::max();
};

// Quotes a path or name for a log line.
inline QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

}  // namespace quillset
