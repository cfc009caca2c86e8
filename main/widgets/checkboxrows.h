#pragma once
// Lists with check boxes in their rows (the editor's style picker, the
// audio-CD wizard's tracks): the styles draw a check box as tall as a line
// of text, so rows of one line would let the boxes touch and look cut.
//
//   zuv::FitRowsToCheckBoxes(list);   // before or after its rows are made

class QAbstractItemView;

namespace zuv {

// Gives every row that shows a check box the box's height and a little room
// above and below it (through the list's item delegate: for lists that use
// the standard one).
void FitRowsToCheckBoxes(QAbstractItemView* view);

}  // namespace zuv
