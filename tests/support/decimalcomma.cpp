#include "decimalcomma.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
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
  if (g_saved.empty()) g_saved = std::setlocale(LC_NUMERIC, nullptr);
  if (TryInstalled()) return QString();
  // Not installed: compile one (the locale sources ship with the "locales"
  // package) into a folder that lives as long as the test program.
  static std::unique_ptr<QTemporaryDir> dir;
  if (!dir) {
    dir = std::make_unique<QTemporaryDir>();
    QProcess p;
    p.start(QStringLiteral("localedef"),
            {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
             dir->filePath(QStringLiteral("de_DE.UTF-8"))});
    if (!p.waitForFinished(60000)) return QStringLiteral("localedef did not run: ") + p.errorString();
  }
  ::setenv("LOCPATH", QFile::encodeName(dir->path()).constData(), 1);
  if (TryLocale("de_DE.UTF-8")) return QString();
  std::setlocale(LC_NUMERIC, g_saved.c_str());
  return QStringLiteral("no decimal-comma locale (install the \"locales\" package)");
}

void RestoreNumericLocale() {
  if (!g_saved.empty()) std::setlocale(LC_NUMERIC, g_saved.c_str());
  ::unsetenv("LOCPATH");
}

}  // namespace zuvtest
