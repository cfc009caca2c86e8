#pragma once
#include "adding/addingrun.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace zuv {

// A scratch file in the program folder that grows by whole pieces: bytes are
// kept in memory and written in one write per flush. A failed write cuts the
// file back to its last whole piece and keeps the bytes for the next flush,
// so the file never holds half a record.
class ScratchAppender {
 public:
  explicit ScratchAppender(QString path = QString()) : path_(std::move(path)) {}
  ~ScratchAppender();
  ScratchAppender(const ScratchAppender&) = delete;
  ScratchAppender& operator=(const ScratchAppender&) = delete;

  void setPath(const QString& path) { path_ = path; }
  const QString& path() const { return path_; }
  // Creates the file empty (readable by this user only). False with the reason.
  bool open(QString* error);
  void append(QByteArrayView bytes) { pending_.append(bytes.data(), bytes.size()); }
  bool flush(QString* error);
  // Flushes and closes, checking both. False with the reason.
  bool finish(QString* error);
  void close();
  // Closes and deletes the file.
  void remove();
  qsizetype pending() const { return pending_.size(); }
  qint64 written() const { return written_; }

 private:
  QString path_;
  int fd_ = -1;
  QByteArray pending_;
  qint64 written_ = 0;
};

// The new entries of an adding run that also makes folders. They stay out of
// the working file until the run's merge puts them in together with their
// folder records, so a run that cannot finish leaves the document as it was.
// Lines wait in a scratch file (one write per flush; the run flushes once
// per directory); old entries that the duplicate check says to delete are
// only noted here, and the merge leaves them out. The working file is not
// written during the run, so its identity index stays valid for the
// duplicate check of every file.
class EntryBatch : public EntrySink {
 public:
  // workingFile: the document the entries are for (read by the duplicate
  // check); scratch: the file the lines wait in.
  EntryBatch(QString workingFile, QString scratch);

  void setWorkingFile(const QString& file) { file_ = file; }
  bool open(QString* error);
  // Builds the line (case mode, control characters), runs the duplicate
  // check when asked and keeps the line. Never writes, never fails.
  AddResult put(Core& core, EntryValues values, bool checkDuplicates, QString* error) override;
  bool flush(QString* error) { return out_.flush(error); }
  bool finish(QString* error) { return out_.finish(error); }
  qsizetype pending() const { return out_.pending(); }
  void close() { out_.close(); }
  void remove() { out_.remove(); }

  const QString& scratchPath() const { return out_.path(); }
  const QString& workingFile() const { return file_; }
  qint64 lineCount() const { return lines_; }
  // Old lines to leave out of the working file: byte offset -> the line.
  const QMap<qint64, QByteArray>& removals() const { return removals_; }

 private:
  QString file_;
  ScratchAppender out_;
  qint64 lines_ = 0;
  QMap<qint64, QByteArray> removals_;
};

}  // namespace zuv
