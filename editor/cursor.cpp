// Cursor movement in the form editor.
#include "editor/cursor.h"

#include <algorithm>

namespace editor {

using forms::form;

namespace {

// The first and last form line and column the cursor may stand on: the
// border of a bordered form is left out, unless the form is too small to
// have anything inside it.
struct Limits {
  // Form positions counted from 0, both ends included.
  int first_line, last_line, first_column, last_column;
};

Limits limits(const EditorState& st) {
  Limits l{0, form.line_count - 1, 0, form.column_count - 1};
  if (st.bordered) {
    if (l.last_line >= 2) {
      l.first_line = 1;
      --l.last_line;
    }
    if (l.last_column >= 2) {
      l.first_column = 1;
      --l.last_column;
    }
  }
  return l;
}

// The furthest the view may scroll: 66 lines in a window of 20 give 46, and a form smaller than
// the window gives 0, so it cannot scroll.
int max_first_line() { return std::max(0, form.line_count - form.window_lines); }
int max_first_column() { return std::max(0, form.column_count - form.window_columns); }

// Notes a change of the scroll origin as damage of the whole window.
class ViewWatch {
 public:
  // Must be created before the origin is changed, as it compares against the values found here.
  // The destructor does the check, so early returns are covered too.
  explicit ViewWatch(EditorState& st) : st_(st), line_(form.first_line), column_(form.first_column) {}
  ~ViewWatch() {
    if (form.first_line != line_ || form.first_column != column_) st_.damage.view = true;
  }
  ViewWatch(const ViewWatch&) = delete;
  ViewWatch& operator=(const ViewWatch&) = delete;

 private:
  EditorState& st_;
  int16_t line_, column_;
};

void show_line(int line) {
  if (line < form.first_line)
    form.first_line = static_cast<int16_t>(line);
  else if (line >= form.first_line + form.window_lines)
    form.first_line = static_cast<int16_t>(line - form.window_lines + 1);
  form.first_line = static_cast<int16_t>(std::clamp(static_cast<int>(form.first_line), 0, max_first_line()));
  form.cursor_line = static_cast<int16_t>(line - form.first_line);
}

// A column beyond the window's right edge is brought in as far as the
// margin, as the Right key would have scrolled to it.
void show_column(const EditorState& st, int column) {
  // With 78 window columns, a margin of 5 and origin 0, column 100 sets the origin to 100 - 72 =
  // 28 and the cursor to 72. Near the form's right edge the clamp lowers the origin and the cursor
  // stands inside the margin.
  if (column < form.first_column)
    form.first_column = static_cast<int16_t>(column);
  else if (column >= form.first_column + form.window_columns)
    form.first_column = static_cast<int16_t>(column - (form.window_columns - 1 - st.horizontal_margin));
  form.first_column = static_cast<int16_t>(std::clamp(static_cast<int>(form.first_column), 0, max_first_column()));
  form.cursor_column = static_cast<int16_t>(column - form.first_column);
}

// After a jump that keeps the window position: a cursor that landed on the
// border comes inside it.
void keep_off_border(EditorState& st) {
  if (!st.bordered) return;
  const Limits l = limits(st);
  place_cursor(st, std::clamp(cursor_form_line(), l.first_line, l.last_line),
               std::clamp(cursor_form_column(), l.first_column, l.last_column));
}

}  // namespace

// Clamps before it scrolls, so callers may pass a position on the border or outside the form.
void place_cursor(EditorState& st, int line, int column) {
  const Limits l = limits(st);
  ViewWatch watch(st);
  show_line(std::clamp(line, l.first_line, l.last_line));
  show_column(st, std::clamp(column, l.first_column, l.last_column));
}

void centre_cursor(EditorState& st, int line, int column) {
  const Limits l = limits(st);
  line = std::clamp(line, l.first_line, l.last_line);
  column = std::clamp(column, l.first_column, l.last_column);
  ViewWatch watch(st);
  if (line < form.first_line || line >= form.first_line + form.window_lines)
    form.first_line = static_cast<int16_t>(std::clamp(line - form.window_lines / 2, 0, max_first_line()));
  if (column < form.first_column || column >= form.first_column + form.window_columns)
    form.first_column = static_cast<int16_t>(std::clamp(column - form.window_columns / 2, 0, max_first_column()));
  form.cursor_line = static_cast<int16_t>(line - form.first_line);
  form.cursor_column = static_cast<int16_t>(column - form.first_column);
}

// A step changes either the scroll origin or the cursor's place in the window, never both, so the
// form position moves by exactly one. The edge test comes first and leaves everything untouched.
bool move_cursor(EditorState& st, Direction d) {
  const Limits l = limits(st);
  ViewWatch watch(st);
  switch (d) {
    case Direction::right:
      if (cursor_form_column() >= l.last_column) return false;
      // Once the view is scrolled as far as it goes, the cursor walks on through the margin to the
      // last column.
      if (form.cursor_column >= form.window_columns - 1 - st.horizontal_margin && form.first_column < max_first_column())
        ++form.first_column;
      else
        ++form.cursor_column;
      return true;
    case Direction::left:
      if (cursor_form_column() <= l.first_column) return false;
      // Scrolling at 2 keeps two columns in sight to the left. The test for 0 is needed as well,
      // because a jump can leave the cursor there and a further step would make it -1.
      if ((form.cursor_column == 0 || form.cursor_column == 2) && form.first_column > 0)
        --form.first_column;
      else
        --form.cursor_column;
      return true;
    case Direction::down:
      if (cursor_form_line() >= l.last_line) return false;
      if (form.cursor_line >= form.window_lines - 1 - st.vertical_margin && form.first_line < max_first_line())
        ++form.first_line;
      else
        ++form.cursor_line;
      return true;
    case Direction::up:
      if (cursor_form_line() <= l.first_line) return false;
      if (form.cursor_line <= st.vertical_margin && form.first_line > 0)
        --form.first_line;
      else
        --form.cursor_line;
      return true;
  }
  return false;
}

void cursor_right(EditorState& st, EditorUi&) { move_cursor(st, Direction::right); }
void cursor_left(EditorState& st, EditorUi&) { move_cursor(st, Direction::left); }
void cursor_down(EditorState& st, EditorUi&) { move_cursor(st, Direction::down); }
void cursor_up(EditorState& st, EditorUi&) { move_cursor(st, Direction::up); }

void cursor_home(EditorState& st, EditorUi&) {
  ViewWatch watch(st);
  form.first_column = 0;
  form.cursor_column = static_cast<int16_t>(limits(st).first_column);
}

// A bordered form of 132 columns in a window of 78 gets origin 54 and cursor 130 - 54 = 76, the
// last column inside the border.
void cursor_end(EditorState& st, EditorUi&) {
  ViewWatch watch(st);
  form.first_column = static_cast<int16_t>(max_first_column());
  form.cursor_column = static_cast<int16_t>(limits(st).last_column - form.first_column);
}

// The cursor keeps its place in the window while the view moves by a full window, or less near the
// top; only a landing on the border shifts it.
void page_up(EditorState& st, EditorUi&) {
  {
    ViewWatch watch(st);
    form.first_line = static_cast<int16_t>(std::max(0, form.first_line - form.window_lines));
  }
  keep_off_border(st);
}

void page_down(EditorState& st, EditorUi&) {
  {
    ViewWatch watch(st);
    form.first_line = static_cast<int16_t>(std::min(max_first_line(), form.first_line + form.window_lines));
  }
  keep_off_border(st);
}

void form_top(EditorState& st, EditorUi&) {
  ViewWatch watch(st);
  const Limits l = limits(st);
  // With the origin at 0, window and form positions are the same, so the limits can be used
  // directly as cursor values.
  form.first_line = form.first_column = 0;
  form.cursor_line = static_cast<int16_t>(l.first_line);
  form.cursor_column = static_cast<int16_t>(l.first_column);
}

// Goes to the first column of the last line, not to its end.
void form_bottom(EditorState& st, EditorUi&) {
  ViewWatch watch(st);
  const Limits l = limits(st);
  form.first_line = static_cast<int16_t>(max_first_line());
  form.first_column = 0;
  form.cursor_line = static_cast<int16_t>(l.last_line - form.first_line);
  form.cursor_column = static_cast<int16_t>(l.first_column);
}

void window_top(EditorState& st, EditorUi&) {
  {
    ViewWatch watch(st);
    // Tested before the cursor is moved: the first press goes to the top of the window, and a
    // press with the cursor already there goes on to the top of the form.
    if (form.cursor_line == 0) form.first_line = 0;
    form.cursor_line = 0;
    form.cursor_column = 0;
  }
  keep_off_border(st);
}

void window_bottom(EditorState& st, EditorUi&) {
  {
    ViewWatch watch(st);
    if (form.cursor_line == form.window_lines - 1) form.first_line = static_cast<int16_t>(max_first_line());
    form.cursor_line = static_cast<int16_t>(std::min<int>(form.window_lines, form.line_count - form.first_line) - 1);
    form.cursor_column = 0;
  }
  keep_off_border(st);
}

// On the last line the step down is refused, but the cursor has still gone to the first column.
void next_line(EditorState& st, EditorUi&) {
  {
    ViewWatch watch(st);
    form.first_column = 0;
    form.cursor_column = static_cast<int16_t>(limits(st).first_column);
  }
  move_cursor(st, Direction::down);
}

void tab_forward(EditorState& st, EditorUi&) {
  const int column = cursor_form_column();
  // The last column of the cursor's own tab group: column 10 gives 15. On a stop, such as 7, this
  // yields the same column, so the next line adds a full width.
  int stop = column / TAB_WIDTH * TAB_WIDTH + TAB_WIDTH - 1;
  if (stop <= column) stop += TAB_WIDTH;
  place_cursor(st, cursor_form_line(), std::min(stop, limits(st).last_column));
}

// Column 20 goes back to 15 and column 15 to 7. From 7 or less the target is 0, which place_cursor
// moves to 1 inside a border.
void tab_back(EditorState& st, EditorUi&) {
  const int column = cursor_form_column();
  // The stop before the cursor: 7, 15, 23, ...; column 0 when there is none.
  const int stop = column <= TAB_WIDTH - 1 ? 0 : (column - TAB_WIDTH) / TAB_WIDTH * TAB_WIDTH + TAB_WIDTH - 1;
  place_cursor(st, cursor_form_line(), stop);
}

}  // namespace editor
