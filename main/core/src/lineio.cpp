/*
 * Reads text line by line through a block buffer and replaces files as a whole. LineReader refills
 * its buffer from the device when no complete line is left in it, and accepts LF, CR and CR LF as
 * line ends. The atomic writers prepare the new content beside the target and swap it in at the
 * end, so a failure on the way leaves the old file in place.
 */
#include "zuv/lineio.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zuv {
namespace {
constexpr qint64 kBlock = 1 << 20;
}

bool LineReader::seek(qint64 offset) {
  buf_.clear();
  bufPos_ = 0;
  eof_ = false;
  if (!dev_ || !dev_->seek(offset)) {
    error_ = true;
    return false;
  }
  devPos_ = offset;
  return true;
}

// Moves the unread bytes to the front before reading more, so callers must keep positions relative
// to bufPos_ across this call.
bool LineReader::fill() {
  if (eof_ || !dev_) return false;
  if (bufPos_ > 0) {
    buf_.remove(0, bufPos_);
    bufPos_ = 0;
  }
  const qsizetype old = buf_.size();
  // Small files (settings, declarations) get a small buffer.
  qint64 block = kBlock;
  // Asks for one byte more than is left, within the limits: 10,000 bytes left give 10,001, while
  // 100 give 4096.
  if (!dev_->isSequential()) block = qBound<qint64>(4096, dev_->size() - devPos_ + 1, kBlock);
  buf_.resize(old + block);
  const qint64 got = dev_->read(buf_.data() + old, block);
  if (got < 0) error_ = true;
  if (got <= 0) {
    buf_.resize(old);
    // Set on errors too, so the device is not read again until seek.
    eof_ = true;
    return false;
  }
  buf_.resize(old + got);
  devPos_ += got;
  return true;
}

bool LineReader::atEnd() {
  if (bufPos_ < buf_.size()) return false;
  return !fill();
}

bool LineReader::readLine(QByteArray& line) {
  qsizetype scan = bufPos_;  // where the search for a terminator goes on
  for (;;) {
    const char* base = buf_.constData();
    const qsizetype n = buf_.size();
    qsizetype i = scan;
    while (i < n && base[i] != '\n' && base[i] != '\r') ++i;
    if (i < n) {
      if (base[i] == '\r' && i + 1 == n) {
        // A CR at the end of the buffer: look at the next byte for its LF.
        const qsizetype rel = i - bufPos_;
        if (fill()) {
          scan = bufPos_ + rel;
          continue;
        }
        i = bufPos_ + rel;
      }
      line = QByteArray(buf_.constData() + bufPos_, i - bufPos_);
      qsizetype next = i + 1;
      if (buf_[i] == '\r' && next < buf_.size() && buf_[next] == '\n') ++next;
      bufPos_ = next;
      return true;
    }
    // The bytes searched so far are skipped after the refill, so a line longer than a block is
    // scanned only once.
    const qsizetype rel = n - bufPos_;
    if (!fill()) {
      if (bufPos_ < buf_.size()) {
        line = QByteArray(buf_.constData() + bufPos_, buf_.size() - bufPos_);
        bufPos_ = buf_.size();
        return true;
      }
      return false;
    }
    scan = bufPos_ + rel;
  }
}

bool ReadWholeFile(const QString& path, QByteArray& out, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  out = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

bool WriteFileAtomically(const QString& path, QByteArrayView data, QString* error) {
  QSaveFile f(path);
  // With the fallback off, open fails where no temporary file can be created beside the target,
  // instead of writing into the target itself.
  f.setDirectWriteFallback(false);
  if (!f.open(QIODevice::WriteOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  if (f.write(data.data(), data.size()) != data.size()) {
    if (error) *error = f.errorString();
    f.cancelWriting();
    return false;
  }
  if (!f.commit()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

bool CopyFileAtomically(const QString& src, const QString& dst, QString* error) {
  QFile in(src);
  if (!in.open(QIODevice::ReadOnly)) {
    if (error) *error = in.errorString();
    return false;
  }
  QSaveFile out(dst);
  out.setDirectWriteFallback(false);
  if (!out.open(QIODevice::WriteOnly)) {
    if (error) *error = out.errorString();
    return false;
  }
  QByteArray block;
  for (;;) {
    block = in.read(4 << 20);
    if (block.isEmpty()) break;
    if (out.write(block) != block.size()) {
      if (error) *error = out.errorString();
      out.cancelWriting();
      return false;
    }
  }
  // An empty block means end or error. Committing without this check would replace dst with a
  // cut-off copy.
  if (in.error() != QFileDevice::NoError) {
    if (error) *error = in.errorString();
    out.cancelWriting();
    return false;
  }
  if (!out.commit()) {
    if (error) *error = out.errorString();
    return false;
  }
  return true;
}

// rename replaces an existing dst in one step but fails across file systems; ImportCatalog then
// falls back to CopyFileAtomically.
bool ReplaceFile(const QString& src, const QString& dst, QString* error) {
  if (std::rename(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()) != 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace zuv
