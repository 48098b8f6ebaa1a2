// The bit-image drawings of the line-graphics characters 176 to 223 for
// dot-matrix printers, in 6- and 8-column cells of two print-head bands.
#pragma once

#include <cstdint>

namespace print {

// One cell: the top band's columns, then the bottom band's, one byte a
// print-head column with the most significant bit at the top. The bottom
// band uses its upper four dots, so a cell is 12 dots high.
struct Pattern6 {
  uint8_t top[6];
  uint8_t bottom[6];
};
struct Pattern8 {
  uint8_t top[8];
  uint8_t bottom[8];
};

// The drawing of character c; any character that is not a line graphic
// (a blank of the graphics line) draws nothing.
const Pattern6& pattern6(uint8_t c);
const Pattern8& pattern8(uint8_t c);

}  // namespace print
