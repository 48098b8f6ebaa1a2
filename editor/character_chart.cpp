// The character chart's layout and keys.
#include "editor/character_chart.h"

#include "editor/editor_ui.h"
#include "platform/keycodes.h"

namespace editor {

// Holds the chart's arithmetic and key handling, and draws nothing. chart_place and
// chart_character convert between a character and its row and column, and key() uses both to turn
// a key code into a new selection. The caller learns from the answer whether to redraw, close or
// beep, and then reads selected, which must lie within CHART_FIRST to CHART_LAST before a key is
// handled.
const char* const CHART_HELP =
    "\n Move the box over a character using the keypad cursor keys and press enter"
    "\n to select it.  Use Escape to exit without making a selection.  F1 for help.";

ChartPlace chart_place(int ch) {
  const int index = ch - CHART_FIRST;
  return {index / CHART_COLUMNS, index % CHART_COLUMNS};
}

int chart_character(int row, int column) {
  // Rows 0 to 19 are full and row 20 holds only 253 to 255: row 20, column 5 gives 33 + 220 + 5 =
  // 258, hence -1.
  if (row < 0 || row >= CHART_ROWS || column < 0 || column >= CHART_COLUMNS) return -1;
  const int ch = CHART_FIRST + row * CHART_COLUMNS + column;
  return ch <= CHART_LAST ? ch : -1;
}

ChartAnswer CharacterChart::key(uint16_t k) {
  const ChartPlace at = chart_place(selected);
  switch (k) {
    case platform::KB_RIGHT:
      selected = selected == CHART_LAST ? CHART_FIRST : selected + 1;
      return ChartAnswer::moved;
    case platform::KB_LEFT:
      selected = selected == CHART_FIRST ? CHART_LAST : selected - 1;
      return ChartAnswer::moved;
    case platform::KB_DOWN: {
      const int below = chart_character(at.row + 1, at.column);
      selected = below >= 0 ? below : chart_character(0, at.column);
      return ChartAnswer::moved;
    }
    case platform::KB_UP: {
      // Row -1 answers -1, which starts the search below: from column 5 of the top row, row 20 has
      // nothing and row 19 gives 247.
      int above = chart_character(at.row - 1, at.column);
      // From the top row to the column's last character.
      for (int row = CHART_ROWS - 1; above < 0 && row >= 0; --row) above = chart_character(row, at.column);
      selected = above;
      return ChartAnswer::moved;
    }
    case platform::KB_HOME:
      selected = CHART_FIRST;
      return ChartAnswer::moved;
    case platform::KB_END:
      selected = CHART_LAST;
      return ChartAnswer::moved;
    case platform::KB_ENTER:
      return ChartAnswer::chosen;
    case platform::KB_ESC:
      return ChartAnswer::cancelled;
    default:
      if (k >= CHART_FIRST && k <= CHART_LAST) {
        selected = k;
        return ChartAnswer::moved;
      }
      return ChartAnswer::refused;
  }
}

std::string CharacterChart::value_line() const {
  return text_format(" Selected ASCII character's decimal value: %-3d     hex value: %02X", selected, selected);
}

}  // namespace editor
