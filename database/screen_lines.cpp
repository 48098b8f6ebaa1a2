// The title line and the key line.
#include "database/screen_lines.h"

#include <cstdio>
#include <string>

#include "config/config_record.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "platform/video.h"
#include "ui/colours.h"
#include "ui/filesel.h"
#include "ui/screen.h"

namespace database {

namespace {

// Draws rows 0 and 24 of the screen, around the form, at fixed columns and in the colours
// title_line_attr takes from the active configuration. show_title_line lays down the blank lines
// and labels; the record number and deletion mark are then written into them, while show_mode_line
// replaces the whole top line.
constexpr double PROGRAM_VERSION = 2.63;

bool current_record_deleted() {
  const forms::Workspace& w = forms::workspace;
  // The deletion test asks the engine's current table, so it would answer for another one if the
  // workspace's were not selected.
  if (w.db_handle < 0 || engine::table_current_number() != w.db_handle) return false;
  return engine::table_recno() > 0 && engine::table_is_deleted() == 1;
}

}  // namespace

uint8_t title_line_attr() {
  const auto& c = config::active_config;
  return ui::make_attr(c.second_bg, c.main_fg);
}

void show_title_line() {
  const uint8_t attr = title_line_attr();
  for (int row : {0, 24}) {
    ui::screen_goto(row, 0);
    ui::screen_fill(1, platform::SCREEN_COLS, platform::make_cell(' ', attr));
  }
  ui::screen_printf_at(0, 0, attr, "Pendrix DataBase V%4.2f", PROGRAM_VERSION);
  ui::screen_printf_at(0, 57, attr, "Record:");
}

void show_record_number(uint32_t n) {
  // The 13 padded columns, 65 to 77, clear a longer old number and stop short of the mark in
  // column 79.
  ui::screen_printf_at(0, 65, title_line_attr(), "%-13lu", static_cast<unsigned long>(n));
}

void show_deleted_mark(bool deleted) { ui::screen_printf_at(0, 79, title_line_attr(), "%c", deleted ? 'D' : ' '); }

void show_mode_line(uint32_t n, const char* title) {
  const uint8_t attr = title_line_attr();
  const forms::Workspace& w = forms::workspace;
  ui::screen_printf_at(0, 0, attr, "%-80s", title ? title : "");
  if (w.db_handle >= 0) {
    // With names of up to 8 characters this text is 54 wide: the record number starts in column 65
    // and the mark falls in 79, as in the functions above.
    ui::screen_printf_at(0, 26, attr, "DB: %-8s  Index: %-8s  Record: %-13lu %c", ui::path_file_part(w.db_path).c_str(),
                         w.active_index_name.c_str(), static_cast<unsigned long>(n),
                         current_record_deleted() ? 'D' : ' ');
  } else if (w.form_loaded) {
    ui::screen_printf_at(0, 26, attr, "Form: %-8s", ui::path_file_part(w.form_path).c_str());
  }
}

void show_key_line(const char* text) { ui::screen_printf_at(24, 0, title_line_attr(), "%80s", text ? text : ""); }

void show_message_line(const char* text) {
  ui::screen_printf_at(24, 0, title_line_attr(), " %-79s", text ? text : "");
}

void show_progress_count(uint32_t n) {
  // A count below 2 clears the digits of an earlier run. Later counts are unpadded, so they must
  // not get shorter.
  if (n < 2) ui::screen_printf_at(0, 30, title_line_attr(), "Done:            ");
  ui::screen_printf_at(0, 36, title_line_attr(), "%lu", static_cast<unsigned long>(n));
}

}  // namespace database
