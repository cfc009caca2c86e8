#pragma once
#include "search/criteria.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace zuv {

class Core;

// What a filter run does with the rows that match its criteria: the name
// selection's three buttons, and the search window's two runs ("New
// Search-Result" adds the hits of the source to an empty result, "Remove from
// result" removes the hits from it).
enum class SelAction { Add = 1, Remove = 2, Swap = 3 };
// The action of a number: 1 adds, 2 removes, anything else swaps.
SelAction SelActionOf(int action);

// A selection of rows by entry position (1..N): membership is a bitmap, so
// looking a position up costs the same for a million rows as for ten; the
// rows keep the order in which they were added.
class SelectionSet {
 public:
  explicit SelectionSet(quint32 rows = 0);
  void reset(quint32 rows);

  quint32 rowCount() const { return quint32(addedAt_.size()); }
  quint32 count() const { return count_; }
  bool contains(quint32 position) const;
  // FileSelAdd: appends the position unless it is selected already; true when added.
  bool FileSelAdd(quint32 position);
  // Removes the position; true when it was selected.
  bool remove(quint32 position);
  // FileSelSwap: removes a selected position, appends one that is not.
  void FileSelSwap(quint32 position);
  // FileSelInvert: swaps every position from 1 to N in order, so afterwards
  // the selection holds exactly the rows it did not, in position order.
  void FileSelInvert();
  // The selected positions in the order they were added.
  std::vector<quint32> positions() const;
  // The selected positions as runs of neighbours (first, last), ascending.
  std::vector<std::pair<quint32, quint32>> runs() const;
  void clear();

 private:
  void compact();
  // For each position (0-based), 1 + its place in order_ while selected, else 0.
  std::vector<quint32> addedAt_;
  std::vector<quint32> order_;  // may hold positions removed since (stale)
  quint32 count_ = 0;
};

// Infoacto: "Currently selected: N files" ("1 file" for one).
QString SelectionCountText(quint32 count);

// The name selection's criteria on the texts a row shows (columns 1 to 22,
// the display texts, not the stored fields): one column, or "<ANYTHING>"
// (field 0), which tests columns 1 to 18 in order and stops at the first that
// satisfies the operator. The search text is taken exactly as typed.
class RowMatcher {
 public:
  static constexpr int kAnythingLastColumn = 18;
  RowMatcher(int field, SearchOperator op, bool caseSensitive, const QString& text);
  // text(column) gives the shown text of column 1..22.
  bool matches(const std::function<QString(int column)>& text) const;

 private:
  int field_;
  ValueTest test_;
};

// SelFiltering of the name selection over a list of 'rows' positions: Add
// tests every row in position order and adds the matching ones, Swap swaps
// them, Remove tests the selected rows in their order and removes the
// matching ones. matches(position) tests one row. Reports "Filtering in
// progress..." and the progress through the core, and the empty status at
// the end.
void SelFiltering(Core& core, SelAction action, SelectionSet& selection,
                  const std::function<bool(quint32 position)>& matches);

}  // namespace zuv
