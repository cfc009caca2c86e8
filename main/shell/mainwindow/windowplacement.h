#pragma once
#include <QList>
#include <QRect>
#include <QSize>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace zuv {

// Where child windows go in the frame's work area, so that every one of
// them is fully inside it and large enough to work with.

// The size of a new or cascaded child: three quarters of the area, but never
// less than a usable minimum and never more than the area itself.
QSize ChildWindowSize(const QSize& area, const QSize& usable = QSize(480, 320));

// The places of 'count' cascaded windows of the given size: each one 'step'
// pixels right of and below the one before, starting again at the top left
// corner before a window would reach past the area.
QList<QRect> CascadeGeometries(const QSize& area, int count, int step, const QSize& windowSize);

// Puts a newly made child window at the next cascade place (after the
// children already shown) with a usable size.
void PlaceNewChild(QMdiArea* area, QMdiSubWindow* child);
// Window > Cascade: every shown, not minimised child in creation order.
void CascadeChildren(QMdiArea* area);

// A top-level window whose stored place is (partly) off every screen is
// moved and, when needed, shrunk into the screen it overlaps most (or the
// primary one).
QRect FitOnScreen(const QRect& window, const QList<QRect>& screens);
void KeepOnScreen(QWidget* window);

// Where a message or question box of the given size goes: centred over the
// window it belongs to, or over the screen when that window is not shown or
// is maximised (its maximised place may not have reached it yet), always
// inside the screen.
QRect CentredBoxPlace(const QSize& box, const QRect& owner, bool ownerUsable, const QRect& screen);
// Moves a box that is about to be shown to its centred place.
void CentreBox(QWidget* box, QWidget* owner);

}  // namespace zuv
