// Text screen cells and their text-mode operations.
#include "bulletin/screen.h"

#include "bulletin/cp437.h"

namespace bulletin {

// Keeps a text screen as a grid of character and attribute cells in memory. put_cell drops
// positions off the grid and fill_row draws through it, but the scrolls, teletype and row_text
// index the cells directly, so their rows and the cursor must lie on the screen. teletype advances
// the cursor and calls scroll_up at the bottom.
void screen_reset(Screen& s) {
  for (auto& row : s.cells) {
    for (auto& cell : row) cell = Cell{};
  }
  s.cursor_row = 0;
  s.cursor_col = 0;
  s.cursor = CursorShape::hidden;
}

void put_cell(Screen& s, int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (row < 0 || row >= SCREEN_ROWS || col < 0 || col >= SCREEN_COLS) return;
  s.cells[row][col] = Cell{ch, attr};
}

void fill_row(Screen& s, int row, int col, int count, std::uint8_t attr) {
  for (int i = 0; i < count; ++i) put_cell(s, row, col + i, ' ', attr);
}

void scroll_up(Screen& s, int top, int bottom, std::uint8_t attr) {
  for (int r = top; r < bottom; ++r) {
    for (int c = 0; c < SCREEN_COLS; ++c) s.cells[r][c] = s.cells[r + 1][c];
  }
  fill_row(s, bottom, 0, SCREEN_COLS, attr);
}

void scroll_down(Screen& s, int top, int bottom, std::uint8_t attr) {
  // Runs from the bottom so that each row is copied before it is overwritten; starting at the top
  // would repeat the top row all the way down.
  for (int r = bottom; r > top; --r) {
    for (int c = 0; c < SCREEN_COLS; ++c) s.cells[r][c] = s.cells[r - 1][c];
  }
  fill_row(s, top, 0, SCREEN_COLS, attr);
}

void teletype(Screen& s, std::uint8_t ch) {
  auto line_feed = [&s] {
    if (s.cursor_row < SCREEN_ROWS - 1) {
      ++s.cursor_row;
    } else {
      // The new bottom row takes the attribute of the old one's first cell.
      scroll_up(s, 0, SCREEN_ROWS - 1, s.cells[SCREEN_ROWS - 1][0].attr);
    }
  };
  switch (ch) {
    case '\r':
      s.cursor_col = 0;
      return;
    case '\n':
      line_feed();
      return;
    case 7:  // the bell is not written
      return;
    case 8:
      if (s.cursor_col > 0) --s.cursor_col;
      return;
    default:
      break;
  }
  Cell& cell = s.cells[s.cursor_row][s.cursor_col];
  cell.ch = ch;
  // Filling column 79 wraps at once, so a character in the last cell of row 24 scrolls the screen.
  if (++s.cursor_col == SCREEN_COLS) {
    s.cursor_col = 0;
    line_feed();
  }
}

void teletype_text(Screen& s, const char* text) {
  for (; *text; ++text) teletype(s, static_cast<std::uint8_t>(*text));
}

std::string row_text(const Screen& s, int row) {
  std::string out;
  for (int c = 0; c < SCREEN_COLS; ++c) {
    append_utf8(out, cp437_to_unicode(s.cells[row][c].ch));
  }
  return out;
}

std::string screen_text(const Screen& s) {
  std::string out;
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    out += row_text(s, r);
    out += '\n';
  }
  return out;
}

}  // namespace bulletin
