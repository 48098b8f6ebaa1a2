// The workspace commands of the menus.
#include "database/commands.h"

#include "database/workspace_ops.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "forms/form.h"
#include "forms/form_memory.h"
#include "forms/workspace.h"
#include "ui/dialogs.h"

namespace database {

using forms::workspace;

void database_start() {
  engine::engine_init();
  forms::form_memory_resize();
  database_init();
}

void database_close_command() {
  if (ui::ask_yes_no("Close all files")) close_all();
}

void form_view_command() {
  if (!require_form() || !forms::form_memory_ok()) return;
  forms::clear_field_cells();
  forms::form.first_line = forms::form.first_column = 0;
  forms::form_view("Form View", "Use cursor keys to view other parts of form.  Esc to exit.", "");
  // The record is shown again in the cells it was cleared from.
  if (workspace.db_handle >= 0 && workspace.names_ok && engine::table_recno() > 0) forms::fields_to_form();
}

std::vector<std::pair<int, std::function<void()>>> database_commands() {
  return {{202, database_close_command}, {303, form_view_command}};
}

}  // namespace database
