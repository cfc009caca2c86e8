#pragma once
#include "search/criteria.h"
#include "search/selfiltering.h"
#include "settings/options.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <vector>

namespace zuv {

class CatalogSnapshot;
class Core;

// The name selection dialog's rows, apart from its lists: the entries of a
// document's entry list by entry position (1..N, the place in that list when
// the dialog was filled), the criteria on the texts the list shows, and the
// selection tags.

// The tag of a selection row: the entry's 8-character folder ID followed by
// its entry position in decimal (folder 00000012, position 7: "000000127").
QString SelectionRowTag(QByteArrayView entryLine, quint32 position);

// The name selection's criteria: one column (1..22), or "<ANYTHING>" (0),
// which tests columns 1 to 18 in order and stops at the first whose text
// satisfies the operator. The texts are those the entry list shows (the size
// in digit groups, "Yes"/"No", "n/a", ...), made only for the columns tested;
// columns shown as stored are compared on the line's bytes.
class DisplayRowMatcher {
 public:
  static constexpr int kAnythingLastColumn = 18;
  DisplayRowMatcher(int field, SearchOperator op, bool caseSensitive, const QString& text, const Options& options);
  bool matches(QByteArrayView entryLine) const;
  // The shown text of one column (1..22) of an entry line.
  static QString columnText(QByteArrayView entryLine, int column, const Options& options);

 private:
  bool columnHolds(QByteArrayView line, int column, const LineCoding& coding) const;
  int field_;
  ValueTest test_;
  Options options_;
};

// The entry lines behind the positions: the document list's snapshot and the
// snapshot's entry number of each position.
class NameSelectionRows {
 public:
  NameSelectionRows() = default;
  NameSelectionRows(std::shared_ptr<const CatalogSnapshot> snapshot, std::vector<quint32> entryOfPosition,
                    Options options);

  quint32 rowCount() const { return quint32(entries_.size()); }
  const Options& options() const { return options_; }
  const std::shared_ptr<const CatalogSnapshot>& snapshot() const { return snapshot_; }
  quint32 entryOf(quint32 position) const { return entries_[position - 1]; }
  QByteArray line(quint32 position) const;

  // Which of the given positions match, as a flag per position (index p,
  // size rowCount() + 1). The lines are read in file order, in large blocks,
  // by 'threads' threads at once (0: as many as the rows and cores make worth it).
  std::vector<char> match(const DisplayRowMatcher& matcher, const std::vector<quint32>& positions,
                          int threads = 0) const;
  // Every position 1..N.
  std::vector<quint32> allPositions() const;

  // The positions shown in the order of a column's texts (0-based column,
  // as the entry list sorts), equal texts keeping their order.
  std::vector<quint32> sortedPositions(const std::vector<quint32>& positions, int column, bool descending) const;

 private:
  std::shared_ptr<const CatalogSnapshot> snapshot_;
  std::vector<quint32> entries_;
  Options options_;
  // Orders of all positions made by sortedPositions, reused for parts.
  struct KeptOrder {
    int column;
    bool descending;
    std::vector<quint32> order;
  };
  mutable std::vector<KeptOrder> kept_;
};

// NameSelection.SelFiltering over the rows: action 1 adds the matching rows
// of the all-entries list, 2 removes the matching selection rows, anything
// else swaps the matching rows. Reports "Filtering in progress..." and the
// progress, then the empty status.
void NameSelectionFiltering(Core& core, int action, SelectionSet& selection, const NameSelectionRows& rows,
                            const DisplayRowMatcher& matcher);

}  // namespace zuv
