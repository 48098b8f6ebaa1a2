// The workspace's checks, closing, and opening a database with its form.
#include "database/workspace_ops.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "database/companion.h"
#include "database/field_setup.h"
#include "database/index_list.h"
#include "database/navigate.h"
#include "database/relate.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "forms/field_names.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "platform/shutdown.h"
#include "ui/dialogs.h"

namespace database {

using forms::workspace;

namespace {

constexpr const char* AUTOMATIC_FORM_DESCRIPTION = "DB Form, by Pendrix DataBase";

void protect_capacity() {
  for (int l = 0; l < forms::form.max_form_lines; ++l)
    for (int c = 0; c < forms::form.max_form_columns; ++c) {
      forms::form_attr(l, c) = forms::ATTR_PROTECTED;
      forms::form_cell_colour(l, c);
    }
}

std::vector<engine::FieldDescriptor> current_table_fields() {
  std::vector<engine::FieldDescriptor> fields;
  const int n = engine::field_count();
  for (int i = 0; i < n; ++i) fields.push_back(*engine::field_descriptor(i));
  return fields;
}

// Opening a database whose form would not load: the automatic form of the
// table's fields, saved with its names, after the user agreed. 0 when made, 1 when it could
// not be built (the form holds protected blanks), -1 when the command ends.
int make_automatic_form(const std::string& base) {
  if (!ui::ask_yes_no("No valid form exists for this database.  Do you\n want QUORL to create a new form")) return -1;
  forms::form_reset();
  forms::form_fill_blank();
  protect_capacity();
  const std::vector<engine::FieldDescriptor> fields = current_table_fields();
  std::vector<std::string> names;
  if (forms::form_from_table_fields(static_cast<int>(fields.size()), names, fields) != 0) return 1;
  std::snprintf(forms::form.description, sizeof forms::form.description, "%s", AUTOMATIC_FORM_DESCRIPTION);
  forms::show_form_window();
  forms::form_restore_master();
  if (forms::form_save(base, false) != 0) return -1;
  workspace.form_loaded = 1;
  if (forms::fdb_write(base, names) != 0) return -1;
  workspace.form_field_names = std::move(names);
  workspace.names_ok = 1;
  return 0;
}

}  // namespace

int require_database() {
  if (workspace.db_handle >= 0) return 1;
  ui::msg_database_required();
  return 0;
}

int require_form() {
  if (workspace.form_loaded) return 1;
  ui::msg_form_required();
  return 0;
}

int require_names_ok() {
  if (workspace.names_ok) return 1;
  forms::msg_names_problem();
  return 0;
}

int require_db_form() { return require_database() && require_form() && require_names_ok(); }

namespace {

std::vector<void (*)()>& registered_forgets() {
  static std::vector<void (*)()> forgets;
  return forgets;
}

// What the closed database leaves behind, gone: nothing of it is offered
// to the next one (its criteria in a Build, its description in a new
// database's companion file, its record in the fill-in's recall).
void forget_database() {
  forms::Workspace& w = workspace;
  // The related database of the calculations went with the tables.
  reset_relations();
  // The selection's filters went with its table; its texts are the
  // database's (kept between its commands, never offered to another).
  navigate_reset();
  field_editor_modified(false);
  std::memset(w.db_description, 0, sizeof w.db_description);
  w.field_calcs.clear();
  w.db_handle = -1;
  w.active_index = -1;
  w.index_list.clear();
  w.index_count = 0;
  w.active_index_name.clear();
  w.default_index_name.clear();
  w.blank_record.clear();
  w.match_mask.clear();
  w.alt_form_path.clear();
  w.alt_form_in_use = 0;
  for (void (*forget)() : registered_forgets()) forget();
}

}  // namespace

void forget_with_database(void (*forget)()) {
  std::vector<void (*)()>& forgets = registered_forgets();
  if (std::find(forgets.begin(), forgets.end(), forget) == forgets.end()) forgets.push_back(forget);
}

void workspace_ops_reset() { registered_forgets().clear(); }

void close_database() {
  forms::Workspace& w = workspace;
  engine::table_close_all();
  forget_database();
  if (w.form_loaded && w.form_field_count > 0) {
    forms::form_without_database();
  } else {
    w.table_fields.clear();
    w.table_field_count = 0;
  }
}

void close_all() {
  forms::Workspace& w = workspace;
  close_database();
  forms::fdb_close();
  forms::form_file_close();
  if (w.dbr_handle >= 0) engine::share_close(w.dbr_handle);
  w.dbr_handle = -1;
  w.form_loaded = 0;
  w.names_ok = 0;
  forms::form_release_fields();
  w.form_field_names.clear();
  w.table_fields.clear();
  w.table_field_count = 0;
  w.form_field_count = 0;
  // The form stays in memory but is nobody's now: its description is not
  // offered as the next form's.
  std::memset(forms::form.description, 0, sizeof forms::form.description);
}

void make_record_images() {
  const int length = std::max(engine::record_length(), 0);
  workspace.blank_record.assign(static_cast<size_t>(length), ' ');
  workspace.match_mask.assign(static_cast<size_t>(length), '*');
  if (length > 0) workspace.match_mask[0] = ' ';
}

int open_database(const std::string& chosen) {
  forms::Workspace& w = workspace;
  const std::string base = base_of(chosen);
  close_all();
  w.db_handle = engine::table_open(base + ".dbf");
  if (w.db_handle < 0) {
    w.db_handle = -1;
    return -1;
  }
  if (forms::form_load(base) != forms::LOAD_OK) {
    const int made = make_automatic_form(base);
    if (made < 0) return -1;
  } else {
    w.form_loaded = 1;
    w.names_ok = forms::fdb_read(base, w.form_field_names) == 0;
  }

  w.form_path = base;
  forms::form_prepare_for_data();
  forms::form.first_line = forms::form.first_column = 0;
  forms::form.cursor_line = forms::form.cursor_column = 0;
  forms::show_form_screen();
  const int found = forms::form_find_fields();
  w.last_status = static_cast<int16_t>(found);
  if (found == -9 || found == -6) {
    // A form without fields cannot be used with the table.
    w.form_loaded = 0;
    w.names_ok = 0;
    return found;
  }
  w.last_status = 0;
  w.db_dir = directory_of(base);
  w.db_path = base;
  w.form_dir = w.alt_form_dir = w.db_dir;

  if (!w.names_ok) {
    forms::msg_names_problem();
    if (!ui::ask_yes_no("No form field names exist for this form.  Do you want\n to create them from the database "
                        "field names"))
      return -1;
  }
  engine::table_select(w.db_handle);
  w.table_fields = current_table_fields();
  w.table_field_count = static_cast<int16_t>(w.table_fields.size());
  if (!w.names_ok) {
    w.form_field_names.clear();
    for (int i = 0; i < w.form_field_count; ++i) {
      if (i < w.table_field_count) {
        const engine::FieldDescriptor& d = w.table_fields[static_cast<size_t>(i)];
        w.form_field_names.emplace_back(d.name, strnlen(d.name, sizeof d.name));
      } else {
        w.form_field_names.push_back("F" + std::to_string(i + 1));
      }
    }
    if (forms::fdb_write(base, w.form_field_names) == 0) w.names_ok = 1;
  }
  if (forms::bind_form_fields(w.table_field_count, w.form_field_count, engine::record_buffer(), w.form_fields,
                              w.form_field_names, w.table_fields) != 0) {
    w.names_ok = 0;
    close_database();
    return -1;
  }
  read_companion(w.table_field_count, &w.index_count, &w.index_list, &w.field_calcs, base);
  if (w.field_calcs.size() != static_cast<size_t>(w.table_field_count))
    w.field_calcs.resize(static_cast<size_t>(w.table_field_count));
  const bool invalid = open_index_list();
  make_record_images();
  if (invalid && ui::ask_yes_no("Remove invalid index(es) from Index List"))
    write_companion(w.table_field_count, w.index_list, w.field_calcs, w.table_fields, base);
  if (forms::auto_number_reload(base) == 0) forms::auto_number_next(false);
  return w.names_ok ? 0 : -1;
}

void database_init() {
  static int registered = -1;
  if (registered >= 0) return;
  registered = platform::shutdown_register([] { close_all(); });
}

}  // namespace database
