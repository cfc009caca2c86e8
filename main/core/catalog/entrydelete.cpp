/*
 * Deletes entries by copying the lines to keep into a rewrite of the file and leaving the matched
 * ones out. The tagging callback decides per line, and the next one drops or writes it while
 * noting the edit. The rewrite must begin first, then end in either abandon or finish.
 */
#include "catalog/entryops.h"

#include "catalog/catalog.h"
#include "catalog/entryindex.h"
#include "catalog/entryrewrite.h"
#include "catalog/linepipeline.h"
#include "catalog/rewriteprogress.h"
#include "catalog/selectionmatcher.h"
#include "program/core.h"

#include <vector>

namespace zuv {
namespace {

constexpr quint32 kPicked = 1;  // a line the command takes out

}  // namespace

EntryCommandResult DeleteEntries(Core& core, const QString& file, const QList<QByteArray>& selected) {
  EntryCommandResult res;
  const SelectedIdentities rows(selected);
  EntryRewrite rw(core, file);
  if (!rw.begin(&res.error)) return res;
  RewriteProgress progress(core, rw.size, 1);
  GatherWriter w(rw.out, rw.outEntryStart, /*background=*/true);
  // What changed, for the indexes of the file: lines taken out, line ends
  // that became CR LF.
  LineEdits edits;
  edits.reserve(size_t(selected.size()));
  const bool read = RewriteTaggedBlocks(
      file, rw.entryStart, rw.size,
      [&](QByteArrayView line, qint64, QByteArrayView) -> quint32 {
        // A line shorter than the folder ID is kept, whatever is selected.
        return line.size() >= kFolderIdLength && rows.matches(keyOfLine(line), line) ? kPicked : 0;
      },
      w,
      [&](const LineBlock& b, const MarkedLine& m) {
        if (m.tag == kPicked) {
          ++res.matched;
          edits.push_back(LineEdit{b.offset + m.at, m.next - m.at, 0});
        } else {
          // Offsets count in the old file: a 50-byte line at 1000 whose next line starts at 1051
          // gives {1050, 1, 2}.
          if (!b.plainEnd(m)) edits.push_back(LineEdit{b.offset + m.at + m.length, m.next - m.at - m.length, 2});
          w.line(b, m);
        }
      },
      [&](const LineBlock& b) { progress.at(0, b.offset); }, &res.error);
  if (!read) {
    // res.matched keeps the count reached so far, even on failure.
    rw.abandon();
    return res;
  }
  core.ProgressValue = 0;
  res.ok = rw.finish(&res.error);
  // Skipped when finish fails, so the indexes hear only of completed rewrites.
  if (res.ok) NoteEntryLinesRemoved(file, rw.stamp, std::move(edits));
  return res;
}

}  // namespace zuv
