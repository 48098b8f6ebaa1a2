// The screen below the windows: cell writes at a position, rectangles,
// clearing, the cursor shape and the beeps.
#pragma once

#include <cstdint>

namespace ui {

struct Screen {
  uint16_t offset = 0;              // byte offset of the next cell: (row * 80 + column) * 2
  uint16_t display_segment = 0xB800;  // 0xB000 on the monochrome adapter
  uint16_t attribute = 7;           // attribute of cells written next
  uint16_t status_port = 0x3DA;     // 0x3BA on the monochrome adapter
  uint16_t columns = 80;
  uint16_t snow_check = 0;          // terminals have no snow
};
extern Screen screen;

// Starts the display (the terminal's own screen is kept for the exit) and
// fills Screen from the video mode.
void screen_init();

void screen_goto(int row, int col);
void screen_set_attr(uint8_t attr);
// Puts one cell at row, col; nothing outside the screen.
void screen_put_cell(int row, int col, uint16_t cell);
// Puts one character at the offset in the current attribute and advances.
void screen_putc(uint8_t ch);
// Puts a NUL-terminated text; control characters are written as glyphs.
void screen_puts(const char* text);
// Rectangles of rows x cols from the offset; buffers hold the cells row
// after row without gaps.
void screen_fill(int rows, int cols, uint16_t cell);
void screen_copy_out(int rows, int cols, uint16_t* buffer);
void screen_copy_in(int rows, int cols, const uint16_t* buffer);
// Formats (at most 199 characters) and writes at row, col in attr, without
// wrapping or control characters.
void screen_printf_at(int row, int col, uint8_t attr, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));

// Clears the screen in the main colours; in attribute 7; in attr (which
// also sets the border colour).
void screen_clear();
void screen_clear_plain();
void screen_clear_attr(uint8_t attr);

// The cursor: its last shape set by cursor_normal or cursor_block, and
// whether it is shown.
struct CursorState {
  bool visible = true;
  uint8_t start = 6;
  uint8_t end = 7;
};
extern CursorState cursor_state;

void cursor_normal();  // an underline
void cursor_block();   // a block, for insert mode
void cursor_half();    // while a shell runs; not remembered
void cursor_hide();
void cursor_show();

// Working copies of "Beep on error" and "Beep on record save", set when a
// configuration is applied.
extern bool beep_on_error;
extern bool beep_on_save;
void beep_error();
void beep_saved();

// The screen state back to its start, for tests.
void screen_reset();

}  // namespace ui
