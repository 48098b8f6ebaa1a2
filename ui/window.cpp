// Text windows over the screen.
#include "ui/window.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/memory.h"
#include "platform/video.h"
#include "ui/screen.h"

namespace ui {

// Draws bordered text windows straight onto the character screen and puts back what they covered.
// window_create reserves two cell buffers, one for the inside and one for the area beneath;
// window_show fills the second from the screen before drawing, and window_hide writes it back. Two
// lists track the windows that exist and those that are shown, while one shared pointer names the
// window that screen output goes to. Screen writers leave the contents buffer alone, and buffer
// writers leave the screen alone; window_save_interior and window_restore_interior carry cells
// between the two. A window must be created before it is shown, and shown before it can be
// selected.
const char BORDER_DOUBLE[7] = "\xC9\xBB\xC8\xBC\xCD\xBA";
const char BORDER_PULLDOWN[7] = "\xCB\xCB\xC8\xBC\xCD\xBA";
const char BORDER_BLANK[7] = "      ";

Window full_screen_window;

namespace {

constexpr int SCREEN_CELLS = platform::SCREEN_ROWS * platform::SCREEN_COLS;

// Windows without memory of their own all use these, as the PC used two
// display pages that were never shown.
uint16_t spare_contents[SCREEN_CELLS];
uint16_t spare_saved[SCREEN_CELLS];

// Null or a shown window. Hiding or freeing the current window clears it, so the writers need only
// test for null.
Window* current = nullptr;

// Windows created and not yet freed. Never destroyed, so that windows that
// are static objects may still be released at exit.
std::vector<Window*>& live_windows() {
  static auto* live = new std::vector<Window*>;
  return *live;
}

// Shown windows, the first shown first: the order they stand over the
// screen beneath them.
std::vector<Window*>& shown_windows() {
  static auto* shown = new std::vector<Window*>;
  return *shown;
}

// Does nothing when the window is not listed, so window_free can call it for a window already
// hidden or not yet shown.
void unlist_shown(Window* w) {
  auto& shown = shown_windows();
  shown.erase(std::remove(shown.begin(), shown.end(), w), shown.end());
}

// Reads the mark through the pointer, so a non-null argument must point to a constructed Window.
// window_alive is the test for a pointer whose window may be gone.
bool valid(const Window* w) { return w && w->magic == WINDOW_MAGIC; }

bool is_spare(const uint16_t* p) { return p == spare_contents || p == spare_saved; }

void put(int row, int col, uint16_t cell) { screen_put_cell(row, col, cell); }

// Positions off the screen read as a blank in attribute 7 instead of reaching outside the video
// cells.
uint16_t get(int row, int col) {
  if (row < 0 || row >= platform::SCREEN_ROWS || col < 0 || col >= platform::SCREEN_COLS)
    return platform::make_cell(' ', 7);
  return platform::video().at(row, col);
}

uint16_t cell(int ch, int attr) { return platform::make_cell(static_cast<uint8_t>(ch), static_cast<uint8_t>(attr)); }

// Both edges count: rows 5 to 10 and columns 10 to 30 make 6 * 21 = 126 cells, of which 4 * 19 =
// 76 are inside.
int area_cells(const Window* w) { return (w->bottom - w->top + 1) * (w->right - w->left + 1); }
// A window one row high has -1 inside rows. Each factor is held at zero separately, since for a
// single-cell window -1 * -1 would otherwise give one cell.
int inside_cells(const Window* w) { return std::max(0, w->inside_rows()) * std::max(0, w->inside_cols()); }

void hardware_cursor_to(const Window* w) {
  // The stored cursor counts from the first inside cell, hence the 1 added for the border: cursor
  // 0,0 in a window at row 5, column 10 is screen position 6,11.
  platform::bios_set_cursor_pos(w->top + 1 + w->cursor_row, w->left + 1 + w->cursor_col);
}

// The border of the box top..bottom x left..right in the window's
// characters and colour.
void draw_box_border(const Window* w, int top, int left, int bottom, int right) {
  const auto* b = reinterpret_cast<const uint8_t*>(w->border_chars);
  const int a = w->border_attr;
  put(top, left, cell(b[0], a));
  put(top, right, cell(b[1], a));
  put(bottom, left, cell(b[2], a));
  put(bottom, right, cell(b[3], a));
  for (int c = left + 1; c < right; ++c) {
    put(top, c, cell(b[4], a));
    put(bottom, c, cell(b[4], a));
  }
  for (int r = top + 1; r < bottom; ++r) {
    put(r, left, cell(b[5], a));
    put(r, right, cell(b[5], a));
  }
}

void draw_title(const Window* w) {
  if (!w->title || w->title_position == TITLE_NONE) return;
  const int len = static_cast<int>(std::strlen(w->title));
  int pos = w->title_position;
  // Positions beyond the last known one count as top left. The field is a byte, so -1 passed to
  // window_set_title arrives here as 255 and takes this path.
  if (pos > TITLE_BOTTOM_RIGHT) pos = TITLE_TOP_LEFT;
  const int row = pos <= TITLE_TOP_RIGHT ? w->top : w->bottom;
  int col;
  switch (pos) {
    case TITLE_TOP_CENTRE:
    // With left 10, right 30 and a title of 5 characters this gives 10 + 17 / 2 = 18, so the title
    // fills columns 18 to 22 around the centre column 20. A title that is too long may start left
    // of the window; the loop below drops the cells outside.
    case TITLE_BOTTOM_CENTRE: col = w->left + (w->right - len - w->left + 2) / 2; break;
    case TITLE_TOP_RIGHT:
    // The last character lands two columns before the right edge, mirroring the left case: one
    // border cell stays visible between title and corner.
    case TITLE_BOTTOM_RIGHT: col = w->right - len - 1; break;
    default: col = w->left + 2; break;
  }
  // A title longer than the window stays within the window's own area, so
  // that hiding the window leaves nothing behind.
  for (int i = 0; i < len; ++i, ++col)
    if (col >= w->left && col <= w->right)
      put(row, col, cell(static_cast<uint8_t>(w->title[i]), w->border_attr));
}

// The part of the window's inside that lies within the box, from contents.
void copy_contents_into(const Window* w, int top, int left, int bottom, int right) {
  if (!w->contents) return;
  const int cols = w->inside_cols();
  // The box's own edge is left out, so only cells strictly inside both box and window are drawn.
  // Contents have no border cells: for a window at row 5 with columns 10 to 30, screen cell 7,12
  // is index 1 * 19 + 1 = 20.
  for (int r = std::max(top + 1, w->top + 1); r <= std::min(bottom - 1, w->bottom - 1); ++r)
    for (int c = std::max(left + 1, w->left + 1); c <= std::min(right - 1, w->right - 1); ++c)
      put(r, c, w->contents[(r - w->top - 1) * cols + (c - w->left - 1)]);
}

void draw_plain(const Window* w) {
  copy_contents_into(w, w->top, w->left, w->bottom, w->right);
  draw_box_border(w, w->top, w->left, w->bottom, w->right);
}

// Line by line from the top: the border's top line, then each inside line
// with its side borders, then the bottom line.
void draw_roll_down(const Window* w) {
  const auto* b = reinterpret_cast<const uint8_t*>(w->border_chars);
  const int a = w->border_attr;
  put(w->top, w->left, cell(b[0], a));
  for (int c = w->left + 1; c < w->right; ++c) put(w->top, c, cell(b[4], a));
  put(w->top, w->right, cell(b[1], a));
  for (int r = w->top + 1; r < w->bottom; ++r) {
    put(r, w->left, cell(b[5], a));
    // A box from r - 1 to r + 1 has row r as its only inside line, so this draws exactly one line
    // of contents.
    copy_contents_into(w, r - 1, w->left, r + 1, w->right);
    put(r, w->right, cell(b[5], a));
  }
  put(w->bottom, w->left, cell(b[2], a));
  for (int c = w->left + 1; c < w->right; ++c) put(w->bottom, c, cell(b[4], a));
  put(w->bottom, w->right, cell(b[3], a));
}

// From a small box around the centre outwards, a line up and down and three
// columns sideways at each step, until the box is the whole window.
void draw_zoom(const Window* w) {
  // For rows 0 to 24 and columns 0 to 79 the centre is 12,39 and the first box spans rows 11 to 13
  // and columns 36 to 42. The right edge needs the most steps, 13, to get from 42 to 79.
  const int centre_row = w->top + (w->bottom - w->top) / 2;
  const int centre_col = w->left + (w->right - w->left) / 2;
  int t = std::max<int>(w->top, centre_row - 1);
  int b = std::min<int>(w->bottom, centre_row + 1);
  int l = std::max<int>(w->left, centre_col - 3);
  int r = std::min<int>(w->right, centre_col + 3);
  for (;;) {
    draw_box_border(w, t, l, b, r);
    // Contents follow the border at each step because the previous, smaller border now lies inside
    // the box and has to be covered. A side that has reached the window's edge stays there while
    // the others go on.
    copy_contents_into(w, t, l, b, r);
    if (t == w->top && b == w->bottom && l == w->left && r == w->right) break;
    t = std::max<int>(w->top, t - 1);
    b = std::min<int>(w->bottom, b + 1);
    l = std::max<int>(w->left, l - 3);
    r = std::min<int>(w->right, r + 3);
  }
}

void save_area(const Window* w) {
  // Without a buffer nothing is kept, and window_hide later refuses to hide the window.
  if (!w->saved_under) return;
  uint16_t* p = w->saved_under;
  for (int r = w->top; r <= w->bottom; ++r)
    for (int c = w->left; c <= w->right; ++c) *p++ = get(r, c);
}

void restore_area(const Window* w) {
  // Must walk the cells in the same order as save_area. The buffer has to exist; window_hide
  // checks that first.
  const uint16_t* p = w->saved_under;
  for (int r = w->top; r <= w->bottom; ++r)
    for (int c = w->left; c <= w->right; ++c) put(r, c, *p++);
}

void forget(Window* w) {
  auto& live = live_windows();
  live.erase(std::remove(live.begin(), live.end(), w), live.end());
}

// Scrolls a buffer of rows x cols cells up one line, blanking the last.
void scroll_buffer_up(uint16_t* buf, int rows, int cols, int attr) {
  if (rows <= 0 || cols <= 0) return;
  // Source and target overlap, hence memmove. With 3 rows of 10 cells, 20 cells move up and cells
  // 20 to 29 are blanked; with one row nothing moves and the row is just blanked.
  std::memmove(buf, buf + cols, sizeof(uint16_t) * static_cast<size_t>((rows - 1) * cols));
  std::fill(buf + (rows - 1) * cols, buf + rows * cols, cell(' ', attr));
}

// The control characters and the advance shared by the screen and the
// contents writers. out(row, col, cell) writes one cell; newline_at_end()
// scrolls when the cursor goes below the last line.
template <typename Out, typename Scroll>
void put_char(Window* w, int attr, int ch, Out out, Scroll scroll) {
  const int rows = w->inside_rows();
  const int cols = w->inside_cols();
  // On the last line the text scrolls and the cursor stays on that line. The limit at zero keeps
  // the row valid for a window with no inside.
  auto newline = [&] {
    w->cursor_col = 0;
    if (w->cursor_row + 1 >= rows) {
      scroll();
      w->cursor_row = static_cast<uint8_t>(std::max(0, rows - 1));
    } else {
      ++w->cursor_row;
    }
  };
  switch (ch) {
    case 0:
      return;
    // Moves the cursor without erasing. From column 0 it goes to the end of the line above, and at
    // the top left corner it stays put.
    case 8:
      if (w->cursor_col > 0) {
        --w->cursor_col;
      } else if (w->cursor_row > 0) {
        --w->cursor_row;
        w->cursor_col = static_cast<uint8_t>(std::max(0, cols - 1));
      }
      return;
    // Eight blanks from wherever the cursor is, not a move to the next tab stop. They wrap and
    // scroll like other text.
    case 9:
      for (int i = 0; i < 8; ++i) put_char(w, attr, ' ', out, scroll);
      return;
    case 13:
      w->cursor_col = 0;
      return;
    // Also returns to column 0, so a lone line feed starts a fresh line.
    case 10:
      newline();
      return;
    default:
      out(w->cursor_row, w->cursor_col, cell(ch, attr));
      // The wrap comes as soon as the last column is written, not with the next character. Filling
      // the last cell of the last line therefore scrolls at once.
      if (w->cursor_col + 1 >= cols)
        newline();
      else
        ++w->cursor_col;
  }
}

int putc_screen(Window* w, int attr, int ch) {
  put_char(
      w, attr, ch, [w](int r, int c, uint16_t v) { put(w->top + 1 + r, w->left + 1 + c, v); },
      [w] {
        // The new line takes the window's text colour, even when the character has another
        // attribute. The buffer writer below blanks with the character's attribute instead.
        platform::bios_scroll_up(1, w->top + 1, w->left + 1, w->bottom - 1, w->right - 1,
                                 static_cast<uint8_t>(w->text_attr));
      });
  hardware_cursor_to(w);
  return 0;
}

int putc_buffer(Window* w, int attr, int ch) {
  if (!w->contents) return -1;
  const int rows = w->inside_rows();
  const int cols = w->inside_cols();
  put_char(
      w, attr, ch,
      [w, rows, cols](int r, int c, uint16_t v) {
        // Keeps writes within the buffer when the cursor stands on the border, where window_goto
        // may put it, or when the window has no inside.
        if (r < rows && c < cols) w->contents[r * cols + c] = v;
      },
      [w, rows, cols, attr] { scroll_buffer_up(w->contents, rows, cols, attr); });
  return 0;
}


}  // namespace

Window::~Window() {
  // window_free clears the mark, so a window already closed is not released twice, and one that
  // was never created is skipped.
  if (magic == WINDOW_MAGIC) window_free(this);
}

int window_create(int opening, int top, int left, int border_attr, const char* border_chars, int text_attr,
                  int right, int bottom, Window* win) {
  // A window may be created again without being freed first. Its old buffers and title are
  // released here, but its cells stay on the screen if it was shown.
  if (valid(win)) window_free(win);
  win->state = WINDOW_CREATED;
  win->opening = static_cast<uint8_t>(opening);
  win->title = nullptr;
  win->title_position = TITLE_NONE;
  win->top = static_cast<uint8_t>(std::clamp(top, 0, 24));
  win->left = static_cast<uint8_t>(std::clamp(left, 0, 79));
  // The lower limit is the top already clamped, so bottom is never above top: top 30 with bottom
  // 10 gives 24 for both. The area then has at least one cell, and the coordinates fit their byte
  // fields.
  win->bottom = static_cast<uint8_t>(std::clamp(bottom, static_cast<int>(win->top), 24));
  win->right = static_cast<uint8_t>(std::clamp(right, static_cast<int>(win->left), 79));
  // Exactly six bytes are copied, so the caller's set must hold at least that many.
  std::memcpy(win->border_chars, border_chars ? border_chars : BORDER_DOUBLE, 6);
  win->border_chars[6] = 0;
  win->border_attr = static_cast<uint16_t>(border_attr & 0xFF);
  win->text_attr = static_cast<uint16_t>(text_attr & 0xFF);
  win->cursor_row = win->cursor_col = 0;
  win->magic = WINDOW_MAGIC;

  int result = 0;
  const size_t inside = static_cast<size_t>(inside_cells(win));
  auto* contents = static_cast<uint16_t*>(platform::mem_alloc(inside * sizeof(uint16_t)));
  auto* saved = static_cast<uint16_t*>(platform::mem_alloc(static_cast<size_t>(area_cells(win)) * sizeof(uint16_t)));
  // If either buffer is missing, both are given up, so a window has two buffers of its own or
  // none. The window still works afterwards; the result only reports the shortage.
  if (!contents || !saved) {
    platform::mem_free(contents);
    platform::mem_free(saved);
    contents = spare_contents;
    // The monochrome adapter had no spare page: such a window cannot put
    // back what was below it.
    saved = platform::video().monochrome() ? nullptr : spare_saved;
    result = WINDOW_SHORT_OF_MEMORY;
  }
  win->contents = contents;
  win->saved_under = saved;
  // window_show draws the contents, so they must hold blanks before any text is written.
  std::fill(contents, contents + inside, cell(' ', text_attr));
  live_windows().push_back(win);
  return result;
}

void window_show(Window* win) {
  // A window already shown is left as it is and does not become current; window_select does that.
  // Saving again here would store the window's own cells as what lies beneath.
  if (!valid(win) || win->state == WINDOW_SHOWN) return;
  current = win;
  win->state = WINDOW_SHOWN;
  // Must come before any drawing, while the screen still holds what the window will cover.
  save_area(win);
  shown_windows().push_back(win);
  switch (win->opening) {
    case OPEN_ZOOM: draw_zoom(win); break;
    case OPEN_ROLL_DOWN: draw_roll_down(win); break;
    default: draw_plain(win); break;
  }
  // The title shares its line with the border, so it has to be drawn after it.
  draw_title(win);
  hardware_cursor_to(win);
}

void window_hide(Window* win) {
  if (!valid(win) || win->state != WINDOW_SHOWN || !win->saved_under) return;
  // Puts back the cells as they were when the window came up, apart from changes made by
  // window_put_beneath. Overlapping windows should be hidden last shown first, or this overwrites
  // cells of a window still standing.
  restore_area(win);
  win->state = WINDOW_CREATED;
  unlist_shown(win);
  // No earlier window takes over. Screen writers return -1 until another window is shown or
  // selected.
  if (current == win) current = nullptr;
}

void window_free(Window* win) {
  if (!valid(win)) return;
  // Clearing the mark makes later calls on this window do nothing. The screen is not touched, so
  // window_close hides first.
  win->magic = 0;
  unlist_shown(win);
  if (current == win) current = nullptr;
  // The spare buffers are static arrays and must not reach mem_free.
  if (!is_spare(win->contents)) platform::mem_free(win->contents);
  if (!is_spare(win->saved_under)) platform::mem_free(win->saved_under);
  win->contents = win->saved_under = nullptr;
  platform::mem_free(win->title);
  win->title = nullptr;
  forget(win);
}

void window_close(Window* win) {
  window_hide(win);
  window_free(win);
}

Window* window_select(Window* win) {
  // Only a shown window can become current; otherwise the selection stays as it was. Nothing is
  // redrawn, so a window partly covered by another remains so.
  if (valid(win) && win->state == WINDOW_SHOWN) {
    current = win;
    hardware_cursor_to(win);
  }
  return current;
}

uint16_t window_set_title(int position, const char* text, Window* win) {
  if (!valid(win)) return TITLE_BAD_WINDOW;
  const size_t len = text ? std::strlen(text) : 0;
  // The copy is made before the old title is released. A failed allocation then leaves the old
  // title in place, and text may even be the window's own title.
  char* copy = static_cast<char*>(platform::mem_alloc(len + 1));
  if (!copy) return TITLE_NO_MEMORY;
  if (len) std::memcpy(copy, text, len);
  copy[len] = 0;
  platform::mem_free(win->title);
  win->title = copy;
  win->title_position = static_cast<uint8_t>(position);
  // The border is redrawn first to wipe the old title. A window that is not current gets its new
  // title on the screen when it is next shown.
  if (current == win) {
    draw_box_border(win, win->top, win->left, win->bottom, win->right);
    draw_title(win);
  }
  return 0;
}

void window_goto(int row, int col, Window* win) {
  if (!valid(win)) return;
  // The cursor may reach the bottom border line and the right border column.
  if (row >= win->bottom - win->top) row = win->bottom - win->top - 1;
  if (col >= win->right - win->left) col = win->right - win->left - 1;
  // With top 5 and bottom 10, row 9 became 4, which is screen row 10, the bottom border. Negative
  // values, including the -1 that a one-row window yields above, become 0.
  row = std::max(row, 0);
  col = std::max(col, 0);
  win->cursor_row = static_cast<uint8_t>(row);
  win->cursor_col = static_cast<uint8_t>(col);
  if (current == win) hardware_cursor_to(win);
}

// Row 3, column 12 gives 780. The window is not checked, so it must not be null.
int window_cursor(const Window* win) { return win->cursor_row * 256 + win->cursor_col; }

int window_putc(int ch) {
  if (!current) return -1;
  return putc_screen(current, current->text_attr, ch & 0xFF);
}

int window_putc_attr(int attr, int ch) {
  if (!current) return -1;
  return putc_screen(current, attr & 0xFF, ch & 0xFF);
}

int window_puts_attr(int attr, const char* text) {
  if (!current) return -1;
  for (const char* p = text; *p; ++p) putc_screen(current, attr & 0xFF, static_cast<uint8_t>(*p));
  return 0;
}

int window_puts(const char* text) { return current ? window_puts_attr(current->text_attr, text) : -1; }

int window_buffer_puts(Window* win, int attr, const char* text) {
  if (!valid(win)) return -1;
  // Advances the same cursor that the screen writers use, but leaves the hardware cursor where it
  // is.
  for (const char* p = text; *p; ++p) putc_buffer(win, attr & 0xFF, static_cast<uint8_t>(*p));
  return 0;
}

namespace {

// Formats into the 200-byte buffer of the window routines and writes the
// text to the screen (win null: the current window) or into win's contents.
int print_formatted(Window* win, int attr, const char* fmt, va_list ap) {
  char buf[200];
  // Longer results are cut to 199 characters plus the terminating zero.
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  return win ? window_buffer_puts(win, attr, buf) : window_puts_attr(attr, buf);
}

}  // namespace

int window_printf(const char* fmt, ...) {
  // Tested before the call because the current window's colour is read for it.
  if (!current) return -1;
  va_list ap;
  va_start(ap, fmt);
  const int r = print_formatted(nullptr, current->text_attr, fmt, ap);
  va_end(ap);
  return r;
}

int window_printf_attr(int attr, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int r = current ? print_formatted(nullptr, attr, fmt, ap) : -1;
  va_end(ap);
  return r;
}

int window_buffer_printf(Window* win, const char* fmt, ...) {
  if (!valid(win)) return -1;
  va_list ap;
  va_start(ap, fmt);
  const int r = print_formatted(win, win->text_attr, fmt, ap);
  va_end(ap);
  return r;
}

int window_buffer_printf_attr(Window* win, int attr, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int r = valid(win) ? print_formatted(win, attr, fmt, ap) : -1;
  va_end(ap);
  return r;
}

int window_clear() {
  if (!current) return -1;
  Window* w = current;
  // A count of 0 asks the BIOS to blank the whole rectangle. The contents buffer keeps its text,
  // so window_restore_interior can bring it back.
  platform::bios_scroll_up(0, w->top + 1, w->left + 1, w->bottom - 1, w->right - 1, static_cast<uint8_t>(w->text_attr));
  w->cursor_row = w->cursor_col = 0;
  hardware_cursor_to(w);
  return 0;
}

int window_scroll(int direction) {
  if (!current) return -1;
  Window* w = current;
  const int top = w->top + 1, left = w->left + 1, bottom = w->bottom - 1, right = w->right - 1;
  if (bottom < top || right < left) return 0;
  const auto attr = static_cast<uint8_t>(w->text_attr);
  const uint16_t blank = cell(' ', attr);
  switch (direction) {
    case SCROLL_UP:
      // An inside of one line has nothing to move up, so it is blanked with count 0. Scrolling
      // leaves the cursor and the contents buffer unchanged.
      platform::bios_scroll_up(bottom == top ? 0 : 1, top, left, bottom, right, attr);
      break;
    case SCROLL_DOWN:
      platform::bios_scroll_down(bottom == top ? 0 : 1, top, left, bottom, right, attr);
      break;
    case SCROLL_LEFT:
      for (int r = top; r <= bottom; ++r) {
        // Runs left to right so that each cell is read before it is overwritten. Scrolling right
        // has to run the other way for the same reason.
        for (int c = left; c < right; ++c) put(r, c, get(r, c + 1));
        put(r, right, blank);
      }
      break;
    case SCROLL_RIGHT:
      for (int r = top; r <= bottom; ++r) {
        for (int c = right; c > left; --c) put(r, c, get(r, c - 1));
        put(r, left, blank);
      }
      break;
    default:
      break;
  }
  return 0;
}

uint16_t window_save_interior() {
  if (!current) return 0xFFFF;
  Window* w = current;
  if (!w->contents) return 0;
  const int cols = w->inside_cols();
  // Needed before hiding a window whose text was written to the screen: the next window_show draws
  // from contents and would otherwise lose that text.
  for (int r = 0; r < w->inside_rows(); ++r)
    for (int c = 0; c < cols; ++c) w->contents[r * cols + c] = get(w->top + 1 + r, w->left + 1 + c);
  return 0;
}

uint16_t window_restore_interior() {
  if (!current) return 0xFFFF;
  Window* w = current;
  copy_contents_into(w, w->top, w->left, w->bottom, w->right);
  hardware_cursor_to(w);
  return 0;
}

void window_put_beneath(int row, int col, uint16_t cell) {
  if (row < 0 || row >= platform::SCREEN_ROWS || col < 0 || col >= platform::SCREEN_COLS) return;
  // What the first window shown over the cell keeps is what lies beneath
  // all of them there. The full-screen window keeps the terminal's screen
  // from before the start: everything the program draws stands on it.
  for (const Window* w : shown_windows()) {
    if (w == &full_screen_window || !w->saved_under) continue;
    if (row < w->top || row > w->bottom || col < w->left || col > w->right) continue;
    // This buffer includes the border, unlike contents. In a window at row 5 with columns 10 to
    // 30, cell 7,12 is index 2 * 21 + 2 = 44.
    w->saved_under[(row - w->top) * (w->right - w->left + 1) + (col - w->left)] = cell;
    return;
  }
  put(row, col, cell);
}

void full_screen_window_open() {
  // The arguments end with right, then bottom. Showing this window saves the screen and then
  // blanks it, edges included, as its border is made of spaces.
  window_create(OPEN_PLAIN, 0, 0, 0, BORDER_BLANK, 0, 79, 24, &full_screen_window);
  window_show(&full_screen_window);
}

void full_screen_window_close() {
  // Makes this window current whichever one was, so that closing it leaves no current window.
  window_select(&full_screen_window);
  window_close(&full_screen_window);
}

Window* current_window() { return current; }

int window_count() { return static_cast<int>(live_windows().size()); }

bool window_alive(const Window* win) {
  const auto& live = live_windows();
  // A window that is gone is not looked at: only a live one is asked for
  // its mark.
  return std::find(live.begin(), live.end(), win) != live.end() && valid(win);
}

bool window_shown(const Window* win) { return window_alive(win) && win->state == WINDOW_SHOWN; }

SpareBuffers spare_screen_buffers() {
  // Follows the same choice as window_create, so a null here matches windows that cannot be
  // hidden.
  return {spare_contents, platform::video().monochrome() ? nullptr : spare_saved};
}

void windows_reset() {
  // Release what is left so that the next test starts with no window.
  while (!live_windows().empty()) window_free(live_windows().back());
  shown_windows().clear();
  current = nullptr;
}

}  // namespace ui
