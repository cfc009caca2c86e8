#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <vector>

namespace zuv {

class Core;

// The part of a catalog the export dialog exports: PLUGINS\export.tmp, written
// by the caller before the dialog opens, copied to expback.tmp when the
// dialog loads and restored from there at the start of every run, so that
// each run starts from the part as the caller prepared it.
QString ExportPartPath(const Core& core);    // PLUGINS/export.tmp
QString ExportBackupPath(const Core& core);  // expback.tmp in the program folder

// When the export dialog opens, expback.tmp becomes a copy of export.tmp. False with a reason
// when there is no part to back up or the copy failed.
bool TakeExportBackup(Core& core, QString* error = nullptr);
// The first step of every run: export.tmp becomes a copy of expback.tmp.
bool RestoreExportPart(Core& core, QString* error = nullptr);

// TOC mode: what becomes of the part's folder section.
enum class TocMode {
  All,       // "all": every folder record stays; only the entry offset is recomputed
  Optimize,  // "optimize": only the folders holding exported entries and their parents stay
  New,       // "new": one folder "Exported Entries\" holding every entry
};

// The folder record of mode "new": "Exported Entries\", the description
// "Exported with ZUV (" + date + ")" with the icon character "-" (icon 5,
// "World"), and the ID 00000001.
inline constexpr const char* kExportedEntriesPath = "Exported Entries\\";
inline constexpr const char* kExportedEntriesId = "00000001";
QString ExportedEntriesDescription(const QString& dateText);
// The current date in the system's short date format.
QString ExportDateText();

// Applies a TOC mode to a catalog file in place. The new file is written
// completely and then renamed over the old one (mode "all" only corrects the
// entry offset in the header when it is wrong); nothing marks a document
// changed, since no document's working file is involved. Each pass is
// announced in the status bar with its progress. A file that is not a catalog
// (shorter than the header, a folder section cut off inside a record, an
// entry offset past 99999999) is refused with a reason and left as it was.
//
// "optimize" keeps the folder records, with IDs, paths, texts and icons
// unchanged, of the folders whose IDs the entry lines carry, in the order of
// their first entry, each followed by the folders whose paths begin it
// (compared without regard to case: its parents, and itself), in the order of
// the section; every entry line is copied unchanged. The folders are found
// through maps, so the cost is two passes over the entries (one to find the
// folders in use, one to copy them, each read in blocks on the pool's
// threads) and one over the folder section whatever their numbers.
//
// "new" writes the header's version byte, the new folder record and every
// entry line of at least 8 characters with its folder ID replaced by
// 00000001 (shorter lines are not entries and are left out), in one pass
// over the entries read and changed in blocks on the pool's threads.
//
// What the reading throws (memory) reaches the caller; the file is then left
// as it was, as on every failure.
bool ApplyTocMode(Core& core, const QString& file, TocMode mode, const QString& dateText = ExportDateText(),
                  QString* error = nullptr);

// A record of a folder section: its path and ID line.
struct FolderPathId {
  QString path;
  QByteArray id;
};

// The same as the record's lines stand in the file (the path undecoded).
struct FolderRecordLines {
  QByteArrayView path;
  QByteArrayView id;
};

// What "optimize" keeps of a folder section: the folders' paths indexed once,
// then the keep list (the IDs kept, in order) for the folder IDs of the
// entries in file order. Paths are found by their prefixes through one
// table of hashes, so the cost is one pass over each used folder's path;
// the used folders' parents are looked up on the pool's threads when there
// are many.
class FolderParents {
 public:
  explicit FolderParents(QList<FolderPathId> folders);
  // The records' lines, which must stay valid while this lives.
  explicit FolderParents(const std::vector<FolderRecordLines>& records);
  FolderParents(const FolderParents&) = delete;
  FolderParents& operator=(const FolderParents&) = delete;
  QList<QByteArray> keepList(const QList<QByteArrayView>& entryFolderIds) const;
  QList<QByteArray> keepList(const QList<QByteArray>& entryFolderIds) const;
  // The records the keep list stands for, in its order: for each kept ID
  // the first record with it (IDs without a record have none).
  std::vector<qsizetype> keptRecords(const QList<QByteArrayView>& entryFolderIds) const;
  std::vector<qsizetype> keptRecords(const QList<QByteArray>& entryFolderIds) const;

 private:
  // Indexes the records once ids_, folded_, the folded paths' places and
  // their hashes are in.
  void index(qsizetype parentLimit);
  // Appends the path folded for comparing without regard to case (record i),
  // with its hash; true when it is blank.
  bool appendFolded(qsizetype i, QStringView path);
  QStringView folded(qsizetype record) const {
    return QStringView(folded_.constData() + foldedAt_[size_t(record)], foldedLength_[size_t(record)]);
  }
  // keepList's work: each kept ID with its first record (-1 for none).
  void keep(const QList<QByteArrayView>& entryFolderIds, QList<QByteArray>* ids, std::vector<qsizetype>* records) const;
  // The records whose paths begin the record's path (itself among them), in
  // the order of the section, appended to 'out'.
  void parentsOf(qsizetype record, std::vector<qsizetype>& out) const;
  // The last record (before the parent limit) whose folded path is the
  // text, or -1.
  qsizetype lastWithPath(QStringView path, quint64 hash) const;
  // The first record with the ID, or -1.
  qsizetype firstWithId(QByteArrayView id) const;

  QList<FolderPathId> owned_;        // the records when they were handed over as such
  std::vector<QByteArrayView> ids_;  // per record: its ID line
  QString folded_;                   // every path folded
  std::vector<qsizetype> foldedAt_;  // per record: where its folded path begins in folded_
  std::vector<qsizetype> foldedLength_;
  std::vector<quint64> pathHash_;    // per record: its folded path's hash
  struct IdSlot {
    quint64 hash;
    qsizetype first;  // -1: free
  };
  std::vector<IdSlot> byId_;       // open addressing by the ID's hash
  std::vector<qint32> idNumber_;   // per record: its ID among the distinct IDs
  std::vector<qsizetype> firstOfId_;  // per distinct ID: its first record
  qsizetype idCount_ = 0;
  struct PathSlot {
    quint64 hash;
    qsizetype last;  // -1: free
  };
  std::vector<PathSlot> byPath_;   // open addressing by the folded path's hash
  std::vector<qsizetype> earlier_; // the record before with the same path
  std::vector<char> oddLength_;    // by length: some record's path of that length lacks its "\"
};

}  // namespace zuv
