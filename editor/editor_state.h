// The form editor's state over the one form, the cell writes every editor
// command shares, and the record of what changed so the screen redraws only that.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "forms/form.h"

namespace editor {

constexpr int HORIZONTAL_MARGIN = 3;  // columns kept between the cursor and the window's right edge
constexpr int VERTICAL_MARGIN = 1;    // lines kept between the cursor and the window's top and bottom
constexpr int MESSAGE_LEVEL_MAX = 4;
constexpr int TAB_WIDTH = 8;          // tab stops stand at columns 7, 15, 23, ...
constexpr int PALETTE_SETS = 4;

// Palette positions with a role of their own.
enum PalettePosition : int {
  PAL_TOP_LEFT = 0,
  PAL_TOP_RIGHT = 1,
  PAL_BOTTOM_LEFT = 2,
  PAL_BOTTOM_RIGHT = 3,
  PAL_HORIZONTAL = 4,
  PAL_VERTICAL = 5,
  PAL_LEFT_TEE = 6,
  PAL_RIGHT_TEE = 7,
  PAL_TOP_TEE = 8,
  PAL_BOTTOM_TEE = 9,
  PAL_CROSS = 10,
  PAL_BLANK = 11,
};

// The four line-graphics sets a palette is copied from (set 1 first).
extern const uint8_t PALETTE_SET_CHARACTERS[PALETTE_SETS][forms::LINE_PALETTE_SIZE];

// A rectangle of form cells, corners included.
struct CellRect {
  int16_t top = 0;
  int16_t left = 0;
  int16_t bottom = 0;
  int16_t right = 0;
};

// What the commands changed since the screen last took it: the screen
// draws these cells (those inside the window), the whole window when the
// view moved, and the status lines when more than the cursor's values
// changed there. A few rectangles are kept apart; beyond that they merge
// into one around them all.
struct Damage {
  static constexpr int MAX_RECTS = 4;
  bool view = false;
  bool status = false;
  int rect_count = 0;
  CellRect rects[MAX_RECTS];

  void add(int top, int left, int bottom, int right);
  void add_cell(int line, int column) { add(line, column, line, column); }
  void add_form();  // every cell of the form
  bool any() const { return view || status || rect_count > 0; }
};

// The graphic walk-around's modes, by the letters that choose them.
enum class WalkMode : uint8_t { neutral = 'N', graphics = 'G', erase = 'E', drag = 'D' };

// Which command the first end of a line belongs to.
enum class PendingLine : uint8_t { none, draw, erase };

// The editor's own state beside what the form keeps (scroll origin, cursor,
// window size, block, insert mode, line palette).
struct EditorState {
  int16_t horizontal_margin = HORIZONTAL_MARGIN;
  int16_t vertical_margin = VERTICAL_MARGIN;
  // All four corners hold line graphics: the cursor keeps off the outer
  // lines and columns, and typing never moves text into the last column.
  bool bordered = false;
  bool modified = false;   // changed since the start or the last save
  int16_t message_level = MESSAGE_LEVEL_MAX;  // 0 asks nothing, 4 explains everything
  bool walk_mode = false;
  WalkMode walk = WalkMode::neutral;
  uint8_t drag_character = ' ';
  PendingLine pending_line = PendingLine::none;
  int16_t pending_line_line = 0;  // the first end, in form positions
  int16_t pending_line_column = 0;
  bool done = false;  // the editor ends (saved and left, or abandoned)
  Damage damage;
};

// Memory from the platform's allocator, which may run out, given back with it.
struct PlatformFree {
  void operator()(uint8_t* p) const;
};
using PlatformBuffer = std::unique_ptr<uint8_t, PlatformFree>;

// The notepad: a rectangle of cells, characters and attributes, that stays
// while other forms are loaded. It belongs to the form memory it was taken
// from and counts as empty once that memory has another size.
struct Notepad {
  int16_t lines = 0;  // 0 by 0 when empty
  int16_t columns = 0;
  PlatformBuffer chars;
  PlatformBuffer attrs;
  int16_t capacity_lines = 0;  // the form memory's size when it was filled
  int16_t capacity_columns = 0;

  bool empty() const;
  void clear();
};

// Answers the editor remembers from one use to the next while the program
// runs.
struct EditorMemory {
  int16_t grid_vertical_step = 2;
  int16_t grid_horizontal_step = 8;
  std::string find_text;  // Find and Replace share it
  std::string replace_text;
  int16_t font = 1;            // the font last chosen for a block, 1 to 9
  char date_format = '0';      // the date and time patterns last fed
  char time_format = '0';
  int16_t marker_number = 1;   // the printer command marker last typed
  int16_t menu_code = 100;     // where the Form Editor Menu opens: the title chosen last
  Notepad notepad;
};
extern EditorMemory editor_memory;
void editor_memory_reset();

// The form position of the cursor (scroll origin plus window position).
inline int cursor_form_line() { return forms::form.first_line + forms::form.cursor_line; }
inline int cursor_form_column() { return forms::form.first_column + forms::form.cursor_column; }

// Whether all four corner cells of the form hold line graphics.
bool form_bordered();
// Recomputes the bordered rule.
void refresh_bordered(EditorState& st);
// Before every key the screen passes to a command: the bordered rule is
// recomputed, since the last key may have drawn or erased a corner.
inline void begin_key(EditorState& st) { refresh_bordered(st); }

// Starts the editor on the form: the window fitted, view and cursor inside
// the form, margins and message level set, nothing modified, the cursor off
// the border of a bordered form that starts at the top-left, and the
// whole screen to be drawn.
void editor_start(EditorState& st);

// The attribute of the cell under the cursor (what the status line shows).
forms::CellAttr cursor_attribute();
// The set (1 to 4) the palette equals, or 0 when it matches none.
int palette_set_number();
void set_palette(int set);

inline bool inside_form(int line, int column) {
  return line >= 0 && column >= 0 && line < forms::form.line_count && column < forms::form.column_count;
}
inline bool writable(int line, int column) { return inside_form(line, column) && !forms::form_protected(line, column); }

// Writes a character and attribute into a cell of the form when it is
// inside the form and unprotected, with its colour, and marks the form
// modified; false when the cell was passed over. The caller adds the damage.
bool put_cell(EditorState& st, int line, int column, uint8_t ch, forms::CellAttr attr);

// Recomputes the colours of a rectangle of cells (clipped to the form) and
// adds it to the damage; after the block or attributes changed.
void recolour(EditorState& st, int top, int left, int bottom, int right);

// A window, dialog or chart covered the editor's screen: all of it is drawn again.
inline void screen_covered(EditorState& st) {
  st.damage.view = true;
  st.damage.status = true;
}

// The visible, valid block.
bool block_marked();

// A damaged area on screen in window coordinates (row 0 is the window's
// first line).
struct WindowRect {
  int16_t row = 0;
  int16_t column = 0;
  int16_t rows = 0;
  int16_t columns = 0;
};
// The damaged cells that lie inside the window, at most MAX_RECTS areas
// (the whole window when the view moved). The count of areas.
int damage_in_window(const Damage& damage, WindowRect out[Damage::MAX_RECTS]);

}  // namespace editor
