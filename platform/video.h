// The text screen as the program writes it: 80 x 25 cells of a CP437
// character and an attribute byte, the hardware cursor and its shape.
#pragma once

#include <cstdint>

namespace platform {

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;

// Video modes the program knows: colour text and the monochrome adapter.
constexpr uint8_t MODE_COLOUR = 3;
constexpr uint8_t MODE_MONO = 7;

// Bit 5 of the cursor start line hides the cursor, as on the PC.
constexpr uint8_t CURSOR_HIDDEN_BIT = 0x20;

// A cell holds the character in its low byte and the attribute in its high
// byte (background * 16 + foreground).
constexpr uint16_t make_cell(uint8_t ch, uint8_t attr) {
  return static_cast<uint16_t>(ch | (attr << 8));
}
constexpr uint8_t cell_char(uint16_t cell) { return static_cast<uint8_t>(cell & 0xFF); }
constexpr uint8_t cell_attr(uint16_t cell) { return static_cast<uint8_t>(cell >> 8); }

struct Video {
  uint16_t cells[SCREEN_ROWS * SCREEN_COLS];
  int cursor_row = 0;
  int cursor_col = 0;
  uint8_t cursor_start = 6;  // shape: first and last scan line
  uint8_t cursor_end = 7;
  uint8_t mode = MODE_COLOUR;
  uint8_t overscan = 0;       // border colour
  uint32_t dirty_rows = 0;    // bit r: row r changed since the last present
  bool cursor_dirty = true;

  uint16_t& at(int row, int col) { return cells[row * SCREEN_COLS + col]; }
  uint16_t at(int row, int col) const { return cells[row * SCREEN_COLS + col]; }
  bool cursor_visible() const { return (cursor_start & CURSOR_HIDDEN_BIT) == 0; }
  bool monochrome() const { return mode == MODE_MONO; }
  void touch_row(int row) { dirty_rows |= 1u << row; }
  void touch_all() { dirty_rows = (1u << SCREEN_ROWS) - 1; cursor_dirty = true; }
};

// The one screen.
Video& video();
// Blank cells (character 32, attribute 7), cursor at 0,0 in the normal shape.
void video_reset(uint8_t mode = MODE_COLOUR);

// The BIOS services the screen code relies on.
void bios_set_cursor_pos(int row, int col);
void bios_set_cursor_shape(uint8_t start, uint8_t end);
// Scrolls the rectangle up (or down) by lines; 0 lines, or as many as the
// rectangle has, clears it. Freed lines get blanks in attr.
void bios_scroll_up(int lines, int top, int left, int bottom, int right, uint8_t attr);
void bios_scroll_down(int lines, int top, int left, int bottom, int right, uint8_t attr);

}  // namespace platform
