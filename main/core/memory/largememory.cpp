#include "memory/largememory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zuv {

namespace {
constexpr std::size_t kLarge = std::size_t(1) << 20;
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kKeepBudget = kFreedMemoryBudget - kHeapKeep;
std::size_t RoundUp(std::size_t n) { return (n + kHugePage - 1) & ~(kHugePage - 1); }

#if defined(__linux__) && defined(MADV_HUGEPAGE)
#define ZUV_MAPPED_LARGE 1

// A fresh mapping of 'length' bytes (a multiple of kHugePage) on a huge-page
// boundary.
void* MapAligned(std::size_t length) {
  void* m = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(m);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
  if (aligned > start) ::munmap(m, aligned - start);
  const std::size_t tail = (start + length + kHugePage) - (aligned + length);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + length), tail);
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);  // a hint: without it, small pages
  return reinterpret_cast<void*>(aligned);
}

// A mapped block of 'from' bytes made 'to' long (both multiples of
// kHugePage), its bytes kept; it may move. Null when that fails (the block
// stays as it was).
void* Remap(void* p, std::size_t from, std::size_t to) {
#if defined(__SANITIZE_THREAD__)
  // The thread checker does not see mremap move memory: whoever gets the old
  // place next would seem to race with its last owner. A new mapping and a
  // copy instead, which it sees.
  void* m = nullptr;
  try {
    m = MapAligned(to);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  std::memcpy(m, p, std::min(from, to));
  ::munmap(p, from);
  return m;
#else
  void* m = ::mremap(p, from, to, MREMAP_MAYMOVE);
  if (m == MAP_FAILED) return nullptr;
  ::madvise(m, to, MADV_HUGEPAGE);
  return m;
#endif
}

// The freed blocks, oldest first, at most kKeepBudget in all.
class Keeper {
 public:
  // A kept block for 'length' bytes: the smallest that is long enough (its
  // surplus stays kept as a block of its own); else the largest there is,
  // made longer (the pages touched already stay, only the rest is fresh);
  // null when none is kept.
  void* take(std::size_t length) {
    std::pair<void*, std::size_t> got{nullptr, 0};
    {
      std::lock_guard guard(lock_);
      auto best = blocks_.end();
      for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
        if (best == blocks_.end()) {
          best = it;
        } else if (best->second >= length) {
          if (it->second >= length && it->second < best->second) best = it;
        } else if (it->second > best->second) {
          best = it;
        }
      }
      if (best == blocks_.end()) return nullptr;
      got = *best;
      if (got.second > length) {
        // The rest of a longer block stays where it was in the order.
        best->first = static_cast<char*>(got.first) + length;
        best->second = got.second - length;
        total_ -= length;
        return got.first;
      }
      total_ -= best->second;
      blocks_.erase(best);
    }
    if (got.second < length) {
      void* m = Remap(got.first, got.second, length);
      if (!m) ::munmap(got.first, got.second);
      return m;
    }
    return got.first;  // exactly as long
  }
  // Keeps a freed block (of one larger than the budget, its first part);
  // false when nothing of it is kept (then the caller gives it back).
  bool keep(void* p, std::size_t length) {
    if (length > kKeepBudget) {
      ::munmap(static_cast<char*>(p) + kKeepBudget, length - kKeepBudget);
      length = kKeepBudget;
    }
    std::vector<std::pair<void*, std::size_t>> dropped;
    try {
      std::lock_guard guard(lock_);
      blocks_.emplace_back(p, length);
      total_ += length;
      while (total_ > kKeepBudget) {
        dropped.push_back(blocks_.front());
        total_ -= blocks_.front().second;
        blocks_.erase(blocks_.begin());
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (const auto& d : dropped) ::munmap(d.first, d.second);
    return true;
  }
  std::size_t total() {
    std::lock_guard guard(lock_);
    return total_;
  }
  void releaseAll() {
    std::vector<std::pair<void*, std::size_t>> all;
    {
      std::lock_guard guard(lock_);
      all.swap(blocks_);
      total_ = 0;
    }
    for (const auto& d : all) ::munmap(d.first, d.second);
  }

 private:
  std::mutex lock_;
  std::vector<std::pair<void*, std::size_t>> blocks_;
  std::size_t total_ = 0;
};

// Never destroyed: blocks may be freed while the program ends.
Keeper& Kept() {
  static Keeper* kept = new Keeper;
  return *kept;
}
#endif
}  // namespace

std::size_t LargeLength(std::size_t bytes) {
#ifdef ZUV_MAPPED_LARGE
  if (bytes >= kLarge) return RoundUp(bytes);
#endif
  return bytes;
}

void* AllocateLarge(std::size_t bytes) {
#ifdef ZUV_MAPPED_LARGE
  if (bytes >= kLarge) {
    const std::size_t length = RoundUp(bytes);
    if (void* kept = Kept().take(length)) return kept;
    return MapAligned(length);
  }
#endif
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void FreeLarge(void* p, std::size_t bytes) noexcept {
  if (!p) return;
#ifdef ZUV_MAPPED_LARGE
  if (bytes >= kLarge) {
    const std::size_t length = RoundUp(bytes);
    if (!Kept().keep(p, length)) ::munmap(p, length);
    return;
  }
#endif
  std::free(p);
}

void* ResizeLarge(void* p, std::size_t oldBytes, std::size_t newBytes) {
  if (!p) return AllocateLarge(newBytes);
#ifdef ZUV_MAPPED_LARGE
  if (oldBytes >= kLarge && newBytes >= kLarge) {
    const std::size_t from = RoundUp(oldBytes), to = RoundUp(newBytes);
    if (from == to) return p;
    // The pages already touched stay; only the new ones are fresh.
    void* m = Remap(p, from, to);
    if (!m) throw std::bad_alloc();
    return m;
  }
#endif
  void* q = AllocateLarge(newBytes);
  std::memcpy(q, p, std::min(oldBytes, newBytes));
  FreeLarge(p, oldBytes);
  return q;
}

std::size_t KeptLargeMemory() {
#ifdef ZUV_MAPPED_LARGE
  return Kept().total();
#else
  return 0;
#endif
}

void ReleaseKeptMemory() {
#ifdef ZUV_MAPPED_LARGE
  Kept().releaseAll();
#endif
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, int(kHeapKeep));
#endif
}

}  // namespace zuv
