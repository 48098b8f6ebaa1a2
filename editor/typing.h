// Typing into the form in insert and overwrite mode, deleting characters,
// the attribute keys and the keys that type a line-palette character.
#pragma once

#include <cstdint>

#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "forms/form.h"

namespace editor {

// A character 32 to 255 at the cursor (a protected cell beeps); in insert
// mode the rest of the cell run moves right first. Line graphics (above
// 126) take attribute 0, other characters keep the cell's attribute. The
// cursor then steps right.
void type_character(EditorState& st, EditorUi& ui, uint8_t ch);
void toggle_insert(EditorState& st, EditorUi& ui);  // Ins
void delete_character(EditorState& st, EditorUi& ui);  // Del, Ctrl-G
void backspace(EditorState& st, EditorUi& ui);

// Toggles one attribute bit of the cell under the cursor, then steps right.
void toggle_attribute(EditorState& st, EditorUi& ui, forms::CellAttr bit);
void attribute_bold(EditorState& st, EditorUi& ui);       // Alt-B
void attribute_underline(EditorState& st, EditorUi& ui);  // Alt-U
void attribute_user1(EditorState& st, EditorUi& ui);      // Alt-1
void attribute_user2(EditorState& st, EditorUi& ui);      // Alt-2
void attribute_user3(EditorState& st, EditorUi& ui);      // Alt-3
void attribute_user4(EditorState& st, EditorUi& ui);      // Alt-4

// Types palette position 0 to 19 as if the character were typed.
void type_palette_character(EditorState& st, EditorUi& ui, int position);
// The command of the key that types palette position N: Alt-F1 to Alt-F10
// type positions 0 to 9, Ctrl-F1 to Ctrl-F10 positions 10 to 19.
template <int N>
void type_palette_key(EditorState& st, EditorUi& ui) {
  type_palette_character(st, ui, N);
}
// Those commands by position.
extern const EditorCommand PALETTE_KEY_COMMANDS[forms::LINE_PALETTE_SIZE];

}  // namespace editor
