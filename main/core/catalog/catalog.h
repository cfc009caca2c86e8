#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "text/text.h"

#include <memory>

struct iovec;

namespace zuv {

class AtomicFile;
class Core;
class Prompter;
struct Options;

inline constexpr char kFieldSeparator = '\x01';
inline constexpr int kEntryFieldCount = 22;
inline constexpr int kHeaderSize = 5;
inline constexpr int kFolderIdLength = 8;
inline constexpr qint64 kMaxEntriesOffset = 99999999;
inline constexpr qint64 kMaxFolderId = 99999999;
inline constexpr int kFolderIconBase = 40;
// The most of one line that readers holding lines in memory take: real
// entry lines are a few hundred bytes, and a damaged file with one line of
// hundreds of megabytes must not cost gigabytes (8 MB: a few such lines on
// screen at once still fit). Rewrites still copy every
// byte; only what is shown and indexed is cut.
inline constexpr qint64 kMaxLineBytes = 8 << 20;

// The captions of the 22 entry fields, in record order.
extern const char* const kEntryFieldCaptions[kEntryFieldCount];

// --- header --------------------------------------------------------------
// 5 bytes: the format version, then the 1-based byte position of the first
// entry line as 8 decimal digits stored two per byte.
QByteArray EncodeCatalogHeader(qint64 entriesOffset, int version = 1);
// False when fewer than 5 bytes are given or a pair byte is above 99.
bool DecodeCatalogHeader(QByteArrayView bytes, int* version, qint64* entriesOffset);
// A new, empty catalog: 1, 0, 0, 0, 8, CR, LF.
QByteArray NewCatalogBytes();

// --- folders -------------------------------------------------------------
QString FormatFolderId(qint64 id);  // 8 digits, leading zeros

// One folder record (three lines).
struct TocEntry {
  QString path;         // "Disc 1\Music\"
  QString description;  // without the icon character
  int icon = 0;         // the character after the description, minus 40
  QString id;           // 8 digits as stored
  QByteArray toBytes() const;  // the three lines with CR LF each
  static TocEntry fromLines(QByteArrayView pathLine, QByteArrayView descLine, QByteArrayView idLine);
};

// Where the folder section ends - one rule for every reader and writer: at a
// record whose first line is empty (the closing empty line, part of the
// section), before any line that holds the field separator (an entry line
// of a catalog whose closing empty line is missing: no folder line can hold
// one, since control characters never reach a record), or at the end of the
// file. part is the line's place in its record, 0..2.
enum class FolderLine { Record, ClosingLine, EntryLine };
inline FolderLine ClassifyFolderLine(QByteArrayView line, int part) {
  if (line.contains(kFieldSeparator)) return FolderLine::EntryLine;
  return part == 0 && line.isEmpty() ? FolderLine::ClosingLine : FolderLine::Record;
}

// The folder section of a catalog, read from byte 6 by that rule. A record
// cut short (by the end of the file or by entry lines) has its missing lines
// empty.
struct FolderSection {
  QList<TocEntry> folders;
  qint64 entriesOffset = 0;   // 1-based position just past the section: where entries begin
  bool terminated = false;    // the empty line was there
  int missingLines = 0;       // lines the last record lacks when the section was cut short
};
bool ReadFolderSection(const QString& path, FolderSection& out, QString* error = nullptr);
// The same on the bytes of a whole catalog.
FolderSection ParseFolderSection(QByteArrayView data);

// --- entries -------------------------------------------------------------
// The first 8 characters of an entry line.
inline QByteArrayView EntryFolderId(QByteArrayView line) { return Sub(line, 0, kFolderIdLength); }
// Field n (1-based) of an entry line: the text between the n-th and the
// (n+1)-th separator after the folder ID, or up to the end of the line.
// Missing fields are empty; text before the first separator (a line whose
// separator after the ID is missing) and after a 23rd one is no field.
QByteArrayView EntryField(QByteArrayView line, int n);
// All 22 fields decoded (missing ones empty), by the same rule.
QStringList EntryFields(QByteArrayView line);

// The values AddEntry and BuildEntry take, in the order of their arguments.
struct EntryValues {
  QString folderId;
  QString fullPath;  // the file's full path; name and path field are cut from it
  QString date, artist, title, album, genre, comment, size, track, year, contentType, styles, description;
  bool readOnly = false;
  QString producer, mediumId, mediumDescription, length, bitrate, frequency, mode;
};

// Steps shared by AddEntry and BuildEntry: lower-case the path's first
// character, cut name and path, format the track number, and join the line.
// Control characters in values become "_". No case mode, nothing written.
QByteArray BuildEntry(const EntryValues& values, int renumberingLevel);

enum class AddResult { Written, Dropped, Failed };
// Applies the case mode, builds the line, checks it for a duplicate unless
// skipFlag is exactly "yes", and appends it to the file. Marks the active
// child window changed and sets skipFlag to "no". A failed append leaves the
// file as it was and is reported - to the user, or into *writeError when the
// caller asks for it (an adding run asks once per cause instead of per file).
AddResult AddEntry(Core& core, const QString& file, EntryValues values, QString& skipFlag,
                   QString* writeError = nullptr);

// --- header maintenance and rewrites --------------------------------------
// Sets core.EntriesOffset from the header; -1 (and an error) when unreadable.
qint64 ReadEntriesOffset(Core& core, const QString& file, QString* error = nullptr);
// Marks the active child changed, recomputes the entry offset from the folder
// section and writes it into the header. A failure (unreadable file, an offset
// past 99999999) is reported and leaves the file as it was.
bool UpdateEntriesOffset(Core& core, const QString& file);

// Writes the entry offset into header bytes 2-5 of the file, nothing else.
bool WriteEntriesOffset(const QString& file, qint64 offset, QString* error = nullptr);

// Streams a new version of a catalog into a scratch file (the named one in
// the program folder when it lies on the target's file system, else one
// beside the target)
// and puts it in place of the target in one step, through AtomicFile: a
// failed write, flush, close or rename leaves the target as it was and is
// reported by commit(). The header's entry offset is computed from what was
// written.
class CatalogRewriter {
 public:
  CatalogRewriter(Core& core, QString target, const QString& scratchName = QStringLiteral("tempfile.tmp"));
  ~CatalogRewriter();
  bool begin(QString* error = nullptr);
  void writeFolder(const TocEntry& folder);
  void writeFolderLines(QByteArrayView pathLine, QByteArrayView descLine, QByteArrayView idLine);
  void endFolders();  // the empty line; entries follow
  void writeEntryLine(QByteArrayView line);
  // Bytes copied as they are (whole lines with their own line ends).
  void writeRaw(QByteArrayView bytes);
  // Copies another file from a byte offset to its end as it stands, in the
  // kernel where it can (the unchanged entry section of a folder command).
  // 'progress' hears the bytes copied so far now and then.
  void copyFrom(QFileDevice& in, qint64 offset, const std::function<void(qint64)>& progress = {});
  // The same for 'length' bytes from the offset on.
  void copyRange(QFileDevice& in, qint64 offset, qint64 length, const std::function<void(qint64)>& progress = {});
  // Entry-section bytes as they stand, line ends included (stretches copied
  // unchanged from the old file).
  void writeEntryBytes(QByteArrayView bytes);
  // Entry-section bytes gathered from many places, in vectored writes.
  // False once a write has failed (failure() says why).
  bool writeVector(const struct iovec* pieces, int count);
  // Why writing failed ("" while every write worked).
  QString failure() const;
  // Writes the header, flushes and replaces the target. Does not mark the
  // document changed; callers that change a document say so. False with the
  // cause (the target untouched) when anything failed since begin().
  bool commit(QString* error = nullptr);
  void abandon();
  QString scratchPath() const;
  // About the size of the new file, for the message when space runs out,
  // where the target's own size is no measure (a new file).
  void setSizeEstimate(qint64 bytes);

 private:
  void put(QByteArrayView bytes);
  Core& core_;
  QString target_;
  std::unique_ptr<AtomicFile> out_;
  qint64 entriesOffset_ = -1;
};

// --- folder names and IDs -------------------------------------------------
// The name, or "" after telling the user when it contains "\".
QString CheckFolderName(const QString& name, Prompter& prompter);
// Sets core.NextFolderId to the highest folder ID of the file plus one.
bool FindNextFolderId(Core& core, const QString& file, QString* error = nullptr);
// The next ID as 8 digits. Past 99999999 the user is warned and "" comes back:
// such a number cannot be stored and its last 8 digits may be in use.
QString NewFolderId(Core& core);

}  // namespace zuv
