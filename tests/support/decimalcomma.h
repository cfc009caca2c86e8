#pragma once
#include <QString>

namespace zuvtest {

// Switches the C library's number formatting to a locale whose decimal point
// is a comma (German), generating that locale into a temporary folder with
// localedef when the system has none installed. Returns "" on success, else
// why it could not. The previous setting comes back with RestoreNumericLocale.
QString UseDecimalCommaLocale();
void RestoreNumericLocale();

}  // namespace zuvtest
