#include "catalog/selectionmatcher.h"

#include "parallel/threadpool.h"

namespace zuv {

SelectedIdentities::SelectedIdentities(const QList<QByteArray>& lines, std::optional<FolderKey> inFolder)
    : lines_(lines), heads_(lines.size()) {
  size_t bits = 1 << 12;
  while (bits < size_t(lines.size()) * 32) bits <<= 1;
  quick_.assign(bits / 64, 0);
  mask_ = bits - 1;
  next_.assign(size_t(lines.size()), -1);
  // The keys are worked out on threads (the rows lie all over memory), the
  // tables filled in one go afterwards.
  std::vector<quint64> quick(size_t(lines.size())), ids(size_t(lines.size()));
  if (inFolder) keysIn_.assign(size_t(lines.size()), 0);
  ForEachSlice(lines.size(), 8192, [&](qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i) {
      const QByteArray& l = lines[i];
      if (l.size() < kFolderIdLength) continue;  // no row of a list is that short
      const FolderKey folder = keyOfLine(l);
      quick[size_t(i)] = quickKey(folder, l) & mask_;
      const quint64 pieces = piecesKey(piecesOf(l));
      ids[size_t(i)] = identityKey(folder, pieces);
      if (inFolder && folder != *inFolder) keysIn_[size_t(i)] = identityKey(*inFolder, pieces);
    }
  });
  constexpr qint32 kAhead = 16;  // the table lies all over memory: its slots are fetched ahead
  for (qint32 i = 0; i < qint32(lines.size()); ++i) {
    if (i + kAhead < qint32(lines.size())) heads_.prefetch(ids[size_t(i + kAhead)]);
    if (lines[i].size() < kFolderIdLength) continue;
    const quint64 q = quick[size_t(i)];
    quick_[q >> 6] |= quint64(1) << (q & 63);
    next_[size_t(i)] = heads_.head(ids[size_t(i)]);
    heads_.setHead(ids[size_t(i)], i);
    any_ = true;
  }
}

}  // namespace zuv
