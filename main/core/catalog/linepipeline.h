#pragma once
// Whole-file rewrites of big catalogs: the entry section is read in blocks of
// whole lines by worker threads, which find the few lines a command cares
// about; the calling thread then gets the blocks in file order and writes the
// new file, copying everything between those lines as it stands.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "catalog/largearray.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <functional>
#include <vector>

#include <sys/uio.h>

namespace zuv {

class CatalogRewriter;

// A line a scan picked out, by offsets within its block. Lines whose end is
// not CR LF (a lone LF, a lone CR, none at the end of the file) are picked
// out too, with tag 0: a rewrite gives them CR LF.
struct MarkedLine {
  qint64 at;      // start of the line, within the block
  qint64 length;  // without its line end
  qint64 next;    // start of the following line, within the block
  quint32 tag;    // what the scan returned (0 only for a line end to mend)
  quint64 key;    // what the scan worked out about the line, for later
};

struct LineBlock {
  qint64 offset = 0;    // file offset of data's first byte
  QByteArrayView data;  // whole lines, each with its line end
  std::vector<MarkedLine> marks;
  QByteArrayView line(const MarkedLine& m) const { return data.sliced(m.at, m.length); }
  // The line with its own line end, as it stands.
  QByteArrayView lineWithEnd(const MarkedLine& m) const { return data.sliced(m.at, m.next - m.at); }
  // The line ends with CR LF.
  bool plainEnd(const MarkedLine& m) const { return m.next == m.at + m.length + 2 && data[m.at + m.length] == '\r'; }
};

// What a scan says of a line: a tag (0 for a line the command leaves as it
// is) and, if it likes, a key it worked out on the way (a hash, say) that
// the calling thread need not work out again.
struct LineTag {
  LineTag(quint32 t = 0, quint64 k = 0) : tag(t), key(k) {}
  quint32 tag;
  quint64 key;
};

// Tags a line (its bytes without the line end, and its file offset).
// previous: the line before it in the same block (null for a block's first
// line). Runs on worker threads, several at once.
using LineTagger = std::function<LineTag(QByteArrayView line, qint64 at, QByteArrayView previous)>;

// Reads [start, end) of the file at path, start being the start of a line.
// The blocks reach 'take' in file order on the calling thread; a block's data
// is valid until take returns. take returns false to stop early. 'end' is
// the file's size when it is read first; bytes another program appends later
// are not read. False with the reason when the file cannot be read.
// blockSize: the bytes each block starts out with (lines make it longer).
// settle: for a taker that keeps using a block after take returns (a
// background writer, say); it must return only once nothing refers to any
// block handed over. It is called before a block's memory is used again or
// goes; a block stays until the next one has been taken.
// A block and the room for its last line's end fill one huge page.
constexpr qint64 kLineBlockSize = (2 << 20) - (128 << 10);
bool ForEachTaggedBlock(const QString& path, qint64 start, qint64 end, const LineTagger& tag,
                        const std::function<bool(const LineBlock&)>& take, QString* error,
                        qint64 blockSize = kLineBlockSize, const std::function<void()>& settle = {});

// Runs work(from, to) over [0, n) in slices on threads of their own (at
// least minPerThread items each), the first on the calling thread, and waits
// for all of them.
void ForEachSlice(qsizetype n, qsizetype minPerThread, const std::function<void(qsizetype, qsizetype)>& work);

// Gathers what goes into a rewritten entry section as pieces and hands them
// to the rewriter in large vectored writes: bytes of a block are not copied
// through this program on their way. Pieces must stay valid until they are
// written (see flush() and settle()).
//
// background: the writes run on a thread of their own while the caller goes
// on; flush() hands the pieces over (after the previous ones are written) and
// settle() waits until they are. Used with ForEachTaggedBlock's settle.
class GatherWriter {
 public:
  GatherWriter(CatalogRewriter& out, qint64 outAt, bool background = false)
      : out_(out), outAt_(outAt), background_(background) {}
  ~GatherWriter();
  GatherWriter(const GatherWriter&) = delete;
  GatherWriter& operator=(const GatherWriter&) = delete;
  // Bytes as they stand.
  void bytes(QByteArrayView v);
  // A marked line of the block with CR LF, its first 'replaced' bytes
  // replaced by head; returns where it starts in the new file. Its own CR LF
  // goes with it where it has one, so that it joins the bytes around it.
  qint64 line(const LineBlock& block, const MarkedLine& m, QByteArrayView head = {}, qsizetype replaced = 0);
  // Writes everything gathered: before the block that holds the pieces goes
  // (in the background: hands it to the writer, see settle()).
  void flush();
  // Returns once everything handed to the background writer is written.
  void settle();
  // Where the next byte goes in the new file.
  qint64 outAt() const { return outAt_; }

  // The bytes of a block between its marked lines, as they stand; 'each'
  // decides on every marked line (it may write it, a changed line, or
  // nothing).
  template <typename F>
  void copyBlock(const LineBlock& block, F&& each) {
    qint64 from = 0;
    for (const MarkedLine& m : block.marks) {
      bytes(block.data.sliced(from, m.at - from));
      each(m);
      from = m.next;
    }
    bytes(block.data.sliced(from));
  }

 private:
  void piece(const char* p, qsizetype n);
  void writeLoop();
  CatalogRewriter& out_;
  std::vector<iovec> pieces_;
  qint64 outAt_;
  bool background_;
  // The background writer: one batch at a time.
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<iovec> writing_;
  bool busy_ = false, quit_ = false;
  // Two buffers that small pieces are joined in, used in turn.
  void compact();
  LargeBuffer stage_[2];
  int stageTurn_ = 0;
};

// The usual rewrite of an entry section through ForEachTaggedBlock: each
// block's bytes go to w as they stand, except its marked lines, on which
// 'each' decides (writing them to w as it likes); w may write in the
// background. atBlock, when given, hears each block first (for progress).
bool RewriteTaggedBlocks(const QString& path, qint64 start, qint64 end, const LineTagger& tag, GatherWriter& w,
                         const std::function<void(const LineBlock&, const MarkedLine&)>& each,
                         const std::function<void(const LineBlock&)>& atBlock, QString* error);

}  // namespace zuv
