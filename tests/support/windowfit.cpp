/*
 * Measures shown windows and returns what does not fit as lines of text, so that an empty list
 * means a pass. UseOffscreenScreen has to run before the QApplication reads its platform;
 * ShowWithinScreen then settles a window's size and place, and the checks read the geometry that
 * results. SqueezedChildren walks the widget tree through Collect and holds each widget it visits
 * against LeastSize. The button and check box checks search the window's children by type instead.
 */
#include "windowfit.h"

#include "flatlook.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace zuvtest {

void UseOffscreenScreen(int width, int height) {
  // An unset platform counts as offscreen here and gets the screen file too.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && !platform.startsWith("offscreen")) return;
  // The offscreen platform reads its screens from a file of its own.
  const QString path = QDir::temp().filePath(QStringLiteral("zuv-offscreen-%1x%2-%3.json")
                                                 .arg(width)
                                                 .arg(height)
                                                 .arg(QCoreApplication::applicationPid()));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  f.write(QStringLiteral("{\"screens\": [{\"name\": \"laptop\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                         "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
              .arg(width)
              .arg(height)
              .toUtf8());
  f.close();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}

void ShowWithinScreen(QWidget* window) {
  // The screen's free area less what a window manager's frame takes (a title
  // bar and thin borders), as the window's own part of it.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry().adjusted(0, 0, -8, -34);
  // The window is shown and its events are run first, so that the size read below is the one its
  // layout settled on.
  window->show();
  if (QLayout* l = window->layout()) l->activate();
  QApplication::processEvents();
  // A window manager grants no more than the screen, whatever the window asks.
  const QSize size = window->size().boundedTo(area.size());
  if (size != window->size()) window->resize(size);
  QRect frame = window->geometry();
  // The left edge may go no further right than where the window still fits: in an area 1358 wide
  // from 0, a window 400 wide at 1200 moves to 958. A window whose minimum size exceeds the area
  // would make that limit smaller than the area's left edge, which std::clamp does not allow;
  // std::max prevents this and the window starts at the edge.
  frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width() + 1)));
  frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1)));
  window->move(frame.topLeft());
  if (QLayout* l = window->layout()) l->activate();
  QApplication::processEvents();
}

namespace {

// What a push button's caption (and icon) needs: the style's hints also hold
// a floor of its own for text buttons (80 pixels in Fusion), a look, not a
// need: "Next >" or "..." is whole in less.
QSize CaptionSize(const QPushButton* b) {
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  opt.features = b->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
  // With the mnemonic flag the ampersand of a shortcut takes no width, as it is not drawn.
  QSize content = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
  if (!b->icon().isNull()) content = QSize(content.width() + b->iconSize().width() + 4,
                                           std::max(content.height(), b->iconSize().height()));
  const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b);
  const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
  // Text 40 wide with a margin of 6 and a frame of 1 needs 48. LeastSize uses the width alone.
  return QSize(content.width() + margin + 2 * frame, content.height() + 2 * frame);
}

}  // namespace

QSize LeastSize(const QWidget* control) {
  const QSizePolicy policy = control->sizePolicy();
  QSize hint = control->sizeHint();
  QSize minHint = control->minimumSizeHint();
  if (const auto* b = qobject_cast<const QPushButton*>(control); b && !b->text().isEmpty()) {
    // The caption can lower the two hints but not raise them, and heights stay the style's.
    const QSize caption = CaptionSize(b);
    hint.setWidth(std::min(hint.width(), caption.width()));
    minHint.setWidth(std::min(minHint.width(), caption.width()));
  }
  auto least = [](QSizePolicy::Policy p, int hintValue, int minHintValue) {
    // Ignored contains the shrink flag as well, so it has to be tested first. With a hint of 22
    // and a minimum hint of 18, a Fixed policy needs 22 and a Preferred one 18.
    if (p == QSizePolicy::Ignored) return 0;
    return (p & QSizePolicy::ShrinkFlag) ? minHintValue : std::max(hintValue, minHintValue);
  };
  QSize s(least(policy.horizontalPolicy(), hint.width(), minHint.width()),
          least(policy.verticalPolicy(), hint.height(), minHint.height()));
  s = s.boundedTo(control->maximumSize());
  // A minimum that was set outranks hints, policy and the maximum applied above, so this step
  // comes last: a control fixed at 30 needs 30 even when its hint says 80.
  if (control->minimumWidth() > 0) s.setWidth(control->minimumWidth());
  if (control->minimumHeight() > 0) s.setHeight(control->minimumHeight());
  // A plain widget without a layout has hints of -1; as 0 they demand nothing.
  return s.expandedTo(QSize(0, 0));
}

namespace {

// Parts a Qt control lays out itself (an item view's viewport and headers, a
// scroll area's bars, a combo's line edit): they follow their owner.
bool QtOwnPart(const QWidget* w) {
  if (w->objectName().startsWith(QLatin1String("qt_"))) return true;
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QComboBox*>(p) ||
        qobject_cast<const QAbstractSpinBox*>(p))
      return true;
    // The window itself is still tested before the walk stops, so a list shown as a window owns
    // its parts too.
    if (p->isWindow()) break;
  }
  return false;
}

void Collect(const QWidget* w, const QWidget* window, const std::function<bool(const QWidget*)>& skip,
             QStringList& out) {
  // Returning here leaves out the children as well.
  if (skip && skip(w)) return;
  const QSize least = LeastSize(w);
  if (w->width() < least.width() || w->height() < least.height())
    out << QStringLiteral("%1 (%2): %3x%4, needs %5x%6")
               .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
               .arg(w->width())
               .arg(w->height())
               .arg(least.width())
               .arg(least.height());
  for (const QObject* o : w->children()) {
    const auto* c = qobject_cast<const QWidget*>(o);
    // Visibility is asked relative to the window, so a page hidden inside it is left out. Passing
    // over a Qt part also passes over what lies below it, such as the contents under a scroll
    // area's viewport.
    if (!c || c->isWindow() || !c->isVisibleTo(window) || QtOwnPart(c)) continue;
    Collect(c, window, skip, out);
  }
}

}  // namespace

QStringList SqueezedChildren(const QWidget* window, const std::function<bool(const QWidget*)>& skip) {
  QStringList out;
  Collect(window, window, skip, out);
  return out;
}

bool InsideScreen(const QWidget* window) {
  return QGuiApplication::primaryScreen()->availableGeometry().contains(window->frameGeometry());
}

QStringList ButtonsThatLookLikeLabels(const QWidget* window) {
  QStringList out;
  QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
  // findChildren does not return the window itself, so a window that is a button is added by hand.
  if (auto* self = qobject_cast<QPushButton*>(const_cast<QWidget*>(window))) buttons.prepend(self);
  for (const QPushButton* b : buttons)
    if (b->isFlat() && !zuv::HasFlatButtonLook(b)) out << QStringLiteral("%1 (%2)").arg(b->objectName(), b->text());
  return out;
}

namespace {

// The first cell of the list that shows a check box (invalid: none).
QModelIndex FirstCheckable(const QAbstractItemView* v) {
  const QAbstractItemModel* m = v->model();
  const int rows = std::min(m->rowCount(v->rootIndex()), 50);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < m->columnCount(v->rootIndex()); ++c) {
      const QModelIndex i = m->index(r, c, v->rootIndex());
      // An unchecked box still gives a valid value; an invalid one means that the cell has no box.
      if (m->data(i, Qt::CheckStateRole).isValid()) return i;
    }
  return QModelIndex();
}

}  // namespace

QStringList CutCheckBoxes(const QWidget* window, const std::function<bool(const QWidget*)>& skip) {
  QStringList out;
  for (const QAbstractItemView* v : window->findChildren<QAbstractItemView*>()) {
    if (!v->isVisible() || !v->model()) continue;
    bool skipped = false;
    // Asks skip about the list and then its parents, up to and including the window.
    for (const QWidget* w = v; skip && w && !skipped; w = w == window ? nullptr : w->parentWidget()) skipped = skip(w);
    if (skipped) continue;
    // A list's rows share one height: its first check box tells.
    const QModelIndex i = FirstCheckable(v);
    if (!i.isValid()) continue;
    const int needs = v->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, v) + 2;
    const int height = v->visualRect(i).height();
    // A first checkable row without a visible rectangle has height 0 and is not reported.
    if (height > 0 && height < needs)
      out << QStringLiteral("%1 (%2): row %3 is %4 high, its check box needs %5")
                 .arg(v->objectName(), QString::fromLatin1(v->metaObject()->className()))
                 .arg(i.row())
                 .arg(height)
                 .arg(needs);
  }
  return out;
}

std::string Lines(const QStringList& findings) { return findings.join(u'\n').toStdString(); }

}  // namespace zuvtest
