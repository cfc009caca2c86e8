/*
 * Gives the controls of a window a flat look through marks on the widgets and one shared style
 * that reads them. Flattener takes a profile and lets Walk go through the child widgets;
 * ControlTypeOf names each control, and the profile decides whether it gets a border mark or, for
 * a list, a FlatListHeader. UseFlatStyle then installs FlatStyle, whose drawing methods test the
 * marks and hand everything else to the base style. Marks have to be set before UseFlatStyle,
 * since frames ask for their width again there. The headers are kept in a FlatMembers child of the
 * window.
 */
#include "flatlook.h"

#include "flatdividers.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

#include <memory>
#include <vector>

namespace zuv {

namespace {

// Marks the walk and the style read. The style only changes widgets that
// carry one of them, so it can be handed to any control without surprises.
const char* const kTypeProperty = "zuvControlType";
// HasBorder only asks whether a value is present, so an empty type name would count as a border
// too.
const char* const kBorderProperty = "zuvFlatBorder";      // the type name
const char* const kHeaderProperty = "zuvFlatHeader";      // bool
const char* const kClientEdgeProperty = "zuvClientEdge";  // bool, true when missing
const char* const kStaticEdgeProperty = "zuvStaticEdge";  // bool
const char* const kFlatScrollProperty = "zuvFlatScrollBar";
// Set by Flattener on the window it is given; a walk that starts further out stops at a widget
// with this mark.
const char* const kOwnMemberProperty = "zuvFlattenerRoot";
const char* const kFlatButtonProperty = "zuvFlatButton";
const char* const kFlatButtonLeftProperty = "zuvFlatButtonLeft";

bool HasBorder(const QWidget* w) { return w && w->property(kBorderProperty).isValid(); }
bool HasFlatHeader(const QWidget* w) { return w && w->property(kHeaderProperty).toBool(); }
// A widget never marked, and a null one, count as having the sunken edge. ThinEdged therefore
// needs an explicit false.
bool HasClientEdge(const QWidget* w) {
  const QVariant v = w ? w->property(kClientEdgeProperty) : QVariant();
  return !v.isValid() || v.toBool();
}
bool HasStaticEdge(const QWidget* w) { return w && w->property(kStaticEdgeProperty).toBool(); }
bool HasFlatScroll(const QWidget* w) { return w && w->property(kFlatScrollProperty).toBool(); }
bool IsFlatButton(const QWidget* w) { return w && w->property(kFlatButtonProperty).toBool(); }
// A list whose sunken edge gave way to the thin static one.
bool ThinEdged(const QWidget* w) { return w && HasStaticEdge(w) && !HasClientEdge(w); }

QColor PenColor(const QPalette& pal, FlatPen pen) {
  switch (pen) {
    case FlatPen::Face:
      return pal.color(QPalette::Button);
    case FlatPen::Shadow:
      return pal.color(QPalette::Dark);
    case FlatPen::Highlight:
      return pal.color(QPalette::Light);
  }
  return {};
}

// Strokes are painted in the order given, so a later one wins where two share a pixel.
void DrawStrokes(QPainter* p, const QPalette& pal, const QList<FlatStroke>& strokes) {
  for (const FlatStroke& s : strokes) {
    const QColor c = PenColor(pal, s.pen);
    // Runs are whole pixels, first and last included.
    for (const PixelRun& r : StrokePixelRuns(s)) p->fillRect(QRect(r.from, r.to).normalized(), c);
  }
}

// The frame lies inside the rectangle: right() and bottom() of a QRect are its last column and
// row, not the edge after them.
void PlainFrame(QPainter* p, const QRect& r, const QColor& c) {
  if (r.width() <= 0 || r.height() <= 0) return;
  p->fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
  p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
  p->fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
  p->fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

// One pixel: shadow above and left, highlight below and right.
void StaticEdge(QPainter* p, const QRect& r, const QPalette& pal) {
  if (r.width() <= 0 || r.height() <= 0) return;
  const QColor shadow = pal.color(QPalette::Dark), light = pal.color(QPalette::Light);
  p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), light);
  p->fillRect(QRect(r.right(), r.top(), 1, r.height()), light);
  // Shadow is painted after the light, so the top right and bottom left corners, which belong to
  // both, come out dark.
  p->fillRect(QRect(r.left(), r.top(), r.width(), 1), shadow);
  p->fillRect(QRect(r.left(), r.top(), 1, r.height()), shadow);
}

// The focus shows in the border of the control that has it.
QColor BorderColor(const QStyleOption* opt) {
  // Disabled is tested first and wins over the focus colour.
  if (!(opt->state & QStyle::State_Enabled)) return opt->palette.color(QPalette::Mid);
  if (opt->state & QStyle::State_HasFocus) return opt->palette.color(QPalette::Highlight);
  return opt->palette.color(QPalette::Dark);
}

// Draws marked widgets flat and leaves unmarked ones to the base style. Where an option does not
// have the expected type, its cast gives null and the base style draws instead.
class FlatStyle : public QProxyStyle {
 public:
  // The proxy takes ownership of its base style, so it gets a fresh one of the same name and not
  // the application's own. The base is chosen once, when the style is made.
  FlatStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
    setObjectName(QStringLiteral("zuvFlatStyle"));
  }

  QSize sizeFromContents(ContentsType ct, const QStyleOption* opt, const QSize& contents,
                         const QWidget* w) const override {
    QSize s = QProxyStyle::sizeFromContents(ct, opt, contents, w);
    // Room around the caption inside the thin frame.
    if (ct == CT_PushButton && IsFlatButton(w)) s += QSize(16, 4);
    return s;
  }

  int pixelMetric(PixelMetric m, const QStyleOption* opt, const QWidget* w) const override {
    // Bordered controls and thin-edged lists reserve one pixel, the width of the line drawn for
    // them. Standalone scroll bars are left out, as their line is drawn over the bar itself.
    if (m == PM_DefaultFrameWidth && ((HasBorder(w) && ControlTypeOf(w) != QLatin1String("VScrollBar")) ||
                                      ThinEdged(w)))
      return 1;
    return QProxyStyle::pixelMetric(m, opt, w);
  }

  void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
    // The flat button's frame shows the focus already.
    if (IsFlatButton(w) && pe == PE_FrameFocusRect) return;
    if (HasBorder(w)) {
      if (pe == PE_PanelLineEdit) {
        const auto* f = qstyleoption_cast<const QStyleOptionFrame*>(opt);
        // A line edit with its frame switched off reports a line width of 0 and goes on to the
        // base style.
        if (f && f->lineWidth > 0) {
          p->fillRect(opt->rect, opt->palette.brush(QPalette::Base));
          PlainFrame(p, opt->rect, BorderColor(opt));
          return;
        }
      } else if (pe == PE_FrameLineEdit || pe == PE_Frame) {
        PlainFrame(p, opt->rect, BorderColor(opt));
        return;
      }
    } else if (ThinEdged(w) && pe == PE_Frame) {
      StaticEdge(p, opt->rect, opt->palette);
      return;
    }
    QProxyStyle::drawPrimitive(pe, opt, p, w);
  }

  void drawControl(ControlElement ce, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
    // Only the button's background and frame are replaced here. Its label still comes from the
    // base style unless the caption is to stand at the left.
    if (ce == CE_PushButtonBevel && IsFlatButton(w)) {
      drawFlatButton(opt, p);
      return;
    }
    if (ce == CE_PushButtonLabel && IsFlatButton(w) && w->property(kFlatButtonLeftProperty).toBool()) {
      if (const auto* b = qstyleoption_cast<const QStyleOptionButton*>(opt)) {
        drawLeftCaption(b, p, w);
        return;
      }
    }
    if (ce == CE_ShapedFrame && (HasBorder(w) || ThinEdged(w))) {
      const auto* f = qstyleoption_cast<const QStyleOptionFrame*>(opt);
      // Frames that are mere separator lines, or that are switched off, must not turn into boxes.
      // They fall through to the base style.
      if (f && f->frameShape != QFrame::NoFrame && f->frameShape != QFrame::HLine &&
          f->frameShape != QFrame::VLine) {
        if (ThinEdged(w))
          StaticEdge(p, opt->rect, opt->palette);
        else
          PlainFrame(p, opt->rect, opt->palette.color(QPalette::Dark));
        return;
      }
    }
    // Only the section and the empty area are replaced; the captions and sort arrows of the header
    // stay with the base style.
    if (HasFlatHeader(w)) {
      if (ce == CE_HeaderSection) {
        drawSection(opt, p);
        return;
      }
      if (ce == CE_HeaderEmptyArea) {
        drawFiller(opt, p);
        return;
      }
    }
    QProxyStyle::drawControl(ce, opt, p, w);
  }

  void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                          const QWidget* w) const override {
    if (HasBorder(w) && cc == CC_ComboBox) {
      if (const auto* o = qstyleoption_cast<const QStyleOptionComboBox*>(opt)) {
        drawCombo(o, p, w);
        return;
      }
    }
    if (HasBorder(w) && cc == CC_SpinBox) {
      if (const auto* o = qstyleoption_cast<const QStyleOptionSpinBox*>(opt)) {
        drawSpin(o, p, w);
        return;
      }
    }
    // A bar comes here either as a control of its own with a border mark or as the bar of a list
    // marked by LVFlatScrollBars.
    if ((HasBorder(w) || HasFlatScroll(w)) && cc == CC_ScrollBar) {
      if (const auto* o = qstyleoption_cast<const QStyleOptionSlider*>(opt)) {
        drawScrollBar(o, p, w);
        return;
      }
    }
    QProxyStyle::drawComplexControl(cc, opt, p, w);
  }

 private:
  // A column drawn as a plain face with the top and left line of its raised
  // (or pressed) edge, then the flat dividers over it.
  void drawSection(const QStyleOption* opt, QPainter* p) const {
    const QRect r = opt->rect;
    const bool pressed = opt->state & State_Sunken;
    const QPalette& pal = opt->palette;
    p->fillRect(r, pal.brush(QPalette::Button));
    // Pressing swaps the colours: the top and left lines turn dark, and FlatHeaderSectionStrokes
    // makes the outer bottom and right lines light.
    const QColor edge = pal.color(pressed ? QPalette::Dark : QPalette::Light);
    p->fillRect(QRect(r.left(), r.top(), qMax(0, r.width() - 1), 1), edge);
    p->fillRect(QRect(r.left(), r.top(), 1, qMax(0, r.height() - 1)), edge);
    // The stroke functions expect exclusive edges. A section at 100 with a width of 50 passes 150,
    // whereas right() would give 149.
    DrawStrokes(p, pal, FlatHeaderSectionStrokes(r.left(), r.left() + r.width(), r.top(), r.top() + r.height(), pressed));
  }

  void drawFiller(const QStyleOption* opt, QPainter* p) const {
    const QRect r = opt->rect;
    const QPalette& pal = opt->palette;
    p->fillRect(r, pal.brush(QPalette::Button));
    p->fillRect(QRect(r.left(), r.top(), r.width(), 1), pal.color(QPalette::Light));
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), pal.color(QPalette::Dark));
    DrawStrokes(p, pal, FlatHeaderFillerStrokes(r.left(), r.left() + r.width(), r.top() + r.height()));
  }

  // Draws an arrow with the base style in a rectangle of the caller's choice. A rectangle that
  // shrank to nothing is skipped.
  void drawArrow(PrimitiveElement arrow, const QStyleOption* opt, const QRect& r, bool enabled, QPainter* p,
                 const QWidget* w) const {
    if (r.width() <= 0 || r.height() <= 0) return;
    QStyleOption a(*opt);
    a.rect = r;
    // The button face already shows the press, so the arrow is drawn as if at rest.
    a.state &= ~(State_Sunken | State_MouseOver);
    if (!enabled) {
      a.state &= ~State_Enabled;
      // Clearing the state alone would leave the palette in its old colour group; both are changed
      // so the arrow looks disabled.
      a.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    QProxyStyle::drawPrimitive(arrow, &a, p, w);
  }

  // Fills the button only when it is pressed, checked or under the mouse; at rest the background
  // shows through. Pressed and checked come before hover, and a disabled button gets neither fill
  // nor focus frame.
  void drawFlatButton(const QStyleOption* opt, QPainter* p) const {
    const QPalette& pal = opt->palette;
    const QRect r = opt->rect.adjusted(1, 1, -1, -1);
    const bool enabled = opt->state & State_Enabled;
    if (enabled && (opt->state & (State_Sunken | State_On)))
      p->fillRect(r, pal.brush(QPalette::Mid));
    else if (enabled && (opt->state & State_MouseOver))
      p->fillRect(r, pal.brush(QPalette::Midlight));
    QColor frame = pal.color(QPalette::Mid);
    if (enabled && (opt->state & State_HasFocus)) frame = pal.color(QPalette::Highlight);
    PlainFrame(p, r, frame);
    // The focused button gets a second line so the focus reads at a glance.
    if (enabled && (opt->state & State_HasFocus)) PlainFrame(p, r.adjusted(1, 1, -1, -1), frame);
  }

  // The caption at the left edge, cut with "..." where the button is too
  // narrow for it.
  void drawLeftCaption(const QStyleOptionButton* b, QPainter* p, const QWidget* w) const {
    QRect r = b->rect.adjusted(6, 0, -6, 0);
    if (!b->icon.isNull()) {
      const QIcon::Mode mode = (b->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled;
      const QPixmap pm = b->icon.pixmap(b->iconSize, w ? w->devicePixelRatio() : 1.0, mode);
      drawItemPixmap(p, QRect(r.left(), r.top(), b->iconSize.width(), r.height()), Qt::AlignCenter, pm);
      // On a button 120 wide with an icon of 32 the caption starts at 6 + 32 + 4 = 42 and has 72
      // pixels before the right margin.
      r.setLeft(r.left() + b->iconSize.width() + 4);
    }
    // The flag keeps the & of a shortcut out of the measured width, in step with the call that
    // draws the text.
    const QString text = b->fontMetrics.elidedText(b->text, Qt::ElideRight, r.width(), Qt::TextShowMnemonic);
    drawItemText(p, r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, b->palette,
                 b->state & State_Enabled, text, QPalette::ButtonText);
  }

  void drawButtonFace(const QStyleOption* opt, const QRect& r, bool down, QPainter* p) const {
    if (r.width() <= 0 || r.height() <= 0) return;
    p->fillRect(r, opt->palette.brush(down ? QPalette::Mid : QPalette::Button));
  }

  void drawCombo(const QStyleOptionComboBox* o, QPainter* p, const QWidget* w) const {
    const QRect r = o->rect;
    p->fillRect(r, o->palette.brush(QPalette::Base));
    if (o->subControls & SC_ComboBoxArrow) {
      // The base style places the arrow by its own measures, so the part is cut to the inside of
      // the one-pixel frame.
      const QRect arrow = subControlRect(CC_ComboBox, o, SC_ComboBoxArrow, w).intersected(r.adjusted(1, 1, -1, -1));
      const bool down = (o->activeSubControls & SC_ComboBoxArrow) && (o->state & State_Sunken);
      drawButtonFace(o, arrow, down, p);
      p->fillRect(QRect(arrow.left(), r.top(), 1, r.height()), o->palette.color(QPalette::Mid));
      drawArrow(PE_IndicatorArrowDown, o, arrow.adjusted(3, 3, -3, -3), o->state & State_Enabled, p, w);
    }
    // The frame comes last because the divider beside the arrow runs over the full height and
    // crosses it.
    PlainFrame(p, r, BorderColor(o));
  }

  void drawSpin(const QStyleOptionSpinBox* o, QPainter* p, const QWidget* w) const {
    const QRect r = o->rect;
    p->fillRect(r, o->palette.brush(QPalette::Base));
    if (o->buttonSymbols != QAbstractSpinBox::NoButtons) {
      const QRect inner = r.adjusted(1, 1, -1, -1);
      const QRect up = subControlRect(CC_SpinBox, o, SC_SpinBoxUp, w).intersected(inner);
      const QRect down = subControlRect(CC_SpinBox, o, SC_SpinBoxDown, w).intersected(inner);
      const bool sunken = o->state & State_Sunken;
      drawButtonFace(o, up, sunken && (o->activeSubControls & SC_SpinBoxUp), p);
      drawButtonFace(o, down, sunken && (o->activeSubControls & SC_SpinBoxDown), p);
      const QColor line = o->palette.color(QPalette::Mid);
      // Takes the leftmost of the two buttons for the divider. A button without a valid rectangle
      // counts as lying at the right edge, so it cannot pull the line inwards.
      const int left = qMin(up.isValid() ? up.left() : r.right(), down.isValid() ? down.left() : r.right());
      p->fillRect(QRect(left, r.top(), 1, r.height()), line);
      if (up.isValid() && down.isValid()) p->fillRect(QRect(left, down.top(), up.width() + 1, 1), line);
      const bool enabled = o->state & State_Enabled;
      // Each arrow greys out by itself: at the maximum the control no longer offers StepUpEnabled,
      // while the lower arrow stays active.
      drawArrow(PE_IndicatorArrowUp, o, up.adjusted(2, 1, -2, -1),
                enabled && (o->stepEnabled & QAbstractSpinBox::StepUpEnabled), p, w);
      drawArrow(PE_IndicatorArrowDown, o, down.adjusted(2, 1, -2, -1),
                enabled && (o->stepEnabled & QAbstractSpinBox::StepDownEnabled), p, w);
    }
    PlainFrame(p, r, BorderColor(o));
  }

  void drawScrollBar(const QStyleOptionSlider* o, QPainter* p, const QWidget* w) const {
    const QPalette& pal = o->palette;
    const bool horizontal = o->orientation == Qt::Horizontal;
    p->fillRect(o->rect, pal.color(QPalette::Window).darker(106));
    const bool sunken = o->state & State_Sunken;
    // With equal minimum and maximum there is nothing to scroll. The arrows are then drawn
    // disabled and the slider is left out.
    const bool enabled = (o->state & State_Enabled) && o->maximum > o->minimum;
    auto part = [&](SubControl sc, PrimitiveElement arrow) {
      const QRect r = subControlRect(CC_ScrollBar, o, sc, w);
      // A base style may have no line buttons on its scroll bars; the part is then empty and is
      // skipped.
      if (r.width() <= 0 || r.height() <= 0) return;
      drawButtonFace(o, r, sunken && (o->activeSubControls & sc), p);
      PlainFrame(p, r, pal.color(QPalette::Mid));
      drawArrow(arrow, o, r.adjusted(3, 3, -3, -3), enabled, p, w);
    };
    part(SC_ScrollBarSubLine, horizontal ? PE_IndicatorArrowLeft : PE_IndicatorArrowUp);
    part(SC_ScrollBarAddLine, horizontal ? PE_IndicatorArrowRight : PE_IndicatorArrowDown);
    if (enabled) {
      const QRect slider = subControlRect(CC_ScrollBar, o, SC_ScrollBarSlider, w);
      if (slider.width() > 0 && slider.height() > 0) {
        drawButtonFace(o, slider, sunken && (o->activeSubControls & SC_ScrollBarSlider), p);
        PlainFrame(p, slider, pal.color(QPalette::Dark));
      }
    }
    // Only a bar that is a control of its own gets an outer line. The bars of a list sit inside
    // the list's frame.
    if (HasBorder(w)) PlainFrame(p, o->rect, pal.color(QPalette::Mid));
  }
};

// One program-wide style, made on first use and kept until the application
// goes.
QStyle* FlatStyleInstance() {
  static QPointer<FlatStyle> style;
  if (!style) {
    style = new FlatStyle;
    // Setting a style on a widget does not pass ownership, so the application becomes the parent.
    // The guarded pointer turns null when the style is deleted.
    style->setParent(qApp);
  }
  return style;
}

void UseFlatStyle(QWidget* w) {
  // Setting the same style again would make the widget polish itself anew for nothing. The update
  // below is still needed, since the marks may have changed under the same style.
  if (w->style() != FlatStyleInstance()) w->setStyle(FlatStyleInstance());
  // The frame width may have changed with the marks: let the frame ask again.
  if (auto* f = qobject_cast<QFrame*>(w)) f->setFrameStyle(f->frameStyle());
  w->update();
}

// The frames of a list: the list itself, or the views a composite list
// (the program's entry list) is made of.
QList<QWidget*> ListFrames(QWidget* list) {
  if (!list) return {};
  // A plain list is its own single frame. For a composite one the direct child views are taken,
  // leaving out headers, which are item views as well.
  if (qobject_cast<QAbstractScrollArea*>(list)) return {list};
  QList<QWidget*> out;
  for (QAbstractItemView* v : list->findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly))
    if (!qobject_cast<QHeaderView*>(v)) out.append(v);
  return out;
}

// Finds the column header of a table, a tree or a composite list, or the widget itself if it is a
// header. The last search goes through all descendants and skips vertical headers, so a table's
// row numbers are not taken for it.
QHeaderView* FindHeader(QWidget* list) {
  if (!list) return nullptr;
  if (auto* h = qobject_cast<QHeaderView*>(list)) return h;
  if (auto* t = qobject_cast<QTableView*>(list)) return t->horizontalHeader();
  if (auto* t = qobject_cast<QTreeView*>(list)) return t->header();
  for (QHeaderView* h : list->findChildren<QHeaderView*>())
    if (h->orientation() == Qt::Horizontal) return h;
  return nullptr;
}

// What a window keeps of its walk: the flat headers live as long as it.
class FlatMembers : public QObject {
 public:
  // The class has no meta-object of its own, so the object name is what lets Flattener find it
  // again among the window's children.
  explicit FlatMembers(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("zuvFlatMembers")); }
  std::vector<std::unique_ptr<FlatListHeader>> headers;
};

void FlattenBorder(QWidget* w, const QString& type) {
  w->setProperty(kBorderProperty, type);
  UseFlatStyle(w);
}

// Goes through the children of one widget and adds each control it flattens to count. A widget
// without a type is taken for a container and searched in turn, which is how controls inside
// panels are reached.
void Walk(QWidget* parent, const FlatProfile& profile, FlatMembers* members, int& count) {
  const QObjectList children = parent->children();
  for (QObject* o : children) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow()) continue;
    // Child windows and controls with a member of their own flatten themselves.
    if (qobject_cast<QMdiArea*>(w) || w->property(kOwnMemberProperty).toBool()) continue;
    const QString type = ControlTypeOf(w);
    if (type.isEmpty()) {
      Walk(w, profile, members, count);
      continue;
    }
    // A control's own parts are not controls of the window: no descent.
    if (profile.borderTypes.contains(type)) {
      FlattenBorder(w, type);
      ++count;
    } else if (profile.listViews && type == QLatin1String("ListView")) {
      auto header = std::make_unique<FlatListHeader>();
      FlatError error;
      if (!header->Attach(w, &error)) {
        // The window goes on loading; the list keeps its own look.
        qWarning("%s: error %d: %s", qPrintable(error.source), error.number, qPrintable(error.description));
        // The new header object is dropped here and the list is neither thinned nor counted.
        continue;
      }
      // The thin edge is applied only after the header was found, so a list is not left half
      // changed.
      FlatListHeader::ThinBorder(w, true);
      FlatListHeader::LVFlatScrollBars(w, false);
      members->headers.push_back(std::move(header));
      ++count;
    }
  }
}

QStringList Types(std::initializer_list<const char*> names) {
  QStringList out;
  for (const char* n : names) out << QString::fromLatin1(n);
  return out;
}

}  // namespace

// Maps each kind of window to the control types it flattens, whether its lists are included and
// whether the caller's setting is needed. The profiles are static, so the returned reference stays
// valid. TreeView appears only in the set for the import and adding windows.
const FlatProfile& FlatProfileOf(FlatWindow window) {
  static const QStringList seven =
      Types({"DriveListBox", "UpDown", "TextBox", "ImageCombo", "ListBox", "VScrollBar", "ComboBox"});
  static const QStringList withDrives = Types({"DriveListBox", "UpDown", "TextBox", "ListBox", "ComboBox"});
  static const QStringList withImages = Types({"ImageCombo", "UpDown", "TextBox", "ListBox", "ComboBox"});
  static const QStringList withTrees = Types({"DriveListBox", "TreeView", "UpDown", "TextBox", "ListBox", "ComboBox"});
  static const FlatProfile always{seven, false, false};
  static const FlatProfile alwaysLists{seven, true, false};
  static const FlatProfile settings{withDrives, true, true};
  static const FlatProfile imagesLists{withImages, true, true};
  static const FlatProfile images{withImages, false, true};
  static const FlatProfile drives{withDrives, false, true};
  static const FlatProfile trees{withTrees, false, true};
  static const FlatProfile listsOnly{QStringList(), true, false};
  switch (window) {
    case FlatWindow::Main:
    case FlatWindow::ValuePicker:
    case FlatWindow::MissingMedium:
    case FlatWindow::RenamerOptions:
    case FlatWindow::RenamerCounter:
      return always;
    case FlatWindow::Document:
    case FlatWindow::FolderFinder:
    case FlatWindow::AudioCd:
      return alwaysLists;
    case FlatWindow::Settings:
      return settings;
    case FlatWindow::Search:
    case FlatWindow::NameSelection:
      return imagesLists;
    case FlatWindow::FolderProperties:
      return images;
    case FlatWindow::FileDialogHost:
    case FlatWindow::Export:
      return drives;
    case FlatWindow::Import:
    case FlatWindow::AddingWizard:
      return trees;
    case FlatWindow::FileAddingList:
    case FlatWindow::StartWindow:
    case FlatWindow::NewsBar:
      return listsOnly;
  }
  // Reached only by a value that is none of the listed enumerators.
  return always;
}

int Flattener(QWidget* window, FlatWindow which, bool flattenControls) {
  const FlatProfile& profile = FlatProfileOf(which);
  // Returns before the window is marked as having its own member, so a walk from an outer widget
  // would still enter it.
  if (profile.onlyWithFlattenControls && !flattenControls) return 0;
  return Flattener(window, profile);
}

// Flattens the window's controls by the profile and returns how many were handled in this walk. It
// can run again, for instance after controls were added: the FlatMembers object is reused and
// controls that are flat already count again.
int Flattener(QWidget* window, const FlatProfile& profile) {
  if (!window) return 0;
  // The mark stops walks from outside but not this one, which starts at the window's children.
  window->setProperty(kOwnMemberProperty, true);
  auto* members = window->findChild<FlatMembers*>(QStringLiteral("zuvFlatMembers"), Qt::FindDirectChildrenOnly);
  if (!members) members = new FlatMembers(window);
  int count = 0;
  Walk(window, profile, members, count);
  return count;
}

// Gives the type name the profiles are written in, or an empty string for containers and for parts
// of other controls. Walk descends into a widget exactly when the result is empty, so a new type
// here also ends the search below that widget.
QString ControlTypeOf(const QWidget* w) {
  if (!w) return QString();
  const QVariant named = w->property(kTypeProperty);
  // A name given by SetControlType goes before the class of the widget. An empty one makes Walk
  // treat the control as a container.
  if (named.isValid()) return named.toString();
  // The program's entry list shows its entries in a table or an icon view:
  // one list view.
  if (w->inherits("zuv::EntryListView")) return QStringLiteral("ListView");
  if (qobject_cast<const QComboBox*>(w)) return QStringLiteral("ComboBox");
  if (qobject_cast<const QAbstractSpinBox*>(w)) return QStringLiteral("UpDown");
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
    return QStringLiteral("TextBox");
  if (const auto* s = qobject_cast<const QScrollBar*>(w)) {
    // The scroll bars of a scrolling control belong to it.
    if (s->parentWidget() && s->parentWidget()->objectName().startsWith(QLatin1String("qt_scrollarea")))
      return QString();
    return s->orientation() == Qt::Vertical ? QStringLiteral("VScrollBar") : QStringLiteral("HScrollBar");
  }
  if (qobject_cast<const QHeaderView*>(w)) return QString();
  if (qobject_cast<const QTableView*>(w)) return QStringLiteral("ListView");
  // The header decides: a tree view that shows one counts as a list with columns, one that hides
  // it as a tree.
  if (const auto* t = qobject_cast<const QTreeView*>(w))
    return t->isHeaderHidden() ? QStringLiteral("TreeView") : QStringLiteral("ListView");
  if (qobject_cast<const QListView*>(w)) return QStringLiteral("ListBox");
  return QString();
}

// Has to be called before Flattener, because the walk reads the type once and does not come back
// to it.
void SetControlType(QWidget* control, const QString& type) {
  if (control) control->setProperty(kTypeProperty, type);
}

void MakeFlatButton(QPushButton* button, Qt::Alignment caption) {
  if (!button) return;
  button->setFlat(true);
  button->setProperty(kFlatButtonProperty, true);
  // Without the left flag the label is drawn by the base style as usual.
  button->setProperty(kFlatButtonLeftProperty, bool(caption & Qt::AlignLeft));
  // Makes Qt repaint the button when the mouse enters or leaves, which the hover fill depends on.
  button->setAttribute(Qt::WA_Hover);
  UseFlatStyle(button);
}

bool HasFlatButtonLook(const QWidget* button) { return IsFlatButton(button); }

// True for a control with a border mark or a list whose header is flat. A list with only its edge
// thinned does not count.
bool IsFlattened(const QWidget* control) {
  if (!control) return false;
  if (HasBorder(control)) return true;
  QWidget* list = const_cast<QWidget*>(control);
  return HasFlatHeader(FindHeader(list));
}

FlatError NoHeaderError() {
  FlatError e;
  e.number = 26020;
  // For a program file named zuv.exe the source reads "zuv.cFlatHeader".
  e.source = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".cFlatHeader");
  e.description = QStringLiteral("Invalid Window Passed to cFlatHeader - no header control detected.");
  return e;
}

FlatListHeader::~FlatListHeader() { Detach(); }

// Flattens the header of the list and remembers it for Detach. A header held before is let go
// first, so after a failure the object holds none. The error is filled in only when the caller
// passed a place for it.
bool FlatListHeader::Attach(QWidget* list, FlatError* error) {
  Detach();
  QHeaderView* h = FindHeader(list);
  if (!h) {
    if (error) *error = NoHeaderError();
    return false;
  }
  h->setProperty(kHeaderProperty, true);
  UseFlatStyle(h);
  header_ = h;
  return true;
}

void FlatListHeader::Detach() {
  if (!header_) return;
  QWidget* h = header_;
  header_ = nullptr;
  // Setting an invalid value removes a dynamic property altogether.
  h->setProperty(kHeaderProperty, QVariant());
  // Only the flat style is taken off, which brings back the inherited one; a different style set
  // in the meantime stays.
  if (h->style() == FlatStyleInstance()) h->setStyle(nullptr);
  h->update();
}

void FlatListHeader::ThinBorder(QWidget* list, bool bState) {
  for (QWidget* f : ListFrames(list)) {
    if (bState) {
      f->setProperty(kClientEdgeProperty, false);
      f->setProperty(kStaticEdgeProperty, true);
    } else {
      // The static mark may stay: ThinEdged also needs the client edge to be off, so the base
      // style draws the frame again.
      f->setProperty(kClientEdgeProperty, true);
    }
    UseFlatStyle(f);
  }
}

// Marks both scroll bars of each frame. Switching off does not remove the style: with the mark
// false FlatStyle passes an unbordered bar on to the base style, so a repaint is enough.
void FlatListHeader::LVFlatScrollBars(QWidget* list, bool bValue) {
  for (QWidget* f : ListFrames(list)) {
    auto* area = qobject_cast<QAbstractScrollArea*>(f);
    if (!area) continue;
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
      if (!bar) continue;
      bar->setProperty(kFlatScrollProperty, bValue);
      if (bValue) UseFlatStyle(bar);
      else bar->update();
    }
  }
}

bool FlatListHeader::hasClientEdge(const QWidget* list) {
  const QList<QWidget*> frames = ListFrames(const_cast<QWidget*>(list));
  // ThinBorder treats all frames of a list alike, so the first speaks for the rest. With no frames
  // the answer is the state of an unmarked list: sunken edge yes, static edge no.
  return frames.isEmpty() ? true : HasClientEdge(frames.first());
}

bool FlatListHeader::hasStaticEdge(const QWidget* list) {
  const QList<QWidget*> frames = ListFrames(const_cast<QWidget*>(list));
  return !frames.isEmpty() && HasStaticEdge(frames.first());
}

}  // namespace zuv
