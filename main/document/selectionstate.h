#pragma once
#include <QList>
#include <QPair>
#include <QString>

namespace zuv {

// What a document window holds and has selected, as the enabling of the main
// window's folder and entry commands needs it.
struct SelectionFacts {
  bool listHasRows = false;
  bool rowSelected = false;
  bool treeHasNodes = false;
  bool nodeSelected = false;
};

// The outcome of updateSelectionState: the four state letters for the toolbar and
// the main window's menu items to switch, by lower-cased menu key, in the
// order they are switched.
struct SelectionReport {
  QChar states[4] = {u'd', u'0', u'0', u'0'};
  QList<QPair<QString, bool>> switches;
  bool documentItemsSwitched = false;  // the six document items were switched on
  QString stateText() const { return QString(states, 4); }
  // The last switch of a key; -1 when the key is not switched, else 0 or 1.
  int switchOf(const QString& key) const;
};

// entriesOnly: only the entry part runs (the folder items and position 3 are
// left alone, position 3 is "0"); keepDocumentItems: only the six document
// items are left alone. Neither: the six document items are switched on as
// well.
SelectionReport ComputeSelectionState(const SelectionFacts& facts, bool entriesOnly, bool keepDocumentItems);

}  // namespace zuv
