#pragma once
#include "catalog/entrykeys.h"
#include "catalog/keychains.h"

#include <QByteArray>
#include <QList>

#include <vector>

namespace zuv {

// The identities of the selected rows: a line matches when some row has the
// same folder ID, name, path and medium ID. A bit per quick key (a table of a
// few hundred kilobytes that stays in the cache) turns most other lines away
// before the identity is worked out.
class SelectedIdentities {
 public:
  explicit SelectedIdentities(const QList<QByteArray>& lines);

  bool matches(FolderKey folder, QByteArrayView line) const {
    if (!any_) return false;
    const quint64 q = quickKey(folder, line) & mask_;
    if (!(quick_[q >> 6] & (quint64(1) << (q & 63)))) return false;
    const EntryPieces pieces = piecesOf(line);
    for (qint32 r = heads_.head(identityKey(folder, pieces)); r >= 0; r = next_[size_t(r)]) {
      const QByteArray& row = lines_[r];
      if (keyOfLine(row) == folder && samePieces(piecesOf(row), row, pieces, line)) return true;
    }
    return false;
  }

 private:
  const QList<QByteArray>& lines_;
  KeyChains heads_;
  std::vector<qint32> next_;
  std::vector<quint64> quick_;
  quint64 mask_ = 0;
  bool any_ = false;
};

}  // namespace zuv
