#include "catalog/largearray.h"

#include <cstdint>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>
#include <cstdlib>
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
std::size_t RoundUp(std::size_t n) { return (n + kHugePage - 1) & ~(kHugePage - 1); }

#if defined(__linux__) && defined(MADV_HUGEPAGE)
// Freed blocks of up to kKeptBlock, newest last, at most kKeptTotal in all;
// the oldest go back to the system first.
constexpr std::size_t kKeptBlock = std::size_t(16) << 20;
constexpr std::size_t kKeptTotal = std::size_t(128) << 20;
struct KeptBlocks {
  std::mutex lock;
  std::vector<std::pair<void*, std::size_t>> blocks;
  std::size_t total = 0;
  void* take(std::size_t length) {
    std::lock_guard guard(lock);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
      if (it->second != length) continue;
      void* p = it->first;
      total -= length;
      blocks.erase(std::next(it).base());
      return p;
    }
    return nullptr;
  }
  bool keep(void* p, std::size_t length) {
    if (length > kKeptBlock) return false;
    std::vector<std::pair<void*, std::size_t>> dropped;
    try {
      std::lock_guard guard(lock);
      blocks.emplace_back(p, length);
      total += length;
      while (total > kKeptTotal) {
        dropped.push_back(blocks.front());
        total -= blocks.front().second;
        blocks.erase(blocks.begin());
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (const auto& d : dropped) ::munmap(d.first, d.second);
    return true;
  }
};
// Never destroyed: blocks may be freed while the program ends.
KeptBlocks& Kept() {
  static KeptBlocks* kept = new KeptBlocks;
  return *kept;
}
#endif
}  // namespace

void* AllocateLarge(std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= kLarge) {
    // Map a huge page more than needed and keep the aligned part of it.
    const std::size_t length = RoundUp(bytes);
    if (void* kept = Kept().take(length)) return kept;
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
#endif
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void FreeLarge(void* p, std::size_t bytes) noexcept {
  if (!p) return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= kLarge) {
    const std::size_t length = RoundUp(bytes);
    if (!Kept().keep(p, length)) ::munmap(p, length);
    return;
  }
#endif
  std::free(p);
}

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  // Blocks of up to 32 MiB come from the heap, where a freed one is reused;
  // up to 256 MiB free at the heap's top stay with the program. (The large
  // arrays above are mapped on their own and always go back.)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

}  // namespace zuv
