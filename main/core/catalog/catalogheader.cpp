/*
 * Packs the entry offset into four base-100 bytes, highest pair first, and unpacks it again.
 */
#include "catalog/catalogheader.h"

namespace zuv {

QByteArray EncodeCatalogHeader(qint64 entriesOffset, int version) {
  QByteArray h(kHeaderSize, '\0');
  h[0] = char(version);
  qint64 v = entriesOffset;
  for (int i = 4; i >= 1; --i) {
    // 1234 becomes 0, 0, 12, 34.
    h[i] = char(v % 100);
    v /= 100;
  }
  return h;
}

bool DecodeCatalogHeader(QByteArrayView bytes, int* version, qint64* entriesOffset) {
  if (bytes.size() < kHeaderSize) return false;
  qint64 v = 0;
  for (int i = 1; i <= 4; ++i) {
    // Without the cast, a byte above 127 could turn negative and pass the check.
    const int pair = static_cast<unsigned char>(bytes[i]);
    if (pair > 99) return false;
    v = v * 100 + pair;
  }
  if (version) *version = static_cast<unsigned char>(bytes[0]);
  if (entriesOffset) *entriesOffset = v;
  return true;
}

// Header and CR LF fill bytes 1 to 7, so entries begin at 8.
QByteArray NewCatalogBytes() { return EncodeCatalogHeader(8) + "\r\n"; }

}  // namespace zuv
