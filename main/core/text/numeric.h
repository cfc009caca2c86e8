#pragma once
#include <QString>
#include <QStringView>

namespace zuv {

// The one reading of "the number a text begins with" used everywhere texts turn
// into numbers (settings, tag years, name parts, track numbers): blanks, tabs and
// line feeds are skipped wherever they stand; an optional sign, digits with at
// most one point and an optional exponent, or "&H"/"&O" followed by hex/octal
// digits, are read up to the first other character. No leading number gives 0.
double NumericValue(QStringView text);

// Whole-number conversion: halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
qint64 RoundHalfEven(double value);

// Shortest decimal text of a number: no blanks, no needless zeros, "." as point.
QString ShortestDecimal(double value);

}  // namespace zuv
