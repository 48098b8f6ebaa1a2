// Characters put into the form by choice rather than by key: one from the
// character chart, a printer command marker, and the date or time of day.
#pragma once

#include <string>

#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "platform/clock.h"

namespace editor {

constexpr int PRINTER_MARKERS = 15;
constexpr int PRINTER_MARKER_BASE = 223;  // marker n is the character 223 + n

// The box of the printer command markers (its title, the lines and the
// table of the markers) and the question under it.
extern const char* const PRINTER_MARKER_TITLE;
std::string printer_marker_text();
extern const char* const PRINTER_MARKER_QUESTION;
// The marker character of a number typed in answer, or -1 when the number
// is not 1 to 15.
int printer_marker_character(const std::string& answer);

// The date or the time of day as the pattern of a menu key gives it
// (dates '0' to '9' and 'A' to 'C', times '0' to '3'); empty for another key.
std::string format_date(char key, const platform::DateTime& t);
std::string format_time(char key, const platform::DateTime& t);

// The box of the printer command markers and its question (offering the
// number used last): the marker character of the number typed, or -1
// after Escape or a number that is not 1 to 15 (which beeps).
int ask_printer_marker(EditorUi& ui);

void alternate_character(EditorState& st, EditorUi& ui);  // Alt-A
void printer_marker(EditorState& st, EditorUi& ui);       // Alt-Z
void feed_date_time(EditorState& st, EditorUi& ui);       // Ctrl-F

}  // namespace editor
