#pragma once
#include <QByteArray>
#include <QByteArrayView>

#include "catalog/catalog.h"


namespace zuv {

// 5 bytes: the format version, then the 1-based byte position of the first
// entry line as 8 decimal digits stored two per byte.
QByteArray EncodeCatalogHeader(qint64 entriesOffset, int version = 1);
// False when fewer than 5 bytes are given or a pair byte is above 99.
bool DecodeCatalogHeader(QByteArrayView bytes, int* version, qint64* entriesOffset);
// A new, empty catalog: 1, 0, 0, 0, 8, CR, LF.
QByteArray NewCatalogBytes();

}  // namespace zuv
