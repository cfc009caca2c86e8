#pragma once
// Where the entry editor keeps its pending changes: pairs of an entry line as
// it stands in the working file and the same entry as edited. The lines lie
// in blocks of large memory that never move, and an old line finds its pair
// through an open-addressed table of hashes, so that a run over many entries
// and the write-back stay linear. The rules of the changes themselves are the
// edit buffer's (entryeditbuffer.h).
#include "memory/largememory.h"

#include <QByteArrayView>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace zuv {

// Memory for lines in blocks that never move: a line once added stays where
// it is until the arena goes. One allocation per block of up to a few
// megabytes instead of one per line.
class LineArena {
 public:
  LineArena() = default;
  LineArena(LineArena&& o) noexcept : blocks_(std::move(o.blocks_)), total_(o.total_) {
    o.blocks_.clear();
    o.total_ = 0;
  }
  LineArena& operator=(LineArena&&) = delete;
  ~LineArena() { release(); }

  QByteArrayView add(QByteArrayView v) {
    if (v.isEmpty()) return QByteArrayView("", 0);
    char* p = room(size_t(v.size()));
    std::memcpy(p, v.data(), size_t(v.size()));
    return QByteArrayView(p, v.size());
  }
  // Takes over the other arena's blocks; what lies in them stays valid.
  void adopt(LineArena& other) {
    blocks_.insert(blocks_.end(), other.blocks_.begin(), other.blocks_.end());
    total_ += other.total_;
    other.blocks_.clear();
    other.total_ = 0;
  }
  void release() {
    for (const Block& b : blocks_) FreeLarge(b.p, b.capacity);
    blocks_.clear();
    total_ = 0;
  }

 private:
  struct Block {
    char* p;
    size_t capacity, used;
  };
  char* room(size_t n) {
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < n) {
      // Growing with what is held: a single edit takes little, a long run
      // gets blocks of a few megabytes.
      const size_t capacity = std::max(n, std::clamp<size_t>(total_, 64 << 10, 4 << 20));
      blocks_.push_back({static_cast<char*>(AllocateLarge(capacity)), capacity, 0});
      total_ += capacity;
    }
    Block& b = blocks_.back();
    char* p = b.p + b.used;
    b.used += n;
    return p;
  }
  std::vector<Block> blocks_;
  size_t total_ = 0;
};

inline quint64 LineHash(QByteArrayView line) { return quint64(qHash(line, 0)); }

// The pairs in the order they were first recorded, their lines in an arena,
// and an open-addressed table from an old line's hash to its pair. A pair
// edited back to its old line is kept, marked not live, so that the table
// never has to forget an entry.
struct LinePairs {
  struct Pair {
    const char* oldData;
    const char* newData;
    qsizetype oldSize, newSize;
    quint64 hash;
    bool live;
    QByteArrayView oldLine() const { return QByteArrayView(oldData, oldSize); }
    QByteArrayView newLine() const { return QByteArrayView(newData, newSize); }
  };
  struct Slot {
    quint64 hash = 0;
    quint32 pair = 0;  // 1-based, 0 for an empty slot
  };
  LineArena arena;
  LargeVector<Pair> pairs;
  LargeVector<Slot> slots;
  size_t mask = 0;
  qint64 live = 0;

  // The pair of the old line (live or not), or -1. Only reads: worker
  // threads may ask at once while nothing is recorded.
  qint64 find(QByteArrayView line, quint64 hash) const {
    if (slots.empty()) return -1;
    for (size_t i = size_t(hash) & mask; slots[i].pair; i = (i + 1) & mask) {
      if (slots[i].hash != hash) continue;
      const Pair& p = pairs[slots[i].pair - 1];
      if (p.oldLine() == line) return qint64(slots[i].pair - 1);
    }
    return -1;
  }
  void reserve(size_t n) {
    pairs.reserve(n);
    if (n * 2 > slots.size()) rehash(n * 2);
  }
  void rehash(size_t atLeast) {
    size_t capacity = 16;
    while (capacity < atLeast) capacity <<= 1;
    slots.assign(capacity, Slot{});
    mask = capacity - 1;
    for (size_t k = 0; k < pairs.size(); ++k) place(k);
  }
  void place(size_t k) {
    size_t i = size_t(pairs[k].hash) & mask;
    while (slots[i].pair) i = (i + 1) & mask;
    slots[i] = Slot{pairs[k].hash, quint32(k + 1)};
  }
  // A new pair of lines that lie in the arena already.
  void add(QByteArrayView oldLine, QByteArrayView newLine, quint64 hash) {
    if ((pairs.size() + 1) * 2 > slots.size()) rehash(std::max<size_t>(slots.size() * 2, 16));
    pairs.push_back({oldLine.data(), newLine.data(), oldLine.size(), newLine.size(), hash, true});
    place(pairs.size() - 1);
    ++live;
  }
  void setNew(qint64 k, QByteArrayView newLine) {
    Pair& p = pairs[size_t(k)];
    p.newData = newLine.data();
    p.newSize = newLine.size();
    if (!p.live) {
      p.live = true;
      ++live;
    }
  }
  void kill(qint64 k) {
    Pair& p = pairs[size_t(k)];
    if (p.live) {
      p.live = false;
      --live;
    }
  }
};

// The flush's view of the pairs: a small bit filter in front of the table
// (most lines of the file have no pair and are told so without touching
// the table), and which pairs the file has used up.
class PairFilter {
 public:
  explicit PairFilter(const LinePairs& st) : st_(st) {
    size_t bits = 1024;
    while (bits < size_t(st.live) * 16) bits <<= 1;
    filterMask_ = bits - 1;
    filter_.assign(bits / 64, 0);
    for (const auto& p : st.pairs) {
      if (!p.live) continue;
      setBit(p.hash >> 20);
      setBit(p.hash >> 42);
    }
    used_.assign(st.pairs.size(), 0);
    left_ = st.live;
  }
  // The live pair whose old line equals the bytes (used up or not), or -1.
  // Reads nothing that take() changes, so worker threads may ask while
  // take() runs.
  qint64 find(QByteArrayView line) const {
    const quint64 hash = LineHash(line);
    if (!hasBit(hash >> 20) || !hasBit(hash >> 42)) return -1;
    const qint64 k = st_.find(line, hash);
    return k >= 0 && st_.pairs[size_t(k)].live ? k : -1;
  }
  // The new line of a pair find() gave, used up by the first line of the
  // file that has it; nothing after that.
  std::optional<QByteArrayView> take(qint64 pair) {
    if (used_[size_t(pair)]) return std::nullopt;
    used_[size_t(pair)] = 1;
    --left_;
    return st_.pairs[size_t(pair)].newLine();
  }
  qint64 left() const { return left_; }

 private:
  void setBit(quint64 h) { filter_[(h & filterMask_) >> 6] |= quint64(1) << (h & 63); }
  bool hasBit(quint64 h) const { return filter_[(h & filterMask_) >> 6] & (quint64(1) << (h & 63)); }
  const LinePairs& st_;
  std::vector<quint64> filter_;
  size_t filterMask_ = 0;
  std::vector<quint8> used_;
  qint64 left_ = 0;
};

}  // namespace zuv
