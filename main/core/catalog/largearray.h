#pragma once
// Memory for the large arrays of a catalog's index and tree (millions of
// entry positions, tens of thousands of folder nodes). Fresh memory costs a
// page fault per 4 KiB page the first time it is touched, which on some
// machines takes longer than filling the page; arrays of a megabyte or more
// are therefore placed on 2 MiB boundaries and offered to the kernel for
// huge pages (one fault per 2 MiB), and go back to the system when freed.
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace zuv {

// At least 'bytes' of memory (nothing cleared); throws std::bad_alloc.
void* AllocateLarge(std::size_t bytes);
// Frees what AllocateLarge gave for the same size. Blocks of scratch size
// are kept for a while and handed out again, touched already, so that the
// next command of the same kind does not fault them in anew.
void FreeLarge(void* p, std::size_t bytes) noexcept;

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

// Freed memory is kept for the next large command instead of going back to
// the system at once: on machines where a page's first touch costs more
// than filling it, a rewrite of a big catalog would otherwise spend most of
// its time faulting in tens of megabytes of fresh scratch memory every time.
// Called once, at the start of the program.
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
