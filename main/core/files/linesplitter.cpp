#include "files/linesplitter.h"

#include "memory/largememory.h"

#include <atomic>
#include <cstring>

namespace zuv {

namespace {
std::atomic<qint64> g_read{0}, g_searched{0};
}  // namespace

LineSplitterTotals SplitterTotals() { return {g_read.load(), g_searched.load()}; }

void CountSplitterWork(qint64 read, qint64 searched) {
  g_read.fetch_add(read, std::memory_order_relaxed);
  g_searched.fetch_add(searched, std::memory_order_relaxed);
}

LineBuffer::~LineBuffer() { FreeLarge(data_, size_t(capacity_)); }

void LineBuffer::grow(qsizetype n) {
  if (n <= capacity_) return;
  // Large blocks grow in place where the system can (no copy of a long line).
  const size_t length = LargeLength(size_t(n));
  data_ = static_cast<char*>(data_ ? ResizeLarge(data_, size_t(capacity_), length) : AllocateLarge(length));
  capacity_ = qsizetype(length);
}

LineSplitter::LineSplitter(LineSource source, qint64 origin, qsizetype block, qint64 cap, LineBuffer* buffer)
    : source_(std::move(source)),
      buf_(buffer ? buffer : &own_),
      block_(std::max<qsizetype>(block, 1)),
      cap_(std::max<qint64>(cap, 0)),
      base_(origin),
      readAt_(origin) {
  buf_->grow(block_);
}

LineSplitter::~LineSplitter() { CountSplitterWork(read_, searched_); }

bool LineSplitter::fill() {
  if (eof_ || failed_) return false;
  char* data = buf_->data();
  // The lines handed over go.
  if (pos_ > 0) {
    std::memmove(data, data + pos_, size_t(have_ - pos_));
    base_ += pos_;
    scan_ -= pos_;
    have_ -= pos_;
    pos_ = 0;
  }
  // So do the searched bytes of a line past its cap: only its first cap bytes
  // and what was not searched yet (a CR at the end) stay.
  if (scan_ > cap_) {
    const qsizetype keep = qsizetype(cap_);
    std::memmove(data + keep, data + scan_, size_t(have_ - scan_));
    passed_ += scan_ - keep;
    have_ -= scan_ - keep;
    scan_ = keep;
  }
  // A line that fills most of the buffer makes it grow.
  if (2 * (buf_->capacity() - have_) < block_ || buf_->capacity() == have_) {
    buf_->grow(std::max(2 * buf_->capacity(), have_ + block_));
    data = buf_->data();
  }
  // A block at a time; as much as the line so far when it is longer, so
  // that a long line takes few reads.
  const qint64 want = std::min<qint64>(buf_->capacity() - have_, std::max(block_, have_));
  const qint64 n = source_(readAt_, data + have_, want);
  if (n < 0) {
    failed_ = true;
    return false;
  }
  if (n == 0) {
    eof_ = true;
    return false;
  }
  readAt_ += n;
  read_ += n;
  have_ += qsizetype(n);
  return true;
}

bool LineSplitter::nextRun(LineRun& run) {
  for (;;) {
    bool longLine = false;
    if (passed_ == 0 && pos_ < have_) {
      char* data = buf_->data();
      qsizetype end = pos_;  // where the run stops
      if (cap_ == kWholeLines) {
        // Back from the end: the lines in between need not be looked at here.
        const LineBreak b = LastLineBreak(data, scan_, have_, !eof_);
        if (b.found()) {
          searched_ += have_ - b.end;
          end = b.next;
          // After the last line end, only a CR as the last byte can be one.
          const bool crLast = !eof_ && data[have_ - 1] == '\r';
          scan_ = std::max(end, have_ - (crLast ? 1 : 0));
        } else {
          searched_ += have_ - scan_;
          scan_ = b.end;
        }
      } else {
        // Whole lines up to the first one longer than the cap.
        qsizetype from = scan_;
        while (end < have_) {
          const LineBreak b = FindLineBreak(data, from, have_, !eof_);
          searched_ += b.end - from;
          if (b.found() && b.end - end <= cap_) {
            end = from = b.next;
            continue;
          }
          longLine = b.found() && end == pos_;
          from = b.end;  // the line at 'end' holds no line end before it
          break;
        }
        scan_ = std::max(from, end);
      }
      if (end > pos_) {
        run.begin = data + pos_;
        run.end = data + end;
        run.at = base_ + pos_;
        run.next = base_ + end;
        run.cut = false;
        pos_ = end;
        return true;
      }
    }
    if (longLine || passed_ > 0 || scan_ - pos_ > cap_) {
      // A line longer than the cap comes alone, cut.
      SplitLine line;
      if (!next(line)) return false;
      run.begin = const_cast<char*>(line.bytes.data());  // our own buffer
      run.end = run.begin + line.bytes.size();
      run.at = line.at;
      run.next = line.next;
      run.cut = line.cut();
      return true;
    }
    if (pos_ >= have_ && (eof_ || failed_)) return false;
    if (!fill() && failed_) return false;
  }
}

bool LineSplitter::atEnd() {
  while (pos_ >= have_ && passed_ == 0) {
    if (eof_ || failed_ || !fill()) return pos_ >= have_;
  }
  return false;
}

}  // namespace zuv
