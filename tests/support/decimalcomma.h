#pragma once
#include <QString>

namespace zuvtest {

// Switches the C library's number formatting to a locale whose decimal point
// is a comma (German): an installed one, else the one the build compiled
// with localedef. Returns "" on success, else why it could not. The previous
// setting comes back with RestoreNumericLocale.
QString UseDecimalCommaLocale();
void RestoreNumericLocale();

}  // namespace zuvtest
