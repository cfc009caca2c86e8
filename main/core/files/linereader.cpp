/*
 * Reads lines through a LineSplitter that start() builds anew for each device or seek, so no
 * buffered bytes outlive a jump.
 */
#include "files/linereader.h"

namespace zuv {

namespace {
constexpr qint64 kBlock = 1 << 20;
}  // namespace

LineReader::~LineReader() = default;

void LineReader::setDevice(QIODevice* device) {
  dev_ = device;
  error_ = false;
  start(0);
}

void LineReader::start(qint64 offset) {
  lines_.reset();
  if (!dev_) return;
  // Small files (settings, declarations) get a small buffer.
  qint64 block = kBlock;
  // One byte more than what is left, kept within 4096 and kBlock: 10000 bytes from offset 0 give
  // 10001.
  if (!dev_->isSequential()) block = qBound<qint64>(4096, dev_->size() - offset + 1, kBlock);
  // The source ignores the offset it is given and reads on from the device's own position, so that
  // must already match.
  QIODevice* dev = dev_;
  lines_ = std::make_unique<LineSplitter>([dev](qint64, char* into, qint64 n) { return dev->read(into, n); }, offset,
                                          qsizetype(block));
}

bool LineReader::seek(qint64 offset) {
  if (!dev_ || !dev_->seek(offset)) {
    lines_.reset();
    error_ = true;
    return false;
  }
  start(offset);
  return true;
}

bool LineReader::atEnd() { return !lines_ || lines_->atEnd(); }

qint64 LineReader::pos() const { return lines_ ? lines_->position() : 0; }

bool LineReader::error() const { return error_ || (lines_ && lines_->failed()); }

bool LineReader::readLine(QByteArray& line) {
  SplitLine l;
  if (!lines_ || !lines_->next(l)) return false;
  // A copy, because the splitter reuses its buffer.
  line = l.bytes.toByteArray();
  return true;
}

}  // namespace zuv
