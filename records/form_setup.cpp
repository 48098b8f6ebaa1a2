// Form-Setup.
#include "records/form_setup.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "database/commands.h"
#include "database/screen_lines.h"
#include "database/workspace_ops.h"
#include "engine/lock.h"
#include "forms/field_names.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "records/fill_in.h"
#include "ui/filesel.h"

namespace records {

using forms::FormField;
using forms::workspace;

namespace {

constexpr int NAME_SIZE = forms::FIELD_NAME_MAX;

// A form is chosen and loaded when none is.
bool ensure_form() {
  if (workspace.form_loaded) return true;
  // Any nonzero result ends the setup, including the -9 that Form-Edit accepts for a form without
  // a field area: such a form has nothing to name.
  return database::load_form_command(false, "Select Form to Set Up") == 0 && workspace.form_loaded;
}

// The form's fields while they hold name buffers, put back afterwards.
struct NameEditing {
  // Whole copies of the fields, so the destructor brings back their value pointers, sizes and
  // ownership together.
  std::vector<FormField> saved;
  // One block for all names, a slot of NAME_SIZE + 1 characters per field. It must not be resized
  // while the fields point into it.
  std::vector<char> names;
  explicit NameEditing(const std::vector<std::string>& current) {
    const int n = workspace.form_field_count;
    saved.assign(workspace.form_fields, workspace.form_fields + n);
    names.assign(static_cast<size_t>(n) * (NAME_SIZE + 1), ' ');
    for (int i = 0; i < n; ++i) {
      char* buffer = &names[static_cast<size_t>(i) * (NAME_SIZE + 1)];
      // A field beyond the end of the current names starts blank.
      const std::string& name = static_cast<size_t>(i) < current.size() ? current[static_cast<size_t>(i)] : "";
      std::memcpy(buffer, name.data(), std::min<size_t>(name.size(), NAME_SIZE));
      buffer[NAME_SIZE] = '\0';
      FormField& f = workspace.form_fields[i];
      f.value = buffer;
      f.value_size = NAME_SIZE;
      f.first_shown = 0;
      // A field narrower than a name shows only part of it: with width 4 and a larger NAME_SIZE,
      // overflow is set and shown_length is 4.
      f.overflow = f.width < NAME_SIZE;
      f.shown_length = static_cast<int16_t>(std::min<int>(f.width, NAME_SIZE));
      // The buffer belongs to the names vector, not to the field.
      f.owns_value = 0;
    }
  }
  // Gives one entry per field, in form order. Trailing blanks go but inner ones stay, and a slot
  // left blank gives an empty string.
  std::vector<std::string> trimmed() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < saved.size(); ++i) {
      std::string s(&names[i * (NAME_SIZE + 1)], NAME_SIZE);
      while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
      out.push_back(s);
    }
    return out;
  }
  // Runs before the names vector is freed, so no field is left pointing into it.
  ~NameEditing() {
    for (size_t i = 0; i < saved.size(); ++i) workspace.form_fields[i] = saved[i];
  }
};

}  // namespace

void form_setup_command() {
  forms::Workspace& w = workspace;
  if (!ensure_form()) return;
  database::close_database();
  // A copy, so that the files are returned under the same path they were taken with.
  const std::string base = w.form_path;
  if (engine::side_take_for_update(base, "frm", &w.frm_handle) != 0) return;
  const bool had_names = w.fdb_handle >= 0 || ui::file_exists_ext(base, "fdb");
  if (had_names && engine::side_take_for_update(base, "fdb", &w.fdb_handle) != 0) {
    // The form file is already held here, so it is given back before leaving.
    engine::side_return_shared(base, "frm", &w.frm_handle);
    return;
  }
  {
    // Lives through every round of the loop, so names that are refused stay in the cells to be
    // corrected. Its block ends before the form is redrawn with its real values.
    NameEditing editing(w.form_field_names);
    records::fill.names_mode = true;
    records::fill.name_entry = true;
    records::fill.remembered_field = 0;
    forms::clear_field_cells();
    for (int i = 0; i < w.form_field_count; ++i) records::redraw_field(w.form_fields[i]);
    for (;;) {
      database::show_mode_line(0, "Enter Field Names");
      const uint16_t k = records::fill_in_record();
      if (k == platform::KB_ESC) break;
      const std::vector<std::string> names = editing.trimmed();
      if (forms::validate_field_names(names) != 0) continue;
      if (forms::fdb_write(base, names) != 0) continue;
      // The names in memory change only after the file is written; Esc leaves them as they were.
      w.form_field_names = names;
      for (size_t i = 0; i < names.size() && i < w.table_fields.size(); ++i) {
        std::memset(w.table_fields[i].name, 0, sizeof w.table_fields[i].name);
        std::memcpy(w.table_fields[i].name, names[i].data(), std::min<size_t>(names[i].size(), NAME_SIZE));
      }
      w.names_ok = 1;
      break;
    }
    records::fill.names_mode = false;
    records::fill.name_entry = false;
  }
  engine::side_return_shared(base, "frm", &w.frm_handle);
  // Asked again rather than taken from had_names, because the names file may have been created
  // above.
  if (w.fdb_handle >= 0 || ui::file_exists_ext(base, "fdb")) engine::side_return_shared(base, "fdb", &w.fdb_handle);
  forms::form_without_database();
  forms::clear_field_cells();
  forms::fields_to_form_all();
  records::redraw_form();
}

}  // namespace records
