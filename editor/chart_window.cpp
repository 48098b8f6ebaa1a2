// The character chart's window.
//
// The screen has 25 lines; the chart's 21 rows and its two lines of help
// fill the 23 lines inside the frame, so the selected character's box is
// drawn within its row (a bar on either side, in the highlight colour) and
// the value line stands in the frame's bottom line.
#include "editor/chart_window.h"

#include <string>

#include "editor/character_chart.h"
#include "platform/keycodes.h"
#include "platform/video.h"
#include "ui/colours.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace editor {

namespace {

constexpr int CELL_WIDTH = 7;  // 11 cells of 7 columns fill the inside but one
constexpr int BOX_SIDE = 179;  // the bars on either side of the selected character

// The screen position of a character's cell (its first column).
struct CellPlace {
  int row;
  int column;
};
CellPlace cell_place(int ch) {
  const ChartPlace p = chart_place(ch);
  return {1 + p.row, 2 + p.column * CELL_WIDTH};
}

void draw_cell(int ch, bool selected) {
  const CellPlace at = cell_place(ch);
  const uint8_t plain = ui::normal_attr();
  const uint8_t box = ui::make_attr(ui::colours().second_bg, ui::colours().main_fg);
  const uint8_t attr = selected ? box : plain;
  ui::screen_put_cell(at.row, at.column + 1, platform::make_cell(selected ? BOX_SIDE : ' ', attr));
  ui::screen_put_cell(at.row, at.column + 2, platform::make_cell(static_cast<uint8_t>(ch), attr));
  ui::screen_put_cell(at.row, at.column + 3, platform::make_cell(selected ? BOX_SIDE : ' ', attr));
}

void draw_value(const CharacterChart& chart) {
  ui::screen_printf_at(platform::SCREEN_ROWS - 1, 2, ui::normal_border_attr(), "%s ", chart.value_line().c_str());
}

}  // namespace

int choose_character(const char* title) {
  ui::UiScope scope(1);
  static constexpr int HELP[] = {CHART_HELP_LOCATION};
  ui::help_set(HELP);
  ui::Window win;
  ui::window_create(ui::OPEN_PLAIN, 0, 0, ui::normal_border_attr(), ui::BORDER_DOUBLE, ui::normal_attr(),
                    platform::SCREEN_COLS - 1, platform::SCREEN_ROWS - 1, &win);
  if (title && *title) ui::window_set_title(ui::TITLE_TOP_CENTRE, title, &win);
  ui::window_show(&win);
  ui::cursor_hide();
  ui::window_goto(CHART_ROWS - 1, 0, &win);
  ui::window_puts(CHART_HELP);

  CharacterChart chart;
  for (int ch = CHART_FIRST; ch <= CHART_LAST; ++ch) draw_cell(ch, ch == chart.selected);
  int result = -1;
  for (bool open = true; open;) {
    draw_value(chart);
    const int before = chart.selected;
    switch (chart.key(ui::get_key())) {
      case ChartAnswer::moved:
        draw_cell(before, false);
        draw_cell(chart.selected, true);
        break;
      case ChartAnswer::chosen:
        result = chart.selected;
        open = false;
        break;
      case ChartAnswer::cancelled:
        open = false;
        break;
      case ChartAnswer::refused:
        ui::beep_error();
        break;
    }
  }
  ui::window_close(&win);
  return result;
}

}  // namespace editor
