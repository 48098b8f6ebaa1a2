// How a PC attribute byte looks on a terminal: the colour pair, the
// terminal colours and the video attributes for each kind of terminal.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class ColourDepth {
  MONO,     // no colours: the monochrome adapter's underline, bright, reverse
  EIGHT,    // eight colours; bright foregrounds drawn bold
  SIXTEEN,  // the terminal's sixteen colours, whose shades its palette sets
  PALETTE,  // 256 colours: the PC's shades from the fixed part of the palette
  DIRECT,   // direct colour: the PC's shades exactly
};

struct TermStyle {
  short pair = 0;  // colour pair; pair 0 is the terminal's light grey on black
  int fg = 7;      // terminal colours of the pair (numbers, or RGB for DIRECT)
  int bg = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool invisible = false;
};

// The PC's sixteen text colours as 0xRRGGBB.
constexpr uint32_t PC_RGB[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The terminal colour of a PC colour: the PC numbers blue as 1 and red as
// 4, terminals the other way round.
constexpr short terminal_colour(int pc) {
  return static_cast<short>((pc & 0x0A) | ((pc & 1) << 2) | ((pc & 4) >> 2));
}

// The 256-colour palette entry nearest to a PC colour, from the colour cube
// and the grey ramp (16-255), which terminals do not let themes change.
int palette_colour(int pc);
// The RGB value of an entry of the 256-colour palette, 16-255.
uint32_t palette_rgb(int index);
// A PC colour as a direct-colour number.
int direct_colour(int pc);

// The colour depth of a terminal with these many colours and pairs, or
// one that takes direct colour.
ColourDepth colour_depth(int colours, int pairs, bool direct = false);

TermStyle style_for(uint8_t attr, ColourDepth depth);

// The number of colour pairs style_for uses (pairs 1..n-1 must be set up).
int pairs_needed(ColourDepth depth);

// Whether a value of COLORTERM says the terminal takes 24-bit colour.
bool colorterm_says_direct(const char* value);
// The terminal type of the same family that describes direct colour:
// "xterm-256color" gives "xterm-direct", "foot" gives "foot-direct".
std::string direct_colour_type(const std::string& term);

}  // namespace platform
