// Database-New, the table made from a form, and the automatic setup.
#include "database/db_new.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "database/companion.h"
#include "database/field_setup.h"
#include "database/commands.h"
#include "database/workspace_ops.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "forms/field_names.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/form_memory.h"
#include "forms/workspace.h"
#include "platform/files.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"
#include "ui/lineedit.h"
#include "ui/uistate.h"

namespace database {

using forms::form;
using forms::workspace;

namespace {

constexpr int AUTO_MAX_FIELDS = 1000;
constexpr int AUTO_MAX_WIDTH = 256;

// True when nobody holds the form file and it may be written over; it is
// replaced only once the new form is written, so that a setup given up on
// the way leaves the old form in place.
bool form_replaceable(const std::string& base) {
  std::string found;
  if (!platform::files().find_existing(base + ".frm", &found).ok()) return true;
  int h = -1;
  if (!platform::files()
           .open(found, platform::Access::read_write, platform::Share::exclusive, platform::Create::open_existing, &h)
           .ok())
    return false;
  platform::files().close(h);
  return true;
}

// The values of the setup dialog, checked: the error shown and false when
// one is out of range.
struct SetupValues {
  char count[5] = "0";
  char type[2] = "C";
  char width[4] = "20";
  char form_description[forms::FORM_DESCRIPTION_MAX + 1] = {};
  char db_description[forms::FORM_DESCRIPTION_MAX + 1] = {};
  int fields = 0;
  engine::FieldDescriptor model;  // the type and width every field starts with

  bool check() {
    fields = std::atoi(count);
    const long w = std::atol(width);
    if (fields < 1 || fields > AUTO_MAX_FIELDS) {
      ui::error_box("Invalid number of fields for automatic\n setup.  Only 1 - 1000 allowed");
      return false;
    }
    if (w < 1 || w > AUTO_MAX_WIDTH) {
      ui::error_box("Invalid field width.  Only 1 - 256 allowed");
      return false;
    }
    if (static_cast<long>(fields) * w > forms::RECORD_LENGTH_LIMIT) {
      ui::ui_push(1);
      ui::error_box2("Number of fields multiplied by default width", "cannot be greater than 32000");
      ui::ui_pop();
      return false;
    }
    // A date, logical or memo field has one width only, and a number at
    // most 19 digits: the table must be one that dBASE programs can read.
    model = engine::FieldDescriptor{};
    model.type = type[0] ? type[0] : 'C';
    model.length = static_cast<int16_t>(w);
    const char* message = nullptr;
    const TypeRule rule = apply_type_rules(model, &message);
    if (rule != TypeRule::ok) ui::error_box(message);
    return rule != TypeRule::refused;
  }
};

// The setup dialog: false after Escape.
bool ask_setup_values(SetupValues& v) {
  std::snprintf(v.form_description, sizeof v.form_description, "%s", form.description);
  std::snprintf(v.db_description, sizeof v.db_description, "%s", workspace.db_description);
  ui::DialogField fields[6];
  fields[0] = {3, 1, 4, "Number of fields", v.count, nullptr, DIGITS};
  fields[1] = {4, 1, 1, "Default Type", v.type, nullptr, TYPE_CHARS};
  fields[2] = {5, 1, 3, "Default Width", v.width, nullptr, DIGITS};
  fields[3] = {6, 1, forms::FORM_DESCRIPTION_MAX, "Form Description", v.form_description, nullptr, nullptr};
  fields[4] = {7, 1, forms::FORM_DESCRIPTION_MAX, "D/B  Description", v.db_description, nullptr, nullptr};
  if (ui::dialog_open(9, 54, fields, "Automatic Database and Form Setup") != 0) return false;
  ui::work_print_at(1, 1, "Enter parameters for new database and form.");
  for (;;) {
    if (ui::dialog_run(fields) == 27) return false;
    if (v.check()) break;
  }
  ui::dialog_close(fields);
  return true;
}

// The name of the new database and its form: false after Escape.
bool ask_new_name() {
  forms::Workspace& w = workspace;
  for (;;) {
    std::string dir = w.db_dir;
    std::string name;
    if (ui::file_select("Enter New Database Name", dir, name, "dbf", describe_database_file) != 0) return false;
    w.db_dir = dir;
    if (ui::path_file_part(name).empty()) continue;
    if (ui::file_exists_ext(name, "frm")) {
      if (!ui::ask_yes_no("This form file already exists.  Overwrite")) continue;
      if (!form_replaceable(name)) {
        ui::ui_push(1);
        ui::error_box2((name + ".frm").c_str(), "Unable to delete this form");
        ui::ui_pop();
        continue;
      }
    }
    w.db_path = w.form_path = name;
    w.form_dir = w.db_dir;
    return true;
  }
}

}  // namespace

int create_database_from_form() {
  forms::Workspace& w = workspace;
  if (!require_form() || !require_names_ok()) return -1;
  if (ui::file_exists_ext(w.form_path, "dbf") && !ui::confirm_overwrite((w.form_path + ".dbf").c_str())) return -1;
  w.db_path = w.form_path;
  w.db_dir = w.form_dir.empty() ? directory_of(w.form_path) : w.form_dir;
  // The description given for the new database (the automatic setup asks
  // for one) outlives the closing of whatever was open before.
  char description[sizeof w.db_description];
  std::memcpy(description, w.db_description, sizeof description);
  close_database();
  std::memcpy(w.db_description, description, sizeof description);
  if (const int r = forms::validate_field_names(w.form_field_names); r != 0) return r;
  long total = 0;
  for (const engine::FieldDescriptor& d : w.table_fields) total += d.length;
  if (total > forms::RECORD_LENGTH_LIMIT) {
    ui::msg_record_too_long();
    return -14;
  }
  const int count = static_cast<int>(w.table_fields.size());
  const int table = engine::table_create(w.db_path + ".dbf", w.table_fields.data(), count);
  if (table < 0) return -1;
  w.db_handle = table;
  engine::table_select(table);
  for (int i = 0; i < count && i < engine::field_count(); ++i)
    w.table_fields[static_cast<size_t>(i)] = *engine::field_descriptor(i);
  w.table_field_count = static_cast<int16_t>(count);
  if (forms::fdb_write(w.form_path, w.form_field_names) != 0) w.names_ok = 0;
  // close_database left no index behind; the new table has no calculations.
  w.field_calcs.assign(static_cast<size_t>(count), std::string());
  if (forms::bind_form_fields(w.table_field_count, w.form_field_count, engine::record_buffer(), w.form_fields,
                              w.form_field_names, w.table_fields) != 0) {
    close_database();
    return -1;
  }
  make_record_images();
  write_companion(w.table_field_count, w.index_list, w.field_calcs, w.table_fields, w.db_path);
  // The new, empty record in the form.
  engine::record_blank();
  forms::fields_to_form();
  forms::show_form_window();
  if (engine::locking_enabled) engine::unlock(-1);
  w.last_status = 0;
  return 0;
}

int automatic_setup() {
  forms::Workspace& w = workspace;
  if (w.db_handle >= 0 && !leave_field_editor()) return -1;
  close_all();
  SetupValues v;
  if (!ask_setup_values(v)) return -10;
  if (!ask_new_name()) return -10;

  std::vector<engine::FieldDescriptor> fields(static_cast<size_t>(v.fields), v.model);
  std::vector<std::string> names;
  for (int i = 0; i < v.fields; ++i) {
    engine::FieldDescriptor& d = fields[static_cast<size_t>(i)];
    const std::string name = "F" + std::to_string(i + 1);
    std::memcpy(d.name, name.c_str(), name.size() + 1);
    names.push_back(name);
  }
  set_field_offsets(fields);
  if (field_setup(fields, names, false) != 0) return -1;

  if (forms::form_from_table_fields(static_cast<int>(fields.size()), names, fields) != 0) return -1;
  std::snprintf(form.description, sizeof form.description, "%s", v.form_description);
  forms::form_prepare_for_data();
  forms::show_form_window();
  if (!ui::ask_yes_no("Create new form and database")) return -1;

  forms::form_restore_master();
  if (forms::form_save(w.form_path, true) != 0) return -1;
  // The companion file keeps all 30 bytes: nothing of an older text after the new one.
  std::memset(w.db_description, 0, sizeof w.db_description);
  std::snprintf(w.db_description, sizeof w.db_description, "%s", v.db_description);
  w.form_loaded = 1;
  w.form_field_names = names;
  forms::fdb_write(w.form_path, names);
  w.names_ok = 1;
  forms::form_prepare_for_data();
  form.first_line = form.first_column = 0;
  form.cursor_line = form.cursor_column = 0;
  forms::show_form_window();
  const int found = forms::form_find_fields();
  w.last_status = static_cast<int16_t>(found);
  if (found == -9 || found == -6) return found;
  w.table_fields = std::move(fields);
  w.table_field_count = static_cast<int16_t>(w.table_fields.size());
  return create_database_from_form();
}

void database_new_command() {
  forms::Workspace& w = workspace;
  if (!forms::form_memory_ok()) return;
  if (w.db_handle >= 0) {
    if (!ui::ask_yes_no("The currently open database files must be\n closed before creating a new database.\n "
                        "Close all open database files"))
      return;
    close_database();
  }
  const bool current = w.form_loaded && ui::ask_yes_no("Do you want to use the CURRENT form for the new database");
  if (!current) {
    if (!ui::ask_yes_no("Do you want to use an EXISTING form for the new database")) {
      close_all();
      automatic_setup();
      return;
    }
    if (load_form_command(false, "Select Form for New Database") != 0) return;
  }
  std::vector<engine::FieldDescriptor> fields = w.table_fields;
  std::vector<std::string> names = w.form_field_names;
  if (field_setup(fields, names, false) != 0) return;
  w.table_fields = std::move(fields);
  w.table_field_count = static_cast<int16_t>(w.table_fields.size());
  w.form_field_names = std::move(names);
  create_database_from_form();
}

}  // namespace database
