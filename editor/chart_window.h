// The character chart on the screen: a window over the whole screen with
// the characters 33 to 255, a box that moves over them and the value of
// the one it stands on, for the editor and the fill-in screen.
#pragma once

namespace editor {

// The help page the chart's F1 shows.
constexpr int CHART_HELP_LOCATION = 365;

// Lets the user choose a character from the chart under the title: the
// character, or -1 after Escape.
int choose_character(const char* title);

}  // namespace editor
