#include "catalog/entryops.h"

#include "catalog/catalog.h"
#include "catalog/catalogrewriter.h"
#include "catalog/entriesoffset.h"
#include "catalog/duplicates.h"
#include "catalog/entryindex.h"
#include "catalog/entrykeys.h"
#include "catalog/entryreader.h"
#include "catalog/keychains.h"
#include "catalog/entryrewrite.h"
#include "catalog/linepipeline.h"
#include "catalog/rewriteprogress.h"
#include "catalog/selectionmatcher.h"
#include "program/core.h"
#include "files/atomicfile.h"
#include "memory/largememory.h"
#include "program/prompter.h"
#include "text/text.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace zuv {

namespace {

constexpr quint32 kPicked = 1;  // a line the command takes out

// The identities the selected rows take in the target folder, each a slot
// (its number), with how many rows not met yet have it. A line of the slot
// whose name, path and medium ID are, in plain ASCII, the very bytes of the
// slot's first row is exact: two exact lines of a slot are one entry
// without a further look at either. slotOf and exact are asked on the
// workers' threads; nothing changes the slots while the file is read.
class TwinSlots {
 public:
  TwinSlots(const QList<QByteArray>& rows, const std::vector<quint64>& keysIn) : slotOf_(rows.size()) {
    constexpr size_t kAhead = 16;  // the table lies all over memory: its slots are fetched ahead
    for (size_t i = 0; i < keysIn.size(); ++i) {
      if (i + kAhead < keysIn.size()) slotOf_.prefetch(keysIn[i + kAhead]);
      const quint64 k = keysIn[i];
      if (!k) continue;  // the row is in the target already
      qint32 slot = slotOf_.head(k);
      if (slot < 0) {
        slot = qint32(notMet_.size());
        notMet_.push_back(0);
        first_.push_back(&rows[qsizetype(i)]);
        slotOf_.setHead(k, slot);
      }
      ++notMet_[size_t(slot)];
    }
  }
  qsizetype size() const { return qsizetype(notMet_.size()); }
  // -1 for an identity no selected row takes in the target.
  qint32 slotOf(quint64 key) const { return slotOf_.head(key); }
  EntryPieces firstPieces(qint32 slot) const { return piecesOf(*first_[size_t(slot)]); }
  bool exact(qint32 slot, const EntryPieces& p) const {
    const EntryPieces f = firstPieces(slot);
    return p.name == f.name && p.path == f.path && p.medium == f.medium && isAscii(p.name) && isAscii(p.path) &&
           isAscii(p.medium);
  }
  qint32& notMet(qint32 slot) { return notMet_[size_t(slot)]; }

 private:
  KeyChains slotOf_;
  std::vector<qint32> notMet_;
  std::vector<const QByteArray*> first_;
};

// The lines of the target folder written so far that a new line's duplicate
// check may meet (those of a twin slot), by slot, in the order they were
// written. A line that is not exact is kept (with the target's ID), so the
// check compares it without reading it back from the file.
class WrittenTargetLines {
 public:
  struct Item {
    qint64 at;      // its line in the old file
    qint64 outAt;   // where it went in the new one
    // The line as it stands in the new file, CR LF after it, or null: an
    // exact line that is not held back.
    const char* line;
    qint32 length;  // without the CR LF
    qint32 older;   // the item written before it in the same slot
    bool isNew;     // the old line with the target's ID
    // Held back: not written yet, since a later line is expected to replace
    // it. outAt is where it goes if it stays after all.
    bool held = false;
    bool exact = false;  // see TwinSlots
    bool gone = false;
    QByteArrayView kept() const { return QByteArrayView(line, length); }
    QByteArrayView keptWithEnd() const { return QByteArrayView(line, length + 2); }
  };
  WrittenTargetLines(qsizetype slots, qsizetype expected) : newest_(size_t(slots), -1) {
    items_.reserve(size_t(expected));
  }
  // keep: whether the line (head, then rest) is kept.
  void add(qint32 slot, qint64 at, qint64 outAt, bool isNew, bool exact, bool keep, QByteArrayView head,
           QByteArrayView rest, bool held = false) {
    const qint32 i = qint32(items_.size());
    const char* kept = nullptr;
    if (keep) {
      char* to = room(size_t(head.size() + rest.size()) + 2);
      std::memcpy(to, head.data(), size_t(head.size()));
      std::memcpy(to + head.size(), rest.data(), size_t(rest.size()));
      std::memcpy(to + head.size() + rest.size(), "\r\n", 2);
      kept = to;
    }
    items_.push_back({at, outAt, kept, qint32(head.size() + rest.size()), newest_[size_t(slot)], isNew, held, exact});
    newest_[size_t(slot)] = i;
  }
  qsizetype size() const { return qsizetype(items_.size()); }
  // The items of the slot, oldest first.
  const std::vector<qint32>& inSlot(qint32 slot) {
    found_.clear();
    for (qint32 i = newest_[size_t(slot)]; i >= 0; i = items_[size_t(i)].older) found_.push_back(i);
    std::reverse(found_.begin(), found_.end());
    return found_;
  }
  Item& item(qint32 i) { return items_[size_t(i)]; }

 private:
  // What is kept goes into blocks that never move once written.
  char* room(size_t need) {
    if (blocks_.empty() || blockUsed_ + need > blockSize_) {
      blockSize_ = std::max<size_t>(need, 2 << 20);
      blocks_.emplace_back(blockSize_);
      blockUsed_ = 0;
    }
    char* start = blocks_.back().data() + blockUsed_;
    blockUsed_ += need;
    return start;
  }
  LargeVector<Item> items_;
  std::vector<LargeBuffer> blocks_;
  size_t blockSize_ = 0, blockUsed_ = 0;
  std::vector<qint32> newest_;  // per slot: its newest item (-1: none)
  std::vector<qint32> found_;
};

// A line that goes into a finished catalog after all: before the line that
// starts at 'at' (or at its end).
struct LateLine {
  qint64 at;
  QByteArrayView bytes;  // with its line end
};

// Copies a finished catalog without the lines at the given offsets (sorted)
// and with the late lines (sorted by offset; those at one offset in their
// order) into the file, through the usual scratch file. 'from' is a scratch
// result itself: once it has been read it is removed.
bool mendLines(Core& core, const QString& from, qint64 entryStart, const LargeVector<qint64>& drop,
               const std::vector<LateLine>& late, const QString& file, QString* error) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) {
    if (error) *error = in.errorString();
    return false;
  }
  CatalogRewriter out(core, file);
  if (!out.begin(error)) return false;
  // The folder section, up to the empty line that ends it, as it is.
  if (!in.seek(kHeaderSize)) {
    if (error) *error = in.errorString();
    out.abandon();
    return false;
  }
  const QByteArray folders = in.read(entryStart - kHeaderSize - 2);
  if (folders.size() != entryStart - kHeaderSize - 2) {
    if (error) *error = in.errorString();
    out.abandon();
    return false;
  }
  if (!folders.isEmpty()) out.writeEntryLine(QByteArrayView(folders).chopped(2));
  out.endFolders();
  in.close();
  constexpr quint32 kLateBefore = 2;
  const auto lateAt = [&](qint64 at) {
    return std::equal_range(late.begin(), late.end(), LateLine{at, {}},
                            [](const LateLine& a, const LateLine& b) { return a.at < b.at; });
  };
  const qint64 end = QFileInfo(from).size();
  GatherWriter w(out, entryStart, /*background=*/true);
  bool read = RewriteTaggedBlocks(
      from, entryStart, end,
      [&](QByteArrayView, qint64 at, QByteArrayView) -> quint32 {
        const auto [first, last] = lateAt(at);
        return (std::binary_search(drop.begin(), drop.end(), at) ? kPicked : 0) |
               (first != last ? kLateBefore : 0);
      },
      w,
      [&](const LineBlock& b, const MarkedLine& m) {
        if (m.tag & kLateBefore) {
          const auto [first, last] = lateAt(b.offset + m.at);
          for (auto l = first; l != last; ++l) w.bytes(l->bytes);
        }
        if (!(m.tag & kPicked)) w.line(b, m);
      },
      {}, error);
  if (read) {
    // Late lines after the last line.
    for (auto l = lateAt(end).first; l != late.end(); ++l) w.bytes(l->bytes);
    w.flush();
    read = w.check(error);
  }
  if (!read) {
    out.abandon();
    return false;
  }
  // Read to its end: the first result goes before the new file is put in
  // place, so that its space counts as free if that fails for want of it.
  QFile::remove(from);
  return out.commit(error);
}

}  // namespace

EntryCommandResult CopyMoveEntries(Core& core, const QString& file, const QList<QByteArray>& selected,
                                   EntryAction action, const QString& targetId) {
  EntryCommandResult res;
  core.DuplicateMode.clear();
  const QByteArray target = targetId.toUtf8();
  const std::optional<FolderKey> targetKey = FolderKeyOf(target);
  if (!targetKey || ReplaceControlChars(targetId) != targetId) {
    res.error = QStringLiteral("the target folder's ID \"%1\" is not an ID of 8 characters").arg(targetId);
    return res;
  }
  const bool copy = action == EntryAction::Copy;
  const SelectedIdentities rows(selected, *targetKey);
  // A line of the target can be a new line's duplicate only when it has the
  // identity of a selected row: the lines of those identities' slots are all
  // the duplicate check keeps.
  TwinSlots twins(selected, rows.keysIn());
  // The pass writes every line it decides to keep at once. An older duplicate
  // that the user has overwritten may already be written by then: such lines
  // are noted and left out afterwards, in a second pass over the result that
  // only runs when there are any.
  //
  // That second pass is mostly avoided: an old line of the target whose slot
  // has rows not met yet is likely to be replaced by one of their lines
  // further on, so it is held back instead of written. If it stays after all
  // (the row's line came before it, is not in the file, or the answer keeps
  // it), the second pass puts it where it would have gone.
  const QString firstResult = core.file(QStringLiteral("tempfil2.tmp"));
  EntryRewrite rw(core, file, firstResult);
  // The first result is a new file: what it needs is the working file and
  // the lines a copy adds (a move changes only their IDs).
  qint64 added = 0;
  if (copy)
    for (const QByteArray& l : selected) added += l.size() + 2;
  rw.out.setSizeEstimate(QFileInfo(file).size() + added);
  if (!rw.begin(&res.error)) return res;
  RewriteProgress progress(core, rw.size, 1);
  QFile lookup(file);  // reads older lines back when the user is asked about them
  if (!lookup.open(QIODevice::ReadOnly)) {
    res.error = lookup.errorString();
    rw.abandon();
    return res;
  }

  WrittenTargetLines written(twins.size(), 2 * selected.size() + 1024);
  LargeVector<qint64> dropped;  // offsets in the first result of older duplicates that go
  auto lineOf = [&](const WrittenTargetLines::Item& item) {
    if (item.line) return item.kept().toByteArray();
    QByteArray l;
    ReadLineAt(lookup, item.at, l);
    if (item.isNew) l.replace(0, kFolderIdLength, target);
    return l;
  };
  // An answer for all duplicates, once given, settles the rest of the run
  // without a question.
  enum class ForAll { None, Keep, Overwrite } forAll = ForAll::None;
  // The duplicate check of one new line (the source line with the target's
  // ID) of the slot: true when it is to be written.
  auto check = [&](QByteArrayView source, qint32 slot, bool exact) {
    bool answer = true;
    // The new line as a whole is made only when it is compared as text or
    // shown in the question; its fields only when an old line is not exact.
    QByteArray newLine;
    const auto wholeNewLine = [&]() -> const QByteArray& {
      if (newLine.isEmpty()) newLine = target + source.sliced(kFolderIdLength).toByteArray();
      return newLine;
    };
    std::optional<EntryPieces> pieces;
    bool asciiPieces = false;
    for (qint32 i : written.inSlot(slot)) {
      WrittenTargetLines::Item& item = written.item(i);
      if (item.gone) continue;
      QByteArray oldLine;
      // Two exact lines are one entry.
      if (!(exact && item.exact)) {
        const EntryPieces old = item.line ? piecesOf(item.kept()) : twins.firstPieces(slot);
        if (!pieces) {
          pieces = piecesOf(source);
          asciiPieces = isAscii(pieces->name) && isAscii(pieces->path) && isAscii(pieces->medium);
        }
        if (!(asciiPieces && old.name == pieces->name && old.path == pieces->path && old.medium == pieces->medium)) {
          if (item.line) {
            if (!SameEntry(item.kept(), wholeNewLine())) continue;  // only the hash was equal
          } else {
            oldLine = lineOf(item);
            if (!SameEntry(oldLine, wholeNewLine())) continue;
          }
        }
      }
      bool overwrite = forAll == ForAll::Overwrite;
      if (forAll == ForAll::None) {
        if (oldLine.isEmpty()) oldLine = lineOf(item);  // the question shows it
        const QString act = SettleDuplicate(core, oldLine, wholeNewLine());
        forAll = act == kDelAll ? ForAll::Overwrite : act == kKeepAll ? ForAll::Keep : ForAll::None;
        overwrite = act == kDelOld || act == kDelAll;
      }
      if (overwrite) {
        item.gone = true;
        if (!item.held) dropped.push_back(item.outAt);
        ++res.oldRemoved;
        if (item.isNew) --res.newLines;
        return true;  // one older duplicate at most goes per new line
      }
      answer = false;
      if (forAll == ForAll::Keep) break;
    }
    return answer;
  };

  enum : quint32 { kSelected = 1, kInTarget = 2, kExact = 4 };
  constexpr int kSlotShift = 3;  // the bits above: the line's twin slot plus one (0: none)
  GatherWriter w(rw.out, rw.outEntryStart, /*background=*/true);
  const auto decide = [&](const LineBlock& b, const MarkedLine& m) {
    if (m.tag == 0) {
      w.line(b, m);  // only its line end changes
      return;
    }
    const QByteArrayView line = b.line(m);
    const qint64 at = b.offset + m.at;
    const bool matched = m.tag & kSelected;
    const bool inTarget = m.tag & kInTarget;
    const bool exact = m.tag & kExact;
    const qint32 slot = qint32(m.tag >> kSlotShift) - 1;
    if (matched) ++res.matched;
    if (!matched || inTarget) {
      // An entry of the target stays where it is: unselected, or copied
      // or moved into its own folder. Only a slot's lines can be met again.
      if (slot < 0)
        w.line(b, m);
      else if (twins.notMet(slot) > 0 && forAll != ForAll::Keep)  // after "keep all" nothing is replaced
        written.add(slot, at, w.outAt(), false, exact, true, line, {}, /*held=*/true);
      else
        written.add(slot, at, w.line(b, m), false, exact, !exact, line, {});
      return;
    }
    if (copy) w.line(b, m);
    // A selected line outside the target has its row's identity there, so a
    // slot; without one (a key that cannot be told from none) no line of the
    // target is its duplicate.
    if (slot >= 0 && twins.notMet(slot) > 0) --twins.notMet(slot);
    if (slot < 0 || check(line, slot, exact)) {
      const qint64 outAt = w.line(b, m, target, kFolderIdLength);
      if (slot >= 0) written.add(slot, at, outAt, true, exact, !exact, target, line.sliced(kFolderIdLength));
      ++res.newLines;
    } else {
      ++res.refused;
    }
  };
  const bool read = RewriteTaggedBlocks(
      file, rw.entryStart, rw.size,
      [&](QByteArrayView line, qint64, QByteArrayView) -> LineTag {
        if (line.size() < kFolderIdLength) return 0;
        const FolderKey folder = keyOfLine(line);
        quint64 keyOfPieces = 0;
        const quint32 tag = (rows.matches(folder, line, &keyOfPieces) ? quint32(kSelected) : 0u) |
                            (folder == *targetKey ? quint32(kInTarget) : 0u);
        if (!tag) return LineTag();
        // The identity it has in the target: the duplicate check's key.
        const EntryPieces pieces = piecesOf(line);
        if (!(tag & kSelected)) keyOfPieces = piecesKey(pieces);  // matches may have stopped before it
        const quint64 id = identityKey(*targetKey, keyOfPieces);
        const qint32 slot = twins.slotOf(id);
        if (slot < 0) return LineTag(tag, id);
        return LineTag(tag | (twins.exact(slot, pieces) ? quint32(kExact) : 0u) | quint32(slot + 1) << kSlotShift, id);
      },
      w, decide, [&](const LineBlock& b) { progress.at(0, b.offset); }, &res.error);
  if (!read) {
    rw.abandon();
    return res;
  }
  lookup.close();
  core.ProgressValue = 0;
  if (!rw.commit(&res.error)) return res;
  // Held-back lines that stay, in the order they were met.
  std::vector<LateLine> late;
  for (qint32 i = 0; i < qint32(written.size()); ++i) {
    const WrittenTargetLines::Item& item = written.item(i);
    if (item.held && !item.gone) late.push_back({item.outAt, item.keptWithEnd()});
  }
  if (dropped.empty() && late.empty()) {
    res.ok = ReplaceFile(firstResult, file, &res.error);
  } else {
    std::sort(dropped.begin(), dropped.end());
    res.ok = mendLines(core, firstResult, rw.outEntryStart, dropped, late, file, &res.error);
  }
  QFile::remove(firstResult);
  core.part<EntryIndexCache>().invalidate(file);
  if (res.ok) UpdateEntriesOffset(core, file);
  return res;
}


}  // namespace zuv
