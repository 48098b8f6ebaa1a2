// PC attributes on terminals.
#include "platform/terminal_colour.h"

#include <strings.h>

namespace platform {

namespace {

int distance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int shift : {16, 8, 0}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    sum += d * d;
  }
  return sum;
}

}  // namespace

uint32_t palette_rgb(int index) {
  if (index >= 232) {
    const uint32_t grey = static_cast<uint32_t>(8 + 10 * (index - 232));
    return grey << 16 | grey << 8 | grey;
  }
  const int cube = index - 16;
  auto level = [](int step) { return static_cast<uint32_t>(step ? 55 + 40 * step : 0); };
  return level(cube / 36) << 16 | level(cube / 6 % 6) << 8 | level(cube % 6);
}

int palette_colour(int pc) {
  int best = 16;
  for (int i = 17; i < 256; ++i)
    if (distance(palette_rgb(i), PC_RGB[pc & 15]) < distance(palette_rgb(best), PC_RGB[pc & 15])) best = i;
  return best;
}

int direct_colour(int pc) {
  // Direct-colour descriptions read the smallest numbers (below 8, 16 or
  // 256, as the description has it) as palette entries: black and blue,
  // whose red and green are 0, get green 1, which no eye tells apart.
  const uint32_t rgb = PC_RGB[pc & 15];
  return static_cast<int>(rgb < 0x100 ? rgb | 0x100 : rgb);
}

ColourDepth colour_depth(int colours, int pairs, bool direct) {
  if (direct && pairs >= 129) return ColourDepth::DIRECT;
  if (colours >= 256 && pairs >= 129) return ColourDepth::PALETTE;
  if (colours >= 16 && pairs >= 128) return ColourDepth::SIXTEEN;
  if (colours >= 8 && pairs >= 64) return ColourDepth::EIGHT;
  return ColourDepth::MONO;
}

int pairs_needed(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::DIRECT:
    case ColourDepth::PALETTE: return 129;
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
    case ColourDepth::DIRECT:
    case ColourDepth::PALETTE:
      // Every pair is the program's own: pair 0 keeps the terminal's
      // default colours for whatever lies beyond the 80 x 25 screen.
      s.pair = static_cast<short>(((bg << 4) | fg) + 1);
      s.fg = depth == ColourDepth::DIRECT ? direct_colour(fg) : palette_colour(fg);
      s.bg = depth == ColourDepth::DIRECT ? direct_colour(bg) : palette_colour(bg);
      break;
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

bool colorterm_says_direct(const char* value) {
  return value && (strcasecmp(value, "truecolor") == 0 || strcasecmp(value, "24bit") == 0);
}

std::string direct_colour_type(const std::string& term) {
  const std::string suffix = "-256color";
  std::string family = term;
  if (family.size() > suffix.size() && family.compare(family.size() - suffix.size(), suffix.size(), suffix) == 0)
    family.resize(family.size() - suffix.size());
  return family + "-direct";
}

}  // namespace platform
