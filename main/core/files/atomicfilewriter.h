#pragma once
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace zuv {

class AtomicFile;

// The streaming form of WriteFileAtomically: the bytes go to a staging file
// beside the target, and commit() renames it over the target once every
// write, the flush and the close succeeded; until then the target is the old
// file. durable: the file is flushed to the disk before the rename (scratch
// files such as the search copies need not wait for that). The target keeps
// its permissions.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(QString target, bool durable = true);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  bool open(QString* error = nullptr);
  // Gathered into large writes; a failure shows at commit().
  void write(QByteArrayView bytes);
  // Appends bytes [start, start + length) of an open file descriptor, in the
  // kernel where it can; a failure shows at commit().
  void copyFrom(int fd, qint64 start, qint64 length);
  bool commit(QString* error = nullptr);
  // Drops the staging file; the target stays as it was.
  void abandon();

 private:
  QString target_;
  bool durable_;
  std::unique_ptr<AtomicFile> file_;
};

}  // namespace zuv
