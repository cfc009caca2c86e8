#include "catalog/linepipeline.h"

#include "catalog/catalog.h"
#include "catalog/largearray.h"
#include "text/lineends.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>


namespace zuv {
namespace {

// The reason when the file ends before the size it had when the run began.
constexpr int kShorter = -1;

// One block's bytes: [base, base + have) of the file, read on demand. The
// memory is never cleared: only what was read is looked at.
struct Buffer {
  LargeBuffer memory;
  qint64 capacity = 0, base = 0, have = 0;
  char* bytes() const { return memory.data(); }
  void reserve(qint64 n) {
    if (n <= capacity) return;
    n = std::max(n, capacity * 2);
    LargeBuffer more(static_cast<size_t>(n));
    if (have) std::memcpy(more.data(), memory.data(), size_t(have));
    memory = std::move(more);
    capacity = n;
  }
};

// Reads the lines that start in [from, to) of the file (end: where the file
// ends for this run) into the block.
class BlockReader {
 public:
  BlockReader(int fd, qint64 start, qint64 end) : fd_(fd), start_(start), end_(end) {}

  // Reads more so that the buffer reaches at least 'pos' (or the end).
  bool reach(Buffer& b, qint64 pos, int* err) const {
    pos = std::min(pos, end_);
    while (b.base + b.have < pos) {
      qint64 want = std::max<qint64>(pos - (b.base + b.have), 64 << 10);
      want = std::min(want, end_ - (b.base + b.have));
      b.reserve(b.have + want);
      const ssize_t n = ::pread(fd_, b.bytes() + b.have, size_t(want), off_t(b.base + b.have));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *err = errno;
        return false;
      }
      if (n == 0) {
        *err = kShorter;
        return false;
      }
      b.have += n;
    }
    return true;
  }

  // The first CR or LF at or after pos (or end_), reading on as needed.
  bool breakFrom(Buffer& b, qint64 pos, qint64* e, int* err) const {
    for (;;) {
      const qint64 bufEnd = b.base + b.have;
      if (pos < bufEnd) {
        const char* data = b.bytes();
        const char* hit = FindLineEnd(data + (pos - b.base), data + b.have);
        if (hit < data + b.have) {
          *e = b.base + (hit - data);
          return true;
        }
        pos = bufEnd;
      }
      if (pos >= end_) {
        *e = end_;
        return true;
      }
      if (!reach(b, pos + (64 << 10), err)) return false;
    }
  }
  // Past the line end at e (CR LF, LF, a lone CR, or the end of the file);
  // plain: it was CR LF.
  bool pastBreak(Buffer& b, qint64 e, qint64* next, bool* plain, int* err) const {
    *plain = false;
    if (e >= end_) {
      *next = end_;
      return true;
    }
    const char c = b.bytes()[size_t(e - b.base)];
    if (c == '\n') {
      *next = e + 1;
      return true;
    }
    if (!reach(b, e + 2, err)) return false;
    *plain = e + 1 < end_ && b.bytes()[size_t(e + 1 - b.base)] == '\n';
    *next = *plain ? e + 2 : e + 1;
    return true;
  }

  bool read(Buffer& b, LineBlock& block, qint64 from, qint64 to, const LineTagger& tag, int* err) const {
    block.marks.clear();
    b.have = 0;
    b.base = from > start_ ? from - 1 : from;  // the byte before tells whether a line starts at 'from'
    b.reserve(to - b.base + (64 << 10));  // room for the last line's end, most times
    if (!reach(b, to, err)) return false;
    qint64 s = from;
    bool plain = false;
    if (from > start_) {
      const char prev = b.bytes()[0];
      if (prev == '\r') {
        if (b.bytes()[1] == '\n') s = from + 1;  // the LF of the line before
      } else if (prev != '\n') {
        // Inside a line that an earlier block holds: ours start after it.
        qint64 e;
        if (!breakFrom(b, from, &e, err) || !pastBreak(b, e, &s, &plain, err)) return false;
      }
    }
    qint64 p = s;
    qint64 prevAt = -1, prevLength = 0;  // offsets: reading on may move the buffer
    while (p < to) {
      qint64 e, next;
      if (!breakFrom(b, p, &e, err) || !pastBreak(b, e, &next, &plain, err)) return false;
      const QByteArrayView line(b.bytes() + (p - b.base), e - p);
      const QByteArrayView previous =
          prevAt < 0 ? QByteArrayView() : QByteArrayView(b.bytes() + (prevAt - b.base), prevLength);
      const LineTag t = tag(line, p, previous);
      prevAt = p;
      prevLength = e - p;
      if (t.tag || !plain) block.marks.push_back({p - s, e - p, next - s, t.tag, t.key});
      p = next;
    }
    block.offset = s;
    block.data = s < p ? QByteArrayView(b.bytes() + (s - b.base), p - s) : QByteArrayView();
    return true;
  }

 private:
  int fd_;
  qint64 start_, end_;
};

}  // namespace

bool ForEachTaggedBlock(const QString& path, qint64 start, qint64 end, const LineTagger& tag,
                        const std::function<bool(const LineBlock&)>& take, QString* error, qint64 blockSize,
                        const std::function<void()>& settle) {
  const qint64 step = std::max<qint64>(blockSize, 1);
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  start = std::clamp<qint64>(start, 0, end);
  const BlockReader reader(fd, start, end);
  const qint64 blocks = (end - start + step - 1) / step;
  if (blocks == 0) return true;
  const auto fail = [&](int err) {
    if (error)
      *error = err == kShorter ? QStringLiteral("the file was made shorter by another program while it was read")
                               : QString::fromLocal8Bit(std::strerror(err));
    return false;
  };
  const int hardware = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  const int workers = int(std::min<qint64>(hardware - 1, blocks - 1));
  // Without threads: read, tag and hand over each block in turn.
  const auto alone = [&] {
    Buffer b;
    LineBlock block;
    for (qint64 k = 0; k < blocks; ++k) {
      int err = 0;
      if (!reader.read(b, block, start + k * step, std::min(end, start + (k + 1) * step), tag, &err))
        return fail(err);
      const bool more = take(block);
      if (settle) settle();  // the buffer is read into again next
      if (!more) return true;
    }
    return true;
  };
  if (workers <= 0) return alone();

  // Workers take the next block number and fill a slot of a ring; the ring
  // bounds the memory held at once. The calling thread hands the slots over
  // in order.
  const qint64 window = qint64(workers) * 2;
  struct Slot {
    Buffer buffer;
    LineBlock block;
    qint64 number = -1;  // the block it holds once ready
    int err = 0;
  };
  std::vector<Slot> slots(static_cast<size_t>(window));
  // Whatever still refers to a block is done with it before the blocks go.
  struct Settled {
    const std::function<void()>& settle;
    ~Settled() {
      if (settle) settle();
    }
  } settled{settle};
  // With settle, a block's slot is given back only once the next block has
  // been handed over: what was made of it may still be in use until then.
  const bool lag = bool(settle);
  std::mutex m;
  std::condition_variable ready, freed;
  qint64 nextNumber = 0;  // the next block a worker takes
  qint64 handed = 0;      // blocks handed over (their slots free again)
  bool stop = false;

  const auto work = [&] {
    for (;;) {
      qint64 k;
      {
        std::unique_lock lock(m);
        freed.wait(lock, [&] { return stop || nextNumber >= blocks || nextNumber < handed + window; });
        if (stop || nextNumber >= blocks) return;
        k = nextNumber++;
      }
      Slot& slot = slots[size_t(k % window)];
      int err = 0;
      reader.read(slot.buffer, slot.block, start + k * step, std::min(end, start + (k + 1) * step), tag, &err);
      {
        std::lock_guard lock(m);
        slot.err = err;
        slot.number = k;
      }
      ready.notify_all();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(size_t(workers));
  for (int i = 0; i < workers; ++i) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads to be had: those that started do the work
    }
  }
  const auto finish = [&] {
    {
      std::lock_guard lock(m);
      stop = true;
    }
    freed.notify_all();
    for (std::thread& t : pool) t.join();
  };
  if (pool.empty()) {
    finish();
    return alone();
  }
  for (qint64 k = 0; k < blocks; ++k) {
    Slot& slot = slots[size_t(k % window)];
    {
      std::unique_lock lock(m);
      ready.wait(lock, [&] { return slot.number == k; });
    }
    if (slot.err) {
      const int err = slot.err;
      finish();
      return fail(err);
    }
    const bool more = take(slot.block);
    {
      std::lock_guard lock(m);
      if (!lag) {
        slot.number = -1;
        handed = k + 1;
      } else if (k > 0) {
        slots[size_t((k - 1) % window)].number = -1;
        handed = k;
      }
    }
    freed.notify_all();
    if (!more) break;
  }
  finish();
  return true;
}

void ForEachSlice(qsizetype n, qsizetype minPerThread, const std::function<void(qsizetype, qsizetype)>& work) {
  if (n <= 0) return;
  const qsizetype hardware = qsizetype(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  const qsizetype slices = std::clamp<qsizetype>(n / std::max<qsizetype>(minPerThread, 1), 1, hardware);
  std::vector<std::thread> running;
  qsizetype done = 0;  // slices [0, done) are taken by threads
  for (qsizetype k = 1; k < slices; ++k) {
    try {
      running.emplace_back(work, n * k / slices, n * (k + 1) / slices);
      done = k;
    } catch (const std::system_error&) {
      break;
    }
  }
  work(0, n / slices);
  // Slices no thread could be had for run here too.
  if (done + 1 < slices) work(n * (done + 1) / slices, n);
  for (std::thread& t : running) t.join();
}

void GatherWriter::piece(const char* p, qsizetype n) {
  if (n <= 0) return;
  if (!pieces_.empty()) {
    iovec& last = pieces_.back();
    if (static_cast<const char*>(last.iov_base) + last.iov_len == p) {
      last.iov_len += size_t(n);
      outAt_ += n;
      return;
    }
  }
  pieces_.push_back({const_cast<char*>(p), size_t(n)});
  outAt_ += n;
  if (pieces_.size() >= (1 << 16)) flush();  // written IOV_MAX at a time, but handed over at once
}

void GatherWriter::bytes(QByteArrayView v) { piece(v.data(), v.size()); }

qint64 GatherWriter::line(const LineBlock& block, const MarkedLine& m, QByteArrayView head, qsizetype replaced) {
  const qint64 where = outAt_;
  replaced = std::clamp<qsizetype>(replaced, 0, qsizetype(m.length));
  bytes(head);
  if (block.plainEnd(m)) {
    bytes(block.data.sliced(m.at + replaced, m.next - m.at - replaced));
  } else {
    bytes(block.data.sliced(m.at + replaced, m.length - replaced));
    bytes("\r\n");
  }
  return where;
}

GatherWriter::~GatherWriter() {
  flush();
  settle();
  if (thread_.joinable()) {
    {
      std::lock_guard lock(m_);
      quit_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
}

void GatherWriter::flush() {
  if (pieces_.empty()) return;
  if (background_ && !thread_.joinable()) {
    try {
      thread_ = std::thread([this] { writeLoop(); });
    } catch (const std::system_error&) {
      background_ = false;  // no thread to be had: written here
    }
  }
  if (!background_) {
    out_.writeVector(pieces_.data(), int(pieces_.size()));
    pieces_.clear();
    return;
  }
  compact();
  settle();
  {
    std::lock_guard lock(m_);
    writing_.swap(pieces_);
    busy_ = true;
  }
  cv_.notify_all();
  pieces_.clear();
}

void GatherWriter::compact() {
  // The kernel spends more on each piece of a gathered write than copying a
  // small piece costs here; many small pieces (lines replaced all over a
  // block) are therefore joined into one, while the writer is still busy
  // with the batch before. Large pieces go as they are.
  constexpr size_t kSmallPiece = 16 << 10;
  if (pieces_.size() < 16) return;
  size_t total = 0;
  for (const iovec& v : pieces_) total += v.iov_len;
  if (total / pieces_.size() >= kSmallPiece) return;
  LargeBuffer& st = stage_[stageTurn_];
  stageTurn_ ^= 1;  // the writer may still be reading the other one
  if (st.size() < total) st = LargeBuffer(total);
  char* at = st.data();
  for (const iovec& v : pieces_) {
    std::memcpy(at, v.iov_base, v.iov_len);
    at += v.iov_len;
  }
  pieces_.clear();
  pieces_.push_back({st.data(), total});
}

void GatherWriter::settle() {
  if (!thread_.joinable()) return;
  std::unique_lock lock(m_);
  cv_.wait(lock, [this] { return !busy_; });
}

void GatherWriter::writeLoop() {
  std::unique_lock lock(m_);
  for (;;) {
    cv_.wait(lock, [this] { return busy_ || quit_; });
    if (busy_) {
      lock.unlock();
      out_.writeVector(writing_.data(), int(writing_.size()));
      lock.lock();
      writing_.clear();
      busy_ = false;
      cv_.notify_all();
    } else {
      return;
    }
  }
}

bool RewriteTaggedBlocks(const QString& path, qint64 start, qint64 end, const LineTagger& tag, GatherWriter& w,
                         const std::function<void(const LineBlock&, const MarkedLine&)>& each,
                         const std::function<void(const LineBlock&)>& atBlock, QString* error) {
  return ForEachTaggedBlock(
      path, start, end, tag,
      [&](const LineBlock& b) {
        if (atBlock) atBlock(b);
        w.copyBlock(b, [&](const MarkedLine& m) { each(b, m); });
        w.flush();
        return true;
      },
      error, kLineBlockSize, [&w] { w.settle(); });
}

}  // namespace zuv
