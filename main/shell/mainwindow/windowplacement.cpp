/*
 * Computes where windows go and applies the result to live widgets. Functions that take sizes and
 * rectangles do the arithmetic, while the widget functions gather current geometry, call them and
 * move the window. Both child-window routes use the viewport size, ChildWindowSize and
 * CascadeGeometries; KeepOnScreen and CentreBox both end in FitOnScreen. Nothing is remembered
 * between calls, so a result depends only on what is shown at that moment.
 */
#include "windowplacement.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>

namespace zuv {

// The area wins over the usable minimum: 1000x600 gives 750x450, while 500x300 gives 480x300, as
// 320 would not fit. An empty area still yields at least 1x1.
QSize ChildWindowSize(const QSize& area, const QSize& usable) {
  const int w = std::max(1, area.width());
  const int h = std::max(1, area.height());
  return {std::min(w, std::max(w * 3 / 4, usable.width())), std::min(h, std::max(h * 3 / 4, usable.height()))};
}

QList<QRect> CascadeGeometries(const QSize& area, int count, int step, const QSize& windowSize) {
  QList<QRect> out;
  if (count <= 0) return out;
  step = std::max(1, step);
  const QSize size(std::min(windowSize.width(), std::max(1, area.width())),
                   std::min(windowSize.height(), std::max(1, area.height())));
  // How many steps fit before the window would stick out.
  const int room = std::min((area.width() - size.width()) / step, (area.height() - size.height()) / step);
  // At least one place, so the modulo below never divides by zero. Area 1000x600, window 750x450,
  // step 30: 8 steps fit across but 5 down, giving 6 places, and the seventh window starts again
  // at the corner.
  const int places = std::max(1, room + 1);
  for (int i = 0; i < count; ++i) {
    const int k = i % places;
    out.append(QRect(QPoint(k * step, k * step), size));
  }
  return out;
}

namespace {

int CascadeStep(const QMdiArea* area) {
  QStyleOptionTitleBar option;
  option.initFrom(area);
  const int title = area->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, area);
  return std::max(16, title);
}

QList<QMdiSubWindow*> ShownChildren(const QMdiArea* area, const QMdiSubWindow* except = nullptr) {
  QList<QMdiSubWindow*> out;
  for (QMdiSubWindow* s : area->subWindowList(QMdiArea::CreationOrder))
    if (s != except && s->isVisible() && !s->isMinimized() && !s->isMaximized()) out.append(s);
  return out;
}

}  // namespace

void PlaceNewChild(QMdiArea* area, QMdiSubWindow* child) {
  if (!area || !child) return;
  const QSize room = area->viewport()->size();
  const QSize size = ChildWindowSize(room);
  // The child itself is left out of the count, since it may already be in the area. With three
  // others shown it takes the fourth place, the last of index + 1.
  const int index = int(ShownChildren(area, child).size());
  const QList<QRect> places = CascadeGeometries(room, index + 1, CascadeStep(area), size);
  child->setGeometry(places.last());
}

void CascadeChildren(QMdiArea* area) {
  if (!area) return;
  const QList<QMdiSubWindow*> children = ShownChildren(area);
  const QSize room = area->viewport()->size();
  const QList<QRect> places = CascadeGeometries(room, int(children.size()), CascadeStep(area), ChildWindowSize(room));
  for (qsizetype i = 0; i < children.size(); ++i) {
    children[i]->setGeometry(places[i]);
    // Raising in creation order stacks the windows as they cascade, so the last one ends in front
    // and is activated below.
    children[i]->raise();
  }
  if (!children.isEmpty()) area->setActiveSubWindow(children.last());
}

QRect FitOnScreen(const QRect& window, const QList<QRect>& screens) {
  if (screens.isEmpty()) return window;
  QRect best = screens.first();
  // Starting below zero lets the first screen win when nothing overlaps; on a tie the earlier
  // screen stays.
  qint64 bestArea = -1;
  for (const QRect& s : screens) {
    const QRect overlap = s.intersected(window);
    const qint64 a = overlap.isValid() ? qint64(overlap.width()) * overlap.height() : 0;
    if (a > bestArea) {
      bestArea = a;
      best = s;
    }
  }
  QRect r = window;
  r.setWidth(std::min(r.width(), best.width()));
  r.setHeight(std::min(r.height(), best.height()));
  // The size already fits, so these moves cannot undo each other. On a screen spanning 0 to 1919,
  // a 400 wide window at 1800 moves to 1520.
  if (r.right() > best.right()) r.moveRight(best.right());
  if (r.bottom() > best.bottom()) r.moveBottom(best.bottom());
  if (r.left() < best.left()) r.moveLeft(best.left());
  if (r.top() < best.top()) r.moveTop(best.top());
  return r;
}

void KeepOnScreen(QWidget* window) {
  if (!window) return;
  QList<QRect> screens;
  for (QScreen* s : QGuiApplication::screens()) screens.append(s->availableGeometry());
  const QRect frame = window->frameGeometry();
  const QRect fitted = FitOnScreen(frame, screens);
  if (fitted == frame) return;
  // The frame's decorations around the client area stay as they are.
  const QMargins decoration(window->geometry().left() - frame.left(), window->geometry().top() - frame.top(),
                            frame.right() - window->geometry().right(), frame.bottom() - window->geometry().bottom());
  // setGeometry takes the client area without the frame, so the decorations come off the fitted
  // frame rectangle first.
  window->setGeometry(fitted.marginsRemoved(decoration));
}

QRect CentredBoxPlace(const QSize& box, const QRect& owner, bool ownerUsable, const QRect& screen) {
  const QRect over = ownerUsable && screen.intersects(owner) ? owner : screen;
  QRect r(QPoint(0, 0), box);
  r.moveCenter(over.center());
  return FitOnScreen(r, {screen});
}

void CentreBox(QWidget* box, QWidget* owner) {
  if (!box) return;
  box->adjustSize();
  QWidget* top = owner ? owner->window() : nullptr;
  QScreen* screen = top ? top->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const bool usable = top && top->isVisible() && !top->isMinimized() && !top->isMaximized();
  const QRect place =
      CentredBoxPlace(box->size(), usable ? top->frameGeometry() : QRect(), usable, screen->availableGeometry());
  // Only the position is used; the box keeps the size adjustSize gave it.
  box->move(place.topLeft());
}

}  // namespace zuv
