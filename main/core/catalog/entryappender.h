#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

namespace zuv {

// Appends entry lines to a working file through a handle kept open between
// calls: an adding run appends hundreds of thousands of lines, and opening
// the file for each one costs more than the scan itself. Before every append
// the file's name is checked to lead to the handle's inode, with the size
// last seen, so a file replaced or changed by anyone else is opened afresh.
class EntryAppender {
 public:
  EntryAppender() = default;
  ~EntryAppender();
  EntryAppender(const EntryAppender&) = delete;
  EntryAppender& operator=(const EntryAppender&) = delete;

  // Appends the bytes at the end of the file. Returns the byte offset where
  // they start, or -1 with the reason; a failed append leaves the file as it
  // was.
  qint64 append(const QString& file, QByteArrayView bytes, QString* error);
  void close();

 private:
  bool open(const QString& file, QString* error);
  QString file_;
  int fd_ = -1;
  qint64 size_ = 0;
  QByteArray prefix_;  // written before the next line: ends the last line or the folder section
};

}  // namespace zuv
