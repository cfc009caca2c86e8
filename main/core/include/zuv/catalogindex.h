#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <cstdint>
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

// Identity of a file on disk: a rewrite through a scratch file gives a new
// inode, an append a new size, an edit in place a new modification time.
struct FileStamp {
  quint64 device = 0, inode = 0;
  qint64 size = -1;
  qint64 mtimeNs = 0, ctimeNs = 0;
  bool operator==(const FileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs;
  }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
  static std::optional<FileStamp> of(const QString& path);
};

// One read of a working file: the whole file in memory, its folder records,
// and for every folder ID the positions of its entry lines. Immutable once
// built, so models can keep showing it while a newer one is made.
class CatalogSnapshot {
 public:
  // A folder record as the folder tree reads it (three raw lines; the text
  // line still carries its type character).
  struct FolderRecord {
    QByteArrayView path, text, id;
  };

  // Reads and indexes the file; null (and error) when it cannot be read.
  static std::shared_ptr<const CatalogSnapshot> load(const QString& file, QString* error = nullptr);
  // The same over bytes already in memory (tests, benchmarks).
  static std::shared_ptr<const CatalogSnapshot> fromBytes(QByteArray bytes, const QString& file = QString());

  const QString& file() const { return file_; }
  const FileStamp& stamp() const { return stamp_; }
  QByteArrayView data() const { return data_; }

  // The folder section from byte 6: three lines per record up to a record
  // whose first line is empty, or the end of the file.
  const std::vector<FolderRecord>& folders() const { return folders_; }
  // Where the entry lines begin (1-based, as the header gives it; when the
  // header cannot say, just past the folder section).
  qint64 entriesOffset() const { return entriesOffset_; }
  // Every line from the entries offset on, also those too short for an entry.
  qint64 entrySectionLines() const { return entrySectionLines_; }

  // Entry lines are those of at least 8 bytes, numbered in file order.
  quint32 entryCount() const { return quint32(entryStart_.size()); }
  QByteArrayView entryLine(quint32 e) const {
    return QByteArrayView(data_.constData() + entryStart_[e], qsizetype(entryLength_[e]));
  }
  qint64 entryPosition(quint32 e) const { return entryStart_[e]; }
  FolderKey entryKey(quint32 e) const;

  // The entries whose folder ID is the key, in file order.
  struct Range {
    const quint32* first = nullptr;
    const quint32* last = nullptr;
    size_t size() const { return size_t(last - first); }
    bool empty() const { return first == last; }
  };
  Range entriesOf(FolderKey key) const;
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

 private:
  CatalogSnapshot() = default;
  void build();
  std::vector<quint32> sortDirect(const std::vector<quint32>& entries, int column, bool descending,
                                  const Options& options) const;
  const std::vector<quint32>& fullOrder(int column, bool descending, const Options& options) const;

  QString file_;
  FileStamp stamp_;
  QByteArray data_;
  std::vector<FolderRecord> folders_;
  qint64 entriesOffset_ = 0;
  qint64 entrySectionLines_ = 0;
  std::vector<qint64> entryStart_;
  std::vector<quint32> entryLength_;
  std::vector<quint32> entryGroup_;   // folder-ID group of each entry
  std::vector<FolderKey> groupKey_;   // key of each group
  std::vector<quint32> groupFirst_;   // groupFirst_[g]..groupFirst_[g+1] in byGroup_
  std::vector<quint32> byGroup_;      // entries ordered by group, then file order
  QHash<FolderKey, quint32> groupOfKey_;

  // Orders of all entries per column and direction, made on first use. The
  // option values they were made with are kept, since the display rules of
  // some columns depend on them.
  struct CachedOrder {
    int column;
    bool descending;
    quint64 optionsHash;
    std::vector<quint32> order;
  };
  mutable std::mutex cacheMutex_;
  mutable std::vector<CachedOrder> cache_;
};

// The index of one working file: hands out the current snapshot and reads the
// file again when it changed (another inode, size or time) since the last read.
class CatalogIndex {
 public:
  // The snapshot of the file, read again when the file changed; null (and
  // error) when the file cannot be read.
  std::shared_ptr<const CatalogSnapshot> get(const QString& file, QString* error = nullptr);
  // The last snapshot, without looking at the file.
  std::shared_ptr<const CatalogSnapshot> last() const { return snapshot_; }
  // True when the file is still what the last snapshot holds.
  bool isCurrent(const QString& file) const;
  void invalidate() { snapshot_.reset(); }

 private:
  std::shared_ptr<const CatalogSnapshot> snapshot_;
  // The file was changed within the clock's resolution of reading it, so an
  // unnoticed second change with the same stamp is possible: check again.
  bool racy_ = false;
};

}  // namespace zuv
