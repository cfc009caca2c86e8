#pragma once
#include <QString>

namespace zuv {

// The program's version: major and minor from the project, the revision is
// the build's own number (made at build time; see cmake/BuildNumber.cmake).
inline constexpr int VersionMajor() { return ZUV_VERSION_MAJOR; }
inline constexpr int VersionMinor() { return ZUV_VERSION_MINOR; }
int VersionRevision();

// "1.0.1085"
inline QString VersionText() {
  return QStringLiteral("%1.%2.%3").arg(VersionMajor()).arg(VersionMinor()).arg(VersionRevision());
}

}  // namespace zuv
