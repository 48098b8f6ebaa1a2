// PC attributes on terminals.
#include "platform/terminal_colour.h"

namespace platform {

ColourDepth colour_depth(int colours, int pairs) {
  if (colours >= 16 && pairs >= 128) return ColourDepth::SIXTEEN;
  if (colours >= 8 && pairs >= 64) return ColourDepth::EIGHT;
  return ColourDepth::MONO;
}

int pairs_needed(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::SIXTEEN: return 128;
    case ColourDepth::EIGHT: return 64;
    case ColourDepth::MONO: return 1;
  }
  return 1;
}

TermStyle style_for(uint8_t attr, ColourDepth depth) {
  TermStyle s;
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  s.blink = (attr & 0x80) != 0;
  switch (depth) {
    case ColourDepth::SIXTEEN:
      // Light grey on black, the attribute 7 of a cleared screen, is pair 0.
      s.pair = static_cast<short>(((bg << 4) | fg) ^ 0x07);
      s.fg = terminal_colour(fg);
      s.bg = terminal_colour(bg);
      break;
    case ColourDepth::EIGHT:
      s.pair = static_cast<short>(((bg << 3) | (fg & 7)) ^ 0x07);
      s.fg = terminal_colour(fg & 7);
      s.bg = terminal_colour(bg);
      s.bold = (fg & 8) != 0;
      break;
    case ColourDepth::MONO:
      // The monochrome adapter: black on black is nothing, a light
      // background is reverse video, blue is underline, bit 3 is bright.
      s.bold = (fg & 8) != 0;
      if ((fg & 7) == 0 && bg == 0) {
        s.invisible = true;
        s.bold = false;
      } else if (bg == 7) {
        s.reverse = true;
      } else if ((fg & 7) == 1) {
        s.underline = true;
      }
      break;
  }
  return s;
}

}  // namespace platform
