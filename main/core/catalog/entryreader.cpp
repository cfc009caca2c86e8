#include "catalog/entryreader.h"

#include "catalog/catalogheader.h"
#include "files/linesplitter.h"

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zuv {

MappedFile::~MappedFile() { close(); }

void MappedFile::close() {
  if (map_) ::munmap(map_, size_t(view_.size()));
  map_ = nullptr;
  file_.close();
  copy_.clear();
  view_ = QByteArrayView();
}

bool MappedFile::open(const QString& path, QString* error) {
  close();
  file_.setFileName(path);
  if (!file_.open(QIODevice::ReadOnly)) {
    if (error) *error = file_.errorString();
    return false;
  }
  const qint64 size = file_.size();
  if (size > 0) {
    // Pages come in as they are touched: the callers look at a few lines.
    void* p = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, file_.handle(), 0);
    if (p != MAP_FAILED) {
      map_ = static_cast<uchar*>(p);
      view_ = QByteArrayView(reinterpret_cast<const char*>(map_), size);
      return true;
    }
  }
  // Not mappable (empty, or not a regular file): read it instead.
  copy_ = file_.readAll();
  if (file_.error() != QFileDevice::NoError) {
    if (error) *error = file_.errorString();
    close();
    return false;
  }
  view_ = copy_;
  return true;
}

bool LocateEntrySection(QByteArrayView catalog, qint64* start, QString* error) {
  int version = 0;
  qint64 offset = 0;
  if (catalog.size() < kHeaderSize) {
    if (error) *error = QStringLiteral("the file is shorter than a catalog header");
    return false;
  }
  if (!DecodeCatalogHeader(catalog, &version, &offset)) {
    if (error) *error = QStringLiteral("the catalog header is damaged");
    return false;
  }
  if (offset <= kHeaderSize) {
    if (error) *error = QStringLiteral("the catalog header names no valid entry offset");
    return false;
  }
  *start = offset - 1;
  return true;
}

bool ForEachFileLine(const QString& path, qint64 start, const std::function<bool(QByteArrayView, qint64)>& f,
                     QString* error) {
  constexpr qint64 kBlock = 1 << 20;  // stays in the cache while it is searched
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || !file.seek(start)) {
    if (error) *error = file.errorString();
    return false;
  }
  ::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
  // Small files get a small buffer: they are read often (scratch catalogs).
  const qsizetype block = qsizetype(std::clamp<qint64>(file.size() - start + 1, 4096, kBlock));
  LineSplitter lines([&file](qint64, char* into, qint64 n) { return file.read(into, n); }, start, block);
  SplitLine line;
  while (lines.next(line))
    if (!f(line.bytes, line.at)) return true;
  if (lines.failed()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

bool ReadLineAt(QFile& file, qint64 at, QByteArray& line, qint64* next) {
  line.clear();
  if (at < 0 || at > file.size() || !file.seek(at)) return false;
  // Small reads first (most lines are short); a long line makes them grow.
  LineSplitter lines([&file](qint64, char* into, qint64 n) { return file.read(into, n); }, at, 4096);
  SplitLine l;
  if (!lines.next(l)) {
    if (lines.failed()) return false;
    l.next = at;  // at the end of the file: an empty line
  }
  line = l.bytes.toByteArray();
  if (next) *next = l.next;
  return true;
}

bool ReadEntryLines(const QString& path, const std::function<bool(QByteArrayView, qint64)>& f, QString* error) {
  QByteArray header;
  {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      if (error) *error = file.errorString();
      return false;
    }
    header = file.read(kHeaderSize);
  }
  qint64 start = 0;
  if (!LocateEntrySection(header, &start, error)) return false;
  return ForEachFileLine(path, start, [&](QByteArrayView line, qint64 at) {
    return line.size() < kFolderIdLength || f(line, at);
  }, error);
}

bool IsValidUtf8(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    // Plain ASCII runs go eight bytes at a time.
    while (end - p >= 8) {
      quint64 w;
      std::memcpy(&w, p, 8);
      if (w & 0x8080808080808080ULL) break;
      p += 8;
    }
    if (p >= end) break;
    const unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int n;
    unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
    } else if (c == 0xE0) {
      n = 2, lo = 0xA0;  // no overlong forms
    } else if (c == 0xED) {
      n = 2, hi = 0x9F;  // no surrogates
    } else if (c >= 0xE1 && c <= 0xEF) {
      n = 2;
    } else if (c == 0xF0) {
      n = 3, lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
      n = 3;
    } else if (c == 0xF4) {
      n = 3, hi = 0x8F;  // nothing past U+10FFFF
    } else {
      return false;
    }
    if (end - p <= n) return false;
    if (p[1] < lo || p[1] > hi) return false;
    for (int i = 2; i <= n; ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
    p += n + 1;
  }
  return true;
}

}  // namespace zuv
