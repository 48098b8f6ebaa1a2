// The 80 x 25 text screen of character and attribute cells that the viewer
// writes, with the cursor and the few text-mode operations it uses.
#pragma once

#include <cstdint>
#include <string>

namespace bulletin {

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;

// Attribute bytes: background times 16 plus foreground, PC colours.
constexpr std::uint8_t ATTR_NORMAL = 0x07;  // grey on black
constexpr std::uint8_t ATTR_BRIGHT = 0x0F;  // bright white on black
constexpr std::uint8_t ATTR_FIELD = 0x70;   // black on grey

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = ATTR_NORMAL;
};

enum class CursorShape { hidden, underline, block };

struct Screen {
  Cell cells[SCREEN_ROWS][SCREEN_COLS];
  int cursor_row = 0;
  int cursor_col = 0;
  CursorShape cursor = CursorShape::hidden;
};

// Blank cells in grey on black, cursor hidden at the top left.
void screen_reset(Screen& s);

// Writes one cell; positions off the screen are ignored.
void put_cell(Screen& s, int row, int col, std::uint8_t ch, std::uint8_t attr);

// Fills a run of one row with blanks in `attr`.
void fill_row(Screen& s, int row, int col, int count, std::uint8_t attr);

// Moves rows top..bottom up (or down) by one; the row let in is blank `attr`.
void scroll_up(Screen& s, int top, int bottom, std::uint8_t attr);
void scroll_down(Screen& s, int top, int bottom, std::uint8_t attr);

// Teletype output at the cursor: characters keep the attribute already in
// the cell; CR returns to column 0, LF moves down, and the screen scrolls
// up when the cursor passes the bottom row.
void teletype(Screen& s, std::uint8_t ch);
void teletype_text(Screen& s, const char* text);

// One row as UTF-8 glyphs, and the whole screen as 25 such lines.
std::string row_text(const Screen& s, int row);
std::string screen_text(const Screen& s);

}  // namespace bulletin
