// Line graphics in the form editor.
#include "editor/graphics.h"

#include <algorithm>
#include <cstdlib>

#include "editor/block.h"

namespace editor {

using forms::form;

namespace {

// Draws and erases line graphics directly in the form's cells. A shape comes from two key presses,
// the form's edges or the marked block; it is written through put_cell with attribute 0, and the
// area touched is added to st.damage for the screen to redraw. Characters are looked up by
// position in the form's palette, and erasing takes the same path with blanks. The editor state
// holds a line's first end between presses, while editor_memory keeps the grid steps between uses.
constexpr const char* DRAW_LINE_ERROR_LINES[] = {
    "Error in coordinates for drawing line!  F5 can draw",
    "vertical or horizontal lines.  Please re-enter both",
    "points for the line by moving the cursor and pressing",
    "F5 at the end points.",
};
constexpr MessageBox DRAW_LINE_ERROR{"Draw Line Error", DRAW_LINE_ERROR_LINES, nullptr, 0};

constexpr const char* ERASE_LINE_ERROR_LINES[] = {
    "Error in coordinates for erasing line!  F6 can be used",
    "for vertical or horizontal lines.  Please re-enter both",
    "both points for the line by moving the cursor and pressing",
    "F6 at the end points.",
};
constexpr MessageBox ERASE_LINE_ERROR{"Erase Line Error", ERASE_LINE_ERROR_LINES, nullptr, 0};

constexpr const char* XBOX_LINES[] = {
    "Available box border styles are selected using",
    "the Alt L command.  You can choose from single,",
    "double line, etc.",
};
constexpr MessageBox XBOX_BOX{"Draw Box Using Marked Block", XBOX_LINES, "OK to draw the box", 0};

constexpr const char* XBOX_NO_BLOCK_LINES[] = {
    "You must first mark the outline",
    "of the box using block commands",
    "before you can draw a box!",
};
constexpr MessageBox XBOX_NO_BLOCK{"Draw Box Using Marked Block", XBOX_NO_BLOCK_LINES, nullptr, 0};

constexpr const char* BORDER_LINES[] = {
    "All characters around the outside of the",
    "form will be overwritten if you add a",
};
// The text runs on into the question, which supplies its last word, so the two must be changed
// together.
constexpr MessageBox BORDER_BOX{"Add Border To Form", BORDER_LINES, "border.  OK to add border", 0};

constexpr MessageBox ERASE_BORDER_BOX{"Erase Border", {}, "OK to erase border", 0};

// A palette of spaces, which turns draw_box into an eraser. Each entry must be spelled out, since
// an array left short would be filled with 0 instead of 32.
constexpr uint8_t BLANK_PALETTE[forms::LINE_PALETTE_SIZE] = {32, 32, 32, 32, 32, 32, 32, 32, 32, 32,
                                                             32, 32, 32, 32, 32, 32, 32, 32, 32, 32};

constexpr int STEP_MAX = 255;

const uint8_t* palette() { return reinterpret_cast<const uint8_t*>(form.line_palette); }

// One end of a line, or the line between both ends.
void line_end(EditorState& st, EditorUi& ui, PendingLine kind, const MessageBox& error) {
  const int line = cursor_form_line(), column = cursor_form_column();
  // A first press, or a press of the other key, stores this cell as the new first end: F5 followed
  // by F6 drops the end set by F5 and starts an erase.
  if (st.pending_line != kind) {
    st.pending_line = kind;
    st.pending_line_line = static_cast<int16_t>(line);
    st.pending_line_column = static_cast<int16_t>(column);
    return;
  }
  // Cleared before the ends are checked, so after a slanted pair the next press starts afresh
  // instead of reusing the old end.
  st.pending_line = PendingLine::none;
  const int first_line = st.pending_line_line, first_column = st.pending_line_column;
  if (line != first_line && column != first_column) {
    ui.beep();
    ui.explain(error);
    return;
  }
  const bool draw = kind == PendingLine::draw;
  // Two ends in the same cell also take this branch: pressing F5 twice at one spot leaves a single
  // vertical character.
  if (column == first_column) {
    const uint8_t ch = draw ? palette()[PAL_VERTICAL] : ' ';
    const int top = std::min(line, first_line), bottom = std::max(line, first_line);
    for (int l = top; l <= bottom; ++l) put_cell(st, l, column, ch, 0);
    st.damage.add(top, column, bottom, column);
  } else {
    const uint8_t ch = draw ? palette()[PAL_HORIZONTAL] : ' ';
    const int left = std::min(column, first_column), right = std::max(column, first_column);
    for (int c = left; c <= right; ++c) put_cell(st, line, c, ch, 0);
    st.damage.add(line, left, line, right);
  }
}

}  // namespace

// The sides stop short of the corners, which are written last. Only the outline is written and
// reported as damage, so the inside keeps its content. With top equal to bottom, the bottom
// corners replace the top ones.
void draw_box(EditorState& st, int top, int left, int bottom, int right, const uint8_t* p) {
  for (int c = left + 1; c < right; ++c) {
    put_cell(st, top, c, p[PAL_HORIZONTAL], 0);
    put_cell(st, bottom, c, p[PAL_HORIZONTAL], 0);
  }
  for (int l = top + 1; l < bottom; ++l) {
    put_cell(st, l, left, p[PAL_VERTICAL], 0);
    put_cell(st, l, right, p[PAL_VERTICAL], 0);
  }
  put_cell(st, top, left, p[PAL_TOP_LEFT], 0);
  put_cell(st, top, right, p[PAL_TOP_RIGHT], 0);
  put_cell(st, bottom, left, p[PAL_BOTTOM_LEFT], 0);
  put_cell(st, bottom, right, p[PAL_BOTTOM_RIGHT], 0);
  st.damage.add(top, left, top, right);
  st.damage.add(bottom, left, bottom, right);
  st.damage.add(top, left, bottom, left);
  st.damage.add(top, right, bottom, right);
}

void line_palette(EditorState&, EditorUi& ui) {
  const int set = ui.ask_palette_set();
  if (set >= 1 && set <= PALETTE_SETS) set_palette(set);
}

void draw_line(EditorState& st, EditorUi& ui) { line_end(st, ui, PendingLine::draw, DRAW_LINE_ERROR); }
void erase_line(EditorState& st, EditorUi& ui) { line_end(st, ui, PendingLine::erase, ERASE_LINE_ERROR); }

void border_draw(EditorState& st, EditorUi& ui) {
  if (!confirmed(st, ui, BORDER_BOX)) return;
  draw_box(st, 0, 0, form.line_count - 1, form.column_count - 1, palette());
}

void border_undo(EditorState& st, EditorUi& ui) {
  if (!confirmed(st, ui, ERASE_BORDER_BOX)) return;
  // Blanks the outermost cells whatever they hold; the characters a border replaced are not
  // brought back.
  draw_box(st, 0, 0, form.line_count - 1, form.column_count - 1, BLANK_PALETTE);
}

void xbox_draw(EditorState& st, EditorUi& ui) {
  if (!block_marked()) {
    ui.beep();
    ui.explain(XBOX_NO_BLOCK);
    return;
  }
  if (!confirmed(st, ui, XBOX_BOX)) return;
  draw_box(st, form.block_start_line, form.block_start_column, form.block_end_line, form.block_end_column,
           palette());
}

// Edges are decided before the inside, and corners before tees, so the outline closes even where
// the size does not fit the steps. With 5 lines, 9 columns and steps 2 and 4, cell (0, 4) is a top
// tee, (2, 4) a cross, (1, 4) a vertical and (1, 3) gives -1. Both steps must be nonzero, as they
// divide.
int grid_position(int line, int column, int lines, int columns, int vertical_step, int horizontal_step) {
  const bool first_column = column == 0, last_column = column == columns - 1;
  const bool on_step = column % horizontal_step == 0;
  if (line == 0) return first_column ? PAL_TOP_LEFT : last_column ? PAL_TOP_RIGHT : on_step ? PAL_TOP_TEE : PAL_HORIZONTAL;
  if (line == lines - 1)
    return first_column ? PAL_BOTTOM_LEFT : last_column ? PAL_BOTTOM_RIGHT : on_step ? PAL_BOTTOM_TEE : PAL_HORIZONTAL;
  const bool grid_line = line % vertical_step == 0;
  if (first_column) return grid_line ? PAL_LEFT_TEE : PAL_VERTICAL;
  if (last_column) return grid_line ? PAL_RIGHT_TEE : PAL_VERTICAL;
  if (grid_line) return on_step ? PAL_CROSS : PAL_HORIZONTAL;
  return on_step ? PAL_VERTICAL : -1;
}

void grid_draw(EditorState& st, EditorUi& ui) {
  if (!block_marked()) {
    ui.error("You must first mark the outline of the box using\n block commands before you can draw a grid");
    return;
  }
  int vertical = editor_memory.grid_vertical_step, horizontal = editor_memory.grid_horizontal_step;
  for (;;) {
    if (!ui.ask_grid_steps(vertical, horizontal)) return;
    // The lower limit also keeps 0 out of the remainders in grid_position. A bad step is reported
    // and asked for again; the steps are remembered only once both pass.
    if (vertical < 1 || vertical > STEP_MAX)
      ui.error("Invalid vertical step");
    else if (horizontal < 1 || horizontal > STEP_MAX)
      ui.error("Invalid horizontal step");
    else
      break;
  }
  editor_memory.grid_vertical_step = static_cast<int16_t>(vertical);
  editor_memory.grid_horizontal_step = static_cast<int16_t>(horizontal);
  const int top = form.block_start_line, left = form.block_start_column;
  const int lines = form.block_end_line - top + 1, columns = form.block_end_column - left + 1;
  for (int l = 0; l < lines; ++l)
    for (int c = 0; c < columns; ++c) {
      const int position = grid_position(l, c, lines, columns, vertical, horizontal);
      // Unlike a box, a grid blanks the cells between its lines, so unprotected text in the block
      // is overwritten.
      put_cell(st, top + l, left + c, position < 0 ? ' ' : palette()[position], 0);
    }
  st.damage.add(top, left, top + lines - 1, left + columns - 1);
}

}  // namespace editor
