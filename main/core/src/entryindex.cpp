#include "zuv/entryindex.h"

namespace zuv {

EntryIndexCache::EntryIndexCache() = default;
EntryIndexCache::~EntryIndexCache() = default;
void EntryIndexCache::invalidate(const QString&) {}
void EntryIndexCache::appended(const QString&, const QByteArray&, qint64) {}

}  // namespace zuv
