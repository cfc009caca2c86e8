#include "catalog/linepipeline.h"

#include "catalog/catalogrewriter.h"
#include "files/linesplitter.h"
#include "memory/largememory.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>


namespace zuv {
namespace {

// Reasons a read fails besides an error number: the file ends before the
// size it had when the run began; the run was stopped (the abort flag, or
// the run is over) while the block was read.
constexpr int kShorter = -1;
constexpr int kStopped = -2;

// How far a reader reads on at a time past its block for the rest of a line.
constexpr qint64 kReadOn = 64 << 10;

// The test seams: a hook that fails steps, and a gauge of what runs hold.
std::atomic<PipelineFaultHook> g_faultHook{nullptr};
std::atomic<qint64> g_heldBytes{0}, g_peakBytes{0};
std::atomic<int> g_tasksRunning{0};

void AtStep(PipelineStep step, qint64 amount) {
  if (const PipelineFaultHook hook = g_faultHook.load(std::memory_order_acquire)) hook(step, amount);
}

void Held(qint64 delta) {
  const qint64 now = g_heldBytes.fetch_add(delta, std::memory_order_relaxed) + delta;
  qint64 peak = g_peakBytes.load(std::memory_order_relaxed);
  while (now > peak && !g_peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

// Counts a task of a run while it lives.
struct TaskRunning {
  TaskRunning() { g_tasksRunning.fetch_add(1, std::memory_order_relaxed); }
  ~TaskRunning() { g_tasksRunning.fetch_sub(1, std::memory_order_release); }
  TaskRunning(const TaskRunning&) = delete;
  TaskRunning& operator=(const TaskRunning&) = delete;
};

// --- reading blocks --------------------------------------------------------

// One block's bytes: [base, base + have) of the file, read on demand. The
// memory is never cleared: only what was read is looked at.
struct Buffer {
  char* memory = nullptr;
  qint64 capacity = 0, base = 0, have = 0;
  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer() {
    FreeLarge(memory, size_t(capacity));
    Held(-capacity);
  }
  char* bytes() const { return memory; }
  void reserve(qint64 n) {
    if (n <= capacity) return;
    // A line longer than the block makes the buffer longer a quarter at a
    // time: it stays close to the line's length. (Large memory grows in
    // place, without a copy.)
    n = qint64(LargeLength(size_t(std::max(n, capacity + capacity / 4))));
    AtStep(PipelineStep::ReaderGrows, n);
    memory = static_cast<char*>(ResizeLarge(memory, size_t(capacity), size_t(n)));
    Held(n - capacity);
    capacity = n;
  }
};

// What one read of a block took from the file and searched for line ends;
// it joins the line splitters' totals however the read ends.
struct Work {
  qint64 read = 0, searched = 0;
  Work() = default;
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;
  ~Work() { CountSplitterWork(read, searched); }
};

// Reads the lines that start in [from, to) of the file (end: where the file
// ends for this run) into the block. A read stops early, with kStopped,
// once the abort flag is raised or the run is over. Lines are split by the
// line splitter's rule (FindLineBreak): a line ends at CR LF, at a lone LF
// or at a lone CR; the file's last line may have no end.
class BlockReader {
 public:
  BlockReader(int fd, qint64 start, qint64 end, const AbortFlag* abort, const std::atomic<bool>& over)
      : fd_(fd), start_(start), end_(end), abort_(abort), over_(over) {}

  bool read(Buffer& b, LineBlock& block, qint64 from, qint64 to, const LineTagger& tag, const LineEditor& edit,
            int* err) const {
    Work w;
    block.marks.clear();
    block.data = QByteArrayView();
    block.offset = to;
    b.have = 0;
    b.base = from > start_ ? from - 1 : from;  // the byte before tells whether a line starts at 'from'
    b.reserve(to - b.base + kReadOn);           // room for the last line's end, most times
    if (!reach(b, to, w, err)) return false;
    const qint64 s = firstLineStart(b, from, to, w);
    qint64 p = s;
    qint64 prevAt = -1, prevLength = 0;  // offsets: reading on may move the buffer
    while (p < to) {
      qint64 e = 0, next = 0;
      if (!lineEnd(b, p, &e, &next, w, err)) return false;
      char* const bytes = b.bytes() + (p - b.base);
      if (edit) edit(bytes, e - p);
      const QByteArrayView line(bytes, e - p);
      const QByteArrayView previous =
          prevAt < 0 ? QByteArrayView() : QByteArrayView(b.bytes() + (prevAt - b.base), prevLength);
      const LineTag t = tag(line, p, previous);
      prevAt = p;
      prevLength = e - p;
      const bool plain = next - e == 2;  // CR LF, the only line end of two bytes
      if (t.tag || !plain) block.marks.push_back({p - s, e - p, next - s, t.tag, t.key});
      p = next;
    }
    if (s < p) {
      block.offset = s;
      block.data = QByteArrayView(b.bytes() + (s - b.base), p - s);
    }
    return true;
  }

 private:
  // The first line that starts in [from, to), found in the block's own
  // bytes: 'to' when none does. A block that lies inside a line begun
  // before it (longer than a block) has none; where that line ends is the
  // business of the reader of the block it begins in, which holds it. So
  // such a line is held once, and every block inside it is searched once
  // more by its own reader, never read on past its end. (Whether bytes
  // follow 'to' makes no difference here: after a CR as the block's last
  // byte, the next line starts at 'to' or later.)
  qint64 firstLineStart(const Buffer& b, qint64 from, qint64 to, Work& w) const {
    if (from == start_) return from;
    const qint64 at = from - 1 - b.base;
    const LineBreak k = FindLineBreak(b.bytes(), at, to - b.base, true);
    w.searched += k.end - at;
    return k.found() ? std::min(b.base + k.next, to) : to;
  }

  // The end of the line at pos (e) and where the next line starts, reading
  // on past the block as far as it needs. After each read on the search goes
  // on where it stopped, not from the line's start: only a CR that was the
  // last byte at hand (its LF may have followed) is looked at again.
  bool lineEnd(Buffer& b, qint64 pos, qint64* e, qint64* next, Work& w, int* err) const {
    for (;;) {
      const qint64 at = pos - b.base;
      const LineBreak k = FindLineBreak(b.bytes(), at, b.have, b.base + b.have < end_);
      w.searched += k.end - at;
      if (k.found()) {
        *e = b.base + k.end;
        *next = b.base + k.next;
        return true;
      }
      pos = b.base + k.end;  // nothing before this holds a line end
      if (!reach(b, b.base + b.have + kReadOn, w, err)) return false;
    }
  }

  // Reads more so that the buffer reaches at least 'pos' (or the end).
  bool reach(Buffer& b, qint64 pos, Work& w, int* err) const {
    pos = std::min(pos, end_);
    while (b.base + b.have < pos) {
      if (Raised(abort_) || over_.load(std::memory_order_relaxed)) {
        *err = kStopped;
        return false;
      }
      qint64 want = std::max<qint64>(pos - (b.base + b.have), kReadOn);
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
      w.read += n;
    }
    return true;
  }

  int fd_;
  qint64 start_, end_;
  const AbortFlag* abort_;
  const std::atomic<bool>& over_;
};

}  // namespace

namespace {
std::atomic<qint64> g_blockSize{kLineBlockSize};
}  // namespace

qint64 LineBlockSize() { return g_blockSize.load(std::memory_order_relaxed); }

ScopedLineBlockSize::ScopedLineBlockSize(qint64 bytes) : previous_(g_blockSize.exchange(std::max<qint64>(bytes, 1))) {}

ScopedLineBlockSize::~ScopedLineBlockSize() { g_blockSize.store(previous_); }

bool ForEachTaggedBlock(const QString& path, qint64 start, qint64 end, const LineTagger& tag,
                        const std::function<bool(const LineBlock&)>& take, QString* error, qint64 blockSize,
                        BlockUser* user, const AbortFlag* abort, const LineEditor& edit) {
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
  const qint64 blocks = (end - start + step - 1) / step;
  if (blocks == 0) return true;
  const auto fail = [&](int err) {
    if (error)
      *error = err == kShorter   ? QStringLiteral("the file was made shorter by another program while it was read")
               : err == kStopped ? QStringLiteral("the command was stopped")
                                 : QString::fromLocal8Bit(std::strerror(err));
    return false;
  };

  // Blocks are read into the slots of a ring, which bounds the memory held
  // at once: by pool threads that take the next block number, and by the
  // calling thread itself, which reads the first block and any block it
  // needs next that nobody has taken (no free core, no thread to be had).
  // The calling thread hands the blocks over in order. A slot is free again
  // once its block has been handed over and the user is done with it (its
  // ticket); even with no worker, two slots let the user's writing of one
  // block go on while the next is read.
  //
  // A read that fails or throws, wherever it runs, is kept in its slot; the
  // calling thread reports it when it comes to that block (the blocks
  // before it are good), and no further block is taken meanwhile.
  ThreadPool& pool = ThreadPool::shared();
  const int helpers = pool.helpersNow(int(std::min<qint64>(blocks - 1, 7)));
  const qint64 window = std::max<qint64>(2, 2 * qint64(helpers));
  struct Slot {
    Buffer buffer;
    LineBlock block;
    qint64 number = -1;  // the block it holds once read
    int err = 0;
    std::exception_ptr thrown;
    quint64 ticket = 0;  // what the user took of it
  };
  std::vector<Slot> slots(static_cast<size_t>(window));
  std::mutex m;
  std::condition_variable ready, freed;
  qint64 nextNumber = 1;  // the next block to be read (the first is the calling thread's)
  qint64 released = 0;    // blocks whose slots are free again
  bool stop = false;      // no more blocks are taken: a read failed, or the run is over
  std::atomic<bool> over{false};  // the run is over: reads still going stop
  const BlockReader reader(fd, start, end, abort, over);

  const auto readInto = [&](qint64 k) noexcept {
    Slot& slot = slots[size_t(k % window)];
    int err = 0;
    std::exception_ptr thrown;
    try {
      reader.read(slot.buffer, slot.block, start + k * step, std::min(end, start + (k + 1) * step), tag, edit, &err);
    } catch (...) {
      thrown = std::current_exception();
    }
    const bool failed = err || thrown;
    {
      std::lock_guard lock(m);
      slot.err = err;
      slot.thrown = thrown;
      slot.number = k;
      if (failed) stop = true;
    }
    ready.notify_one();  // only the calling thread waits for blocks
    if (failed) freed.notify_all();
  };
  const auto work = [&] {
    const TaskRunning running;
    for (;;) {
      qint64 k;
      {
        std::unique_lock lock(m);
        freed.wait(lock, [&] { return stop || nextNumber >= blocks || nextNumber < released + window; });
        if (stop || nextNumber >= blocks) return;
        k = nextNumber++;
      }
      readInto(k);
    }
  };
  TaskGroup group(nullptr, pool);
  // However the run ends (a failure, an exception of take's or the user's),
  // the workers stop, and the user is done with every block before the
  // slots' memory goes; what take gathered of a block it did not finish is
  // forgotten. Nothing here throws: it runs in a destructor.
  struct Finish {
    std::mutex& m;
    std::condition_variable& freed;
    bool& stop;
    std::atomic<bool>& over;
    TaskGroup& group;
    BlockUser* user;
    ~Finish() {
      {
        std::lock_guard lock(m);
        stop = true;
      }
      over.store(true, std::memory_order_relaxed);
      freed.notify_all();
      try {
        group.wait();
      } catch (...) {
        // The workers keep what their reads throw in the slots; nothing of
        // theirs is left to reach the caller from here.
      }
      if (user) user->letGo();
    }
  } finish{m, freed, stop, over, group, user};
  for (int i = 0; i < helpers; ++i) group.run(work);

  qint64 expected = start;  // where the next block's lines begin
  for (qint64 k = 0; k < blocks; ++k) {
    Slot& slot = slots[size_t(k % window)];
    // Block k needs the slot of block k - window.
    while (k >= released + window) {
      const qint64 r = released;
      if (user) user->waitFor(slots[size_t(r % window)].ticket);
      {
        std::lock_guard lock(m);
        slots[size_t(r % window)].number = -1;
        released = r + 1;
      }
      freed.notify_one();
    }
    bool mine = k == 0;
    if (!mine) {
      std::lock_guard lock(m);
      if (nextNumber == k) {
        ++nextNumber;
        mine = true;
      }
    }
    if (mine) {
      readInto(k);
    } else {
      std::unique_lock lock(m);
      ready.wait(lock, [&] { return slot.number == k; });
    }
    if (slot.thrown) std::rethrow_exception(slot.thrown);
    if (slot.err) return fail(slot.err);
    if (Raised(abort)) return fail(kStopped);
    // A block inside a long line has no lines of its own; it is where the
    // line before ends.
    if (slot.block.data.isEmpty()) slot.block.offset = expected;
    expected = slot.block.offset + slot.block.data.size();
    const bool more = take(slot.block);
    slot.ticket = user ? user->handOver() : 0;
    // Slots whose blocks are done with are free again, in order; a worker
    // for each.
    int freedNow = 0;
    {
      std::lock_guard lock(m);
      while (released <= k && (!user || user->doneWith(slots[size_t(released % window)].ticket))) {
        slots[size_t(released % window)].number = -1;
        ++released;
        ++freedNow;
      }
    }
    for (int i = 0; i < freedNow; ++i) freed.notify_one();
    if (!more) break;
  }
  // What the user does with the last blocks may still fail: here, where it
  // can reach the caller.
  if (user) user->waitFor(user->handOver());
  return true;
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

quint64 GatherWriter::handOver() {
  flush();
  return handed_;
}

void GatherWriter::waitFor(quint64 ticket) {
  // A failed batch counts as done with: its failure comes from settle().
  if (!doneWith(ticket) || failed()) settle();
}

void GatherWriter::letGo() noexcept {
  pieces_.clear();
  if (writer_) {
    try {
      writer_->wait();
    } catch (...) {
      // A batch keeps what it throws in thrown_: nothing comes here.
    }
  }
  inFlightStage_ = -1;
}

void GatherWriter::flush() {
  if (pieces_.empty()) return;
  if (!background_) {
    const bool ok = out_.writeVector(pieces_.data(), int(pieces_.size()));
    pieces_.clear();
    if (!ok) failed_.store(true, std::memory_order_release);
    written_.store(++handed_, std::memory_order_release);
    return;
  }
  // Joined while the writer may still be busy with the batch before.
  const int stage = compact();
  settle();
  writing_.swap(pieces_);
  pieces_.clear();
  inFlightStage_ = stage;
  const quint64 ticket = ++handed_;
  if (!writer_) writer_ = std::make_unique<TaskGroup>();
  writer_->run([this, ticket] {
    const TaskRunning running;
    try {
      AtStep(PipelineStep::BackgroundWrite, qint64(ticket));
      if (!out_.writeVector(writing_.data(), int(writing_.size()))) failed_.store(true, std::memory_order_release);
    } catch (...) {
      thrown_ = std::current_exception();
      failed_.store(true, std::memory_order_release);
    }
    // Written or not, nothing reads the batch's pieces any more.
    written_.store(ticket, std::memory_order_release);
  });
}

int GatherWriter::compact() {
  // The kernel spends more on each piece of a gathered write than copying a
  // small piece costs here; many small pieces (lines replaced all over a
  // block) are therefore joined into one. Large pieces go as they are.
  constexpr size_t kSmallPiece = 16 << 10;
  if (pieces_.size() < 16) return -1;
  size_t total = 0;
  for (const iovec& v : pieces_) total += v.iov_len;
  if (total / pieces_.size() >= kSmallPiece) return -1;
  const int turn = inFlightStage_ == 0 ? 1 : 0;  // not the one being written from
  LargeBuffer& st = stage_[turn];
  if (st.size() < total) st = LargeBuffer(total);
  char* at = st.data();
  for (const iovec& v : pieces_) {
    std::memcpy(at, v.iov_base, v.iov_len);
    at += v.iov_len;
  }
  pieces_.clear();
  pieces_.push_back({st.data(), total});
  return turn;
}

void GatherWriter::settle() {
  if (writer_) writer_->wait();  // a batch keeps what it throws: this does not throw
  inFlightStage_ = -1;
  if (thrown_) {
    // A batch is missing from the file: nothing may commit it.
    out_.abandon();
    std::rethrow_exception(thrown_);
  }
}

bool GatherWriter::check(QString* error) {
  settle();
  if (!failed()) return true;
  if (error) *error = out_.failure();
  return false;
}

bool RewriteTaggedBlocks(const QString& path, qint64 start, qint64 end, const LineTagger& tag, GatherWriter& w,
                         const std::function<void(const LineBlock&, const MarkedLine&)>& each,
                         const std::function<void(const LineBlock&)>& atBlock, QString* error,
                         const AbortFlag* abort, const LineEditor& edit) {
  const bool read = ForEachTaggedBlock(
      path, start, end, tag,
      [&](const LineBlock& b) {
        if (atBlock) atBlock(b);
        w.copyBlock(b, [&](const MarkedLine& m) { each(b, m); });
        return !w.failed();  // the new file cannot be written: the rest need not be read
      },
      error, LineBlockSize(), &w, abort, edit);
  return read && w.check(error);
}

PipelineFaultHook SetPipelineFaultHook(PipelineFaultHook hook) { return g_faultHook.exchange(hook); }

PipelineGauge ReadPipelineGauge() {
  PipelineGauge g;
  g.heldBytes = g_heldBytes.load(std::memory_order_relaxed);
  g.peakBytes = g_peakBytes.load(std::memory_order_relaxed);
  g.tasksRunning = g_tasksRunning.load(std::memory_order_acquire);
  return g;
}

void ResetPipelinePeak() { g_peakBytes.store(g_heldBytes.load(std::memory_order_relaxed), std::memory_order_relaxed); }

}  // namespace zuv
