#pragma once
#include "catalog/entrykeys.h"
#include "catalog/keychains.h"

#include <QByteArray>
#include <QList>

#include <optional>
#include <vector>

namespace zuv {

// The identities of the selected rows: a line matches when some row has the
// same folder ID, name, path and medium ID. A bit per quick key (a table of a
// few hundred kilobytes that stays in the cache) turns most other lines away
// before the identity is worked out.
class SelectedIdentities {
 public:
  // inFolder: also work out each row's identity key as it would stand in
  // that folder (see keysIn).
  explicit SelectedIdentities(const QList<QByteArray>& lines, std::optional<FolderKey> inFolder = {});

  // The identity key each row has once given the folder's ID (0 for a row
  // already in that folder, or too short): what a copy or move into it
  // checks its duplicates by. Empty unless asked for.
  const std::vector<quint64>& keysIn() const { return keysIn_; }

  // keyOfPieces: where the line's piecesKey goes when it was worked out on
  // the way (else it is left as it is).
  bool matches(FolderKey folder, QByteArrayView line, quint64* keyOfPieces = nullptr) const {
    if (!any_) return false;
    const quint64 q = quickKey(folder, line) & mask_;
    if (!(quick_[q >> 6] & (quint64(1) << (q & 63)))) return false;
    const EntryPieces pieces = piecesOf(line);
    const quint64 k = piecesKey(pieces);
    if (keyOfPieces) *keyOfPieces = k;
    for (qint32 r = heads_.head(identityKey(folder, k)); r >= 0; r = next_[size_t(r)]) {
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
  std::vector<quint64> keysIn_;
  quint64 mask_ = 0;
  bool any_ = false;
};

}  // namespace zuv
