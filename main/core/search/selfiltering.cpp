/*
 * Keeps a set of selected row positions and applies a caller's row test to it. The set has two
 * linked halves: addedAt_ answers whether a position is selected, order_ remembers the sequence of
 * additions. A removal only clears the stamp in addedAt_ and leaves its entry in order_ stale, so
 * readers of order_ have to check each entry against its stamp. SelFiltering walks positions and
 * changes the set through its own methods, which keep both halves and the count in step.
 */
#include "search/selfiltering.h"

#include "program/core.h"
#include "search/progressthrottle.h"

#include <algorithm>

namespace zuv {

SelAction SelActionOf(int action) {
  if (action == 1) return SelAction::Add;
  if (action == 2) return SelAction::Remove;
  return SelAction::Swap;
}

SelectionSet::SelectionSet(quint32 rows) { reset(rows); }

void SelectionSet::reset(quint32 rows) {
  addedAt_.assign(rows, 0);
  order_.clear();
  count_ = 0;
}

void SelectionSet::clear() { reset(rowCount()); }

bool SelectionSet::contains(quint32 position) const {
  return position >= 1 && position <= rowCount() && addedAt_[position - 1] != 0;
}

bool SelectionSet::FileSelAdd(quint32 position) {
  if (position < 1 || position > rowCount() || addedAt_[position - 1] != 0) return false;
  order_.push_back(position);
  // The stamp is the length of order_ after the push, so it is this entry's 1-based place and not
  // 0. Adding 5, removing it and adding it again leaves order_ as {5, 5} with stamp 2.
  addedAt_[position - 1] = quint32(order_.size());
  ++count_;
  return true;
}

bool SelectionSet::remove(quint32 position) {
  if (!contains(position)) return false;
  addedAt_[position - 1] = 0;
  --count_;
  // Removed positions stay in the order until they outnumber the rest.
  if (order_.size() > 2 * size_t(count_) + 1024) compact();
  return true;
}

// A position outside 1..N changes nothing: remove refuses it, and so does FileSelAdd.
void SelectionSet::FileSelSwap(quint32 position) {
  if (!remove(position)) FileSelAdd(position);
}

void SelectionSet::FileSelInvert() {
  for (quint32 p = 1; p <= rowCount(); ++p) FileSelSwap(p);
}

std::vector<quint32> SelectionSet::positions() const {
  std::vector<quint32> out;
  out.reserve(count_);
  for (size_t i = 0; i < order_.size(); ++i) {
    const quint32 p = order_[i];
    // For order_ {5, 5} with stamp 2, index 0 is skipped as stale and index 1 is kept, so a
    // position added again appears once, at its later place.
    if (addedAt_[p - 1] == i + 1) out.push_back(p);
  }
  return out;
}

std::vector<std::pair<quint32, quint32>> SelectionSet::runs() const {
  std::vector<std::pair<quint32, quint32>> out;
  const quint32 n = rowCount();
  for (quint32 p = 1; p <= n; ++p) {
    if (addedAt_[p - 1] == 0) continue;
    // With 2, 3 and 5 selected this gives (2, 3) and (5, 5). Index p, being 0-based, looks at
    // position p + 1.
    const quint32 first = p;
    while (p < n && addedAt_[p] != 0) ++p;
    out.emplace_back(first, p);
  }
  return out;
}

void SelectionSet::compact() {
  // The live positions must be read while the stamps still match the old order_; only then can
  // both be renumbered. With 10 rows left, a removal gets here once order_ exceeds 1044 entries.
  std::vector<quint32> live = positions();
  order_ = std::move(live);
  for (size_t i = 0; i < order_.size(); ++i) addedAt_[order_[i] - 1] = quint32(i + 1);
}

QString SelectionCountText(quint32 count) {
  return QStringLiteral("Currently selected: ") + QString::number(count) +
         (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

RowMatcher::RowMatcher(int field, SearchOperator op, bool caseSensitive, const QString& text)
    : field_(field), test_(text, op, caseSensitive) {}

bool RowMatcher::matches(const std::function<QString(int column)>& text) const {
  // A field outside 1..22, not just 0, falls through to the test of several columns.
  if (field_ >= 1 && field_ <= 22) return test_.holds(text(field_));
  for (int c = 1; c <= kAnythingLastColumn; ++c)
    if (test_.holds(text(c))) return true;
  return false;
}

void SelFiltering(Core& core, SelAction action, SelectionSet& selection,
                  const std::function<bool(quint32 position)>& matches) {
  core.status(QStringLiteral("Filtering in progress..."));
  ProgressThrottle progress(core);
  if (action == SelAction::Remove) {
    // The selected rows in their order; a removal does not skip the row
    // that follows it.
    const std::vector<quint32> rows = selection.positions();
    progress.start(qint64(rows.size()));
    // The loop runs over a copy, since a removal may compact order_ underneath it.
    for (size_t i = 0; i < rows.size(); ++i) {
      progress.set(qint64(i) + 1);
      if (matches(rows[i])) selection.remove(rows[i]);
    }
  } else {
    const quint32 n = selection.rowCount();
    progress.start(n);
    for (quint32 p = 1; p <= n; ++p) {
      progress.set(p);
      if (!matches(p)) continue;
      if (action == SelAction::Add)
        selection.FileSelAdd(p);
      else
        selection.FileSelSwap(p);
    }
  }
  progress.finish();
  core.status(QString());
}

}  // namespace zuv
