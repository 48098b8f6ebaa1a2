// How a PC attribute byte looks on a terminal: the colour pair, the
// terminal colours and the video attributes for each kind of terminal.
#pragma once

#include <cstdint>

namespace platform {

enum class ColourDepth {
  MONO,     // no colours: the monochrome adapter's underline, bright, reverse
  EIGHT,    // eight colours; bright foregrounds drawn bold
  SIXTEEN,  // the sixteen PC colours as they are
};

struct TermStyle {
  short pair = 0;  // colour pair; pair 0 is light grey on black
  short fg = 7;    // terminal colour numbers of the pair
  short bg = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool invisible = false;
};

// The terminal colour of a PC colour: the PC numbers blue as 1 and red as
// 4, terminals the other way round.
constexpr short terminal_colour(int pc) {
  return static_cast<short>((pc & 0x0A) | ((pc & 1) << 2) | ((pc & 4) >> 2));
}

// The colour depth a terminal with these many colours and pairs supports.
ColourDepth colour_depth(int colours, int pairs);

TermStyle style_for(uint8_t attr, ColourDepth depth);

// The number of colour pairs style_for uses (pairs 1..n-1 must be set up).
int pairs_needed(ColourDepth depth);

}  // namespace platform
