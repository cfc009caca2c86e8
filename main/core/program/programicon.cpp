/*
 * Carries the program's icon as SVG text compiled into the binary, so getting the picture needs no
 * image file on disk.
 */
#include "program/programicon.h"

namespace zuv {

QByteArray ProgramIconSvg() {
  // SVG paints shapes in document order, so the disc's circles must stay ahead of the card's rect
  // for the card to cover them.
  return QByteArrayLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n"
      "  <circle cx=\"39\" cy=\"25\" r=\"22\" fill=\"#2f5f96\"/>\n"
      "  <circle cx=\"39\" cy=\"25\" r=\"15\" fill=\"#5f93cc\"/>\n"
      "  <path d=\"M39 10 A15 15 0 0 1 54 25 L46 25 A7 7 0 0 0 39 18 Z\" fill=\"#a9c8ea\"/>\n"
      "  <circle cx=\"39\" cy=\"25\" r=\"5\" fill=\"#eef3f9\"/>\n"
      "  <rect x=\"5\" y=\"28\" width=\"36\" height=\"31\" rx=\"3\" fill=\"#fbf7e8\" stroke=\"#5c4a1e\" "
      "stroke-width=\"2\"/>\n"
      "  <path d=\"M6 31 a2 2 0 0 1 2 -2 h30 a2 2 0 0 1 2 2 v5 h-34 Z\" fill=\"#d79b2e\"/>\n"
      "  <path d=\"M11 42 H35 M11 48 H35 M11 54 H27\" stroke=\"#5c4a1e\" stroke-width=\"2.2\" "
      "stroke-linecap=\"round\"/>\n"
      "</svg>\n");
}

}  // namespace zuv
