/*
 * Switches number formatting to a decimal comma by trying locales in turn, and puts the earlier
 * setting back on request or when none fits. Both ways back rely on one saved locale name.
 */
#include "decimalcomma.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zuvtest {
namespace {

std::string g_saved;

bool TryLocale(const char* name) {
  if (!std::setlocale(LC_NUMERIC, name)) return false;
  if (std::strcmp(std::localeconv()->decimal_point, ",") == 0) return true;
  return false;
}

bool TryInstalled() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"})
    if (TryLocale(name)) return true;
  return false;
}

}  // namespace

QString UseDecimalCommaLocale() {
  // Saved only the first time: a second call before the restore would otherwise record the comma
  // locale as the previous setting.
  if (g_saved.empty()) g_saved = std::setlocale(LC_NUMERIC, nullptr);
  if (TryInstalled()) return QString();
#ifdef ZUV_TEST_LOCALES
  // Not installed: the one the build compiled.
  ::setenv("LOCPATH", ZUV_TEST_LOCALES, 1);
  if (TryLocale("de_DE.UTF-8")) return QString();
  ::unsetenv("LOCPATH");
#endif
  std::setlocale(LC_NUMERIC, g_saved.c_str());
  return QStringLiteral("no decimal-comma locale (install the \"locales\" package and build again)");
}

void RestoreNumericLocale() {
  if (!g_saved.empty()) std::setlocale(LC_NUMERIC, g_saved.c_str());
  ::unsetenv("LOCPATH");
}

}  // namespace zuvtest
