// The graphic walk-around: while it is on, the arrows draw, erase or drag a
// character along the cursor's path, and drawn paths join up as they go.
#pragma once

#include "editor/editor_state.h"
#include "editor/editor_ui.h"

namespace editor {

// Alt-G: switches walk mode on (mode N, insert mode on), or off again.
void walk_toggle(EditorState& st, EditorUi& ui);
// Escape or Alt-G while walking: walk mode off, insert mode off.
void walk_leave(EditorState& st, EditorUi& ui);

// The keys of walk mode.
void walk_graphics(EditorState& st, EditorUi& ui);  // G
void walk_erase(EditorState& st, EditorUi& ui);     // E
void walk_neutral(EditorState& st, EditorUi& ui);   // N
void walk_drag(EditorState& st, EditorUi& ui);      // D: the character under the cursor is dragged
void walk_pick(EditorState& st, EditorUi& ui);      // P: a character from the chart, put and dragged
void walk_set1(EditorState& st, EditorUi& ui);      // 1 to 4: that palette set
void walk_set2(EditorState& st, EditorUi& ui);
void walk_set3(EditorState& st, EditorUi& ui);
void walk_set4(EditorState& st, EditorUi& ui);
void walk_right(EditorState& st, EditorUi& ui);     // the arrows: move, then act by mode
void walk_left(EditorState& st, EditorUi& ui);
void walk_up(EditorState& st, EditorUi& ui);
void walk_down(EditorState& st, EditorUi& ui);

}  // namespace editor
