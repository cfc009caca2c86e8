/*
 * Builds the status bar's list summary: SummaryText() words the row count and picks the size that
 * applies, and SizeText() scales it.
 */
#include "program/summary.h"

#include "text/numeric.h"

#include <cmath>

namespace zuv {

QString SizeText(double size, QChar decimalPoint) {
  static const char* const units[] = {" B", " KB", " MB", " GB"};
  int unit = 0;
  while (size > 1024 && unit < 3) {
    // Dividing by 10.24, cutting and dividing by 100 leaves two decimals: 1500 / 10.24 = 146.48,
    // cut to 146, gives 1.46 KB. GB is the last unit, so larger sizes just grow in number.
    size = std::floor(size / 10.24) / 100;
    ++unit;
  }
  QString number = ShortestDecimal(size);
  if (decimalPoint != u'.') number.replace(u'.', decimalPoint);
  return number + QLatin1String(units[unit]);
}

QString SummaryText(qint64 rows, qint64 selectedRows, double totalSize, double selectedSize,
                    QChar decimalPoint) {
  QString text = QString::number(rows) + (rows == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries"));
  double size = totalSize;
  if (selectedRows > 0) {
    text = QString::number(selectedRows) + QStringLiteral(" of ") + text + QStringLiteral(" selected");
    size = selectedSize;
  }
  if (size > 0) text += QStringLiteral(" (") + SizeText(size, decimalPoint) + u')';
  return text;
}

}  // namespace zuv
