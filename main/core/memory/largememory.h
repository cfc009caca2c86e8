#pragma once
// Large memory: the arrays of a catalog's index and tree (millions of entry
// positions), the blocks that rewrites read and join in, search results.
//
// Fresh memory costs a page fault per page the first time it is touched,
// which on some machines takes longer than filling the page. So blocks of a
// megabyte or more are mapped on 2 MiB boundaries and offered to the kernel
// for huge pages (one fault per 2 MiB), and freed ones are kept, touched
// already, for the next large command. One keeper holds them, within one
// budget for the whole program (kFreedMemoryBudget): the oldest kept block
// goes back to the system first, and of a block larger than the budget only
// its first part is kept. A request that no kept block covers takes the
// largest one and makes it longer, so that a result larger than the budget
// still finds most of its memory touched.
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace zuv {

// The most freed memory the program keeps for reuse: kept large blocks, and
// the free memory the heap may hold at its top (kHeapKeep of it).
constexpr std::size_t kFreedMemoryBudget = std::size_t(256) << 20;
constexpr std::size_t kHeapKeep = std::size_t(32) << 20;

// At least 'bytes' of memory (nothing cleared); throws std::bad_alloc.
void* AllocateLarge(std::size_t bytes);
// Frees what AllocateLarge (or ResizeLarge) gave for the same size.
void FreeLarge(void* p, std::size_t bytes) noexcept;
// A block of oldBytes made newBytes long, its first bytes kept; it may move.
// Throws std::bad_alloc (the block then stays as it was).
void* ResizeLarge(void* p, std::size_t oldBytes, std::size_t newBytes);
// What a request for 'bytes' really takes (the block's usable length).
std::size_t LargeLength(std::size_t bytes);

// The freed large memory kept for reuse right now.
std::size_t KeptLargeMemory();
// Gives every kept block back to the system.
void ReleaseKeptMemory();

// A block of such memory for scratch work (nothing cleared).
class LargeBuffer {
 public:
  LargeBuffer() = default;
  explicit LargeBuffer(std::size_t n) : p_(static_cast<char*>(AllocateLarge(n))), size_(n) {}
  LargeBuffer(LargeBuffer&& o) noexcept : p_(o.p_), size_(o.size_) {
    o.p_ = nullptr;
    o.size_ = 0;
  }
  LargeBuffer& operator=(LargeBuffer&& o) noexcept {
    std::swap(p_, o.p_);
    std::swap(size_, o.size_);
    return *this;
  }
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;
  ~LargeBuffer() { FreeLarge(p_, size_); }
  char* data() const { return p_; }
  std::size_t size() const { return size_; }

 private:
  char* p_ = nullptr;
  std::size_t size_ = 0;
};

// Sets the heap's part of the budget: blocks of up to 32 MiB come from the
// heap, where a freed one is reused, and at most kHeapKeep of free memory
// stays at its top. Called once, at the start of the program.
void KeepFreedMemoryForReuse();

template <typename T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { FreeLarge(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
  template <typename U>
  bool operator!=(const LargeAllocator<U>&) const noexcept { return false; }
};

template <typename T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

}  // namespace zuv
