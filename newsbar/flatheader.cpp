/*
 * Restyles a list's header, frame and scroll bars through style sheets and frame settings. It
 * keeps no state of its own, so the calls are independent and can come in any order.
 */
#include "flatheader.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QScrollBar>

namespace ZUVNewsClient {

bool FlatHeader::Attach(QAbstractItemView* list) {
  if (!list) return false;
  // The search covers nested children too and yields the first header found, or null for a view
  // without one.
  QHeaderView* header = list->findChild<QHeaderView*>();
  if (!header) return false;
  header->setStyleSheet(QStringLiteral(
      "QHeaderView::section { background: palette(button); border: none;"
      " border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid); padding: 0 4px; }"));
  return true;
}

void FlatHeader::ThinBorder(QFrame* list, bool thin) {
  if (!list) return;
  if (thin) {
    list->setFrameStyle(QFrame::Box | QFrame::Plain);
    list->setLineWidth(1);
  } else {
    list->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  }
}

void FlatHeader::FlatScrollBars(QAbstractScrollArea* list, bool flat) {
  if (!list) return;
  // An empty sheet removes the override, which brings the inherited look back.
  const QString style = flat ? QStringLiteral("QScrollBar { border: none; background: palette(base); }") : QString();
  list->horizontalScrollBar()->setStyleSheet(style);
  list->verticalScrollBar()->setStyleSheet(style);
}

}  // namespace ZUVNewsClient
