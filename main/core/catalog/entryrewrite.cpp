#include "catalog/entryrewrite.h"

#include "catalog/entriesoffset.h"

#include "files/linereader.h"
#include "memory/largememory.h"
#include "program/core.h"

#include <algorithm>
#include <cstring>

#include <fcntl.h>

namespace zuv {
namespace {

// The length of a folder section (its empty line included) that ends where
// the header says the entries begin and has every line ended by CR LF, as
// this program writes it: copied line by line (as below) it would come out
// byte for byte the same, so it can go over as it stands. -1 for any other.
qint64 VerbatimFolderSection(QFile& in, qint64 entriesOffset) {
  const qint64 length = entriesOffset - 1 - kHeaderSize;
  if (length < 2 || kHeaderSize + length > in.size() || !in.seek(kHeaderSize)) return -1;
  constexpr qint64 kChunk = 1 << 20;
  // One buffer for every chunk, from the large memory kept for reuse.
  const LargeBuffer chunk(size_t(std::min(kChunk, length)));
  char before = '\n';  // the byte ahead of the chunk
  for (qint64 done = 0; done < length;) {
    const qint64 got = in.read(chunk.data(), std::min(kChunk, length - done));
    if (got <= 0) return -1;
    const char* const b = chunk.data();
    const char* const e = b + got;
    if (before == '\r' && *b != '\n') return -1;
    // Every LF has its CR before it, every CR its LF after it (a CR that ends
    // the chunk: the next chunk starts with it).
    for (const char* p = b; (p = static_cast<const char*>(std::memchr(p, '\n', size_t(e - p)))); ++p)
      if ((p > b ? p[-1] : before) != '\r') return -1;
    for (const char* p = b; (p = static_cast<const char*>(std::memchr(p, '\r', size_t(e - p)))); ++p)
      if (p + 1 < e && p[1] != '\n') return -1;
    before = e[-1];
    done += got;
  }
  // The last line is the empty one: the section ends in CR LF CR LF, or is
  // that empty line alone.
  char tail[4] = {};
  const qint64 tailLength = std::min<qint64>(length, 4);
  if (!in.seek(kHeaderSize + length - tailLength) || in.read(tail, tailLength) != tailLength) return -1;
  if (length == 2 ? std::memcmp(tail, "\r\n", 2) != 0 : std::memcmp(tail, "\r\n\r\n", 4) != 0) return -1;
  return length;
}

}  // namespace

bool EntryRewrite::begin(QString* error) {
  const auto st = FileStamp::of(file, error);
  if (!st) return false;
  stamp = *st;
  const qint64 offset = ReadEntriesOffset(core, file, error);
  if (offset < 0) return false;
  if (!in.open(QIODevice::ReadOnly)) {
    if (error) *error = in.errorString();
    return false;
  }
  ::posix_fadvise(in.handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
  size = in.size();
  if (!out.begin(error)) return false;
  const qint64 verbatim = VerbatimFolderSection(in, offset);
  if (verbatim >= 0) {
    out.copyRange(in, kHeaderSize, verbatim - 2);
    out.endFolders();
    entryStart = kHeaderSize + verbatim;
    outEntryStart = kHeaderSize + verbatim;
    return true;
  }
  LineReader r(&in);
  entryStart = size;
  QByteArray line;
  if (r.seek(kHeaderSize)) {
    while (r.readLine(line)) {
      if (line.isEmpty() && r.pos() + 1 >= offset) {
        entryStart = r.pos();
        break;
      }
      out.writeEntryLine(line);
      outEntryStart += line.size() + 2;
    }
  }
  if (r.error()) {
    if (error) *error = in.errorString();
    out.abandon();
    return false;
  }
  // A section without its empty line gets one: entries never stick to folders.
  out.endFolders();
  outEntryStart += kHeaderSize + 2;
  return true;
}

bool EntryRewrite::commit(QString* error) {
  in.close();
  const auto now = FileStamp::of(file);
  if (!now || *now != stamp) {
    if (error) *error = QStringLiteral("the file was changed by another program meanwhile");
    out.abandon();
    return false;
  }
  return out.commit(error);
}

bool EntryRewrite::finish(QString* error) {
  if (!commit(error)) return false;
  UpdateEntriesOffset(core, file);
  return true;
}

}  // namespace zuv
