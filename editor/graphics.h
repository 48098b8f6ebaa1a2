// Line graphics in the form editor: the line palette, drawing and erasing
// lines, boxes, the border of the form and a grid in the marked block.
#pragma once

#include <cstdint>

#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "forms/form.h"

namespace editor {

// A box with the corners, lines and sides of the palette given (20
// characters); protected cells are left alone, drawn cells get attribute 0.
void draw_box(EditorState& st, int top, int left, int bottom, int right, const uint8_t* palette);

void line_palette(EditorState& st, EditorUi& ui);  // Alt-L
// The first key takes one end of a line, the second the other end; the
// ends must share a line or a column.
void draw_line(EditorState& st, EditorUi& ui);     // F5
void erase_line(EditorState& st, EditorUi& ui);    // F6
void border_draw(EditorState& st, EditorUi& ui);   // F7
void border_undo(EditorState& st, EditorUi& ui);   // F8
void xbox_draw(EditorState& st, EditorUi& ui);     // Ctrl-B
void grid_draw(EditorState& st, EditorUi& ui);     // Alt-K

// The palette position of a grid cell: line and column of the cell inside
// a block of the given size (0-based), the steps between grid lines and
// columns. -1 for a blank.
int grid_position(int line, int column, int lines, int columns, int vertical_step, int horizontal_step);

}  // namespace editor
