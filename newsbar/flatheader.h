#pragma once
// The flat look of the bar's lists: a thin plain border instead of the sunken
// frame, and a column header whose sections are drawn flat.
class QAbstractItemView;
class QAbstractScrollArea;
class QFrame;

namespace ZUVNewsClient {

class FlatHeader {
 public:
  // Finds the list's column header and draws its dividers flat; false when
  // the list has no header.
  bool Attach(QAbstractItemView* list);
  // true: a thin plain border; false: the sunken frame again.
  void ThinBorder(QFrame* list, bool thin);
  // true: flat scroll bars; false: the style's own.
  void FlatScrollBars(QAbstractScrollArea* list, bool flat);
};

}  // namespace ZUVNewsClient
