// The editor's settings and what it tells about them: the auto number's
// place and width, the message level, and the form information window.
#pragma once

#include <string>

#include "editor/editor_state.h"
#include "editor/editor_ui.h"

namespace editor {

constexpr int AUTO_NUMBER_MIN_WIDTH = 2;
constexpr int AUTO_NUMBER_MAX_SET_WIDTH = 9;

// The text of the " Form Information " window.
std::string form_information(const EditorState& st);

void auto_number_setup(EditorState& st, EditorUi& ui);  // Ctrl-N
void message_level(EditorState& st, EditorUi& ui);      // Ctrl-V
void show_defaults(EditorState& st, EditorUi& ui);      // Alt-I

}  // namespace editor
