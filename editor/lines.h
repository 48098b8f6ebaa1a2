// Inserting and deleting whole lines of the form in the editor, with the
// rules that keep protected cells in place.
#pragma once

#include "editor/editor_state.h"
#include "editor/editor_ui.h"

namespace editor {

// Lines from the cursor's down move one line down (the last line is lost)
// and the cursor's line becomes blank.
void insert_line(EditorState& st, EditorUi& ui);  // Ctrl-Enter
// Lines below the cursor's move one line up and the last line becomes blank.
void delete_line(EditorState& st, EditorUi& ui);  // Ctrl-Y

}  // namespace editor
