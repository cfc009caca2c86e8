#pragma once
#include <QByteArray>

namespace zuv {

// The program's icon as a small SVG (drawn for this program: a disc behind an
// index card), installed with the desktop entry under the theme name "zuv".
inline constexpr const char* kProgramIconName = "zuv";
QByteArray ProgramIconSvg();

}  // namespace zuv
