// Finding a text in the form editor and replacing it, one occurrence at a
// time from the cursor onwards.
#pragma once

#include <string_view>

#include "editor/editor_state.h"
#include "editor/editor_ui.h"

namespace editor {

constexpr int SEARCH_TEXT_SIZE = 20;

// Where a text was found in the form.
struct FormPlace {
  int line = -1;
  int column = -1;
  bool found() const { return line >= 0; }
};

// The first place from line, column to the form's end (later lines from
// their first column) whose cells hold the text exactly, within one line.
FormPlace find_in_form(std::string_view text, int line, int column);

void search_find(EditorState& st, EditorUi& ui);   // Alt-F
void text_replace(EditorState& st, EditorUi& ui);  // Alt-R

}  // namespace editor
