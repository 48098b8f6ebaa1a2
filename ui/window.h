// Text windows over the screen: a border with an optional title, their
// own colours and cursor, and the screen area they cover, put back when
// they are hidden.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ui {

constexpr uint16_t WINDOW_MAGIC = 0x1234;

enum WindowState : uint8_t { WINDOW_CREATED = 1, WINDOW_SHOWN = 2 };
enum WindowOpening : uint8_t { OPEN_ZOOM = 0, OPEN_ROLL_DOWN = 1, OPEN_PLAIN = 2 };
enum TitlePosition : uint8_t {
  TITLE_NONE = 0,
  TITLE_TOP_LEFT = 1,
  TITLE_TOP_CENTRE = 2,
  TITLE_TOP_RIGHT = 3,
  TITLE_BOTTOM_LEFT = 4,
  TITLE_BOTTOM_CENTRE = 5,
  TITLE_BOTTOM_RIGHT = 6,
};

// Results of window_create and window_set_title.
constexpr int WINDOW_SHORT_OF_MEMORY = 254;
constexpr uint16_t TITLE_BAD_WINDOW = 0xFFFF;
constexpr uint16_t TITLE_NO_MEMORY = 0xFFFE;

// Border character sets: top-left, top-right, bottom-left, bottom-right,
// horizontal, vertical, NUL.
extern const char BORDER_DOUBLE[7];
extern const char BORDER_PULLDOWN[7];
extern const char BORDER_BLANK[7];

struct Window {
  uint8_t state = 0;
  uint8_t opening = OPEN_PLAIN;
  char* title = nullptr;  // the window's own copy
  uint8_t title_position = TITLE_NONE;
  uint8_t top = 0;
  uint8_t left = 0;
  uint8_t bottom = 0;
  uint8_t right = 0;
  char border_chars[7] = {};
  uint16_t border_attr = 0;
  uint16_t text_attr = 0;
  uint8_t cursor_row = 0;
  uint8_t cursor_col = 0;
  uint16_t* contents = nullptr;     // the inside, row by row
  uint16_t* saved_under = nullptr;  // the whole area, border included
  uint16_t magic = 0;

  Window() = default;
  // A window that goes out of scope is released (not hidden).
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  int inside_rows() const { return bottom - top - 1; }
  int inside_cols() const { return right - left - 1; }
};

int window_create(int opening, int top, int left, int border_attr, const char* border_chars, int text_attr,
                  int right, int bottom, Window* win);
void window_show(Window* win);
void window_hide(Window* win);
void window_free(Window* win);
// window_hide and then window_free: how a window goes away for good.
void window_close(Window* win);
// Makes a shown window current; returns the current window after the call
// (so window_select(nullptr) asks which one is current).
Window* window_select(Window* win);
uint16_t window_set_title(int position, const char* text, Window* win);
void window_goto(int row, int col, Window* win);
// row * 256 + column.
int window_cursor(const Window* win);

// Writes into the current window on the screen; -1 without one.
int window_putc(int ch);
int window_putc_attr(int attr, int ch);
int window_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int window_printf_attr(int attr, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Writes into the window's contents at its cursor, shown or not; the text
// appears when the window is shown.
int window_buffer_printf(Window* win, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int window_buffer_printf_attr(Window* win, int attr, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// Writes text (not a format) the same way.
int window_puts(const char* text);
int window_puts_attr(int attr, const char* text);
int window_buffer_puts(Window* win, int attr, const char* text);

int window_clear();
enum ScrollDirection { SCROLL_UP = 0, SCROLL_DOWN = 1, SCROLL_LEFT = 2, SCROLL_RIGHT = 3 };
int window_scroll(int direction);
uint16_t window_save_interior();
uint16_t window_restore_interior();

// Puts a cell of what lies beneath the shown windows (the form that
// dialogs and notices stand over): where windows cover the cell it goes
// into what the first of them shown puts back when it is hidden, elsewhere
// onto the screen. The windows stay as they are, and hiding them shows the
// cell as it was last drawn, not as it was when they came up.
void window_put_beneath(int row, int col, uint16_t cell);

// The window over the whole screen that keeps what was on it at start-up.
extern Window full_screen_window;
void full_screen_window_open();
void full_screen_window_close();

// The window that text goes to, or nullptr.
Window* current_window();
// How many windows exist (created and not freed).
int window_count();
// True while win names a window that exists.
bool window_alive(const Window* win);
// True while win names a window that exists and is shown.
bool window_shown(const Window* win);

// The shared buffers of windows that got no memory of their own.
struct SpareBuffers {
  uint16_t* contents;
  uint16_t* saved;  // none on the monochrome adapter
};
SpareBuffers spare_screen_buffers();

// Every window forgotten, for tests.
void windows_reset();

}  // namespace ui
