// Key codes as the program reads them: an ASCII key gives its character
// code, any other key its BIOS scan code times 256.
#pragma once

#include <cstdint>

namespace platform {

enum KeyCode : uint16_t {
  KB_CTRL_C = 3,
  KB_BACKSPACE = 8,
  KB_TAB = 9,
  KB_CTRL_ENTER = 10,
  KB_ENTER = 13,
  KB_CTRL_O = 15,
  KB_CTRL_Q = 17,
  KB_CTRL_X = 24,
  KB_ESC = 27,
  KB_CTRL_BACKSPACE = 127,

  KB_ALT_ESC = 0x0100,
  KB_ALT_BACKSPACE = 0x0E00,
  KB_SHIFT_TAB = 0x0F00,

  KB_F1 = 0x3B00, KB_F2 = 0x3C00, KB_F3 = 0x3D00, KB_F4 = 0x3E00, KB_F5 = 0x3F00,
  KB_F6 = 0x4000, KB_F7 = 0x4100, KB_F8 = 0x4200, KB_F9 = 0x4300, KB_F10 = 0x4400,

  KB_HOME = 0x4700, KB_UP = 0x4800, KB_PGUP = 0x4900, KB_LEFT = 0x4B00,
  KB_RIGHT = 0x4D00, KB_END = 0x4F00, KB_DOWN = 0x5000, KB_PGDN = 0x5100,
  KB_INS = 0x5200, KB_DEL = 0x5300,

  KB_SHIFT_F1 = 0x5400, KB_SHIFT_F10 = 0x5D00,
  KB_CTRL_F1 = 0x5E00, KB_CTRL_F10 = 0x6700,
  KB_ALT_F1 = 0x6800, KB_ALT_F10 = 0x7100,

  KB_CTRL_LEFT = 0x7300, KB_CTRL_RIGHT = 0x7400, KB_CTRL_END = 0x7500,
  KB_CTRL_PGDN = 0x7600, KB_CTRL_HOME = 0x7700,
  KB_ALT_1 = 0x7800,  // Alt+1 .. Alt+9 follow in order
  KB_ALT_0 = 0x8100, KB_ALT_MINUS = 0x8200, KB_ALT_EQUALS = 0x8300,
  KB_CTRL_PGUP = 0x8400,
  KB_CTRL_UP = 0x8D00, KB_CTRL_DOWN = 0x9100,
  KB_ALT_TAB = 0xA500,
};

// The BIOS code of Alt with a letter (either case) or a digit; 0 when the
// key has no Alt code.
constexpr uint16_t alt_key(char c) {
  constexpr uint16_t LETTERS[26] = {
      0x1E00, 0x3000, 0x2E00, 0x2000, 0x1200, 0x2100, 0x2200, 0x2300, 0x1700,
      0x2400, 0x2500, 0x2600, 0x3200, 0x3100, 0x1800, 0x1900, 0x1000, 0x1300,
      0x1F00, 0x1400, 0x1600, 0x2F00, 0x1100, 0x2D00, 0x1500, 0x2C00};
  if (c >= 'a' && c <= 'z') return LETTERS[c - 'a'];
  if (c >= 'A' && c <= 'Z') return LETTERS[c - 'A'];
  if (c >= '1' && c <= '9') return static_cast<uint16_t>(KB_ALT_1 + (c - '1') * 0x100);
  if (c == '0') return KB_ALT_0;
  if (c == '-') return KB_ALT_MINUS;
  if (c == '=') return KB_ALT_EQUALS;
  return 0;
}
uint16_t alt_code_for(char c);

}  // namespace platform
