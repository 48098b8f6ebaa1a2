// The marked block of the form editor: marking, hiding and showing it, and
// deleting, copying and moving its cells; the Ctrl+K block menu.
#pragma once

#include <cstdint>

#include "editor/editor_keys.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"

namespace editor {

// The block's end lies at or below and right of its start.
bool block_valid();

void block_start(EditorState& st, EditorUi& ui);    // Alt-S, Ctrl-K B
void block_end(EditorState& st, EditorUi& ui);      // Alt-E, Ctrl-K K
void block_hide(EditorState& st, EditorUi& ui);     // Alt-H, Ctrl-K H or U
void block_show(EditorState& st, EditorUi& ui);     // Alt-V
void block_delete(EditorState& st, EditorUi& ui);   // Alt-D, Ctrl-K Y
void block_copy(EditorState& st, EditorUi& ui);     // Alt-C, Ctrl-K C
void block_move(EditorState& st, EditorUi& ui);     // Alt-M, Ctrl-K V
void block_menu(EditorState& st, EditorUi& ui);     // Ctrl-K

// The letter a key answered in the Ctrl+K menu stands for: a letter in
// either case, or the same letter as a control key (upper-cased).
uint16_t block_menu_letter(uint16_t key);
// The row of the Ctrl+K menu's table for a key answered there, or null.
const EditorKey* block_menu_binding(uint16_t key);

}  // namespace editor
