// The workspace commands of the menus.
#include "database/commands.h"

#include <cstring>

#include "config/config_file.h"
#include "config/config_record.h"
#include "database/companion.h"
#include "database/workspace_ops.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "expr/dates.h"
#include "expr/index_keys.h"
#include "forms/form.h"
#include "forms/field_names.h"
#include "forms/form_file.h"
#include "forms/form_memory.h"
#include "forms/workspace.h"
#include "platform/video.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"
#include "ui/lineedit.h"
#include "ui/screen.h"

namespace database {

using forms::workspace;

namespace {

// The record of the open database back into the cells that a command
// blanked.
void show_record_again() {
  // Without an open database, a set names_ok and a current record the cells stay blank.
  if (workspace.db_handle >= 0 && workspace.names_ok && engine::table_recno() > 0) {
    engine::table_select(workspace.db_handle);
    forms::fields_to_form();
  }
}

// Edits a description of at most 30 characters in a one-line prompt; false
// after Escape.
bool edit_description(char (&description)[forms::FORM_DESCRIPTION_MAX + 1], const char* label, const char* title) {
  // The edit works on a copy, so Escape leaves description as it was. The copy has one byte more
  // than is filled here, which keeps it ended by a NUL.
  char text[forms::FORM_DESCRIPTION_MAX + 1] = {};
  std::memcpy(text, description, forms::FORM_DESCRIPTION_MAX);
  if (ui::prompt_line(forms::FORM_DESCRIPTION_MAX, text, label, title) != 0) return false;
  // All bytes are cleared first, so nothing of a longer old text stays behind a shorter new one:
  // Cars over Customers leaves no "omers".
  std::memset(description, 0, sizeof description);
  std::memcpy(description, text, std::strlen(text));
  return true;
}

// A form for a command that works on the loaded one: the loaded form, or
// one chosen with title. False when there is none.
bool loaded_or_chosen_form(const char* title) {
  if (workspace.form_loaded) return true;
  // Passing true keeps the open database without asking about it.
  load_form_command(true, title);
  // The workspace is asked rather than the return value, because a failed load may have brought an
  // earlier form back.
  return workspace.form_loaded != 0;
}

}  // namespace

std::string describe_database_file(const std::string& dbf_path) { return peek_description(dbf_path); }

std::string describe_form_file(const std::string& frm_path) { return forms::form_read_description(frm_path); }

namespace {

// Runs once at start and then as the callback for each configuration applied, so it must work at
// any time in a session. The bounded lengths allow for settings that fill their array without a
// NUL.
void apply_settings(const config::ConfigRecord& r) {
  set_user_date_format(std::string(r.date_format, strnlen(r.date_format, sizeof r.date_format)));
  // An open database or form keeps the directory it came from.
  if (workspace.db_handle < 0) workspace.db_dir = std::string(r.db_dir, strnlen(r.db_dir, sizeof r.db_dir));
  if (!workspace.form_loaded) {
    workspace.form_dir = std::string(r.form_dir, strnlen(r.form_dir, sizeof r.form_dir));
    workspace.alt_form_dir = workspace.form_dir;
  }
}

}  // namespace

void database_config_start(const std::string& start_dir) {
  workspace.db_dir = workspace.form_dir = workspace.alt_form_dir = start_dir;
  apply_settings(config::active_config);
  config::config_on_apply(apply_settings);
}

void database_start() {
  engine::engine_init();
  // Index keys are expressions: without this no index opens.
  expr_install_index_keys();
  // The commands that open a database or a form give up while form_memory_ok is false, so the
  // memory is sized here before any command runs.
  forms::form_memory_resize();
  database_init();
}

void database_open_command() {
  if (!forms::form_memory_ok()) return;
  // The selector gets a copy of the directory, so a cancelled choice leaves workspace.db_dir as it
  // was.
  std::string dir = workspace.db_dir, name;
  const int chosen = ui::file_select("Select Database File", dir, name, "dbf", describe_database_file);
  workspace.last_status = static_cast<int16_t>(chosen);
  if (chosen < 0) return;
  open_database(name);
}

void clear_closed_screen() {
  const auto& c = config::active_config;
  ui::screen_goto(0, 0);
  ui::screen_fill(platform::SCREEN_ROWS, platform::SCREEN_COLS,
                  platform::make_cell(' ', ui::make_attr(c.main_bg, c.main_fg)));
}

void database_close_command() {
  if (!ui::ask_yes_no("Close all files")) return;
  close_all();
  clear_closed_screen();
}

// With no database open the user may choose one first. require_db_form is tested after that, so it
// also covers a cancelled choice.
void database_describe_command() {
  if (workspace.db_handle < 0) database_open_command();
  if (!require_db_form()) return;
  // write_companion takes the description from the workspace, so the new text must be in place
  // before the write. The old one is put back when the write fails, or the workspace would show a
  // description that was not saved.
  char old[sizeof workspace.db_description];
  std::memcpy(old, workspace.db_description, sizeof old);
  if (!edit_description(workspace.db_description, "Enter database description:", "Database Describe")) return;
  // The file is written whole, so the index list and the calculations go with the description;
  // left out, they would be lost from it.
  if (write_companion(workspace.table_field_count, workspace.index_list, workspace.field_calcs,
                      workspace.table_fields, workspace.db_path) != 0)
    std::memcpy(workspace.db_description, old, sizeof old);
}

// Returns -1 with the loaded form untouched when the memory test fails or the choice is cancelled.
// After that the order matters: an agreed close of the database comes before the load, and
// form_path changes only on success, so it still names the earlier form if that has to be loaded
// again.
int load_form_command(bool keep_database, const char* title, std::string* chosen_path) {
  forms::Workspace& w = workspace;
  if (!forms::form_memory_ok()) return -1;
  std::string dir = w.form_dir, name;
  const int chosen = ui::file_select(title, dir, name, "frm", describe_form_file);
  w.last_status = static_cast<int16_t>(chosen);
  if (chosen < 0) return -1;
  // Set before the load, so the caller gets the name even when the load then fails.
  if (chosen_path) *chosen_path = name;
  // No: the database stays open and the form is loaded as an alternate.
  if (!keep_database && w.db_handle >= 0 && ui::ask_yes_no("Close active database before loading form"))
    close_all();
  w.form_dir = ui::path_dir_part(name);
  const int loaded = forms::open_form_for_database(name);
  if (loaded == 0) {
    w.form_path = name;
    return 0;
  }
  // form_path still names the form used before the failed one. With no database open, nothing is
  // loaded again.
  if (w.db_handle >= 0 && !w.form_path.empty()) forms::open_form_for_database(w.form_path);
  return loaded;
}

void form_open_command() { load_form_command(false, "Select Form File"); }

void form_view_command() {
  if (!loaded_or_chosen_form("Select Form to View") || !forms::form_memory_ok()) return;
  // The cells are blanked to show the form without data, and the view starts at its top left
  // corner. show_record_again fills the cells once the view ends.
  forms::clear_field_cells();
  forms::form.first_line = forms::form.first_column = 0;
  forms::form_view("Form View", "Use cursor keys to view other parts of form.  Esc to exit.", "");
  show_record_again();
}

void form_describe_command() {
  if (!loaded_or_chosen_form("Select Form to Describe")) return;
  // As with the database description, the text changes in memory first and is put back when the
  // file cannot be rewritten.
  char old[sizeof forms::form.description];
  std::memcpy(old, forms::form.description, sizeof old);
  if (!edit_description(forms::form.description, "Enter form description:", "Form Describe")) return;
  // A form not saved yet keeps the description until it is.
  if (!workspace.form_path.empty() && forms::form_rewrite(workspace.form_path) != 0)
    std::memcpy(forms::form.description, old, sizeof old);
}

}  // namespace database
