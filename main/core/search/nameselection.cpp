#include "search/nameselection.h"

#include "catalog/catalog.h"
#include "catalog/entryfields.h"
#include "catalog/catalogindex.h"
#include "catalog/entrydisplay.h"
#include "parallel/threadpool.h"
#include "program/core.h"
#include "catalog/contenttypes.h"
#include "search/progressthrottle.h"
#include "text/text.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zuv {

QString SelectionRowTag(QByteArrayView entryLine, quint32 position) {
  return DecodeLine(EntryFolderId(entryLine)) + QString::number(position);
}

// --- criteria ----------------------------------------------------------------

DisplayRowMatcher::DisplayRowMatcher(int field, SearchOperator op, bool caseSensitive, const QString& text,
                                     const Options& options)
    : field_(field), test_(text, op, caseSensitive), options_(options) {}

namespace {

QString Decode(QByteArrayView bytes, const LineCoding& coding) {
  return coding.utf8() ? QString::fromUtf8(bytes) : DecodeWindows1252(bytes);
}

QString ShownText(const EntryPieces& pieces, int column, const LineCoding& coding, const Options& options) {
  const QByteArrayView stored = pieces.field(column);
  switch (column - 1) {
    case ColSize: return DisplaySize(Decode(stored, coding));
    case ColReadOnly: return stored == "1" ? QStringLiteral("Yes") : QStringLiteral("No");
    case ColContentType: {
      QString type = Decode(stored, coding);
      ContentTypeIcon(Decode(pieces.field(1), coding), type, options);
      return type;
    }
    case ColTrack: return DisplayTrack(Decode(stored, coding), options);
    case ColYear: return DisplayYear(Decode(stored, coding));
    case ColLength:
    case ColBitrate:
    case ColFrequency:
      if (stored == "0") return QStringLiteral("n/a");
      break;
    case ColMode:
      if (stored.isEmpty()) return QStringLiteral("n/a");
      break;
    default: break;
  }
  return Decode(stored, coding);
}

// Columns whose shown text is the stored field as it is.
bool ShownAsStored(int column, QByteArrayView stored) {
  switch (column - 1) {
    case ColSize:
    case ColReadOnly:
    case ColContentType:
    case ColTrack:
    case ColYear: return false;
    case ColLength:
    case ColBitrate:
    case ColFrequency: return stored != "0";
    case ColMode: return !stored.isEmpty();
    default: return true;
  }
}

bool AsciiDigits(QByteArrayView b) {
  for (char c : b)
    if (c < '0' || c > '9') return false;
  return true;
}

// The shown text of the columns that need one (not ShownAsStored), made
// straight from the stored bytes where it is plain ASCII or the stored field
// itself, into 'buf' (at least 16 bytes); false where only ShownText can tell.
bool ShownBytes(const EntryPieces& pieces, int column, const Options& options, char* buf, QByteArrayView& out) {
  const QByteArrayView stored = pieces.field(column);
  switch (column - 1) {
    case ColSize: {
      // As DisplaySize: up to twelve significant digits fill the four groups.
      qsizetype lead = 0;
      while (lead < stored.size() && stored[lead] == '0') ++lead;
      if (stored.size() - lead > 12 || !AsciiDigits(stored.sliced(lead))) return false;
      std::memcpy(buf, "000 000 000 000", 15);
      int at = 14;
      for (qsizetype k = stored.size() - 1; k >= lead; --k) {
        if (buf[at] == ' ') --at;
        buf[at--] = stored[k];
      }
      out = QByteArrayView(buf, 15);
      return true;
    }
    case ColReadOnly:
      out = stored == "1" ? QByteArrayView("Yes") : QByteArrayView("No");
      return true;
    case ColContentType:
      // The stored type unless it is worked out from the name's extension.
      if (!options.USEENHANCEDVIEW || stored.isEmpty() || (options.ENHANCENORMALVIEW && stored == "unknown"))
        return false;
      out = stored;
      return true;
    case ColTrack:
    case ColYear: {
      // Nothing for a number 0, else the number as stored (or renumbered).
      if (stored.size() > 15 || !AsciiDigits(stored)) return false;
      qint64 v = 0;
      for (char c : stored) v = v * 10 + (c - '0');
      if (v == 0) {
        out = QByteArrayView();
        return true;
      }
      if (column - 1 == ColYear || !options.VIEWRENUMBERING) {
        out = stored;
        return true;
      }
      if (options.RENUMBERINGLEVEL < 0 || options.RENUMBERINGLEVEL > 3) {
        out = QByteArrayView();
        return true;
      }
      const QByteArray digits = QByteArray::number(v);
      const int width = std::max(int(digits.size()), options.RENUMBERINGLEVEL + 1);
      std::memset(buf, '0', size_t(width - digits.size()));
      std::memcpy(buf + width - digits.size(), digits.constData(), size_t(digits.size()));
      out = QByteArrayView(buf, width);
      return true;
    }
    case ColLength:
    case ColBitrate:
    case ColFrequency:
    case ColMode:
      out = QByteArrayView("n/a");
      return true;
    default: return false;
  }
}

}  // namespace

QString DisplayRowMatcher::columnText(QByteArrayView entryLine, int column, const Options& options) {
  if (column < 1 || column > kEntryFieldCount) return QString();
  const LineCoding coding(entryLine);
  return ShownText(SplitEntryPieces(entryLine), column, coding, options);
}

bool DisplayRowMatcher::matches(QByteArrayView line) const {
  const LineCoding coding(line);
  const EntryPieces pieces = SplitEntryPieces(line);
  auto holds = [&](int column) {
    const QByteArrayView stored = pieces.field(column);
    if (ShownAsStored(column, stored)) return test_.holds(stored, coding);
    char buf[24];
    QByteArrayView shown;
    if (ShownBytes(pieces, column, options_, buf, shown)) return test_.holds(shown, coding);
    return test_.holds(QStringView(ShownText(pieces, column, coding, options_)));
  };
  if (field_ >= 1 && field_ <= kEntryFieldCount) return holds(field_);
  for (int c = 1; c <= kAnythingLastColumn; ++c)
    if (holds(c)) return true;
  return false;
}

// --- rows --------------------------------------------------------------------

NameSelectionRows::NameSelectionRows(std::shared_ptr<const CatalogSnapshot> snapshot,
                                     std::vector<quint32> entryOfPosition, Options options)
    : snapshot_(std::move(snapshot)), entries_(std::move(entryOfPosition)), options_(std::move(options)) {}

QByteArray NameSelectionRows::line(quint32 position) const {
  if (!snapshot_ || position < 1 || position > rowCount()) return {};
  return snapshot_->entryLine(entries_[position - 1]);
}

std::vector<quint32> NameSelectionRows::allPositions() const {
  std::vector<quint32> out(entries_.size());
  for (size_t i = 0; i < out.size(); ++i) out[i] = quint32(i + 1);
  return out;
}

std::vector<char> NameSelectionRows::match(const DisplayRowMatcher& matcher, const std::vector<quint32>& positions,
                                           int threads) const {
  std::vector<char> hit(entries_.size() + 1, 0);
  if (!snapshot_ || positions.empty()) return hit;
  // The lines in file order, so that the file is read front to back once:
  // placed by entry number where each entry stands behind one position (as
  // in a document list), else sorted.
  std::vector<std::pair<quint32, quint32>> order;  // (entry, position)
  order.reserve(positions.size());
  {
    std::vector<quint32> positionOf(snapshot_->entryCount(), 0);
    bool placed = true;
    for (quint32 p : positions) {
      if (p < 1 || p > rowCount()) continue;
      const quint32 e = entries_[p - 1];
      if (e >= positionOf.size() || positionOf[e] != 0) {
        placed = false;
        break;
      }
      positionOf[e] = p;
    }
    if (placed) {
      for (quint32 e = 0; e < positionOf.size(); ++e)
        if (positionOf[e] != 0) order.emplace_back(e, positionOf[e]);
    } else {
      for (quint32 p : positions)
        if (p >= 1 && p <= rowCount()) order.emplace_back(entries_[p - 1], p);
      std::sort(order.begin(), order.end());
    }
  }
  std::vector<quint32> entries(order.size());
  for (size_t i = 0; i < order.size(); ++i) entries[i] = order[i].first;
  // Whether a line matches depends on that line alone, so stretches of the
  // file are tested side by side; each writes the flags of its own positions.
  auto run = [&](size_t from, size_t to) {
    size_t k = from;
    snapshot_->forEachLine(entries.data() + from, entries.data() + to, [&](quint32 e, QByteArrayView line) {
      // The same entry may stand behind one position only; keep in step anyway.
      while (k < to && order[k].first < e) ++k;
      for (; k < to && order[k].first == e; ++k)
        if (matcher.matches(line)) hit[order[k].second] = 1;
    });
  };
  constexpr qsizetype kRowsPerThread = 20000;
  if (threads > 0) {
    // A given number of slices, whatever the load.
    const size_t parts = std::max<size_t>(1, std::min<size_t>(size_t(threads), order.size()));
    TaskGroup group;
    for (size_t t = 1; t < parts; ++t)
      group.run([&, t] { run(order.size() * t / parts, order.size() * (t + 1) / parts); });
    run(0, order.size() / parts);
    group.wait();
  } else {
    ForEachSlice(qsizetype(order.size()), kRowsPerThread,
                 [&](qsizetype from, qsizetype to) { run(size_t(from), size_t(to)); });
  }
  return hit;
}

std::vector<quint32> NameSelectionRows::sortedPositions(const std::vector<quint32>& positions, int column,
                                                        bool descending) const {
  if (!snapshot_ || positions.size() < 2) return positions;
  // Part of the rows in an order already made for all of them: that order
  // filtered (equal texts keep their file order either way).
  for (const KeptOrder& k : kept_)
    if (k.column == column && k.descending == descending && positions.size() < k.order.size()) {
      std::vector<char> wanted(entries_.size() + 1, 0);
      for (quint32 p : positions) wanted[p] = 1;
      std::vector<quint32> out;
      out.reserve(positions.size());
      for (quint32 p : k.order)
        if (wanted[p]) out.push_back(p);
      if (out.size() == positions.size()) return out;  // else a position was given twice
    }
  // Position of each entry (entry numbers are unique within a document list).
  std::vector<quint32> positionOf(snapshot_->entryCount(), 0);
  bool unique = true;
  for (quint32 p : positions) {
    const quint32 e = entries_[p - 1];
    unique = unique && positionOf[e] == 0;
    positionOf[e] = p;
  }
  // The snapshot sorts entries given in file order; equal texts keep it.
  std::vector<quint32> inFileOrder;
  inFileOrder.reserve(positions.size());
  if (unique) {
    for (quint32 e = 0; e < positionOf.size(); ++e)
      if (positionOf[e] != 0) inFileOrder.push_back(e);
  } else {
    for (quint32 p : positions) inFileOrder.push_back(entries_[p - 1]);
    std::sort(inFileOrder.begin(), inFileOrder.end());
  }
  const std::vector<quint32> sorted = snapshot_->sorted(inFileOrder, column, descending, options_);
  std::vector<quint32> out;
  out.reserve(sorted.size());
  for (quint32 e : sorted) out.push_back(positionOf[e]);
  if (out.size() == entries_.size() && out.size() > 1) {
    // Every row: kept for the parts shown in the same order later (the
    // latest two orders).
    if (kept_.size() == 2) kept_.erase(kept_.begin());
    kept_.push_back(KeptOrder{column, descending, out});
  }
  return out;
}

void NameSelectionFiltering(Core& core, int action, SelectionSet& selection, const NameSelectionRows& rows,
                            const DisplayRowMatcher& matcher) {
  const SelAction a = SelActionOf(action);
  core.status(QStringLiteral("Filtering in progress..."));
  // Whether a row matches does not depend on the selection, so every row to
  // be tested is decided in one pass over the file first.
  const std::vector<char> hit =
      rows.match(matcher, a == SelAction::Remove ? selection.positions() : rows.allPositions());
  SelFiltering(core, a, selection, [&hit](quint32 p) { return p < hit.size() && hit[p] != 0; });
}

}  // namespace zuv
