/*
 * Gives views of a catalog file's bytes and finds places in them. MappedFile holds the file,
 * mapped or read into memory, and the functions below work on such a view. They copy nothing, so a
 * view or line taken from a MappedFile ends with its next open or close, or with the object.
 */
#include "zuv/entryreader.h"

#include <cstring>

#include <sys/mman.h>

namespace zuv {

MappedFile::~MappedFile() { close(); }

void MappedFile::close() {
  if (map_) file_.unmap(map_);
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
  if (size > 0) map_ = file_.map(0, size);
  if (map_) {
    // One front-to-back pass: let the kernel read ahead generously.
    ::madvise(map_, size_t(size), MADV_SEQUENTIAL);
    view_ = QByteArrayView(reinterpret_cast<const char*>(map_), size);
    return true;
  }
  // Not mappable (empty, or not a regular file): read it instead.
  copy_ = file_.readAll();
  if (file_.error() != QFileDevice::NoError) {
    if (error) *error = file_.errorString();
    // The message is fetched before close, which clears it.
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
  // The stored offset counts from 1, so 7 means byte 6, the first one after the header. Whether it
  // lies past the end of the file is left to the caller.
  if (offset <= kHeaderSize) {
    if (error) *error = QStringLiteral("the catalog header names no valid entry offset");
    return false;
  }
  *start = offset - 1;
  return true;
}

// An 'at' out of range gives an empty line and 'next' at the end, so callers cannot tell it from a
// blank line by the returned view alone.
QByteArrayView LineAt(QByteArrayView data, qint64 at, qint64* next) {
  if (at < 0 || at > data.size()) {
    if (next) *next = data.size();
    return {};
  }
  QByteArrayView line;
  const qsizetype after = ForEachLine(data, qsizetype(at), [&](QByteArrayView l, qsizetype) {
    line = l;
    return false;
  });
  if (next) *next = after;
  return line;
}

bool IsValidUtf8(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    // Plain ASCII runs go eight bytes at a time.
    while (end - p >= 8) {
      quint64 w;
      std::memcpy(&w, p, 8);
      // A set top bit in one of the eight bytes means non-ASCII; the byte order of w does not
      // matter.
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
    // A sequence cut off by the end is invalid: for E2 82 with nothing behind it, n is 2 and only
    // 2 bytes are left.
    if (end - p <= n) return false;
    if (p[1] < lo || p[1] > hi) return false;
    for (int i = 2; i <= n; ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
    p += n + 1;
  }
  return true;
}

}  // namespace zuv
