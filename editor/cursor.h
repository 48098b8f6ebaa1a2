// Cursor movement in the form editor: the arrows with their scroll margins,
// the jumps to the edges of the window and the form, Enter and the tab stops.
#pragma once

#include "editor/editor_state.h"
#include "editor/editor_ui.h"

namespace editor {

enum class Direction : uint8_t { left, right, up, down };

// One step as the arrow keys take it; false when the cursor stood at the
// edge of the form (or of its border) and nothing moved.
bool move_cursor(EditorState& st, Direction d);

// The key table's movements.
void cursor_right(EditorState& st, EditorUi& ui);
void cursor_left(EditorState& st, EditorUi& ui);
void cursor_down(EditorState& st, EditorUi& ui);
void cursor_up(EditorState& st, EditorUi& ui);
void cursor_home(EditorState& st, EditorUi& ui);     // Home
void cursor_end(EditorState& st, EditorUi& ui);      // End
void page_up(EditorState& st, EditorUi& ui);         // PgUp
void page_down(EditorState& st, EditorUi& ui);       // PgDn
void form_top(EditorState& st, EditorUi& ui);        // Ctrl-Home
void form_bottom(EditorState& st, EditorUi& ui);     // Ctrl-End
void window_top(EditorState& st, EditorUi& ui);      // Ctrl-PgUp
void window_bottom(EditorState& st, EditorUi& ui);   // Ctrl-PgDn
void next_line(EditorState& st, EditorUi& ui);       // Enter
void tab_forward(EditorState& st, EditorUi& ui);     // Tab
void tab_back(EditorState& st, EditorUi& ui);        // Shift-Tab

// Puts the cursor on a form position, scrolling the view only as far as
// needed to show it; on a bordered form the position is kept off the border.
void place_cursor(EditorState& st, int line, int column);
// Puts the cursor on a form position (kept off the border as above); a
// position outside the window brings the view to centre on it, in each
// direction in which it lay outside.
void centre_cursor(EditorState& st, int line, int column);

}  // namespace editor
