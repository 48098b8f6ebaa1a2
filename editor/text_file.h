// Plain text files and the form: a text file read into the form (code page
// 437, or UTF-8 turned into it) and the whole form written as text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_state.h"
#include "editor/editor_ui.h"

namespace editor {

constexpr int TEXT_LINE_MAX = 256;  // characters of a text line that are read

// The lines of a text file as the form takes them: code page 437, control
// characters as blanks, at most TEXT_LINE_MAX characters each.
struct TextLines {
  std::vector<std::string> lines;
  bool utf8 = false;  // the file was UTF-8 (and not plain ASCII)
  long unknown = 0;   // its characters that a form cannot hold, read as "?"
};

// The first max_lines lines of text (a line ends at a line feed; carriage
// returns before it are dropped). The text is taken for UTF-8 when its
// lines are valid UTF-8 and not plain ASCII, else for code page 437.
TextLines decode_text_lines(std::string_view bytes, int max_lines);
// The same from a file; false when it could not be opened or read.
bool read_text_lines(const std::string& path, int max_lines, TextLines& out);

void read_text(EditorState& st, EditorUi& ui);   // Ctrl-R, Ctrl-K R
void write_text(EditorState& st, EditorUi& ui);  // Ctrl-W, Ctrl-K W

}  // namespace editor
