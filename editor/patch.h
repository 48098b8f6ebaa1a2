// Patch: box-drawing characters replaced by the ones that connect to their
// neighbours, for one cell (the walk-around) and for the whole form.
#pragma once

#include <cstdint>

#include "editor/editor_state.h"
#include "editor/editor_ui.h"

namespace editor {

// The character a cell holding centre takes between the four neighbours
// given (a blank stands for a neighbour outside the form): centre itself
// when it is no line character (179 to 218) or its neighbours give no
// shape to it.
uint8_t patch_character(uint8_t centre, uint8_t left, uint8_t up, uint8_t right, uint8_t down);

// Patches one unprotected cell against its neighbours as they stand;
// true when its character changed. The caller adds the damage.
bool patch_cell(EditorState& st, int line, int column);

void patch_form(EditorState& st, EditorUi& ui);  // Ctrl-P

}  // namespace editor
