// What the terminal layer turns ncurses input into, and the code page
// glyphs it draws.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <gtest/gtest.h>

#include "bulletin/cp437.h"
#include "bulletin/keys.h"
#include "bulletin/terminal.h"

namespace bulletin {
namespace {

// Checks the two translations between the terminal and the viewer, each from a table: curses input
// to BIOS key codes, and code page bytes to Unicode glyphs and back. Typed characters above ASCII
// link the two, since é has to arrive as its code page byte 0x82.
TEST(TerminalKeys, CursesInputBecomesBiosCodes) {
  struct Case {
    // Curses key codes and Unicode characters share the same number range, so the value alone does
    // not tell which of them was read.
    bool is_key;
    unsigned int value;
    // 0 stands for input without a counterpart, such as F11, the mouse or the euro sign.
    int bios;
  } cases[] = {
      {true, KEY_UP, KB_UP},          {true, KEY_DOWN, KB_DOWN},
      {true, KEY_LEFT, KB_LEFT},      {true, KEY_RIGHT, KB_RIGHT},
      {true, KEY_HOME, KB_HOME},      {true, KEY_END, KB_END},
      {true, KEY_FIND, KB_HOME},      {true, KEY_SELECT, KB_END},
      {true, KEY_PPAGE, KB_PGUP},     {true, KEY_NPAGE, KB_PGDN},
      {true, KEY_IC, KB_INS},         {true, KEY_DC, KB_DEL},
      {true, KEY_BACKSPACE, 8},       {true, KEY_ENTER, 13},
      {true, KEY_F(1), 0x3B00},       {true, KEY_F(5), 0x3F00},
      {true, KEY_F(10), 0x4400},      {true, KEY_F(11), 0},
      {true, KEY_F(13), 0},           {true, KEY_MOUSE, 0},
      {false, 127, 8},                {false, 8, 8},
      {false, 13, 13},                {false, 10, 10},
      {false, 'n', 'n'},              {false, 'T', 'T'},
      {false, U'é', 0x82},            {false, U'─', 0xC4},
      {false, U'€', 0},               {false, 3, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bios_key_from_curses(c.is_key, c.value, 127), c.bios)
        << (c.is_key ? "key " : "char ") << c.value;
  }
  // The terminal's own erase character is Backspace too.
  EXPECT_EQ(bios_key_from_curses(false, 21, 21), 8);
}

TEST(CodePage, GlyphsBothWays) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  } cases[] = {
      {0x01, U'☺'}, {0x18, U'↑'}, {0x19, U'↓'}, {0x1A, U'→'}, {0x1B, U'←'},
      {'A', U'A'},  {0x7F, U'⌂'}, {0x82, U'é'}, {0xB3, U'│'}, {0xC9, U'╔'},
      {0xDB, U'█'}, {0xE1, U'ß'}, {0xFA, U'·'}, {0xFF, 0x00A0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437_to_unicode(c.byte), c.glyph) << int(c.byte);
    EXPECT_EQ(unicode_to_cp437(c.glyph), c.byte) << int(c.byte);
  }
  // Byte 0 is drawn as a blank, but a blank goes back to 0x20. Byte 0 therefore cannot make the
  // round trip, and the loop below starts at 1.
  EXPECT_EQ(cp437_to_unicode(0), U' ');
  EXPECT_EQ(unicode_to_cp437(U' '), 0x20);
  EXPECT_EQ(unicode_to_cp437(U'€'), -1);
  // Every byte from 1 up has its own glyph, so the mapping goes back.
  for (int b = 1; b < 256; ++b) {
    ASSERT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(b))), b) << b;
  }
  // 0x18 must come out as the arrow glyph, not as a control character. The length is passed
  // separately, as the array has no terminating zero.
  const std::uint8_t text[] = {'a', 0xC4, 0x18};
  EXPECT_EQ(cp437_to_utf8(text, 3), "a─↑");
}

}  // namespace
}  // namespace bulletin
