#pragma once
#include <QList>
#include <QPoint>

namespace zuv {

// The flat column dividers of a list header, as drawing strokes: a pen and a
// path that starts at its first point and is drawn on to each further point
// (the end point of every piece is not painted, as with MoveTo and LineTo).
// Coordinates are pixels relative to the header; right and bottom are its
// width and height (exclusive edges).
enum class FlatPen { Face, Shadow, Highlight };

struct FlatStroke {
  FlatPen pen = FlatPen::Face;
  QList<QPoint> points;
  bool operator==(const FlatStroke& o) const { return pen == o.pen && points == o.points; }
};

// One column of the header, in the order the columns are shown. A column
// whose width could not be asked (valid false) is skipped and takes no room.
struct FlatHeaderColumn {
  int width = 0;
  bool pressed = false;
  bool valid = true;
};

// One column between its left edge a and right edge b: the face line over
// the inner shading of its raised edge, then its bottom and right line in the
// shadow colour, or in the highlight colour when the column is pressed.
QList<FlatStroke> FlatHeaderSectionStrokes(int a, int b, int top, int bottom, bool pressed);
// The free space right of the last column (x = its right edge): a face line
// along the bottom; nothing when the columns fill the header.
QList<FlatStroke> FlatHeaderFillerStrokes(int x, int right, int bottom);
// The whole header: every column from the left in display order, then the
// filler.
QList<FlatStroke> FlatHeaderStrokes(int right, int bottom, const QList<FlatHeaderColumn>& columns, int top = 0);

// The pixels a stroke paints, as inclusive horizontal or vertical runs
// (first and last pixel both painted); pieces of no length paint nothing.
struct PixelRun {
  QPoint from, to;
  bool operator==(const PixelRun& o) const { return from == o.from && to == o.to; }
};
QList<PixelRun> StrokePixelRuns(const FlatStroke& stroke);

}  // namespace zuv
