#pragma once
#include "catalog/catalogindex.h"
#include "search/criteria.h"
#include "search/selfiltering.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace zuv {

class Core;
class LineMatcher;
struct SearchRows;

inline constexpr const char* kNotResolved = "<not resolved>";
inline constexpr const char* kUnknownFolder = "<\?\?\?>";

// The search window's criteria as its controls hold them.
struct SearchCriteria {
  int field = 0;  // 0 "<ANYTHING>", 1..22 an entry field
  SearchOperator op = SearchOperator::Contains;
  WordMode mode = WordMode::ExactPhrase;
  bool caseSensitive = false;
  QString text;
};

// The source options: "Search in entire ZUV" (searchr.tmp), "Search in
// selected (sub-) tree" (searcht.tmp), "Search in selected folder" (searchf.tmp).
enum class SearchSource { EntireCatalog, SelectedTree, SelectedFolder };
QString SearchSourceName(SearchSource source);
QString SearchSourcePath(const Core& core, SearchSource source);

// The result of a run, as the result list shows it: the entry lines that
// went into sresult.tmp, in the order they were read, and the "ZUV-Folder"
// text of each. The lines sit in one block behind an empty catalog's header,
// so the same bytes serve as a catalog of the rows when they are sorted.
class SearchResult {
 public:
  quint32 count() const;
  // Row r's whole entry line (its tag).
  QByteArrayView line(quint32 row) const;
  // The folder column: the folder's path, kUnknownFolder for an ID the source
  // has no folder for, kNotResolved until the resolution has run.
  QString folderText(quint32 row) const;
  bool resolved() const { return resolved_; }
  // The folders of the rows: one index per row into folderKeys/folderPaths.
  quint32 folderOf(quint32 row) const;
  const std::vector<FolderKey>& folderKeys() const { return folderKeys_; }
  const QStringList& folderPaths() const { return folderPaths_; }
  // The number the size column stands for, and the sum over all rows.
  double size(quint32 row) const;
  double totalSize() const { return totalSize_; }
  // The rows as a catalog snapshot (entry e is row e), made when first asked
  // for (sorting needs it).
  std::shared_ptr<const CatalogSnapshot> snapshot() const;

  // Building a result.
  void clear();
  // Room for this many bytes of lines; the lines stay where they are until
  // it is used up.
  void reserve(qint64 lineBytes);
  void append(QByteArrayView line);
  void setFolderPaths(QStringList paths);
  // The lines, each with CR LF, as they go into sresult.tmp.
  QByteArrayView body() const;
  // While the returned hold lives, another thread may read body() as it was
  // when it read it: the lines stay where they are (reserve room first), and
  // an append that would move them throws std::logic_error.
  std::shared_ptr<const void> attachReader();

 private:
  std::shared_ptr<SearchRows> rows_;
  std::vector<FolderKey> folderKeys_;
  QStringList folderPaths_;
  QHash<FolderKey, quint32> folderIndex_;
  quint64 lastKey_ = 0;  // the last row's folder ID, its bytes as they are
  quint32 lastFolder_ = 0;
  bool haveLast_ = false;
  bool resolved_ = false;
  double totalSize_ = 0;
  mutable std::shared_ptr<const CatalogSnapshot> snapshot_;
};


// The folder records of a catalog copy by folder ID, as resolva reads them:
// groups of three lines from byte 6 up to a group whose first line is empty;
// the first record with an ID wins.
class FolderPathMap {
 public:
  bool load(const QString& catalog, QString* error = nullptr);
  // The same from a catalog's first bytes; false when its folder section
  // does not end within them.
  bool parse(const QByteArray& head);
  // The path for an 8-character ID, kUnknownFolder when no record has it.
  QString path(QByteArrayView folderId) const;
  QString path(FolderKey key) const;

 private:
  QByteArray bytes_;
  QHash<FolderKey, QByteArrayView> paths_;  // path lines in bytes_
};

// resolva: the path of the folder record whose ID equals fID in the catalog
// copy, kUnknownFolder when there is none (reads the folder section).
QString resolva(const QString& catalog, const QString& fID);

// The header and folder section that the result and the limited copies take
// from a catalog: its 5 header bytes, then its lines from byte 6 on until the
// read position has reached the header's entry offset (or the end), each
// ended with CR LF. False (and why) when the file or its header is unreadable.
bool ReadCatalogHead(Core& core, const QString& catalog, QByteArray& head, QString* error = nullptr);
// Where the folder section of a catalog's bytes ends, as UpdateEntriesOffset
// reads it (groups of three lines from byte 6 until one begins with an empty
// line): the 1-based position just past that line, or past the bytes when it
// did not come (ended false).
qint64 FolderSectionEnd(QByteArrayView catalog, bool* ended = nullptr);
// Sets the entry offset in such a head to where the folder section ends, as
// UpdateEntriesOffset would find it in the written file (entries: what
// follows the head, read only when the section has no closing empty line).
// False (head unchanged) when the offset would pass 99999999.
bool SetHeadEntriesOffset(QByteArray& head, QByteArrayView entries = {});

// "Found: 1 Entry", "Found: 0 Entries", "Found: 12 Entries".
QString FoundLabelText(qint64 rows);

// The 2000-hit question and what the engine tells the user.
namespace searchmsg {
inline constexpr int kHitQuestionLimit = 2000;
QString HitQuestion();       // over 2000 hits: stop the search?
QString TooManyWords(int found);
QString SourceUnreadable(const QString& file, const QString& why);
}  // namespace searchmsg

// The search engine of the search window: criteria in, the result file
// sresult.tmp and the result rows out; its one question goes through the
// core's prompter, its status and progress through the core. It reads what
// the preparation chose (SearchSourceFile): the working file for the whole
// catalog, the prepared copies for a folder.
class SearchEngine {
 public:
  explicit SearchEngine(Core& core);

  // "New Search-Result": the hits of the source copy become the result.
  // False (nothing changed) when the run could not take place; the user was
  // told why.
  bool NewSearchResult(const SearchCriteria& criteria, SearchSource source, SearchResult& result);
  // "Remove from result": the result loses the entries that match; the
  // folder section comes from the chosen source copy.
  bool RemoveFromResult(const SearchCriteria& criteria, SearchSource source, SearchResult& result);

  // Called once a run has read its source's header and is about to read the
  // entries: the window removes the rows of the list then.
  std::function<void()> beforeFiltering;

  // sfiletm: the source file of the last run.
  const QString& sfiletm() const { return sfiletm_; }
  // Where the engine writes its files (the program folder).
  QString resultFile() const;   // sresult.tmp
  QString previousFile() const; // sresult2.tmp

 private:
  // SelFiltering: runs the criteria over the entry lines of 'input'; Add
  // keeps the hits (with the 2000-hit question), Remove keeps the lines that
  // are not hits. Writes sresult.tmp with the header and folder section of
  // 'source' and makes the result rows.
  bool SelFiltering(SelAction action, const SearchCriteria& criteria, const QString& source, const QString& input,
                    SearchResult& result, QByteArray& sourceHead);
  void resolveFolders(const QString& source, const QByteArray& sourceHead, SearchResult& result);

  Core& core_;
  QString sfiletm_;
};

// The filtering pass of a run: the entry section of a catalog file from the
// header's entry offset (1-based) on, in blocks; keep(line) gets every line of
// at least 8 bytes that is a hit (removing: that is not) and returns false to
// stop. progress(n) reports the bytes read so far.
bool ScanEntryLines(QFile& in, qint64 entriesOffset, const LineMatcher& matcher, bool removing,
                    const std::function<bool(QByteArrayView)>& keep, const std::function<void(qint64)>& progress,
                    QString* error = nullptr);
// The number of hits in a catalog file, the filtering pass alone (nothing is
// written); -1 (and why) when the file cannot be read.
qint64 CountSearchHits(const QString& catalog, const SearchCriteria& criteria, QString* error = nullptr);

// "Clear": deletes sresult.tmp.
void ClearSearchResult(Core& core);
// "Export...": when sresult.tmp holds at least the header and an empty line
// (7 bytes), copies it to PLUGINS\export.tmp and returns true (the export
// dialog is to be shown); false when there is nothing to export or the copy
// failed (error set then).
bool PrepareResultExport(Core& core, QString* error = nullptr);

}  // namespace zuv
