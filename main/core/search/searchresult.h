#pragma once
#include "catalog/catalogindex.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zuv {

struct SearchRows;

inline constexpr const char* kNotResolved = "<not resolved>";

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

// "Found: 1 Entry", "Found: 0 Entries", "Found: 12 Entries".
QString FoundLabelText(qint64 rows);

}  // namespace zuv
