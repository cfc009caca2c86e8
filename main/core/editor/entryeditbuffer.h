#pragma once
#include "editor/editorfields.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zuv {

class CatalogSnapshot;
class Core;
struct LinePairs;

// Values to put into an entry line, by field number (index 0 unused): the
// texts of the editor's controls, before the storing rules.
using FieldValues = std::array<std::optional<QString>, kEditorFieldCount + 1>;

// The entry line with the given fields replaced and every other byte kept:
// a field is replaced only when the value it stands for (StoredValueOf)
// differs from the stored one. Audio fields are set only for an entry of an
// audio type and the description only for the others, judged by the content
// type the line ends up with. A line written in Windows-1252 is converted to
// UTF-8 when a field of it changes; a line with too few fields gets empty
// fields up to the one set. Without a change the line comes back as given.
QByteArray RebuildEntryLine(QByteArrayView line, const FieldValues& values, int renumberingLevel);

// The same values turned into what they store once, for a run that applies
// them to many lines.
struct PreparedFieldValues {
  std::array<std::optional<QString>, kEditorFieldCount + 1> text;
  std::array<std::optional<QByteArray>, kEditorFieldCount + 1> utf8;
  bool any = false;
};
PreparedFieldValues PrepareFieldValues(const FieldValues& values, int renumberingLevel);
QByteArray RebuildEntryLine(QByteArrayView line, const PreparedFieldValues& values);

// The editor's pending changes: pairs of an entry line as it stands in the
// working file and the same entry as edited. At most one pair per old line;
// a pair exists only while the lines differ. The pairs live in a LinePairs
// store (linepairs.h), so a run over many entries and the flush stay linear.
class EntryEditBuffer {
 public:
  EntryEditBuffer();
  ~EntryEditBuffer();
  EntryEditBuffer(const EntryEditBuffer&) = delete;
  EntryEditBuffer& operator=(const EntryEditBuffer&) = delete;

  // Records the entry's new version; an entry edited back to its old line
  // loses its pair.
  void record(QByteArrayView oldLine, QByteArrayView newLine);
  // The edited version of an old line, or a null array.
  QByteArray editedLine(QByteArrayView oldLine) const;
  bool contains(QByteArrayView oldLine) const;
  qint64 count() const;
  bool isEmpty() const { return count() == 0; }
  void clear();
  void reserve(qint64 pairs);

  enum class FlushResult { Nothing, Written, Failed };
  // Writes every pair into the working file in one rewrite: the header and
  // folder section as they are, each entry line that equals an old line
  // replaced by its new line (of two equal lines only the first), every
  // other byte copied unchanged. The buffer is emptied when the file was
  // written; on a failure the file and the buffer stay as they were.
  // notFound receives the number of pairs whose old line is no longer in the
  // file (they are dropped).
  FlushResult flush(Core& core, const QString& workingFile, QString* error = nullptr, qint64* notFound = nullptr);

 private:
  friend class LockedRun;
  std::unique_ptr<LinePairs> store_;
};

// The locked-field run over entries (their lines as the list holds them):
// each entry, in its buffered version when it has one, so that earlier edits
// stay, gets the locked values; the pair (old line, result) is recorded.
// progress(i) is called now and then with the number of entries done.
void ApplyLockedValues(EntryEditBuffer& buffer, const QList<QByteArray>& oldLines, const FieldValues& locked,
                       int renumberingLevel, const std::function<void(qint64)>& progress = {});
// The same over entries of a catalog snapshot (the list's rows), their lines
// read from the file by the threads that make the new lines. Entries with
// equal lines get equal results, so the order they come in does not matter.
void ApplyLockedValues(EntryEditBuffer& buffer, const CatalogSnapshot& snapshot, std::vector<quint32> entries,
                       const FieldValues& locked, int renumberingLevel,
                       const std::function<void(qint64)>& progress = {});

}  // namespace zuv
