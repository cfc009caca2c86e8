#pragma once
#include <QChar>
#include <QString>

namespace zuv {

// A byte count as the status bar shows it: " B", " KB", " MB", " GB", at most
// two decimals, cut rather than rounded, 1024 staying in the smaller unit
// ("1024 B", "1.46 KB"). decimalPoint is the user's decimal separator.
QString SizeText(double size, QChar decimalPoint = u'.');

// The list summary of panel 1: "5 entries", "2 of 5 entries selected (3 KB)".
// The size is the selected rows' sum when any row is selected, else the
// total; a size of 0 is left out.
QString SummaryText(qint64 rows, qint64 selectedRows, double totalSize, double selectedSize,
                    QChar decimalPoint = u'.');

}  // namespace zuv
