/*
 * Works out the lines of a flat list header as strokes and turns strokes into pixel runs, without
 * painting anything; flatlook.cpp does the drawing.
 */
#include "flatdividers.h"

namespace zuv {

QList<FlatStroke> FlatHeaderSectionStrokes(int a, int b, int top, int bottom, bool pressed) {
  QList<FlatStroke> out;
  out.append({FlatPen::Face, {QPoint(a + 1, bottom - 2), QPoint(b - 2, bottom - 2), QPoint(b - 2, top)}});
  // With a = 0, b = 50, top = 0 and bottom = 20 this line follows row 19 to column 49 and climbs
  // to -1. The end point is not painted, so row 0 is the last one covered.
  out.append({pressed ? FlatPen::Highlight : FlatPen::Shadow,
              {QPoint(a, bottom - 1), QPoint(b - 1, bottom - 1), QPoint(b - 1, top - 1)}});
  return out;
}

QList<FlatStroke> FlatHeaderFillerStrokes(int x, int right, int bottom) {
  if (x >= right) return {};
  return {{FlatPen::Face, {QPoint(x + 1, bottom - 2), QPoint(right, bottom - 2)}}};
}

QList<FlatStroke> FlatHeaderStrokes(int right, int bottom, const QList<FlatHeaderColumn>& columns, int top) {
  QList<FlatStroke> out;
  int x = 0;
  for (const FlatHeaderColumn& c : columns) {
    if (!c.valid) continue;
    const int a = x;
    const int b = x + c.width;
    x = b;
    out += FlatHeaderSectionStrokes(a, b, top, bottom, c.pressed);
  }
  out += FlatHeaderFillerStrokes(x, right, bottom);
  return out;
}

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

QList<PixelRun> StrokePixelRuns(const FlatStroke& stroke) {
  QList<PixelRun> out;
  for (qsizetype i = 1; i < stroke.points.size(); ++i) {
    const QPoint from = stroke.points.at(i - 1);
    const QPoint to = stroke.points.at(i);
    // Without this test a piece of no length would yield a run of one pixel.
    if (from == to) continue;
    // The end point is left for the next piece (or left out at the end).
    const QPoint last(to.x() - Sign(to.x() - from.x()), to.y() - Sign(to.y() - from.y()));
    out.append({from, last});
  }
  return out;
}

}  // namespace zuv
