// The editor's state, its cell writes and its record of damage.
#include "editor/editor_state.h"

#include <algorithm>
#include <cstring>

#include "config/config_record.h"
#include "editor/editor_ui.h"
#include "platform/memory.h"

namespace editor {

using forms::form;

// Holds the rules the editor's commands share when they change the one form: which cells take a
// write, how colours follow, and which areas need drawing. A command writes through put_cell and
// reports the cells to the state's Damage itself, while recolour reports its own rectangle;
// damage_in_window later turns the gathered form rectangles into window areas for the drawing
// code. editor_start comes first, since it resets that state and brings the scroll origin and
// cursor inside the form. editor_memory stays outside EditorState, so starting the editor again
// leaves it alone.
const uint8_t PALETTE_SET_CHARACTERS[PALETTE_SETS][forms::LINE_PALETTE_SIZE] = {
    // Single lines, shades and half blocks.
    {218, 191, 192, 217, 196, 179, 195, 180, 194, 193, 197, 32, 176, 177, 178, 219, 221, 222, 223, 220},
    // Double horizontal and single vertical lines, printer markers 224 to 231.
    {213, 184, 212, 190, 205, 179, 198, 181, 209, 207, 216, 32, 224, 225, 226, 227, 228, 229, 230, 231},
    // Single horizontal and double vertical lines, markers 232 to 238.
    {214, 183, 211, 189, 196, 186, 199, 182, 210, 208, 215, 32, 232, 233, 234, 235, 236, 237, 238, 32},
    // Double lines.
    {201, 187, 200, 188, 205, 186, 204, 185, 203, 202, 206, 32, 32, 32, 32, 32, 32, 32, 32, 32},
};

EditorMemory editor_memory;

void editor_memory_reset() { editor_memory = EditorMemory{}; }

void PlatformFree::operator()(uint8_t* p) const { platform::mem_free(p); }

// Cells taken under another form memory size count as empty even while the buffers are still held:
// after a fill at 60 by 80, a maximum of 66 lines makes this true.
bool Notepad::empty() const {
  return lines == 0 || capacity_lines != form.max_form_lines || capacity_columns != form.max_form_columns;
}

void Notepad::clear() {
  lines = columns = 0;
  chars.reset();
  attrs.reset();
}

bool block_marked() {
  return form.block_visible && form.block_end_line >= form.block_start_line &&
         form.block_end_column >= form.block_start_column;
}

namespace {

long area(const CellRect& r) { return long(r.bottom - r.top + 1) * long(r.right - r.left + 1); }

CellRect united(const CellRect& a, const CellRect& b) {
  return CellRect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                  std::max(a.right, b.right)};
}

bool contains(const CellRect& outer, const CellRect& inner) {
  return outer.top <= inner.top && outer.left <= inner.left && outer.bottom >= inner.bottom &&
         outer.right >= inner.right;
}

}  // namespace

void Damage::add(int top, int left, int bottom, int right) {
  // Also drops what add_form passes for a form with no lines, whose bottom is -1.
  if (top > bottom || left > right) return;
  CellRect r{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
             static_cast<int16_t>(right)};
  // Rectangles the new one covers go; one that covers it takes it.
  int kept = 0;
  for (int i = 0; i < rect_count; ++i) {
    // Leaving midway loses no damage: a rectangle skipped so far lies inside r, which lies inside
    // this one, and rect_count still has its old value.
    if (contains(rects[i], r)) return;
    if (!contains(r, rects[i])) rects[kept++] = rects[i];
  }
  rect_count = kept;
  if (rect_count < MAX_RECTS) {
    rects[rect_count++] = r;
    return;
  }
  // Full: the new area joins the rectangle that grows least by it.
  int best = 0;
  long best_growth = -1;
  for (int i = 0; i < rect_count; ++i) {
    // Growth is the number of cells the union takes in beyond the old rectangle: columns 0 to 9 of
    // a line joined with column 12 become 13 cells, a growth of 3. On a tie the earlier rectangle
    // is kept.
    const long growth = area(united(rects[i], r)) - area(rects[i]);
    if (best_growth < 0 || growth < best_growth) {
      best = i;
      best_growth = growth;
    }
  }
  rects[best] = united(rects[best], r);
}

void Damage::add_form() { add(0, 0, form.line_count - 1, form.column_count - 1); }

bool form_bordered() {
  const int last_line = form.line_count - 1, last_column = form.column_count - 1;
  if (last_line < 0 || last_column < 0) return false;
  return forms::form_char(0, 0) > 126 && forms::form_char(0, last_column) > 126 &&
         forms::form_char(last_line, 0) > 126 && forms::form_char(last_line, last_column) > 126;
}

void refresh_bordered(EditorState& st) { st.bordered = form_bordered(); }

void editor_start(EditorState& st) {
  st = EditorState{};
  st.message_level = static_cast<int16_t>(std::min<int>(config::active_config.help_level, MESSAGE_LEVEL_MAX));
  forms::fit_window();
  // A form smaller than its window gives a negative high, 20 lines in a window of 23 giving -3;
  // max lifts it to 0, because clamp needs its low bound not above its high one.
  const auto keep = [](int16_t& v, int high) { v = static_cast<int16_t>(std::clamp<int>(v, 0, std::max(high, 0))); };
  keep(form.first_line, form.line_count - form.window_lines);
  keep(form.first_column, form.column_count - form.window_columns);
  keep(form.cursor_line, form.window_lines - 1);
  keep(form.cursor_column, form.window_columns - 1);
  refresh_bordered(st);
  // Only a cursor exactly on the top-left corner is moved, and only when the window has a second
  // line and column to move it to.
  if (st.bordered && form.first_line == 0 && form.first_column == 0 && form.cursor_line == 0 &&
      form.cursor_column == 0 && form.window_lines > 1 && form.window_columns > 1) {
    form.cursor_line = 1;
    form.cursor_column = 1;
  }
  st.damage.view = true;
  st.damage.status = true;
}

forms::CellAttr cursor_attribute() {
  const int line = cursor_form_line(), column = cursor_form_column();
  return inside_form(line, column) ? forms::form_attr(line, column) : 0;
}

int palette_set_number() {
  for (int set = 0; set < PALETTE_SETS; ++set)
    if (std::memcmp(form.line_palette, PALETTE_SET_CHARACTERS[set], forms::LINE_PALETTE_SIZE) == 0) return set + 1;
  return 0;
}

void set_palette(int set) {
  if (set < 1 || set > PALETTE_SETS) return;
  std::memcpy(form.line_palette, PALETTE_SET_CHARACTERS[set - 1], forms::LINE_PALETTE_SIZE);
}

bool confirmed(const EditorState& st, EditorUi& ui, const MessageBox& box) {
  // At message level 1 a box of level 2 is skipped and the command goes on; from level 2 up the
  // user decides.
  return st.message_level < box.level || ui.confirm(box);
}

bool put_cell(EditorState& st, int line, int column, uint8_t ch, forms::CellAttr attr) {
  if (!writable(line, column)) return false;
  forms::form_char(line, column) = ch;
  forms::form_attr(line, column) = attr;
  forms::form_cell_colour(line, column);
  st.modified = true;
  return true;
}

void recolour(EditorState& st, int top, int left, int bottom, int right) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, form.line_count - 1);
  right = std::min(right, form.column_count - 1);
  if (top > bottom || left > right) return;
  for (int l = top; l <= bottom; ++l)
    for (int c = left; c <= right; ++c) forms::form_cell_colour(l, c);
  st.damage.add(top, left, bottom, right);
}

int damage_in_window(const Damage& damage, WindowRect out[Damage::MAX_RECTS]) {
  const int lines = std::min<int>(form.window_lines, form.line_count - form.first_line);
  const int columns = std::min<int>(form.window_columns, form.column_count - form.first_column);
  if (lines <= 0 || columns <= 0) return 0;
  if (damage.view) {
    out[0] = WindowRect{0, 0, static_cast<int16_t>(lines), static_cast<int16_t>(columns)};
    return 1;
  }
  int n = 0;
  for (int i = 0; i < damage.rect_count; ++i) {
    const CellRect& r = damage.rects[i];
    const int top = std::max<int>(r.top - form.first_line, 0);
    const int left = std::max<int>(r.left - form.first_column, 0);
    const int bottom = std::min<int>(r.bottom - form.first_line, lines - 1);
    const int right = std::min<int>(r.right - form.first_column, columns - 1);
    if (top > bottom || left > right) continue;
    out[n++] = WindowRect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom - top + 1),
                          static_cast<int16_t>(right - left + 1)};
  }
  return n;
}

}  // namespace editor
