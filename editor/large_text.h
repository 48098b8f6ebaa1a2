// Text drawn large (each character 8 by 8 cells of one drawing character)
// and text written downwards, one character a line.
#pragma once

#include <cstdint>
#include <string_view>

#include "editor/editor_state.h"
#include "editor/editor_ui.h"

namespace editor {

constexpr int LARGE_SIZE = 8;          // cells a large character takes each way
constexpr int VERTICAL_TEXT_MAX = 45;

// The glyph of each character, one byte a row from the top, bit 7 the
// leftmost pixel.
extern const uint8_t LARGE_FONT[256][LARGE_SIZE];

// How many large characters Huge Char takes at a form column: as many as
// begin inside the form, at least 2.
int large_text_room(int column);

// Draws the text from a cell: the drawing character where a glyph's pixel
// is set, a blank where it is clear; cells outside the form or protected
// are passed over.
void draw_large_text(EditorState& st, int line, int column, std::string_view text, uint8_t drawing);

void huge_char(EditorState& st, EditorUi& ui);      // Ctrl-L
void vertical_text(EditorState& st, EditorUi& ui);  // Alt-T

}  // namespace editor
