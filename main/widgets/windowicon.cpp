/*
 * Paints the window icon in code at four pixel sizes and hands out one shared icon, rendered on
 * the first request and reused afterwards.
 */
#include "windowicon.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace zuv {

namespace {

// A disc on a blue tile, drawn on a 32 x 32 grid and scaled.
void DrawLogo(QPainter& p) {
  const QColor blue(0x2f, 0x6f, 0xc0);
  QLinearGradient g(0, 0, 32, 32);
  g.setColorAt(0, blue.lighter(130));
  g.setColorAt(1, blue.darker(140));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  p.setBrush(QColor(0xe8, 0xb9, 0x3c));
  p.drawEllipse(QPointF(16, 16), 10, 10);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(16, 16), 3, 3);
}

QIcon RenderLogo() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 32-unit grid onto the pixmap: at 48 pixels the factor is 1.5, so the tile's 1-unit
    // margin becomes 1.5 pixels.
    p.scale(size / 32.0, size / 32.0);
    DrawLogo(p);
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

}  // namespace

QIcon ProgramIcon() {
  // Rendering needs a QGuiApplication, so it waits for the first call instead of running during
  // static initialisation.
  static const QIcon icon = RenderLogo();
  return icon;
}

}  // namespace zuv
