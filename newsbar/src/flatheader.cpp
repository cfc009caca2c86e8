/*
 * Gives a list a flat header, a thin border and flat scroll bars, or puts the sunken frame and the
 * normal scroll bars back. Nothing is remembered between calls, so each setting can be switched at
 * any time.
 */
#include "flatheader.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QScrollBar>

namespace ZUVNewsClient {

bool cFlatHeader::Attach(QAbstractItemView* list) {
  if (!list) return false;
  // Null when the view has no header among its descendants; the caller then gets false and the
  // view stays untouched.
  QHeaderView* header = list->findChild<QHeaderView*>();
  if (!header) return false;
  header->setStyleSheet(QStringLiteral(
      "QHeaderView::section { background: palette(button); border: none;"
      " border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid); padding: 0 4px; }"));
  return true;
}

void cFlatHeader::ThinBorder(QFrame* list, bool bState) {
  if (!list) return;
  if (bState) {
    list->setFrameStyle(QFrame::Box | QFrame::Plain);
    list->setLineWidth(1);
  } else {
    list->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  }
}

void cFlatHeader::LVFlatScrollBars(QAbstractScrollArea* list, bool bValue) {
  if (!list) return;
  const QString flat = bValue ? QStringLiteral("QScrollBar { border: none; background: palette(base); }")
                              : QString();
  // Both bars get the same sheet; an empty one drops the flat rule again.
  list->horizontalScrollBar()->setStyleSheet(flat);
  list->verticalScrollBar()->setStyleSheet(flat);
}

}  // namespace ZUVNewsClient
