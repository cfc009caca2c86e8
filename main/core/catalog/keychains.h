#pragma once
#include "memory/largememory.h"

#include <QtGlobal>

#include <cstddef>
#include <cstring>

namespace zuv {

// A hash table of 64-bit keys to the first of a chain of numbers, in one flat
// block: no node per key, so filling it with a hundred thousand rows costs a
// few page faults, not one allocation each. The block is large memory (kept
// and reused between commands), cleared to zeros, which means empty.
class KeyChains {
 public:
  explicit KeyChains(qsizetype expected) {
    size_t n = 16;
    while (n < size_t(expected) * 2) n <<= 1;
    allocate(n);
  }
  ~KeyChains() { FreeLarge(slots_, (mask_ + 1) * sizeof(Slot)); }
  KeyChains(const KeyChains&) = delete;
  KeyChains& operator=(const KeyChains&) = delete;
  // The head of the key's chain (-1 for none); setHead puts a new head.
  qint32 head(quint64 key) const {
    key = key ? key : 1;
    for (size_t i = key & mask_;; i = (i + 1) & mask_) {
      if (slots_[i].key == key) return slots_[i].headPlusOne - 1;
      if (slots_[i].key == 0) return -1;
    }
  }
  // Asks the memory for the key's slot ahead of a head or setHead soon.
  void prefetch(quint64 key) const { __builtin_prefetch(&slots_[(key ? key : 1) & mask_]); }
  void setHead(quint64 key, qint32 head) {
    key = key ? key : 1;
    if ((used_ + 1) * 2 > mask_ + 1) grow();
    for (size_t i = key & mask_;; i = (i + 1) & mask_) {
      if (slots_[i].key == 0) ++used_;
      if (slots_[i].key == key || slots_[i].key == 0) {
        slots_[i] = {key, head + 1};
        return;
      }
    }
  }

 private:
  struct Slot {
    quint64 key;         // 0: free
    qint32 headPlusOne;  // 0: no chain
  };
  void allocate(size_t n) {
    slots_ = static_cast<Slot*>(AllocateLarge(n * sizeof(Slot)));
    std::memset(static_cast<void*>(slots_), 0, n * sizeof(Slot));
    mask_ = n - 1;
    used_ = 0;
  }
  void grow() {
    Slot* old = slots_;
    const size_t n = mask_ + 1;
    allocate(n * 2);
    for (size_t i = 0; i < n; ++i)
      if (old[i].key) setHead(old[i].key, old[i].headPlusOne - 1);
    FreeLarge(old, n * sizeof(Slot));
  }
  Slot* slots_ = nullptr;
  size_t mask_ = 0;
  size_t used_ = 0;
};

}  // namespace zuv
