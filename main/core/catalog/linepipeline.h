#pragma once
// Whole-file rewrites of big catalogs: the entry section is read in blocks of
// whole lines by worker threads, which find the few lines a command cares
// about; the calling thread then gets the blocks in file order and writes the
// new file, copying everything between those lines as it stands.
//
// The pipeline owns every block's memory: it is read into again only when
// nobody (the taker, or the writer it handed pieces to) still reads it,
// whatever the lengths of the lines.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "memory/largememory.h"
#include "parallel/threadpool.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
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

// Changes a line's bytes in place, its length staying the same (a rewrite
// that puts new bytes at the same places of many lines: a field of fixed
// width). Runs on the worker thread that read the line, before the tagger
// sees it; the block then hands over the changed bytes.
using LineEditor = std::function<void(char* line, qint64 length)>;

// What keeps using the bytes of blocks after 'take' has returned: a writer
// that writes them out on another thread. The pipeline owns the blocks'
// memory and gives a block's memory back for the next read only once its
// user is done with everything taken from it.
class BlockUser {
 public:
  virtual ~BlockUser() = default;
  // Hands on everything taken from the blocks so far; the ticket names it.
  // May throw (what the user's own work failed with), as take may.
  virtual quint64 handOver() = 0;
  // Everything up to the ticket is done with (asked without waiting).
  virtual bool doneWith(quint64 ticket) = 0;
  // Returns once everything up to the ticket is done with. May throw, as
  // handOver.
  virtual void waitFor(quint64 ticket) = 0;
  // The run ended early (a failure, an exception): forgets what was taken
  // and not yet handed on, and returns once nothing handed on is used any
  // more, since the blocks' memory is about to go. Throws nothing: a failure
  // of its own is kept for whoever asks it next.
  virtual void letGo() noexcept = 0;
};

// The bytes each block starts out with (lines make it longer). A block and
// the room for its last line's end fill one huge page.
constexpr qint64 kLineBlockSize = (2 << 20) - (128 << 10);
// The block size rewrites use: kLineBlockSize, unless a test asked for
// small blocks (to get many of them) with ScopedLineBlockSize.
qint64 LineBlockSize();
class ScopedLineBlockSize {
 public:
  explicit ScopedLineBlockSize(qint64 bytes);
  ~ScopedLineBlockSize();
  ScopedLineBlockSize(const ScopedLineBlockSize&) = delete;
  ScopedLineBlockSize& operator=(const ScopedLineBlockSize&) = delete;

 private:
  qint64 previous_;
};

// Reads [start, end) of the file at path, start being the start of a line,
// in blocks of whole lines: blocks are read and tagged on the pool's threads
// (and on the calling thread when it would otherwise wait) while the calling
// thread hands them to 'take' in file order. take returns false to stop
// early. 'end' is the file's size when it is read first; bytes another
// program appends later are not read. False with the reason when the file
// cannot be read, got shorter while it was read, or when abort was raised.
// What the tagger, the reading (memory) or take throws reaches the caller,
// wherever it was thrown. Either way the pool's threads have stopped working
// for the run when it returns or throws, and the user is done with every
// block.
// A block's bytes are valid until take returns, or, with a user, until the
// user is done with what it took of them (see BlockUser). A block that lies
// wholly inside a line begun before it has no bytes; its offset is where the
// next line starts.
// edit, when given, changes each line before it is tagged (see LineEditor).
bool ForEachTaggedBlock(const QString& path, qint64 start, qint64 end, const LineTagger& tag,
                        const std::function<bool(const LineBlock&)>& take, QString* error,
                        qint64 blockSize = LineBlockSize(), BlockUser* user = nullptr,
                        const AbortFlag* abort = nullptr, const LineEditor& edit = {});

// Gathers what goes into a rewritten entry section as pieces and hands them
// to the rewriter in large vectored writes: bytes of a block are not copied
// through this program on their way. Pieces stay valid until they are
// written: as the pipeline's block user it tells when that is.
//
// background: the writes run on a pool thread while the caller goes on, one
// batch at a time; flush() hands the pieces gathered so far over (after the
// batch before is written) and settle() waits until they are written.
//
// When a write fails, the rewriter keeps the reason (a full disk) and
// failed() says so at once; when the background writer throws (memory), the
// rewriter is abandoned and the exception comes back from the next flush(),
// settle() or waitFor() on the caller's thread. Pieces gathered and not
// flushed when the writer goes are dropped: it only waits for the batch in
// hand, and throws nothing.
class GatherWriter : public BlockUser {
 public:
  GatherWriter(CatalogRewriter& out, qint64 outAt, bool background = false)
      : out_(out), outAt_(outAt), background_(background) {}
  ~GatherWriter() override { letGo(); }
  GatherWriter(const GatherWriter&) = delete;
  GatherWriter& operator=(const GatherWriter&) = delete;
  // Bytes as they stand.
  void bytes(QByteArrayView v);
  // A marked line of the block with CR LF, its first 'replaced' bytes
  // replaced by head; returns where it starts in the new file. Its own CR LF
  // goes with it where it has one, so that it joins the bytes around it.
  qint64 line(const LineBlock& block, const MarkedLine& m, QByteArrayView head = {}, qsizetype replaced = 0);
  // Writes everything gathered (in the background: hands it to the writer).
  void flush();
  // Returns once everything handed to the background writer is written (or
  // failed); throws what the writer threw.
  void settle();
  // A write has failed: what is gathered now will not reach the file.
  bool failed() const { return failed_.load(std::memory_order_acquire); }
  // Once settled: true when every write so far worked, else false with the
  // reason. Throws what the background writer threw.
  bool check(QString* error);
  // Where the next byte goes in the new file.
  qint64 outAt() const { return outAt_; }

  quint64 handOver() override;
  // A batch whose write failed is done with too: nothing reads it any more.
  bool doneWith(quint64 ticket) override { return written_.load(std::memory_order_acquire) >= ticket; }
  void waitFor(quint64 ticket) override;
  void letGo() noexcept override;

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
  // Joins many small pieces into one of the stage buffers; returns which (-1: none).
  int compact();
  CatalogRewriter& out_;
  std::vector<iovec> pieces_;
  qint64 outAt_;
  bool background_;
  // Batches handed over, and batches written; a ticket is a batch count.
  quint64 handed_ = 0;
  std::atomic<quint64> written_{0};
  // A write failed; what the background writer threw, if it threw (read on
  // the caller's thread once the writer is settled).
  std::atomic<bool> failed_{false};
  std::exception_ptr thrown_;
  // The background writer: the batch being written, and its pieces.
  std::unique_ptr<TaskGroup> writer_;
  std::vector<iovec> writing_;
  // Two buffers that small pieces are joined in: the batch being written
  // may use one of them (inFlightStage_), the next batch takes the other.
  LargeBuffer stage_[2];
  int inFlightStage_ = -1;
};

// The usual rewrite of an entry section through ForEachTaggedBlock: each
// block's bytes go to w as they stand, except its marked lines, on which
// 'each' decides (writing them to w as it likes); w may write in the
// background. atBlock, when given, hears each block first (for progress).
// False with the reason also when a write failed: the reading stops there.
// edit, when given, changes each line on the workers before it is tagged.
bool RewriteTaggedBlocks(const QString& path, qint64 start, qint64 end, const LineTagger& tag, GatherWriter& w,
                         const std::function<void(const LineBlock&, const MarkedLine&)>& each,
                         const std::function<void(const LineBlock&)>& atBlock, QString* error,
                         const AbortFlag* abort = nullptr, const LineEditor& edit = {});

// --- test seams -------------------------------------------------------------
// Steps of a run that a test can make fail by throwing from the hook: a
// reader's buffer is about to grow to 'amount' bytes (a line longer than
// its block, or the first use of the buffer), the background writer is
// about to write batch number 'amount'.
enum class PipelineStep { ReaderGrows, BackgroundWrite };
using PipelineFaultHook = void (*)(PipelineStep step, qint64 amount);
// Sets the hook (null: none); returns the one before.
PipelineFaultHook SetPipelineFaultHook(PipelineFaultHook hook);

// What the pipeline holds now, over every run: the bytes of the readers'
// buffers, the most of them held at once since ResetPipelinePeak(), and
// its tasks (readers on the pool, background writes) still running.
struct PipelineGauge {
  qint64 heldBytes = 0;
  qint64 peakBytes = 0;
  int tasksRunning = 0;
};
PipelineGauge ReadPipelineGauge();
void ResetPipelinePeak();

}  // namespace zuv
