// The character chart from which a character is chosen (the editor's Alt-A
// and the commands that ask for a drawing character, and the fill-in
// screen's Alt-A): its layout, the box that moves over it and the keys.
#pragma once

#include <cstdint>
#include <string>

namespace editor {

constexpr int CHART_FIRST = 33;
constexpr int CHART_LAST = 255;
constexpr int CHART_COUNT = CHART_LAST - CHART_FIRST + 1;
// The characters run in rows of eleven, left to right and top to bottom;
// the last row holds what is left.
constexpr int CHART_COLUMNS = 11;
constexpr int CHART_ROWS = (CHART_COUNT + CHART_COLUMNS - 1) / CHART_COLUMNS;

// The help lines under the chart.
extern const char* const CHART_HELP;

struct ChartPlace {
  int row;
  int column;
};
// Where a character stands in the chart (it must lie in CHART_FIRST to CHART_LAST).
ChartPlace chart_place(int ch);
// The character at a place, or -1 where the last row has none.
int chart_character(int row, int column);

// What a key did to the chart.
enum class ChartAnswer { moved, chosen, cancelled, refused };

struct CharacterChart {
  int selected = CHART_FIRST;

  // The arrows move the box (Left and Right through the list, Up and Down
  // within the column; each wraps at its end), Home and End go to the first
  // and the last character, a character typed goes to that character,
  // Enter chooses and Escape gives up. Any other key is refused, and the
  // screen beeps.
  ChartAnswer key(uint16_t key);
  // "Selected ASCII character's decimal value: 65      hex value: 41"
  std::string value_line() const;
};

}  // namespace editor
