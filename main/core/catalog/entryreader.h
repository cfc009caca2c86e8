#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <functional>

#include "catalog/catalog.h"
#include "files/linereader.h"

namespace zuv {

// A whole file as one byte view: memory-mapped when the system allows it
// (big catalogs are read in one pass without copying), read into memory
// otherwise. The view stays valid until close() or destruction.
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool open(const QString& path, QString* error = nullptr);
  void close();
  QByteArrayView bytes() const { return view_; }
  // The open file's descriptor (-1 when closed).
  int handle() const { return file_.handle(); }

 private:
  QFile file_;
  uchar* map_ = nullptr;
  QByteArray copy_;
  QByteArrayView view_;
};

// Where the entry section of a catalog starts (0-based byte offset), from the
// header's entry offset. An offset past the end of the file means no entries.
// False with a reason when the file is shorter than the header, a header pair
// is above 99, or the offset points into the header.
bool LocateEntrySection(QByteArrayView catalog, qint64* start, QString* error = nullptr);

// Calls f(line, offset) for every entry line of the catalog bytes, in file
// order: from the header's entry offset on, lines shorter than 8 bytes skipped,
// offset = 0-based byte position of the line. f returns false to stop.
// The program reads entries through ForEachFileLine; this and ReadEntryLines
// are the plain readers the tests, the benchmarks and the fuzzer check what a
// command wrote against.
template <typename F>
bool ForEachEntryLine(QByteArrayView catalog, F&& f, QString* error = nullptr) {
  qint64 start = 0;
  if (!LocateEntrySection(catalog, &start, error)) return false;
  if (start >= catalog.size()) return true;
  ForEachLine(catalog, qsizetype(start), [&](QByteArrayView line, qsizetype at) {
    if (line.size() < kFolderIdLength) return true;
    return f(line, qint64(at));
  });
  return true;
}

// Calls f(line, offset) for every line of the file from byte 'start' on, in
// one pass over the file in large blocks (no copy of the whole file, no page
// faults of a mapping). Same line end rules as LineReader; f returns false to
// stop. False with a reason when the file cannot be read.
bool ForEachFileLine(const QString& path, qint64 start, const std::function<bool(QByteArrayView, qint64)>& f,
                     QString* error = nullptr);

// Every entry line of a catalog file, as ForEachEntryLine, read in one pass
// (a plain reader for tests, benchmarks and the fuzzer, as above).
bool ReadEntryLines(const QString& path, const std::function<bool(QByteArrayView, qint64)>& f,
                    QString* error = nullptr);

// Reads the line that starts at byte 'at' of the open file (without its
// terminator); *next gets the offset just past the terminator.
bool ReadLineAt(QFile& file, qint64 at, QByteArray& line, qint64* next = nullptr);

// True when the bytes are valid UTF-8 (what DecodeLine accepts as UTF-8).
bool IsValidUtf8(QByteArrayView bytes);

}  // namespace zuv
