#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace zuv {

// Reads a file line by line on bytes, in large blocks. CR LF, a lone LF and a
// lone CR all end a line (catalogs edited by hand or moved between systems
// carry any of them); the terminator is not part of the line. pos() is the
// byte offset (0-based) just past the last line's terminator.
class LineReader {
 public:
  LineReader() = default;
  explicit LineReader(QIODevice* device) : dev_(device) {}
  void setDevice(QIODevice* device) { dev_ = device; buf_.clear(); bufPos_ = 0; eof_ = false; }

  // Positions at a byte offset (0-based) of the device.
  bool seek(qint64 offset);
  // False at the end of the file (no line read). A last line without a
  // terminator is still returned.
  bool readLine(QByteArray& line);
  bool atEnd();
  qint64 pos() const { return devPos_ - (buf_.size() - bufPos_); }
  bool error() const { return error_; }

 private:
  bool fill();
  QIODevice* dev_ = nullptr;
  QByteArray buf_;
  qsizetype bufPos_ = 0;
  qint64 devPos_ = 0;
  bool eof_ = false;
  bool error_ = false;
};

// Calls f(line, offsetOfLine) for every line of data from 'start' on; f returns
// false to stop. Same terminator rules as LineReader. Returns the offset just
// past the last line handled.
template <typename F>
qsizetype ForEachLine(QByteArrayView data, qsizetype start, F&& f) {
  const char* base = data.data();
  const qsizetype n = data.size();
  qsizetype p = start;
  while (p < n) {
    const char* lf = static_cast<const char*>(memchr(base + p, '\n', size_t(n - p)));
    qsizetype end = lf ? lf - base : n;
    // A CR inside the span ends the line early (lone CR or CR LF).
    const char* cr = static_cast<const char*>(memchr(base + p, '\r', size_t(end - p)));
    qsizetype next;
    if (cr) {
      const qsizetype c = cr - base;
      next = (c + 1 < n && base[c + 1] == '\n') ? c + 2 : c + 1;
      end = c;
    } else {
      next = lf ? end + 1 : n;
    }
    if (!f(QByteArrayView(base + p, end - p), p)) return next;
    p = next;
  }
  return p;
}

// Whole-file helpers that report failures as text.
bool ReadWholeFile(const QString& path, QByteArray& out, QString* error = nullptr);
// Writes the data to a staging file beside the target and renames it over the
// target, so the old file stays intact when anything fails.
bool WriteFileAtomically(const QString& path, QByteArrayView data, QString* error = nullptr);
// Copies src over dst atomically (dst is never left half-written). A durable
// copy is also flushed to the disk before it replaces dst; scratch copies
// (a working file made from a catalog) need not wait for that.
bool CopyFileAtomically(const QString& src, const QString& dst, QString* error = nullptr, bool durable = true);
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
  // Buffered; a failure shows at commit().
  void write(QByteArrayView bytes);
  bool commit(QString* error = nullptr);
  // Drops the staging file; the target stays as it was.
  void abandon();

 private:
  bool flushBuffer();
  bool writeAll(const char* p, qint64 n);
  QString target_;
  bool durable_;
  int fd_ = -1;
  QByteArray staging_;
  QByteArray buf_;
  QString error_;
};

// Renames src over dst in one step (same file system), replacing dst.
bool ReplaceFile(const QString& src, const QString& dst, QString* error = nullptr);

}  // namespace zuv
