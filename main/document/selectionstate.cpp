/*
 * Turns what a document window holds and has selected into menu switches and four state letters.
 * The switches are appended in the order they are to be applied, and the entry part runs in every
 * mode. Only positions 1 and 2 of the letters are written here: a selected row with an empty tree
 * gives "de00".
 */
#include "selectionstate.h"

namespace zuv {

int SelectionReport::switchOf(const QString& key) const {
  // Searched from the end because a key can be listed twice, as selectmnu1 is when there are rows
  // but none is selected.
  for (qsizetype i = switches.size() - 1; i >= 0; --i)
    if (switches[i].first == key) return switches[i].second ? 1 : 0;
  return -1;
}

SelectionReport ComputeSelectionState(const SelectionFacts& facts, bool entriesOnly, bool keepDocumentItems) {
  SelectionReport r;
  auto sw = [&r](const char* key, bool on) { r.switches.append({QString::fromLatin1(key), on}); };
  if (!entriesOnly && !keepDocumentItems) {
    for (const char* k : {"foldermnutop", "pathmnutop", "mnufile2", "mnufile3", "mnufile4", "mnufile5"}) sw(k, true);
    r.documentItemsSwitched = true;
  }
  // Entries.
  if (facts.listHasRows) {
    for (const char* k : {"selectmnu0", "selectmnu1", "selectmnu2", "editmnu1"}) sw(k, true);
    if (facts.rowSelected) {
      for (const char* k : {"editmnu0", "foldermnu7", "copymovemnu0", "copymovemnu1"}) sw(k, true);
    } else {
      sw("editmnu0", false);
      sw("selectmnu1", true);
      for (const char* k : {"foldermnu7", "copymovemnu0", "copymovemnu1"}) sw(k, false);
    }
    r.states[1] = u'e';
  } else {
    r.states[1] = u'0';
    for (const char* k : {"selectmnu0", "selectmnu2", "editmnu0", "selectmnu1", "editmnu1", "foldermnu7",
                          "copymovemnu0", "copymovemnu1"})
      sw(k, false);
  }
  // Folders.
  if (!entriesOnly) {
    if (facts.treeHasNodes) {
      sw("expandmnu2", true);
      sw("expandmnu3", true);
      // Unlike 'e', which needs only rows in the list, 'f' needs a selected node.
      r.states[2] = facts.nodeSelected ? u'f' : u'0';
      for (const char* k : {"pathmnu4", "pathmnu3", "pathmnu1", "expandmnu0", "expandmnu1", "expmnu0", "expmnu1"})
        sw(k, facts.nodeSelected);
    } else {
      r.states[2] = u'0';
      for (const char* k : {"expandmnu0", "expandmnu1", "expandmnu2", "expandmnu3", "pathmnu4", "pathmnu3",
                            "pathmnu1", "expmnu0", "expmnu1"})
        sw(k, false);
    }
  }
  return r;
}

}  // namespace zuv
