#pragma once
// Clicks the link of a label that shows one link (its text starts with it),
// as a user does: with the mouse, on the link's first characters.
#include <QLabel>
#include <QTest>

namespace zuvtest {

inline void ClickLink(QLabel* label) {
  const QRect r = label->contentsRect();
  const int indent = label->indent() > 0 ? label->indent() : 0;
  QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(r.left() + label->margin() + indent + 6, r.center().y()));
}

}  // namespace zuvtest
