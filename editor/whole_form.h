// Commands over the whole form: field markers put in and taken out,
// clearing it, the Clear Forms Overlay grid and a new size.
#pragma once

#include "editor/editor_state.h"
#include "editor/editor_ui.h"

namespace editor {

void resize_form(EditorState& st, EditorUi& ui);     // F2
void add_markers(EditorState& st, EditorUi& ui);     // F3
void delete_markers(EditorState& st, EditorUi& ui);  // F4
void clear_form(EditorState& st, EditorUi& ui);      // F9
void cfo_grid(EditorState& st, EditorUi& ui);        // Alt-Y

// The character of a cell of the Clear Forms Overlay grid at a form line
// and column.
uint8_t cfo_grid_character(int line, int column);

}  // namespace editor
