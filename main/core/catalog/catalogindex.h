#pragma once
#include "catalog/filestamp.h"
#include "memory/largememory.h"
#include "parallel/threadpool.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zuv {

struct Options;

// An 8-character folder ID packed into one number, for exact comparisons of
// the IDs of folder records and entry lines.
using FolderKey = quint64;
// The key of exactly 8 bytes; nothing for any other length (such an ID can
// never equal the first 8 characters of an entry line).
std::optional<FolderKey> FolderKeyOf(QByteArrayView id);


// A change a rewrite made to the entry section of a file: the bytes from an
// offset of the old file on (a whole line with its end, or a line end) gave
// way to newLength bytes (none: the line was taken out; 2: the line end
// became CR LF).
struct LineEdit {
  qint64 at = 0;
  qint64 oldLength = 0;
  qint64 newLength = 0;
};

// What a command that rewrote a file and only took entry lines out of it
// (and gave some lines CR LF; the folder section may have changed too) tells
// the indexes of the file, once the new file is in place: 'before' is the
// stamp of the file it read, edits (ascending, not overlapping) are its
// changes to that file's entry section. An index that read the file as it
// was takes its entries over from there instead of reading them all again
// (CatalogIndex::get). Only the last rewrite is remembered, for any file.
// The edits of one rewrite, as long as the lines it took out: large memory.
using LineEdits = LargeVector<LineEdit>;
void NoteEntryLinesRemoved(const QString& file, const FileStamp& before, LineEdits edits);

// One read of a working file: its folder records, and for every entry line
// its position, folder-ID group and size. The file is read once, in large
// blocks through one buffer; entry lines are read again from the file when
// they are shown (the file stays open, so a rewrite that replaces it leaves
// this snapshot reading the contents it indexed). Immutable once built, so
// models keep showing it while a newer one is made.
class CatalogSnapshot : public std::enable_shared_from_this<CatalogSnapshot> {
 public:
  // A folder record as the folder tree reads it (three raw lines; the text
  // line still carries its type character).
  struct FolderRecord {
    QByteArrayView path, text, id;
  };

  // Called on the loading thread once the folder section is read (folders()
  // and headBytes() are ready, nothing else is) while the entry lines are
  // indexed on other threads: work that needs only the folders, such as
  // building the folder tree, is done meanwhile instead of after.
  using HeadRead = std::function<void(const CatalogSnapshot&)>;
  // Reads and indexes the file; null (and error) when it cannot be read.
  static std::shared_ptr<const CatalogSnapshot> load(const QString& file, QString* error = nullptr,
                                                     const HeadRead& headRead = {});
  // Opening a catalog: its working copy is made (in the kernel, on a thread
  // of its own) while the same bytes are indexed from the catalog itself, so
  // that opening costs about one copy; the snapshot is then bound to the
  // working copy. Null when either fails: *copyFailed tells which, error why.
  static std::shared_ptr<const CatalogSnapshot> loadWhileCopying(const QString& catalog, const QString& workingFile,
                                                                 QString* error = nullptr, bool* copyFailed = nullptr,
                                                                 const HeadRead& headRead = {});
  // After a command that rewrote only the folder section of the file this
  // snapshot read, copying its entry lines unchanged behind the new section:
  // the snapshot of the rewritten file, its entries taken over from this one
  // (moved by the section's change of length) instead of read again. Null
  // when the file does not look like that (either file of an odd shape, the
  // entry section of another length or other sample lines): read it then.
  std::shared_ptr<const CatalogSnapshot> withRewrittenFolders(const QString& file) const;
  // After a rewrite that made the edits to the entry section of the file
  // this snapshot read (lines taken out, line ends mended; see
  // NoteEntryLinesRemoved), now in place as 'file' with the stamp 'now':
  // the snapshot of the new file, its folder section read and its entries
  // taken over from this one (the lines that went left out, the others moved)
  // together with the orders of all entries made so far. Null when the new
  // file does not look like that (another stamp or length, lines that differ
  // where a few are compared, a file of an odd shape): read it then.
  // headRead is called as load() calls it.
  std::shared_ptr<const CatalogSnapshot> withEntryLinesRemoved(const QString& file, const FileStamp& now,
                                                               const LineEdits& edits,
                                                               const HeadRead& headRead = {}) const;
  // The same over bytes in memory (tests).
  static std::shared_ptr<const CatalogSnapshot> fromBytes(QByteArray bytes, const QString& file = QString());
  ~CatalogSnapshot();

  const QString& file() const { return file_; }
  const FileStamp& stamp() const { return stamp_; }
  // The entries were taken over from an earlier snapshot of the file
  // (withRewrittenFolders, withEntryLinesRemoved) instead of read.
  bool entriesTakenOver() const { return takenOver_; }
  qint64 fileSize() const { return size_; }

  // The folder section from byte 6: three lines per record up to a record
  // whose first line is empty, or the end of the file.
  const std::vector<FolderRecord>& folders() const { return folders_; }
  // The bytes the records point into (header and folder section). They
  // belong to the snapshot: whoever keeps them keeps the snapshot too.
  const QByteArray& headBytes() const { return head_; }
  // Where the entry lines begin (1-based, as the header gives it; when the
  // header cannot say, just past the folder section).
  qint64 entriesOffset() const { return entriesOffset_; }
  // Every line from the entries offset on, also those too short for an entry.
  qint64 entrySectionLines() const { return entrySectionLines_; }
  // What is odd about the file, for the one warning when it is opened: its
  // header's entry offset as stored (-1 when a pair is above 99 or the file
  // is shorter than a header), whether the folder section had its closing
  // empty line, how many lines its last record lacks, entry lines longer
  // than kMaxLineBytes (shown cut), and whether the file holds NUL bytes.
  qint64 storedEntriesOffset() const { return storedOffset_; }
  bool folderSectionClosed() const { return sectionClosed_; }
  int missingFolderLines() const { return missingLines_; }
  qint64 longLines() const { return longLines_; }
  bool hasNulBytes() const { return nulBytes_; }
  // Where the entries begin by the folder section (1-based), whatever the
  // header says.
  qint64 sectionEnd() const { return sectionEnd_; }

  // Entry lines are those of at least 8 bytes, numbered in file order.
  quint32 entryCount() const { return quint32(entryGroup_.size()); }
  // The whole line as stored ("" when the file can no longer be read).
  QByteArray entryLine(quint32 e) const;
  qint64 entryPosition(quint32 e) const {
    return qint64(entryLow_[e]) | (entryHigh_.empty() ? 0 : qint64(entryHigh_[e]) << 32);
  }
  FolderKey entryKey(quint32 e) const { return groupKey_[entryGroup_[e]]; }
  // The number the entry's size column stands for.
  double entrySize(quint32 e) const { return entrySize_[e]; }
  // Calls f(e, line) for the given entries (ascending numbers), reading the
  // file in large blocks.
  void forEachLine(const std::vector<quint32>& entries, const std::function<void(quint32, QByteArrayView)>& f) const;
  void forEachLine(const quint32* first, const quint32* last,
                   const std::function<void(quint32, QByteArrayView)>& f) const;
  // The lines of the entries (in any order, each a valid number), in that
  // order; read in blocks on worker threads.
  QList<QByteArray> linesOf(const std::vector<quint32>& entries) const;

  // The entries whose folder ID is the key, in file order.
  std::vector<quint32> entriesOf(FolderKey key) const;
  // The entries whose folder ID is any of the keys, in file order.
  std::vector<quint32> entriesOf(const std::vector<FolderKey>& keys) const;
  // Every entry, in file order.
  std::vector<quint32> allEntries() const;

  // The given entries in the order of a column's display texts, compared
  // without regard to case; equal texts keep their relative order. column is
  // 0..21; descending reverses the text order. Large selections reuse an
  // order of all entries that is kept per column.
  std::vector<quint32> sorted(const std::vector<quint32>& entries, int column, bool descending,
                              const Options& options) const;
  // Makes and keeps the order of all entries by a column ahead of time (for
  // a worker thread right after loading); stops early when abort is raised.
  void prepareOrder(int column, bool descending, const Options& options, const AbortFlag* abort = nullptr) const;

  // As forEachLine, reading blocks of about the given size; each span begins
  // with the entry's line but may run on past its end.
  void forEachSpan(const quint32* first, const quint32* last, qint64 block,
                   const std::function<void(quint32, QByteArrayView)>& f) const;

 private:
  CatalogSnapshot() = default;
  bool openFile(const QString& file, QString* error);
  bool build(QString* error, const HeadRead& headRead = {});
  bool readHead(QString* error);
  // Indexes the entry lines from 'first' on; the calling thread runs
  // 'meanwhile' while other threads begin.
  bool indexEntries(qint64 first, QString* error, const std::function<void()>& meanwhile);
  void clearEntries();
  qint64 readAt(qint64 pos, char* into, qint64 n) const;
  qint64 entryEndBound(quint32 e) const;
  // Null only when aborted; one made ahead (prepareOrder) is also given up
  // when someone else is making the same order, and stopped when someone
  // asks for another one meanwhile.
  const LargeVector<quint32>* fullOrder(int column, bool descending, const Options& options,
                                        const AbortFlag* abort, bool ahead = false) const;

  QString file_;
  FileStamp stamp_;
  int fd_ = -1;           // the file, while the snapshot lives
  QByteArray memory_;     // or the bytes themselves
  qint64 size_ = 0;
  QByteArray head_;       // header and folder section, a view of headStore_
  LargeVector<char> headStore_;
  std::vector<FolderRecord> folders_;
  qint64 entriesOffset_ = 0;
  qint64 entrySectionLines_ = 0;
  qint64 storedOffset_ = -1;
  qint64 sectionEnd_ = 0;
  bool sectionClosed_ = false;
  int missingLines_ = 0;
  qint64 longLines_ = 0;
  bool nulBytes_ = false;
  bool entryNul_ = false;  // NUL bytes among the entry lines
  bool takenOver_ = false;
  LargeVector<quint32> entryLow_;    // entry line positions, low 32 bits
  LargeVector<quint16> entryHigh_;   // high bits, only for files past 4 GB
  LargeVector<quint32> entryGroup_;  // folder-ID group of each entry
  LargeVector<double> entrySize_;
  std::vector<FolderKey> groupKey_;  // key of each group
  QHash<FolderKey, quint32> groupOfKey_;

  // Orders of all entries per column and direction, made on first use. The
  // option values they were made with are kept, since the display rules of
  // some columns depend on them.
  struct CachedOrder {
    int column;
    bool descending;
    quint64 optionsHash;
    LargeVector<quint32> order;
  };
  // An order being made, without the lock: askers of the same order wait
  // for it, askers of another one make theirs at the same time.
  struct OrderInMaking {
    OrderInMaking(int c, bool d, quint64 h, bool a, const AbortFlag* abort)
        : column(c), descending(d), optionsHash(h), ahead(a), stop(abort) {}
    int column;
    bool descending;
    quint64 optionsHash;
    bool ahead;      // made ahead of need: stopped when another order is asked for
    AbortFlag stop;  // raised then, and while the maker's own flag is
    bool ended = false;
  };
  mutable std::mutex cacheMutex_;
  mutable std::condition_variable orderEnded_;
  mutable std::list<CachedOrder> cache_;  // entries never move
  mutable std::list<std::shared_ptr<OrderInMaking>> making_;
};

// Test seam: called on the thread that makes an order of all entries ahead
// of need (prepareOrder), just before it begins; 'stop' is raised when
// someone asks for another order meanwhile.
using OrderAheadHook = std::function<void(const AbortFlag& stop)>;
void SetOrderAheadHook(OrderAheadHook hook);

// The fewest entries one thread takes over after a delete (and order places
// it renumbers); tests set fewer, so that small catalogs are split too.
void SetTakeoverSlice(qsizetype entries);
qsizetype TakeoverSlice();

// The keys of the folder with the path and of every folder below it, as the
// sub-view takes them: the records whose path, with a closing "\", begins
// with the path (closing "\" added) once both are lower-cased. The folder
// section is read up to a path line of blanks. Plain ASCII paths are
// compared on their bytes: tens of thousands of records after every change.
std::vector<FolderKey> SubViewFolderKeys(const std::vector<CatalogSnapshot::FolderRecord>& folders, QString path);

// What is wrong with a catalog as its snapshot found it, one text per fault,
// for the one warning shown when it is opened (empty for a sound catalog; a
// folder section that ends with the file, without its closing empty line,
// is a shape the format allows). *entriesOffset gets where the entries really
// begin when the header's entry offset is wrong, else -1.
QStringList CatalogProblems(const CatalogSnapshot& snapshot, qint64* entriesOffset = nullptr);

// The index of one working file: hands out the current snapshot and reads the
// file again when it changed (another inode, size or time) since the last read.
class CatalogIndex {
 public:
  // The snapshot of the file, read again when the file changed (its entries
  // taken over from the last snapshot after a noted rewrite that only took
  // lines out, see NoteEntryLinesRemoved); null (and error) when the file
  // cannot be read.
  std::shared_ptr<const CatalogSnapshot> get(const QString& file, QString* error = nullptr,
                                             const CatalogSnapshot::HeadRead& headRead = {});
  // The last snapshot, without looking at the file.
  std::shared_ptr<const CatalogSnapshot> last() const { return snapshot_; }
  // True when the file is still what the last snapshot holds.
  bool isCurrent(const QString& file) const;
  void invalidate() { snapshot_.reset(); }
  // Takes a snapshot made elsewhere (loadWhileCopying) as the file's current one.
  void adopt(std::shared_ptr<const CatalogSnapshot> snapshot);

 private:
  std::shared_ptr<const CatalogSnapshot> snapshot_;
  // The file was changed within the clock's resolution of reading it, so an
  // unnoticed second change with the same stamp is possible: check again.
  bool racy_ = false;
};

}  // namespace zuv
