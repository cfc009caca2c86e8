#pragma once
#include <QByteArray>
#include <QIODevice>

#include "files/linesplitter.h"

#include <memory>

namespace zuv {

// Reads a device line by line (the rules of files/linesplitter.h), in large
// blocks. pos() is the byte offset (0-based) just past the last line's
// terminator.
class LineReader {
 public:
  LineReader() = default;
  explicit LineReader(QIODevice* device) { setDevice(device); }
  ~LineReader();
  void setDevice(QIODevice* device);

  // Positions at a byte offset (0-based) of the device.
  bool seek(qint64 offset);
  // False at the end of the file (no line read). A last line without a
  // terminator is still returned.
  bool readLine(QByteArray& line);
  bool atEnd();
  qint64 pos() const;
  bool error() const;

 private:
  void start(qint64 offset);
  QIODevice* dev_ = nullptr;
  std::unique_ptr<LineSplitter> lines_;
  bool error_ = false;
};

}  // namespace zuv
