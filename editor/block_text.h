// Commands on the text of the marked block: justifying it, the notepad that
// keeps a block between forms, and adding or erasing attributes and fonts.
#pragma once

#include "editor/editor_state.h"
#include "editor/editor_ui.h"

namespace editor {

enum class Justification : char { left = 'L', right = 'R', centre = 'C' };

// Moves the text of one line between the columns given (from its first to
// its last cell that is neither a blank nor "~") flush left, flush right or
// to the centre; the cells it leaves become blanks. A line with a protected
// cell between the columns is left alone. True when the line changed.
bool justify_line(EditorState& st, int line, int first_column, int last_column, Justification how);

void justify(EditorState& st, EditorUi& ui);            // Alt-J
void notepad(EditorState& st, EditorUi& ui);            // Alt-N
void add_attributes(EditorState& st, EditorUi& ui);     // Ctrl-A
void remove_attributes(EditorState& st, EditorUi& ui);  // Ctrl-E

// The notepad's own steps, as its menu runs them.
void notepad_copy(EditorState& st, EditorUi& ui);  // the block into the notepad
void notepad_paste(EditorState& st, EditorUi& ui); // the notepad at the cursor
void notepad_delete();

// The font menu: a font 1 to 9 (Enter gives the one chosen last), or 0 on
// Escape.
int ask_font(EditorUi& ui);

}  // namespace editor
