// The text screen as the program writes it.
#include "platform/video.h"

#include <algorithm>
#include <iterator>

namespace platform {

namespace {
// Keeps one text screen in memory and carries out BIOS-style cursor and scroll calls on it. The
// calls change the shared cells or cursor fields and mark what changed in dirty_rows or
// cursor_dirty. at() marks nothing, so code that writes cells through video() has to call
// touch_row as well.
Video the_video;

// Corners are inclusive. A rectangle wholly outside gives false: top 30 meets bottom 24.
bool clip(int& top, int& left, int& bottom, int& right) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, SCREEN_ROWS - 1);
  right = std::min(right, SCREEN_COLS - 1);
  return top <= bottom && left <= right;
}
}  // namespace

Video& video() { return the_video; }

void video_reset(uint8_t mode) {
  the_video = Video{};
  // Video{} leaves the cells zero, which is character 0 in attribute 0, not a visible blank.
  std::fill(std::begin(the_video.cells), std::end(the_video.cells), make_cell(' ', 7));
  the_video.mode = mode;
  if (mode == MODE_MONO) {
    the_video.cursor_start = 12;
    the_video.cursor_end = 13;
  }
  the_video.touch_all();
}

void bios_set_cursor_pos(int row, int col) {
  Video& v = the_video;
  if (v.cursor_row != row || v.cursor_col != col) v.cursor_dirty = true;
  v.cursor_row = row;
  v.cursor_col = col;
}

void bios_set_cursor_shape(uint8_t start, uint8_t end) {
  Video& v = the_video;
  if (v.cursor_start != start || v.cursor_end != end) v.cursor_dirty = true;
  v.cursor_start = start;
  v.cursor_end = end;
}

void bios_scroll_up(int lines, int top, int left, int bottom, int right, uint8_t attr) {
  if (!clip(top, left, bottom, right)) return;
  Video& v = the_video;
  const int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;
  const uint16_t blank = make_cell(' ', attr);
  // Runs downwards because each row is copied from one below it, which must still be unchanged.
  // Scrolling rows 5 to 10 by 2 copies row 7 to row 5 and blanks rows 9 and 10.
  for (int r = top; r <= bottom; ++r) {
    const int from = r + lines;
    for (int c = left; c <= right; ++c) v.at(r, c) = from <= bottom ? v.at(from, c) : blank;
    v.touch_row(r);
  }
}

void bios_scroll_down(int lines, int top, int left, int bottom, int right, uint8_t attr) {
  if (!clip(top, left, bottom, right)) return;
  Video& v = the_video;
  const int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;
  const uint16_t blank = make_cell(' ', attr);
  // Runs upwards, since the source rows now lie above.
  for (int r = bottom; r >= top; --r) {
    const int from = r - lines;
    for (int c = left; c <= right; ++c) v.at(r, c) = from >= top ? v.at(from, c) : blank;
    v.touch_row(r);
  }
}

}  // namespace platform
