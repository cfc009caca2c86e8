#pragma once
// The identity of an entry line - folder ID, name, path and medium ID - as
// hash keys worked out straight from the line's bytes, without decoding it.
// The entry commands look lines up by these keys.
#include "catalog/catalog.h"
#include "catalog/catalogindex.h"
#include "catalog/entryindex.h"

#include <QByteArrayView>
#include <QtEndian>

#include <cstring>

namespace zuv {

// The folder ID as FolderKeyOf packs it (first byte highest), read in one go.
inline FolderKey keyOfLine(QByteArrayView line) {
  quint64 k;
  std::memcpy(&k, line.data(), sizeof k);
  return qFromBigEndian(k);
}

inline quint64 finalMix(quint64 h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  return h;
}

// The bytes of a field of 1 to 7 bytes as one word: it depends on the bytes
// and the length alone, and holds every byte.
inline quint64 shortWord(const char* p, qsizetype n) {
  if (n >= 4) {
    quint32 a, b;
    std::memcpy(&a, p, sizeof a);
    std::memcpy(&b, p + n - 4, sizeof b);
    return quint64(a) | quint64(b) << 32;
  }
  const auto u = [p](qsizetype i) { return quint64(static_cast<unsigned char>(p[i])); };
  return u(0) | u(n >> 1) << 8 | u(n - 1) << 16;
}
inline quint64 wordAt(const char* p) {
  quint64 w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
constexpr quint64 kHighBits = 0x8080808080808080ULL;

inline bool isAscii(QByteArrayView v) {
  const char* p = v.data();
  const qsizetype n = v.size();
  if (n < 8) return n == 0 || !(shortWord(p, n) & kHighBits);
  quint64 any = wordAt(p + n - 8);
  for (qsizetype i = 0; i + 8 <= n; i += 8) any |= wordAt(p + i);
  return !(any & kHighBits);
}

// Adds the bytes below 128 of a field to a hash. Lines of one entry agree on
// them also when one is UTF-8 and the other Windows-1252 text (they differ
// only in bytes above 127), so such hashes need no decoding of the line.
// A field of plain ASCII (the usual one) goes in a word at a time: it is
// plain ASCII in either encoding, so the two still agree.
inline quint64 mixAscii(quint64 h, QByteArrayView field) {
  const char* p = field.data();
  const qsizetype n = field.size();
  const auto mix = [](quint64 x, quint64 w) {
    x = (x ^ w) * 0x9E3779B97F4A7C15ULL;
    return x ^ (x >> 32);
  };
  quint64 any = 0, words = h;
  if (n >= 8) {
    for (qsizetype i = 0; i + 8 <= n; i += 8) {
      const quint64 w = wordAt(p + i);
      any |= w;
      words = mix(words, w);
    }
    if (n % 8) {  // the last bytes, some of them again
      const quint64 w = wordAt(p + n - 8);
      any |= w;
      words = mix(words, w);
    }
  } else if (n > 0) {
    any = shortWord(p, n);
    words = mix(words, any);
  }
  if (!(any & kHighBits)) return mix(words, quint64(n) << 56);
  constexpr quint64 kPrime = 0x100000001B3ULL;
  for (char c : field) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80) h = (h ^ u) * kPrime;
  }
  return (h ^ 0xFF) * kPrime;  // the end of the field counts too
}

// The fields of a line that make its identity, as SplitEntryIdentity finds
// them, without looking at the rest of the line.
struct EntryPieces {
  QByteArrayView name, path, medium;
};
inline EntryPieces piecesOf(QByteArrayView line) {
  EntryPieces out;
  const char* end = line.data() + line.size();
  const char* p = static_cast<const char*>(
      std::memchr(line.data() + kFolderIdLength, kFieldSeparator, size_t(line.size() - kFolderIdLength)));
  QByteArrayView* wanted[5] = {nullptr, &out.name, nullptr, &out.path, &out.medium};
  for (int n = 1; n <= 4 && p; ++n) {
    const char* start = p + 1;
    const char* next = static_cast<const char*>(std::memchr(start, kFieldSeparator, size_t(end - start)));
    if (wanted[n]) *wanted[n] = QByteArrayView(start, (next ? next : end) - start);
    p = next;
  }
  return out;
}

// A first look at a line: its folder ID and the name's ASCII letters.
inline quint64 quickKey(FolderKey folder, QByteArrayView line) {
  const char* p = line.data() + kFolderIdLength;
  const char* end = line.data() + line.size();
  quint64 h = folder * 0x9E3779B97F4A7C15ULL;
  while (p < end && *p != kFieldSeparator) ++p;  // normally none: field 1 follows the ID
  if (p < end) {
    ++p;
    const char* e = static_cast<const char*>(std::memchr(p, kFieldSeparator, size_t(end - p)));
    h = mixAscii(h, QByteArrayView(p, (e ? e : end) - p));
  }
  return finalMix(h);
}

// The identity without the folder: name, path and medium ID.
inline quint64 piecesKey(const EntryPieces& p) {
  quint64 h = 0xCBF29CE484222325ULL;
  h = mixAscii(h, p.name);
  h = mixAscii(h, p.path);
  return mixAscii(h, p.medium);
}
// The whole identity: folder ID, name, path and medium ID; from the
// identity without the folder, for a line's identity in several folders.
inline quint64 identityKey(FolderKey folder, quint64 piecesKey) {
  return finalMix(piecesKey ^ (folder * 0x9E3779B97F4A7C15ULL));
}
inline quint64 identityKey(FolderKey folder, const EntryPieces& p) { return identityKey(folder, piecesKey(p)); }

// Same entry, given that the folder IDs agree. Equal bytes of plain ASCII
// settle it at once; anything else is left to SameEntry, which knows how the
// two lines' texts are encoded.
inline bool samePieces(const EntryPieces& a, QByteArrayView lineA, const EntryPieces& b, QByteArrayView lineB) {
  if (a.name == b.name && a.path == b.path && a.medium == b.medium && isAscii(a.name) && isAscii(a.path) &&
      isAscii(a.medium))
    return true;
  return SameEntry(lineA, lineB);
}

}  // namespace zuv
