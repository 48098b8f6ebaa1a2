// The program's life.
#include "shell/shell.h"

#include <algorithm>

#include <unistd.h>

#include <cstdlib>

#include "config/config_file.h"
#include "config/config_record.h"
#include "config/lock.h"
#include "database/calc.h"
#include "database/commands.h"
#include "database/workspace_ops.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "forms/form_memory.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/os.h"
#include "platform/shutdown.h"
#include "platform/video.h"
#include "records/fill_in.h"
#include "shell/menu.h"
#include "ui/critical_box.h"
#include "ui/dialogs.h"
#include "ui/interface.h"
#include "ui/keys.h"
#include "ui/macros.h"
#include "ui/manual.h"
#include "ui/screen.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace shell {

namespace {

// Gives back what start-up took, in the order of the exit: the screen of
// the start, the cursor, the critical-error handler, the directory. It is
// the last of the shutdown actions, so the files that later layers
// register are closed before it.
void give_back() {
  if (state.screen_open) {
    ui::full_screen_window_close();
    platform::bios_set_cursor_pos(state.start_row, state.start_col);
    ui::cursor_normal();
    ui::cursor_show();
    platform::display().end();
    state.screen_open = false;
  }
  ui::critical_install(0);
  if (!state.start_dir.empty()) (void)!chdir(state.start_dir.c_str());
}

}  // namespace

bool check_dos_version() {
  const platform::OsFacts f = platform::os_facts();
  if (f.dos_major > 3 || (f.dos_major == 3 && f.dos_minor >= 10)) return true;
  platform::display().plain_write("\n Pendrix DataBase requires at least DOS Version 3.10.");
  ui::plain_message("\n Press any key to continue ... ");
  return false;
}

bool check_free_memory() {
  if (platform::os_facts().free_kb >= 105) return true;
  platform::display().plain_write("\n Not enough free system memory!  Pendrix DataBase requires 640K of");
  platform::display().plain_write("\n RAM, with about 500K available.  Please remove any memory resident");
  ui::plain_message("\n software and try again.  Press any key to continue ... ");
  return false;
}

void dispatch(const Program& program, int code) {
  const Command* cmd = find_command(program.commands, code);
  if (!cmd) {
    exit_confirmation();
    return;
  }
  state.last_command = static_cast<int16_t>(cmd->reopen == Reopen::item ? code : code / 100 * 100);
  if (!cmd->help.empty()) {
    ui::help_clear();
    for (int loc : cmd->help)
      if (ui::help_context.count < ui::HELP_MAX)
        ui::help_context.locations[ui::help_context.count++] = static_cast<int16_t>(loc);
  }
  const CommandSupport& support = program.support;
  if (cmd->manual.count) {
    support.show_manual(cmd->manual.count, cmd->manual.first);
    return;
  }
  // A command not built yet returns to the menu.
  if (!cmd->run) return;
  // Each check shows its own message when it fails.
  if (cmd->check && !cmd->check()) return;
  if (cmd->natural_order) support.index_ordering_off();
  cmd->run();
  if (cmd->natural_order) support.index_ordering_restore();
}

void loop_once(const Program& program) {
  menu_set_locked(main_menu, config::design_locked);
  state.last_command = static_cast<int16_t>(run_menu(main_menu, state.last_command));
  program.support.clear_last_status();
  ui::ui_push(0);
  ui::help_set({0});
  dispatch(program, state.last_command);
  ui::ui_pop();
  program.support.redraw_status_line();
}

int quorl_main(int argc, char** argv, const Program& program) {
  // The system must offer what the program needs before anything changes.
  if (!check_dos_version() || !check_free_memory()) return 1;

  ui::cursor_hide();
  ui::help_clear();
  ui::critical_install(1);
  // Ctrl+C and Ctrl+Break do nothing; a hang-up or termination ends the
  // program through the shutdown actions, as a confirmed exit does.
  platform::signals_install();
  platform::shutdown_register(give_back);
  std::srand(platform::clock().ticks());
  state.start_row = platform::video().cursor_row;
  state.start_col = platform::video().cursor_col;

  config::record_paths();
  state.start_dir = config::paths.start_dir;
  ui::keyboard.macro_file_path = config::paths.macro_path;
  config::config_defaults();
  database::database_config_start(config::paths.start_dir);
  config::read_switches(argc, argv);

  ui::manual_load_index();
  fill_menu_bar(program.commands);
  config::lock_check();
  menu_set_locked(main_menu, config::design_locked);
  ui::input_init();
  engine::engine_init();
  engine::lock_set_enabled(1);
  // Every table is closed before the screen and the terminal are given
  // back, at a confirmed exit and on a hang-up alike.
  platform::shutdown_register([] { engine::table_close_all(); });
  // Registered after the tables, so the side files close first.
  database::database_start();
  database::calc_install();
  forms::form_memory_follow_config();
  // The record entry screens' memory (the previous record, the field the
  // next fill-in starts in) goes with the database it was kept for.
  database::forget_with_database(records::fill_reset);

  ui::screen_init();
  // The terminal says whether it reports the mouse once the screen is up.
  ui::mouse_detect();
  ui::full_screen_window_open();
  state.screen_open = true;
  ui::install_interface();
  ui::help_set({1});
  ui::macro_autostart();

  state.last_command = 200;
  state.quit = false;
  while (!state.quit) loop_once(program);

  platform::shutdown_run();
  return 0;
}

}  // namespace shell
