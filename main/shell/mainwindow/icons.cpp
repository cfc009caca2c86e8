/*
 * Draws the program's icons and its splash picture in code instead of loading image files. A menu
 * number is mapped to a glyph, the glyph is wrapped in an icon engine, and the engine calls Draw
 * when a pixmap of some size and mode is first wanted. Toolbar commands are translated to the same
 * menu numbers, so both share their pictures. Two caches are at work: MenuIcon keeps one icon per
 * number, and each engine keeps the pixmaps it has drawn. The splash picture is painted anew on
 * each call.
 */
#include "icons.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace zuv {

namespace {

// These values are internal names for the drawings; MenuGlyph ties them to menu numbers by name,
// so their order carries no meaning.
enum class Glyph {
  None, Document, Open, Save, Close, Export, Import, Remove, FolderNew, Folder, FolderTree,
  Properties, Find, Move, Expand, Collapse, Check, Grid, Invert, Add, Wizard, AudioCd, Files,
  Edit, SmallIcons, LargeIcons, List, Report, Copy, Execute, Options, Toolbars, Cascade, Tile,
  Split, Info, Recent, Extension
};

// The shared palette. Most outlines use kInk, and filled shapes derive lighter or darker tones
// from these colours where they need them.
const QColor kInk(0x33, 0x3d, 0x4a);
const QColor kPaper(0xfb, 0xfb, 0xf6);
const QColor kFolder(0xe8, 0xb9, 0x3c);
const QColor kBlue(0x2f, 0x6f, 0xc0);
const QColor kGreen(0x2e, 0x9d, 0x4f);
const QColor kRed(0xc8, 0x3a, 0x32);

// All glyphs are drawn on a 32 x 32 grid and scaled.
void Sheet(QPainter& p, QRectF r) {
  QPainterPath path;
  // The top right corner is cut off by 30 percent of the width, and the two lines at the end draw
  // the fold. For the rectangle {7, 3, 18, 26} the fold is 5.4, so the cut runs from (19.6, 3) to
  // (25, 8.4).
  const qreal fold = r.width() * 0.3;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - fold, r.top());
  path.lineTo(r.right(), r.top() + fold);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kPaper);
  p.drawPath(path);
  p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
  p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

// The outline starts 3 units below the top of r, and the body 6 units below it, with a sloping tab
// between. For {3, 7, 24, 20} the tab lies at y 10 up to x 12.6, then slopes to x 15 at y 13,
// where the body's top edge begins.
void FolderShape(QPainter& p, QRectF r, const QColor& c = kFolder) {
  QPainterPath path;
  path.moveTo(r.left(), r.top() + 3);
  path.lineTo(r.left() + r.width() * 0.4, r.top() + 3);
  path.lineTo(r.left() + r.width() * 0.5, r.top() + 6);
  path.lineTo(r.right(), r.top() + 6);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(QPen(c.darker(150), 1.5));
  p.setBrush(c);
  p.drawPath(path);
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& c) {
  p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(from, to);
  const QPointF d = to - from;
  // At least 1, so that equal end points do not divide by zero.
  const qreal len = std::max<qreal>(1, std::hypot(d.x(), d.y()));
  const QPointF u(d.x() / len, d.y() / len);
  // The normal, u turned by a quarter, spreads the two rear corners of the head.
  const QPointF n(-u.y(), u.x());
  QPolygonF head;
  // The tip reaches 2 units past the end point and the base lies 6 units before it, 10 wide. From
  // (2, 22) to (17, 22) the tip is at (19, 22) and the rear corners are at (11, 27) and (11, 17).
  head << to + u * 2 << to - u * 6 + n * 5 << to - u * 6 - n * 5;
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPolygon(head);
}

// r is half the length of each bar, measured from the centre c; the round caps add a little more.
void Plus(QPainter& p, QPointF c, qreal r, const QColor& col) {
  p.setPen(QPen(col, 3.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c - QPointF(r, 0), c + QPointF(r, 0));
  p.drawLine(c - QPointF(0, r), c + QPointF(0, r));
}

void Minus(QPainter& p, QPointF c, qreal r, const QColor& col) {
  p.setPen(QPen(col, 3.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c - QPointF(r, 0), c + QPointF(r, 0));
}

void Lines(QPainter& p, QRectF r, int n) {
  p.setPen(QPen(kInk, 1.5));
  for (int i = 0; i < n; ++i) {
    // Each line sits in the middle of one of n equal bands, which leaves half a band free above
    // and below. Three lines in a box from y 12 with height 12 fall at 14, 18 and 22.
    const qreal y = r.top() + (i + 0.5) * r.height() / n;
    p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
  }
}

void Window(QPainter& p, QRectF r) {
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kPaper);
  p.drawRect(r);
  // The blue title strip is painted over the frame's top and keeps the same pen, so it gets an
  // outline too.
  p.setBrush(kBlue);
  p.drawRect(QRectF(r.left(), r.top(), r.width(), 4));
}

// Expects a painter already scaled to the 32-unit grid. Later shapes cover earlier ones, so the
// order within a case matters, and each case sets the pen and brush it needs, because the helpers
// leave theirs changed.
void Draw(QPainter& p, Glyph g) {
  switch (g) {
    case Glyph::None: break;
    case Glyph::Document: Sheet(p, {7, 3, 18, 26}); Plus(p, {22, 23}, 5, kGreen); break;
    case Glyph::Open: FolderShape(p, {3, 7, 24, 20}); Arrow(p, {20, 22}, {27, 6}, kGreen); break;
    case Glyph::Save:
      p.setPen(QPen(kInk, 1.5));
      p.setBrush(kBlue);
      p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
      p.setBrush(kPaper);
      p.drawRect(QRectF(9, 4, 14, 9));
      p.drawRect(QRectF(8, 18, 16, 10));
      break;
    // Goes on into Remove on purpose: closing is a sheet with the red cross on top.
    case Glyph::Close: Sheet(p, {5, 3, 18, 26}); [[fallthrough]];
    case Glyph::Remove:
      p.setPen(QPen(kRed, 4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(14, 14), QPointF(27, 27));
      p.drawLine(QPointF(27, 14), QPointF(14, 27));
      break;
    case Glyph::Export: Sheet(p, {4, 3, 17, 24}); Arrow(p, {14, 22}, {28, 22}, kBlue); break;
    case Glyph::Import: Sheet(p, {11, 3, 17, 24}); Arrow(p, {2, 22}, {17, 22}, kGreen); break;
    case Glyph::FolderNew: FolderShape(p, {3, 6, 24, 20}); Plus(p, {23, 22}, 5, kGreen); break;
    case Glyph::Folder: FolderShape(p, {4, 6, 24, 20}); break;
    case Glyph::FolderTree:
      FolderShape(p, {2, 2, 16, 12});
      FolderShape(p, {14, 18, 16, 12});
      p.setPen(QPen(kInk, 1.5));
      p.drawLine(QPointF(7, 14), QPointF(7, 24));
      p.drawLine(QPointF(7, 24), QPointF(14, 24));
      break;
    // Goes on into Edit on purpose: the written sheet gets the pencil drawn over it.
    case Glyph::Properties: Sheet(p, {4, 3, 18, 26}); Lines(p, {7, 12, 10, 12}, 3); [[fallthrough]];
    case Glyph::Edit: {
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(kFolder);
      QPolygonF pencil;
      pencil << QPointF(26, 6) << QPointF(30, 10) << QPointF(14, 26) << QPointF(9, 28) << QPointF(11, 22);
      p.drawPolygon(pencil);
      break;
    }
    case Glyph::Find:
      p.setPen(QPen(kInk, 3));
      p.setBrush(QColor(0xd6, 0xe8, 0xff));
      p.drawEllipse(QPointF(13, 13), 8, 8);
      p.setPen(QPen(kInk, 4.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(19, 19), QPointF(28, 28));
      break;
    case Glyph::Move:
      FolderShape(p, {2, 14, 14, 14});
      FolderShape(p, {17, 14, 13, 14}, kGreen.lighter(140));
      Arrow(p, {8, 9}, {24, 9}, kBlue);
      break;
    case Glyph::Expand: FolderShape(p, {3, 8, 22, 18}); Plus(p, {24, 8}, 5, kGreen); break;
    case Glyph::Collapse: FolderShape(p, {3, 8, 22, 18}); Minus(p, {24, 8}, 5, kRed); break;
    case Glyph::Check:
      p.setPen(QPen(kGreen, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF() << QPointF(6, 17) << QPointF(13, 24) << QPointF(26, 8));
      break;
    case Glyph::Grid:
      p.setPen(QPen(kInk, 1.2));
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          // Squares with an odd i + j are dark and the others light, which makes a checkerboard. A
          // step of 9 with squares of 7 leaves gaps of 2.
          p.setBrush((i + j) % 2 ? kBlue : kBlue.lighter(160));
          p.drawRect(QRectF(4 + i * 9, 4 + j * 9, 7, 7));
        }
      break;
    case Glyph::Invert:
      p.setPen(QPen(kInk, 1.5));
      p.setBrush(kBlue);
      p.drawRect(QRectF(4, 4, 12, 24));
      p.setBrush(kPaper);
      p.drawRect(QRectF(16, 4, 12, 24));
      break;
    case Glyph::Add: Sheet(p, {4, 6, 16, 22}); Plus(p, {23, 10}, 6, kGreen); break;
    case Glyph::Wizard: {
      p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(6, 27), QPointF(20, 13));
      QPolygonF star;
      // Ten points, 36 degrees apart, alternate between radius 7 and radius 3, which gives a
      // five-pointed star. The quarter turn subtracted puts the first tip straight up, at (23, 2).
      for (int i = 0; i < 10; ++i) {
        const qreal a = i * M_PI / 5 - M_PI / 2;
        const qreal r = i % 2 ? 3 : 7;
        star << QPointF(23 + r * std::cos(a), 9 + r * std::sin(a));
      }
      p.setPen(QPen(kFolder.darker(150), 1));
      p.setBrush(kFolder);
      p.drawPolygon(star);
      break;
    }
    case Glyph::AudioCd: {
      QRadialGradient g(QPointF(16, 16), 13);
      g.setColorAt(0, QColor(0xe0, 0xe0, 0xe8));
      g.setColorAt(1, QColor(0x9c, 0xb4, 0xd8));
      p.setPen(QPen(kInk, 1.5));
      p.setBrush(g);
      p.drawEllipse(QPointF(16, 16), 13, 13);
      // The white hole has to come after the disc, or the gradient would cover it.
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(16, 16), 3.5, 3.5);
      break;
    }
    // The second sheet overlaps the first and so appears to lie in front.
    case Glyph::Files: Sheet(p, {10, 2, 16, 20}); Sheet(p, {5, 9, 16, 21}); break;
    case Glyph::SmallIcons:
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(kBlue);
      for (int j = 0; j < 3; ++j) {
        p.drawRect(QRectF(4, 5 + j * 8, 5, 5));
        // Level with the middle of its square: the first square spans y 5 to 10 and its line runs
        // at 7.5.
        p.drawLine(QPointF(12, 7.5 + j * 8), QPointF(28, 7.5 + j * 8));
      }
      break;
    case Glyph::LargeIcons:
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(kBlue);
      p.drawRect(QRectF(4, 4, 10, 10));
      p.drawRect(QRectF(18, 4, 10, 10));
      p.drawRect(QRectF(4, 18, 10, 10));
      p.drawRect(QRectF(18, 18, 10, 10));
      break;
    case Glyph::List: Lines(p, {6, 5, 22, 22}, 5); break;
    case Glyph::Report:
      p.setPen(QPen(kInk, 1.5));
      p.setBrush(kPaper);
      p.drawRect(QRectF(4, 4, 24, 24));
      p.setBrush(kBlue.lighter(150));
      p.drawRect(QRectF(4, 4, 24, 6));
      // The box starts at y 10, below the header strip, so the rows fall at 13, 19 and 25.
      Lines(p, {4, 10, 24, 18}, 3);
      p.drawLine(QPointF(13, 4), QPointF(13, 28));
      break;
    case Glyph::Copy: Sheet(p, {11, 2, 16, 20}); Sheet(p, {5, 9, 16, 21}); Plus(p, {13, 20}, 4, kGreen); break;
    case Glyph::Extension: {
      // A puzzle piece: an extension fits into the program.
      QPainterPath piece;
      piece.moveTo(6, 10);
      piece.lineTo(13, 10);
      // The knob on the top edge: a negative sweep runs clockwise, from the left point (13, 7)
      // over the top at y 4 to (19, 7). arcTo joins the path to the arc's start with a straight
      // line, which forms the neck.
      piece.arcTo(QRectF(13, 4, 6, 6), 180, -180);
      piece.lineTo(19, 10);
      piece.lineTo(26, 10);
      piece.lineTo(26, 16);
      // The knob on the right edge: from (26, 16) clockwise out to x 29 and back to (26, 22).
      piece.arcTo(QRectF(23, 16, 6, 6), 90, -180);
      piece.lineTo(26, 22);
      piece.lineTo(26, 28);
      piece.lineTo(6, 28);
      piece.closeSubpath();
      p.setPen(QPen(kInk, 1.5));
      p.setBrush(QColor(0x8e, 0x5b, 0xc9));
      p.drawPath(piece);
      break;
    }
    case Glyph::Execute: {
      p.setPen(QPen(kGreen.darker(140), 1.5));
      p.setBrush(kGreen);
      QPolygonF tri;
      tri << QPointF(9, 5) << QPointF(27, 16) << QPointF(9, 27);
      p.drawPolygon(tri);
      break;
    }
    case Glyph::Options: {
      p.setPen(QPen(kInk, 1.5));
      p.setBrush(QColor(0x9a, 0xa5, 0xb1));
      QPolygonF gear;
      for (int i = 0; i < 16; ++i) {
        const qreal a = i * M_PI / 8;
        // Sixteen points, 22.5 degrees apart, take radius 10 when i is even and 13 when it is odd,
        // which gives eight teeth.
        const qreal r = (i / 1) % 2 ? 13 : 10;
        gear << QPointF(16 + r * std::cos(a), 16 + r * std::sin(a));
      }
      p.drawPolygon(gear);
      p.setBrush(kPaper);
      p.drawEllipse(QPointF(16, 16), 4, 4);
      break;
    }
    case Glyph::Toolbars:
      p.setPen(QPen(kInk, 1.5));
      p.setBrush(QColor(0xd8, 0xdc, 0xe2));
      p.drawRect(QRectF(3, 6, 26, 8));
      p.drawRect(QRectF(3, 18, 26, 8));
      p.setBrush(kBlue);
      p.drawRect(QRectF(6, 8, 4, 4));
      p.drawRect(QRectF(12, 8, 4, 4));
      p.setBrush(kGreen);
      p.drawRect(QRectF(5, 20, 14, 4));
      break;
    case Glyph::Cascade:
      // Drawn from back to front, each window 5 to the right of and 6 below the one before.
      Window(p, {3, 3, 17, 14});
      Window(p, {8, 9, 17, 14});
      Window(p, {13, 15, 17, 14});
      break;
    case Glyph::Tile: Window(p, {3, 3, 26, 12}); Window(p, {3, 17, 26, 12}); break;
    case Glyph::Split: Window(p, {3, 3, 12, 26}); Window(p, {17, 3, 12, 26}); break;
    case Glyph::Info:
      p.setPen(QPen(kBlue.darker(130), 1.5));
      p.setBrush(kBlue);
      p.drawEllipse(QPointF(16, 16), 13, 13);
      p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(16, 14), QPointF(16, 23));
      // The round cap of the wide pen turns this single point into the dot of the "i".
      p.drawPoint(QPointF(16, 9));
      break;
    case Glyph::Recent:
      p.setPen(QPen(kInk, 2));
      p.setBrush(kPaper);
      p.drawEllipse(QPointF(16, 16), 12, 12);
      p.drawLine(QPointF(16, 16), QPointF(16, 8));
      p.drawLine(QPointF(16, 16), QPointF(22, 19));
      break;
  }
}

// A glyph drawn at the size it is shown at, when it is first shown: the
// program has some sixty of them, and drawing them all ahead (at four sizes
// each) held up the start by more than the main window's own making.
class GlyphIconEngine : public QIconEngine {
 public:
  explicit GlyphIconEngine(Glyph glyph) : glyph_(glyph) {}
  // The copy begins with an empty drawn_ and draws its pixmaps again when they are asked for.
  QIconEngine* clone() const override { return new GlyphIconEngine(glyph_); }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    // Glyphs are square, so the shorter side counts: a request for 48 x 24 gives 24 x 24.
    const int side = std::min(size.width(), size.height());
    return QSize(side, side);
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    // These are the sizes reported to callers that ask; pixmap() draws any other size just as
    // well.
    return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    // At least 1, since an empty size would give a null pixmap that cannot be painted on.
    const int side = std::max(1, std::min(size.width(), size.height()));
    // The side is shifted past the low byte, which holds the mode: side 32 gives 8192 for Normal
    // and 8193 for Disabled. The state is left out because it does not change the drawing.
    const quint64 key = quint64(side) << 8 | quint64(mode);
    if (const auto it = drawn_.constFind(key); it != drawn_.constEnd()) return *it;
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    {
      // The inner block ends the painter before the pixmap is handed to the style or stored.
      QPainter p(&pm);
      p.setRenderHint(QPainter::Antialiasing);
      // Maps the 32-unit grid onto the pixmap: at side 48 each unit covers 1.5 pixels.
      p.scale(side / 32.0, side / 32.0);
      Draw(p, glyph_);
    }
    if (mode != QIcon::Normal) {
      // Greyed or selected as the style shows any other icon.
      QStyleOption option;
      option.palette = QGuiApplication::palette();
      pm = QApplication::style()->generatedIconPixmap(mode, pm, &option);
    }
    // Stored after the style's change, so a greyed version is kept under its own key beside the
    // normal one.
    drawn_.insert(key, pm);
    return pm;
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // Asks for device pixels, so the glyph stays sharp on a scaled screen: a 16 x 16 rectangle at
    // ratio 2 is drawn from a 32 x 32 pixmap, which then carries that ratio.
    QPixmap pm = pixmap(rect.size() * ratio, mode, state);
    pm.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, pm);
  }

 private:
  const Glyph glyph_;
  QHash<quint64, QPixmap> drawn_;
};

QIcon Render(Glyph g) {
  // A null icon rather than an empty drawing, so that callers can tell with isNull() that there is
  // no picture.
  if (g == Glyph::None) return QIcon();
  // QIcon takes ownership of the engine, so nothing here deletes it.
  return QIcon(new GlyphIconEngine(g));
}

// Several numbers may share a glyph, as 66 and 71 do with Move; a number not listed has no
// picture. PlugRun relies on 83 for the image in its window.
Glyph MenuGlyph(int number) {
  switch (number) {
    case 1: return Glyph::Wizard;
    case 2: return Glyph::Files;
    case 17: return Glyph::Info;
    case 25: return Glyph::Recent;
    case 35: return Glyph::Split;
    case 37: return Glyph::Find;
    case 38: return Glyph::Cascade;
    case 40: return Glyph::Close;
    case 42: return Glyph::Report;
    case 45: return Glyph::SmallIcons;
    case 46: return Glyph::LargeIcons;
    case 47: return Glyph::List;
    case 51: return Glyph::Add;
    case 55: return Glyph::Edit;
    case 56: return Glyph::Invert;
    case 58: return Glyph::Save;
    case 59: return Glyph::Check;
    case 60: return Glyph::Tile;
    case 63: return Glyph::Copy;
    case 64: return Glyph::Remove;
    case 65: return Glyph::Properties;
    case 66: return Glyph::Move;
    case 67: return Glyph::Options;
    case 68: return Glyph::Expand;
    case 69: return Glyph::FolderTree;
    case 71: return Glyph::Move;
    case 72: return Glyph::Export;
    case 73: return Glyph::FolderNew;
    case 74: return Glyph::Grid;
    case 75: return Glyph::Import;
    case 76: return Glyph::Collapse;
    case 77: return Glyph::Folder;
    case 78: return Glyph::Check;
    case 79: return Glyph::Toolbars;
    case 81: return Glyph::Open;
    case 82: return Glyph::Document;
    case 83: return Glyph::Extension;
    case 84: return Glyph::AudioCd;
    case 85: return Glyph::Execute;
    case 86: return Glyph::Find;
    default: return Glyph::None;
  }
}

}  // namespace

QIcon MenuIcon(int number) {
  static QHash<int, QIcon> cache;
  auto it = cache.find(number);
  // Numbers without a glyph are stored too, as null icons. Copies of an icon share its engine, so
  // a pixmap drawn for one place is reused wherever the same number is shown.
  if (it == cache.end()) it = cache.insert(number, Render(MenuGlyph(number)));
  return *it;
}

QIcon ToolbarIcon(const QString& command) {
  // The values are menu numbers and must have a case in MenuGlyph, or the button would get no
  // picture.
  static const QHash<QString, int> numbers = {
      {QStringLiteral("document_new"), 82},     {QStringLiteral("document_open"), 81},
      {QStringLiteral("document_save"), 58},    {QStringLiteral("document_options"), 67},
      {QStringLiteral("document_find"), 37},    {QStringLiteral("folder_create"), 73},
      {QStringLiteral("entry_add_wizard"), 51}, {QStringLiteral("entry_editstart"), 55},
      {QStringLiteral("zuv_about"), 17},
  };
  // An unknown command gives 0, which has no glyph, and so ends as a null icon.
  return MenuIcon(numbers.value(command, 0));
}

QPixmap SplashPicture(const QSize& size) {
  QPixmap pm(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, size.width(), size.height());
  g.setColorAt(0, QColor(0x1d, 0x3f, 0x6e));
  g.setColorAt(1, QColor(0x0c, 0x1a, 0x2e));
  // A new pixmap has undefined contents; this fill covers all of it before anything else is drawn.
  p.fillRect(pm.rect(), g);
  // A few discs, as a catalog of media would have.
  for (int i = 0; i < 3; ++i) {
    // Each disc lies further right and is smaller than the one before: the centres are at 68, 78
    // and 88 percent of the width, the radii 32, 26 and 20 percent of the height. At a height of
    // 300 the radii are 96, 78 and 60. The colours are partly transparent, so overlapping discs
    // show through.
    const QPointF c(size.width() * (0.68 + 0.1 * i), size.height() * 0.45);
    const qreal r = size.height() * (0.32 - 0.06 * i);
    QRadialGradient disc(c, r);
    disc.setColorAt(0, QColor(255, 255, 255, 200));
    disc.setColorAt(1, QColor(0x7f, 0xa7, 0xd9, 120));
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.setBrush(disc);
    p.drawEllipse(c, r, r);
  }
  QFont f = p.font();
  // Font sizes follow the picture's height in pixels, independent of the screen's resolution: a
  // height of 300 gives 75 here and 21 for the line below.
  f.setPixelSize(size.height() / 4);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(24, 16, size.width(), size.height() / 3.0), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("ZUV"));
  f.setPixelSize(size.height() / 14);
  f.setBold(false);
  p.setFont(f);
  p.setPen(QColor(0xd0, 0xdc, 0xee));
  // Starts where the title's box ends, so the two lines cannot overlap: at a height of 300 the
  // title's box covers y 16 to 116 and this one begins at 116.
  p.drawText(QRectF(26, 16 + size.height() / 3.0, size.width(), size.height() / 8.0),
             Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Media Catalog"));
  return pm;
}

}  // namespace zuv
