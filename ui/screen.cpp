// The screen below the windows.
#include "ui/screen.h"

#include <cstdarg>
#include <cstdio>

#include "platform/display.h"
#include "platform/video.h"
#include "ui/colours.h"

namespace ui {

// Writes characters and attributes into the cell array of platform::video() and sets the cursor
// through the BIOS-style calls. screen_goto and screen_set_attr set the shared offset and
// attribute that screen_putc and screen_puts use; the rectangle routines start at the same offset
// but leave it where it is. Cell writes go through put_cell_at, which drops cells outside the
// screen. cursor_state remembers the shape and visibility so that they can be saved and put back
// later.
Screen screen;
CursorState cursor_state;
bool beep_on_error = true;
bool beep_on_save = true;

namespace {

constexpr int CELLS = platform::SCREEN_ROWS * platform::SCREEN_COLS;

// The offset counts bytes and a cell takes two: row 1, column 5 is offset 170 and cell 85.
int cell_index() { return screen.offset / 2; }

void put_cell_at(int index, uint16_t cell) {
  if (index < 0 || index >= CELLS) return;
  platform::Video& v = platform::video();
  v.cells[index] = cell;
  // The changed row is reported with each write; cell 165 belongs to row 2.
  v.touch_row(index / platform::SCREEN_COLS);
}

bool mono() { return platform::video().monochrome(); }

void set_shape(uint8_t start, uint8_t end) {
  // Setting a shape shows the cursor, as the BIOS call does.
  platform::bios_set_cursor_shape(start, end);
}

}  // namespace

void screen_init() {
  // The display is started before the video mode is asked for, since the values below depend on
  // the mode.
  platform::display().begin();
  const bool monochrome = mono();
  screen.display_segment = monochrome ? 0xB000 : 0xB800;
  screen.status_port = monochrome ? 0x3BA : 0x3DA;
  screen.snow_check = 0;
  screen.offset = 0;
  screen.attribute = 7;
  screen.columns = platform::SCREEN_COLS;
}

void screen_goto(int row, int col) {
  // Nothing is checked here. Column -1 of row 0 wraps to offset 65534, cell 32767, which
  // put_cell_at then drops.
  screen.offset = static_cast<uint16_t>((row * platform::SCREEN_COLS + col) * 2);
}

void screen_set_attr(uint8_t attr) { screen.attribute = attr; }

void screen_put_cell(int row, int col, uint16_t cell) {
  // Row and column are checked separately, because column 80 of row 0 would otherwise land on the
  // start of row 1.
  if (row < 0 || row >= platform::SCREEN_ROWS || col < 0 || col >= platform::SCREEN_COLS) return;
  put_cell_at(row * platform::SCREEN_COLS + col, cell);
}

void screen_putc(uint8_t ch) {
  put_cell_at(cell_index(), platform::make_cell(ch, static_cast<uint8_t>(screen.attribute)));
  // The offset moves on even when the cell was dropped, and past the last column it continues on
  // the next row.
  screen.offset = static_cast<uint16_t>(screen.offset + 2);
}

void screen_puts(const char* text) {
  while (*text) screen_putc(static_cast<uint8_t>(*text++));
}

void screen_fill(int rows, int cols, uint16_t cell) {
  const int start = cell_index();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) put_cell_at(start + r * platform::SCREEN_COLS + c, cell);
}

// Cells outside the screen are stored as blanks in attribute 7, so the buffer always receives rows
// * cols cells.
void screen_copy_out(int rows, int cols, uint16_t* buffer) {
  const int start = cell_index();
  const platform::Video& v = platform::video();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const int i = start + r * platform::SCREEN_COLS + c;
      *buffer++ = (i >= 0 && i < CELLS) ? v.cells[i] : platform::make_cell(' ', 7);
    }
}

void screen_copy_in(int rows, int cols, const uint16_t* buffer) {
  const int start = cell_index();
  // The buffer advances for dropped cells too, which keeps the later rows in step with what
  // screen_copy_out stored.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) put_cell_at(start + r * platform::SCREEN_COLS + c, *buffer++);
}

void screen_printf_at(int row, int col, uint8_t attr, const char* fmt, ...) {
  char text[200];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  if (row < 0 || row >= platform::SCREEN_ROWS) return;
  // Characters left of column 0 are skipped but still counted: "abcdef" at column -3 shows "def"
  // from column 0.
  for (const char* p = text; *p && col < platform::SCREEN_COLS; ++p, ++col)
    if (col >= 0) put_cell_at(row * platform::SCREEN_COLS + col, platform::make_cell(static_cast<uint8_t>(*p), attr));
}

void screen_clear() {
  const Palette& c = colours();
  // Scrolling by 0 lines clears the whole area, as in the BIOS call.
  platform::bios_scroll_up(0, 0, 0, 24, 79, static_cast<uint8_t>(c.main_bg * 16 + c.main_fg));
}

void screen_clear_plain() { platform::bios_scroll_up(0, 0, 0, 24, 79, 7); }

void screen_clear_attr(uint8_t attr) {
  platform::video().overscan = attr & 0x0F;
  platform::bios_scroll_up(0, 0, 0, 24, 79, attr);
}

void cursor_normal() {
  cursor_state.start = mono() ? 12 : 6;
  cursor_state.end = mono() ? 13 : 7;
  set_shape(cursor_state.start, cursor_state.end);
}

void cursor_block() {
  cursor_state.start = 0;
  cursor_state.end = mono() ? 13 : 7;
  set_shape(cursor_state.start, cursor_state.end);
}

void cursor_half() { set_shape(mono() ? 7 : 4, mono() ? 13 : 7); }

void cursor_hide() {
  const platform::Video& v = platform::video();
  // Only the hidden bit changes and the shape's lines stay, so cursor_show can bring the same
  // shape back by clearing the bit.
  platform::bios_set_cursor_shape(static_cast<uint8_t>(v.cursor_start | platform::CURSOR_HIDDEN_BIT), v.cursor_end);
  cursor_state.visible = false;
}

void cursor_show() {
  const platform::Video& v = platform::video();
  platform::bios_set_cursor_shape(static_cast<uint8_t>(v.cursor_start & ~platform::CURSOR_HIDDEN_BIT), v.cursor_end);
  cursor_state.visible = true;
}

// The terminal has one bell where the PC played two short tones.
void beep_error() {
  if (beep_on_error) platform::bell();
}

void beep_saved() {
  if (beep_on_save) platform::bell();
}

void screen_reset() {
  screen = Screen{};
  cursor_state = CursorState{};
  if (mono()) {
    cursor_state.start = 12;
    cursor_state.end = 13;
  }
  beep_on_error = true;
  beep_on_save = true;
}

}  // namespace ui
