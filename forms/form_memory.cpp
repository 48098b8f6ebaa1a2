// Form memory and the size checks of new and resized forms.
#include "forms/form_memory.h"

#include <algorithm>
#include <cstring>

#include "config/config_record.h"
#include "forms/form.h"
#include "forms/workspace.h"
#include "platform/memory.h"
#include "ui/dialogs.h"

namespace forms {

namespace {

void release_grids() {
  platform::mem_free(form.cells);
  platform::mem_free(form.attrs);
  platform::mem_free(form.cell_memory);
  platform::mem_free(form.attr_memory);
  form.cells = nullptr;
  form.attrs = nullptr;
  form.cell_memory = nullptr;
  form.attr_memory = nullptr;
  form.max_form_lines = form.max_form_columns = 0;
}

int configured_lines() { return std::min<int>(config::active_config.max_form_lines, FORM_MAX_CAPACITY_LINES); }
int configured_columns() { return std::min<int>(config::active_config.max_form_columns, FORM_MAX_CAPACITY_COLUMNS); }

}  // namespace

bool form_memory_allocate(int lines, int columns) {
  release_grids();
  if (lines <= 0 || columns <= 0) return true;
  const auto n_lines = static_cast<size_t>(lines), n_cols = static_cast<size_t>(columns);
  form.cells = static_cast<uint8_t**>(platform::mem_alloc(n_lines * sizeof(uint8_t*)));
  form.attrs = form.cells ? static_cast<CellAttr**>(platform::mem_alloc(n_lines * sizeof(CellAttr*))) : nullptr;
  form.cell_memory = form.attrs ? static_cast<uint8_t*>(platform::mem_alloc(n_lines * n_cols * 2)) : nullptr;
  form.attr_memory = form.cell_memory ? static_cast<CellAttr*>(platform::mem_alloc(n_lines * n_cols)) : nullptr;
  if (!form.attr_memory) {
    release_grids();
    return false;
  }
  std::memset(form.cell_memory, 0, n_lines * n_cols * 2);
  std::memset(form.attr_memory, 0, n_lines * n_cols);
  for (size_t l = 0; l < n_lines; ++l) {
    form.cells[l] = form.cell_memory + l * n_cols * 2;
    form.attrs[l] = form.attr_memory + l * n_cols;
  }
  form.max_form_lines = static_cast<int16_t>(lines);
  form.max_form_columns = static_cast<int16_t>(columns);
  form_fill_blank();
  return true;
}

void form_memory_resize() {
  const int lines = configured_lines(), columns = configured_columns();
  if (form.max_form_lines == lines && form.max_form_columns == columns) return;
  if (workspace.form_loaded) {
    if (!ui::ask_yes_no("Must unload form before max resize.  Continue")) {
      ui::error_box("Max form size won't take effect until next time you run QUORL");
      return;
    }
  }
  workspace.form_loaded = 0;
  workspace.names_ok = 0;
  form_release_fields();
  if (!form_memory_allocate(lines, columns))
    ui::error_box2("Unable to allocate enough memory for maximum size form.",
                   "Use Config-Memory to change size or try reloading QUORL");
}

bool form_memory_ok() {
  if (form.max_form_lines >= FORM_MIN_CAPACITY_LINES && form.max_form_columns >= FORM_MIN_CAPACITY_COLUMNS)
    return true;
  ui::msg_out_of_memory();
  return false;
}

const char* form_size_problem(int lines, int columns, bool resize) {
  if (lines > form.max_form_lines) {
    if (form.max_form_lines >= FORM_MAX_CAPACITY_LINES) return "Number of lines is too large.  Maximum is 396";
    return resize ? "Number of lines is too large for current configuration.  Use a\n smaller number, or use the "
                    "Config-Memory command to expand size"
                  : "Number of lines is too large for current configuration.  Use a\n smaller number, or use the "
                    "Config-Memory command to expand form memory";
  }
  if (lines < 1) return "Number of lines is too small.  Minimum is 1";
  if (columns > form.max_form_columns) {
    if (form.max_form_columns >= FORM_MAX_CAPACITY_COLUMNS) return "Number of columns is too large.  Maximum is 256";
    return "Number of columns is too large for current configuration.  Use a\n smaller number, or use the "
           "Config-Memory command to expand form memory";
  }
  if (columns < 8) return "Number of columns is too small.  Minimum is 8";
  return nullptr;
}

}  // namespace forms
