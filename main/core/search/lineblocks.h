#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

#include "memory/largememory.h"
#include "files/linesplitter.h"

namespace zuv::lineblocks {

using zuv::FindLineEnd;
using zuv::AllocateLarge;
using zuv::FreeLarge;
using zuv::LargeLength;
using zuv::ResizeLarge;

using zuv::LineStartOf;
using zuv::PastLineEnd;

// Reads an open file from 'start' to its end in blocks of whole lines and
// calls region(begin, end, position) for each, position being the file
// offset of begin; region returns false to stop. done(n)
// reports the bytes handed over so far. The block is small enough to stay in
// the processor's cache while it is searched; a line longer than a block
// makes it grow. Only the bytes the file held when the reading began are
// read: callers size their output by them, and a file that another program
// makes longer meanwhile must not outgrow it. False (and the reason) when
// reading fails.
inline bool ForEachLineBlock(QFile& in, qint64 start,
                             const std::function<bool(const char*, const char*, qint64)>& region,
                             const std::function<void(qint64)>& done, QString* error, qint64 block = 256 << 10) {
  const qint64 size = in.size();
  start = std::clamp<qint64>(start, 0, size);
  if (!in.seek(start)) {
    if (error) *error = in.errorString();
    return false;
  }
  // One buffer per thread, kept between files.
  static thread_local LineBuffer buf;
  LineSplitter lines(
      [&in, size](qint64 pos, char* into, qint64 n) { return pos < size ? in.read(into, std::min(n, size - pos)) : 0; },
      start, qsizetype(std::clamp<qint64>(size - start, 1, block)), kWholeLines, &buf);
  LineRun run;
  while (lines.nextRun(run)) {
    if (!region(run.begin, run.end, run.at)) return true;
    if (done) done(run.next - start);
  }
  if (lines.failed()) {
    if (error) *error = in.errorString();
    return false;
  }
  return true;
}

// Appends a line and CR LF; the buffer grows by doubling, so building a large
// file in memory copies each byte a bounded number of times.
inline void AppendLine(QByteArray& buf, QByteArrayView line) {
  const qsizetype old = buf.size();
  const qsizetype n = line.size() + 2;
  if (buf.capacity() < old + n) buf.reserve(std::max<qsizetype>(2 * buf.capacity(), old + n + 4096));
  buf.resize(old + n);
  char* p = buf.data() + old;
  if (line.size()) std::memcpy(p, line.data(), size_t(line.size()));
  p[line.size()] = '\r';
  p[line.size() + 1] = '\n';
}

// A growing block of memory for a large result built line by line. It is
// large memory (see memory/largememory.h): mapped in large pages where the
// system offers them, grown by remapping (no copy), and kept for the next
// result when it goes; the first touch of fresh memory is what a large
// result costs most, and a search is usually followed by another.
//
// Another thread may read what was written while more is appended, as long
// as it is attached as a reader: the block then must not move, and an append
// that would move it throws std::logic_error instead of unmapping the memory
// under the reader. Whoever attaches a reader reserves room first.
class GrowingBuffer {
 public:
  GrowingBuffer() = default;
  ~GrowingBuffer() { FreeLarge(data_, capacity_); }
  GrowingBuffer(const GrowingBuffer&) = delete;
  GrowingBuffer& operator=(const GrowingBuffer&) = delete;

  const char* data() const { return data_; }
  char* data() { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  QByteArrayView view() const { return QByteArrayView(data_, qsizetype(size_)); }

  // Room for n bytes in all: until they are used up the block stays where it is.
  void reserve(size_t n) {
    if (n > capacity_) grow(n, true);
  }
  void append(const void* p, size_t n) {
    if (size_ + n > capacity_) grow(size_ + n);
    if (n) std::memcpy(data_ + size_, p, n);
    size_ += n;
  }
  void appendLine(QByteArrayView line) {
    if (size_ + size_t(line.size()) + 2 > capacity_) grow(size_ + size_t(line.size()) + 2);
    if (line.size()) std::memcpy(data_ + size_, line.data(), size_t(line.size()));
    size_ += size_t(line.size());
    data_[size_++] = '\r';
    data_[size_++] = '\n';
  }

  void attachReader() { readers_.fetch_add(1, std::memory_order_acq_rel); }
  void detachReader() { readers_.fetch_sub(1, std::memory_order_acq_rel); }

 private:
  static constexpr size_t kLargePage = 2u << 20;
  void grow(size_t need, bool exact = false) {
    if (readers_.load(std::memory_order_acquire) > 0)
      throw std::logic_error("a growing buffer would move while another thread reads it");
    const size_t cap = LargeLength(exact ? std::max(need, kLargePage) : std::max({need, capacity_ * 2, kLargePage}));
    data_ = static_cast<char*>(data_ ? ResizeLarge(data_, capacity_, cap) : AllocateLarge(cap));
    capacity_ = cap;
  }
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  std::atomic<int> readers_{0};
};

// A growing array of plain values in such memory.
template <typename T>
class GrowingArray {
 public:
  size_t size() const { return buf_.size() / sizeof(T); }
  bool empty() const { return buf_.size() == 0; }
  void push_back(T v) { buf_.append(&v, sizeof v); }
  T operator[](size_t i) const { return reinterpret_cast<const T*>(buf_.data())[i]; }

 private:
  GrowingBuffer buf_;
};

// Calls f(line) for every line of [b, e); f returns false to stop.
template <typename F>
bool ForEachLineIn(const char* b, const char* e, F&& f) {
  bool all = true;
  SplitLines(QByteArrayView(b, e - b), 0, [&](const SplitLine& line) { return all = f(line.bytes); });
  return all;
}

}  // namespace zuv::lineblocks
