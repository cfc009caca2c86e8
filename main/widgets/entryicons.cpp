/*
 * Paints the small pictures of folder kinds and content types with QPainter and keeps each
 * finished icon for later calls. Both public functions look in their own static cache and on a
 * miss let Make prepare a pixmap and call PaintFolderKind or PaintContent with the number. Those
 * two compose the picture from shared shapes such as Folder, Box, Disc and Page. The caches have
 * no lock and hold pixmaps, so the functions belong on the GUI thread.
 */
#include "entryicons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zuv {

namespace {

using Painter = void (*)(QPainter&, int kind);

// Paints the picture anew for each size instead of enlarging one, so the large one stays sharp.
// The painters work on a grid of 16 by 16 units: at size 32 the scale is 2, the point (8, 8) lands
// on pixel (16, 16) and a pen of 0.8 becomes 1.6 wide.
QIcon Make(int kind, Painter paint) {
  QIcon icon;
  for (int size : {16, 32}) {
    QPixmap pm(size, size);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    paint(p, kind);
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

// The tab comes first and the body covers its lower half: the tab spans 3 to 6 and the body starts
// at 4.5. Pen and brush stay changed for the caller, as with the other shapes here.
void Folder(QPainter& p, QColor body) {
  p.setPen(QPen(body.darker(160), 0.8));
  p.setBrush(body.darker(115));
  p.drawRoundedRect(QRectF(1.5, 3, 6, 3), 1, 1);
  p.setBrush(body);
  p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1, 1);
}

void Box(QPainter& p, QColor body) {
  p.setPen(QPen(body.darker(170), 0.8));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(1.5, 5, 13, 7), 1.2, 1.2);
}

void Disc(QPainter& p, QColor ring) {
  p.setPen(QPen(QColor(90, 90, 110), 0.8));
  // The gradient reaches the ring colour at radius 7 but the disc ends at 6.5, so its rim is
  // slightly lighter than the colour passed in.
  QRadialGradient g(8, 8, 7);
  g.setColorAt(0, Qt::white);
  g.setColorAt(1, ring);
  p.setBrush(g);
  p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(8, 8), 1.6, 1.6);
}

void Letter(QPainter& p, const QString& text, QColor color, QRectF r = QRectF(0, 0, 16, 16)) {
  QFont f;
  // The size is in grid units and is scaled with the painter, so the letters are 8 pixels high at
  // size 16 and 16 at size 32.
  f.setPixelSize(8);
  f.setBold(true);
  p.setFont(f);
  p.setPen(color);
  p.drawText(r, Qt::AlignCenter, text);
}

// Draws one folder image. Later shapes lie over earlier ones, and pen and brush carry over until
// they are set again, so the order of the lines within a case matters. The numbers 2, 9 and 15
// have no case and get the grey folder.
void PaintFolderKind(QPainter& p, int kind) {
  switch (kind) {
    case 1:  // 3.5 disc
      p.setPen(QPen(QColor(20, 30, 70), 0.8));
      p.setBrush(QColor(40, 60, 140));
      p.drawRect(QRectF(2.5, 2.5, 11, 11));
      p.setBrush(QColor(200, 200, 210));
      p.drawRect(QRectF(5, 2.5, 6, 4));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 9, 7, 4.5));
      break;
    case 3:  // 5 1/4 disc
      p.setPen(QPen(Qt::black, 0.8));
      p.setBrush(QColor(35, 35, 35));
      p.drawRect(QRectF(1.5, 1.5, 13, 13));
      p.setBrush(QColor(150, 120, 80));
      p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(7, 11, 2, 3));
      break;
    case 4:  // CD / DVD
      Disc(p, QColor(190, 200, 215));
      break;
    case 8:  // audio CD
      Disc(p, QColor(230, 180, 90));
      break;
    case 17:  // 3.5 drive
    case 7:   // 5 1/4 drive
      Box(p, QColor(200, 200, 195));
      p.setPen(QPen(Qt::black, 1.2));
      // The slot is what tells the two drives apart: it ends at 12.5 for kind 7 and at 9.5 for
      // kind 17.
      p.drawLine(QPointF(4, 8), QPointF(kind == 7 ? 12.5 : 9.5, 8));
      break;
    case 12:  // hard disk
      Box(p, QColor(170, 175, 185));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(40, 200, 60));
      p.drawEllipse(QPointF(12, 10), 1.2, 1.2);
      break;
    case 13:  // network device
      Box(p, QColor(150, 170, 200));
      p.setPen(QPen(QColor(30, 60, 120), 1));
      p.drawLine(QPointF(8, 12), QPointF(8, 15));
      p.drawLine(QPointF(3, 15), QPointF(13, 15));
      break;
    case 18:  // FTP / website
    case 5:   // world
      p.setPen(QPen(QColor(20, 70, 140), 0.8));
      p.setBrush(QColor(90, 150, 230));
      p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
      p.setBrush(QColor(70, 170, 80));
      p.drawEllipse(QPointF(6, 6.5), 2.5, 2);
      p.drawEllipse(QPointF(10.5, 10), 2, 2.5);
      // The letters are written last so that they stand over the globe; kind 5 is the same globe
      // without them.
      if (kind == 18) Letter(p, QStringLiteral("www"), Qt::white);
      break;
    case 14:  // computer
    case 11:  // desktop
      p.setPen(QPen(QColor(60, 60, 60), 0.8));
      p.setBrush(QColor(210, 210, 205));
      p.drawRect(QRectF(1.5, 2, 13, 9.5));
      // The two kinds differ only in the colour of the screen.
      p.setBrush(kind == 11 ? QColor(40, 120, 170) : QColor(30, 40, 60));
      p.drawRect(QRectF(3, 3.5, 10, 6.5));
      p.setBrush(QColor(180, 180, 175));
      p.drawRect(QRectF(5, 12.5, 6, 2));
      break;
    case 6:  // trash can
      p.setPen(QPen(QColor(70, 70, 70), 0.8));
      p.setBrush(QColor(180, 185, 190));
      p.drawRect(QRectF(4, 4.5, 8, 10));
      p.drawRect(QRectF(3, 2.5, 10, 2));
      break;
    case 16:  // network folder
      Folder(p, QColor(240, 200, 80));
      p.setPen(QPen(QColor(30, 60, 150), 1.2));
      p.drawLine(QPointF(8, 13.5), QPointF(8, 15.5));
      p.drawLine(QPointF(4, 15.5), QPointF(12, 15.5));
      break;
    case 19:  // program logo
      p.setPen(QPen(QColor(110, 20, 20), 0.8));
      p.setBrush(QColor(200, 40, 40));
      p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
      Letter(p, QStringLiteral("Z"), Qt::white);
      break;
    case 10:
      Folder(p, QColor(240, 200, 80));
      break;
    default:
      Folder(p, QColor(200, 200, 200));
  }
}

// Draws a sheet with its upper right corner cut off and a coloured badge on it. The mark is
// centred in the badge, which is 8 units wide, so it has room for one or two characters.
void Page(QPainter& p, QColor badge, const QString& mark) {
  QPainterPath page;
  page.moveTo(3, 1.5);
  page.lineTo(10, 1.5);
  page.lineTo(13, 4.5);
  page.lineTo(13, 14.5);
  page.lineTo(3, 14.5);
  page.closeSubpath();
  p.setPen(QPen(QColor(110, 110, 110), 0.8));
  p.setBrush(Qt::white);
  p.drawPath(page);
  p.setPen(Qt::NoPen);
  p.setBrush(badge);
  p.drawRoundedRect(QRectF(4, 7, 8, 6.5), 1.2, 1.2);
  Letter(p, mark, Qt::white, QRectF(4, 7, 8, 6.5));
}

// Draws one content image, mostly a page told apart by its badge colour and mark. Of the numbers 1
// to 22, those without a case (6, 7, 12, 18, 19 and 22) get the grey page with a question mark.
void PaintContent(QPainter& p, int kind) {
  switch (kind) {
    case 1:   // audio
      p.setPen(QPen(QColor(20, 40, 120), 1.4));
      p.drawLine(QPointF(11, 2.5), QPointF(11, 11.5));
      p.drawLine(QPointF(11, 2.5), QPointF(14, 4));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(20, 40, 120));
      // The head is centred at 8.8 with a radius of 2.4, so its right edge at 11.2 meets the stem
      // at 11.
      p.drawEllipse(QPointF(8.8, 12), 2.4, 1.9);
      break;
    case 2: Page(p, QColor(120, 60, 140), QStringLiteral("#")); break;     // encrypted
    case 3: Page(p, QColor(40, 120, 200), QStringLiteral("i")); break;     // information
    case 4: Page(p, QColor(90, 90, 90), QStringLiteral("T")); break;       // text
    case 5: Page(p, QColor(150, 150, 150), QStringLiteral("s")); break;    // system / other document
    case 8: Page(p, QColor(180, 50, 50), QStringLiteral("V")); break;      // video
    case 9:   // software
      p.setPen(QPen(QColor(50, 50, 80), 0.8));
      p.setBrush(QColor(220, 225, 240));
      p.drawRect(QRectF(1.5, 2.5, 13, 11));
      p.setBrush(QColor(50, 80, 160));
      p.drawRect(QRectF(1.5, 2.5, 13, 2.5));
      break;
    case 10: Page(p, QColor(40, 150, 90), QStringLiteral("P")); break;     // image
    case 11: Page(p, QColor(200, 40, 40), QStringLiteral("Z")); break;     // catalog
    case 13: Page(p, QColor(220, 120, 30), QStringLiteral("p")); break;    // presentation
    case 14: Page(p, QColor(60, 100, 170), QStringLiteral("D")); break;    // database
    case 15: Page(p, QColor(30, 110, 180), QStringLiteral("<>")); break;   // html
    case 16: Page(p, QColor(100, 60, 30), QStringLiteral("3")); break;     // 3D scene
    case 17: Page(p, QColor(170, 140, 40), QStringLiteral("z")); break;    // compressed
    case 20: Page(p, QColor(40, 160, 170), QStringLiteral("?")); break;    // help
    case 21: Folder(p, QColor(240, 200, 80)); break;
    default: Page(p, QColor(170, 170, 170), QStringLiteral("?")); break;   // unknown
  }
}

}  // namespace

QIcon FolderTypeIcon(int imageNumber) {
  static QHash<int, QIcon> cache;
  auto it = cache.find(imageNumber);
  // Unknown numbers are cached too, each under its own key although the picture is the same.
  if (it == cache.end()) it = cache.insert(imageNumber, Make(imageNumber, PaintFolderKind));
  return it.value();
}

QIcon ContentIcon(int iconNumber) {
  // A cache of its own is needed because the two numberings overlap: 1 is a diskette for folders
  // and a musical note here.
  static QHash<int, QIcon> cache;
  auto it = cache.find(iconNumber);
  if (it == cache.end()) it = cache.insert(iconNumber, Make(iconNumber, PaintContent));
  return it.value();
}

}  // namespace zuv
