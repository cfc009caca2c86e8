#pragma once
// The folder commands on a working file: create, delete with everything
// below, rename and retype, move. Each is one streaming pass through
// CatalogRewriter: the folder section is read once (the checks, the lowest
// free ID and the sub-tree's IDs all come from that one read), records that do
// not change and the entry lines that stay are copied byte for byte, and the
// header's entry offset is computed from what was written. Nothing is written
// when a check refuses the command; a failed write leaves the file as it was.
//
// Folders are named by their record path ("Music\Rock\"). Paths compare
// without regard to case, as everywhere in a catalog: "Rock\" and "rock\" are
// the same folder, and "Rock\" never covers "Rockabilly\".
#include "catalog/catalogindex.h"
#include "catalog/filestamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace zuv {

class CatalogRewriter;
class Core;

// The texts the folder commands show. Titles: "Error" for the refusals.
namespace foldermsg {
QString AlreadyExists(const QString& path);  // The Folder "<path>" does already exist!
inline const char* const SameNameInTarget = "A Folder with the same name does already exist in the specified target-folder.";
inline const char* const SameObjects = "Yo cannot copy / move an object if target and source are the same objects!";
inline const char* const IntoItself = "A Folder cannot be a Sub-Folder of itself!";
inline const char* const BackslashInName = "The Character \"\\\" is not allowed in the Folder-name!";
inline const char* const EmptyName = "The Folder-name must have at least 1 charater!";
QString Gone(const QString& path);  // the folder has no record in the file (any more)
}  // namespace foldermsg

// The header and folder section of a catalog, read in one go, each record
// with its raw bytes; the rest of the file can then be streamed on.
class CatalogHead {
 public:
  struct Record {
    qsizetype begin = 0, end = 0;  // raw bytes in bytes(), line ends included
    QByteArrayView path, text, id;  // the three lines without their line ends
    bool complete = false;          // all three lines were there, each ended
  };

  // False (and why) when the file cannot be read or has no 5-byte header.
  bool open(const QString& file, QString* error = nullptr);
  const QByteArray& bytes() const { return bytes_; }
  const std::vector<Record>& records() const { return records_; }
  // The records as the folder tree reads them.
  std::vector<CatalogSnapshot::FolderRecord> folderRecords() const;
  bool terminated() const { return terminated_; }  // the empty line was there
  // 0-based offset of the first byte after the folder section's empty line.
  qint64 restOffset() const { return restOffset_; }
  qint64 fileSize() const { return fileSize_; }
  // The stamp of the file as it was opened.
  const FileStamp& stamp() const { return stamp_; }
  // Hands the rest of the file, from restOffset(), to f in large blocks; f
  // returns false to stop. False (and why) on a read failure.
  bool readRest(const std::function<bool(QByteArrayView block)>& f, QString* error = nullptr);
  // Copies the rest of the file, from restOffset(), unchanged into the
  // rewriter; 'progress' hears the bytes copied so far.
  void copyRest(CatalogRewriter& rw, const std::function<void(qint64)>& progress = {});
  // Lets go of the file (the bytes read stay): before a rewrite replaces it.
  void close() { file_.close(); }

 private:
  bool fill(qsizetype atLeast);
  QFile file_;
  QByteArray bytes_;
  std::vector<Record> records_;
  bool terminated_ = false;
  bool eof_ = false;
  qint64 restOffset_ = 0;
  qint64 fileSize_ = 0;
  FileStamp stamp_;
};

// A record path with its closing "\" ("Rock" and "Rock\" both give "Rock\").
QString FolderPathWithSlash(const QString& path);
// The lowest folder ID that no record uses, IDs compared by the number the ID
// line reads as ("12" and "00000012" are the same ID); "" when every ID up to
// 99999999 is taken.
QString LowestFreeFolderId(const std::vector<CatalogHead::Record>& records);
// The same for a catalog file ("" with an error when the file cannot be read
// or all IDs are taken).
QString LowestFreeFolderId(const QString& file, QString* error = nullptr);

struct FolderCommandResult {
  enum Outcome { Done, Refused, Failed };
  Outcome outcome = Failed;
  // Refused: the message for the user (title "Error"); Failed: why the file
  // could not be rewritten.
  QString message;
  QString path;      // Done: the folder's path afterwards ("" after a delete)
  QString folderId;  // Done, create: the new folder's ID
  int folders = 0;   // Done: folder records added, changed or removed
  qint64 entriesRemoved = 0;
  bool done() const { return outcome == Done; }
};

// Progress of a long pass: bytes handled of the bytes to handle.
using FolderProgress = std::function<void(qint64 done, qint64 total)>;

// A new folder "name" below the folder parentPath ("" for the top level),
// appended as the last record of the folder section, with the lowest free ID,
// the text and the image number. Control characters in name and text become
// "_", as does "\" in the text; a name with "\" or an empty name is refused,
// and so is a path that a record already has in any letter case.
FolderCommandResult CreateFolder(Core& core, const QString& file, const QString& parentPath, const QString& name,
                                 const QString& text, int image);

// Removes the folder, every folder below it and all entries of their IDs.
// Entries whose ID a remaining folder also uses stay with that folder.
FolderCommandResult DeleteFolder(Core& core, const QString& file, const QString& folderPath,
                                 const FolderProgress& progress = {});

// Renames the folder (its path and the paths below it change) and gives the
// record with the folder's path and ID the new text and image. A new name
// that differs from the old one other than in letter case is refused when its
// path is in use. Entry lines are copied unchanged.
FolderCommandResult EditFolder(Core& core, const QString& file, const QString& folderPath, const QString& folderId,
                               const QString& newName, const QString& text, int image);

// Moves the folder with everything below it to the target: "\" for the top
// level, else the target folder's path. Only the path lines of the moved
// folders change; records stay in place, IDs and entries untouched. Refusals,
// in this order: a folder of that name in the target (letter case does not
// count), the target is the folder's own parent, the target is the folder or
// lies below it, and a top-level folder of that name for a move to the top.
FolderCommandResult MoveFolder(Core& core, const QString& file, const QString& folderPath, const QString& target);

// Why MoveFolder would refuse to move the folder to the target (its message),
// "" when it would move it; inUse tells whether a record has the path (any
// letter case), so that a caller holding the folders in its own form can
// ask about many targets.
QString FolderMoveRefusal(const QString& folderPath, const QString& target,
                          const std::function<bool(const QString& path)>& inUse);

}  // namespace zuv
