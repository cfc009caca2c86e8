#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>

namespace zuv {

// The parts of an entry line that make its identity (folder ID and fields 1,
// 3, 4) and the ones the duplicate question shows (fields 2 and 7). Fields are
// found after the first 8 bytes: field n lies between the n-th and the
// (n+1)-th separator, the last one found runs to the end of the line, missing
// ones are empty.
struct EntryIdentity {
  QByteArrayView folderId;  // the first 8 bytes (fewer in a short line)
  QByteArrayView name, size, path, mediumId, date;
  bool utf8 = true;  // false: the line is Windows-1252 text
};
EntryIdentity SplitEntryIdentity(QByteArrayView line);

// Two lines describe the same entry: same folder ID, name, path and medium ID.
// The text is compared exactly (case and blanks count); a Windows-1252 line
// and a UTF-8 line with the same text are the same.
bool SameEntry(QByteArrayView a, QByteArrayView b);
// A hash of that identity: same entry, same hash.
quint64 EntryIdentityHash(QByteArrayView line);

// What the program knows of the entry identities of its working files, so
// that the duplicate check need not reread a catalog per new entry. The file
// is the truth: an index is used only while the file still looks exactly as
// it did when the index last saw it (device, inode, size, modification and
// change times, header bytes); otherwise it is rebuilt in one pass. Writers
// tell it what they did: an append or a known line removal keeps it valid,
// anything else drops it.
class EntryIndexCache {
 public:
  EntryIndexCache();
  ~EntryIndexCache();
  EntryIndexCache(const EntryIndexCache&) = delete;
  EntryIndexCache& operator=(const EntryIndexCache&) = delete;

  // The file was rewritten or changed otherwise: forget it.
  void invalidate(const QString& file);
  // One line was appended at byte offset 'at' (0-based) of the file.
  void appended(const QString& file, const QByteArray& line, qint64 at);
  // A writer removed the bytes [at, at + length) of the file - the whole line
  // 'line' with its terminator - and left everything else as it was. Call only
  // when isCurrent() held just before the change.
  void removed(const QString& file, QByteArrayView line, qint64 at, qint64 length);

  // The byte offsets, ascending, of the entry-section lines of the file whose
  // identity hash equals that of 'line' (callers compare the real lines).
  // Rebuilds the index first when the file changed. False with a reason when
  // the file cannot be read or its header is damaged; *newFailure then tells
  // whether this state of the file failed for the first time (so a batch of
  // adds reports a damaged file once, not once per entry).
  bool candidates(const QString& file, QByteArrayView line, QList<qint64>& out, QString* error = nullptr,
                  bool* newFailure = nullptr);
  // The index of the file matches the file as it is now.
  bool isCurrent(const QString& file);

  // How many times an index was built from a file (for tests and benchmarks).
  int buildCount() const { return builds_; }

 private:
  struct FileIndex;
  FileIndex* find(const QString& key);
  FileIndex* fresh(const QString& file, QString* error);
  QList<std::pair<QString, std::shared_ptr<FileIndex>>> files_;  // most recently used first
  int builds_ = 0;
};

}  // namespace zuv
