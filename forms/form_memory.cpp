// Form memory and the size checks of new and resized forms.
#include "forms/form_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/config_file.h"
#include "config/config_record.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "platform/memory.h"
#include "ui/dialogs.h"
#include "ui/lineedit.h"

namespace forms {

namespace {

// Owns the memory behind the form's cells and attributes, and runs the two dialogs that set the
// form's size within it. Allocation records the capacity in form.max_form_lines and
// form.max_form_columns, and the dialogs check a wanted size against that capacity before changing
// line_count and column_count. The grids must therefore be allocated before a size can pass.
// Applying a configuration can replace the grids, which unloads the form. Releasing them nulls the
// pointers and zeroes the capacity together, so a failed allocation leaves 0 by 0.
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

// The configured value is capped at the fixed limit, so a larger setting cannot push the capacity
// past it.
int configured_lines() { return std::min<int>(config::active_config.max_form_lines, FORM_MAX_CAPACITY_LINES); }
int configured_columns() { return std::min<int>(config::active_config.max_form_columns, FORM_MAX_CAPACITY_COLUMNS); }

}  // namespace

// The old grids go first, so their contents are lost even when the new allocation fails. A zero or
// negative size counts as success and leaves no grids.
bool form_memory_allocate(int lines, int columns) {
  release_grids();
  if (lines <= 0 || columns <= 0) return true;
  const auto n_lines = static_cast<size_t>(lines), n_cols = static_cast<size_t>(columns);
  form.cells = static_cast<uint8_t**>(platform::mem_alloc(n_lines * sizeof(uint8_t*)));
  // Each block is requested only if the one before it was obtained. Testing the last pointer alone
  // therefore covers all four, and on failure release_grids finds either a real block or null in
  // each.
  form.attrs = form.cells ? static_cast<CellAttr**>(platform::mem_alloc(n_lines * sizeof(CellAttr*))) : nullptr;
  form.cell_memory = form.attrs ? static_cast<uint8_t*>(platform::mem_alloc(n_lines * n_cols * 2)) : nullptr;
  form.attr_memory = form.cell_memory ? static_cast<CellAttr*>(platform::mem_alloc(n_lines * n_cols)) : nullptr;
  if (!form.attr_memory) {
    release_grids();
    return false;
  }
  std::memset(form.cell_memory, 0, n_lines * n_cols * 2);
  std::memset(form.attr_memory, 0, n_lines * n_cols);
  // Rows are slices of one block, with two bytes per cell and one attribute. With 80 columns, row
  // 3 starts at byte 480 of the cells and at entry 240 of the attributes.
  for (size_t l = 0; l < n_lines; ++l) {
    form.cells[l] = form.cell_memory + l * n_cols * 2;
    form.attrs[l] = form.attr_memory + l * n_cols;
  }
  // The capacity is recorded only once all four blocks exist, so a nonzero capacity means there
  // are grids behind it.
  form.max_form_lines = static_cast<int16_t>(lines);
  form.max_form_columns = static_cast<int16_t>(columns);
  form_fill_blank();
  return true;
}

void form_memory_resize() {
  const int lines = configured_lines(), columns = configured_columns();
  // An unchanged capacity returns before the question, so applying a configuration that leaves the
  // sizes alone keeps the loaded form.
  if (form.max_form_lines == lines && form.max_form_columns == columns) return;
  if (workspace.form_loaded) {
    if (!ui::ask_yes_no("Must unload form before max resize.  Continue")) {
      ui::error_box("Max form size won't take effect until next time you run QUORL");
      return;
    }
  }
  // The form is marked unloaded and its fields released before the grids are replaced, because the
  // new grids hold none of its cells.
  workspace.form_loaded = 0;
  workspace.names_ok = 0;
  form_release_fields();
  if (!form_memory_allocate(lines, columns))
    ui::error_box2("Unable to allocate enough memory for maximum size form.",
                   "Use Config-Memory to change size or try reloading QUORL");
}

void form_memory_follow_config() {
  // The resize comes before the colours so that they are applied to the grids now in place. The
  // colours are refreshed even when the user refuses the resize.
  config::config_on_apply([](const config::ConfigRecord&) {
    form_memory_resize();
    form_all_colours();
  });
}

bool form_memory_ok() {
  if (form.max_form_lines >= FORM_MIN_CAPACITY_LINES && form.max_form_columns >= FORM_MIN_CAPACITY_COLUMNS)
    return true;
  ui::msg_out_of_memory();
  return false;
}

// Lines are checked before columns, and the upper limit before the lower. A capacity already at
// the fixed maximum gets the message naming that maximum; a smaller one gets the advice to expand
// it.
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

namespace {

constexpr const char* NEW_FORM_TEXT[] = {
    "A form can be as small as 2 lines by 8 columns, as long as 396 lines (6",
    "pages), or as wide as 256 columns, but lines times columns must be <= 32767.",
    "The most common sizes are 64 lines by 80 columns for normal print size,",
    "and 84 lines by 130 columns for 8 lines per inch, using compressed print.",
    "Creating a form consists of defining protected and non-protected areas.",
    "All text and graphics positions you place, automatically become protected.",
    "To protect blanks, use the tilde '~' character.  All remaining blank spaces",
    "will become data entry fields when the form is used with a database.",
};

constexpr const char* RESIZE_TEXT[] = {
    "This command allows you to change the size of the form by changing the",
    "number of lines and/or columns.  Nothing is lost when the form is",
    "expanded.  However, shrinking the form will cause loss of data at the",
    "bottom and/or right sides.",
};

constexpr const char DIGITS[] = "0123456789";
constexpr int SIZE_DIGITS = 4;  // room for a number above every limit

// The size dialog of both commands: the explanation, the two numbers and
// (for a new form) the protection question, edited until the size passes
// the checks. 0 with lines and columns set, -10 Escape, -1 no dialog.
template <size_t N>
int size_dialog(const char* title, const char* const (&text)[N], bool resize, int& lines, int& columns,
                char* protect) {
  // Sizes come from the form, at most 999 by 254.
  char lines_text[SIZE_DIGITS + 1], columns_text[SIZE_DIGITS + 1];
  // Clamping keeps the text to four digits and its terminator: 12000 would be shown as 9999.
  std::snprintf(lines_text, sizeof lines_text, "%d", std::clamp(lines, 0, 9999));
  std::snprintf(columns_text, sizeof columns_text, "%d", std::clamp(columns, 0, 9999));
  // The explanation fills rows 1 to N and one row stays blank. The new form's 8 lines put the
  // first field on row 10 and make the height 15; the resize text's 4 lines give row 6 and height
  // 10.
  const int first_field_row = static_cast<int>(N) + 2;
  ui::DialogField fields[4];
  fields[0] = {static_cast<int16_t>(first_field_row), 1, SIZE_DIGITS, "Number of lines", lines_text, nullptr, DIGITS};
  fields[1] = {static_cast<int16_t>(first_field_row + 1), 1, SIZE_DIGITS, "Number of columns", columns_text,
               nullptr, DIGITS};
  if (protect)
    fields[2] = {static_cast<int16_t>(first_field_row + 2), 1, 1, "Initially protect all areas (Y/N)", protect,
                 nullptr, "YNyn"};
  // Below the fields: one line apart, then the messages.
  const int height = first_field_row + (protect ? 3 : 2) + 2;
  if (ui::dialog_open(height, 78, fields, title) != 0) return -1;
  for (size_t i = 0; i < N; ++i) ui::work_print_at(1 + static_cast<int>(i), 1, text[i]);
  for (;;) {
    if (ui::dialog_run(fields) == 27) return -10;
    // The caller's numbers are overwritten before the check, so Escape after a rejected size
    // leaves the rejected values in them. Both commands use them only when the result is 0. Empty
    // text reads as 0 and fails the minimum.
    lines = std::atoi(lines_text);
    columns = std::atoi(columns_text);
    const char* problem = form_size_problem(lines, columns, resize);
    if (!problem) break;
    ui::error_box(problem);
    ui::dialog_set_field(0);
  }
  ui::dialog_close(fields);
  return 0;
}

}  // namespace

// The reset comes before the dialog because it supplies the sizes shown first. Escape therefore
// does not bring back the earlier settings.
int form_new() {
  form_reset();
  int lines = form.line_count, columns = form.column_count;
  char protect[2] = "Y";
  const int r = size_dialog("Create New Form", NEW_FORM_TEXT, false, lines, columns, protect);
  if (r != 0) return r;
  form.line_count = static_cast<int16_t>(lines);
  form.column_count = static_cast<int16_t>(columns);
  if (protect[0] == 'Y' || protect[0] == 'y')
    form_fill_tilde();
  else
    form_fill_blank();
  fit_window();
  return 0;
}

// Only the counts change here. The size check has kept them within the capacity, so the grids need
// no reallocation.
int form_resize() {
  int lines = form.line_count, columns = form.column_count;
  const int r = size_dialog("Resize Form", RESIZE_TEXT, true, lines, columns, nullptr);
  if (r != 0) return r;
  // Cells outside the new size keep what they hold; growing again shows it.
  form.line_count = static_cast<int16_t>(lines);
  form.column_count = static_cast<int16_t>(columns);
  form_all_colours();
  fit_window();
  return 0;
}

}  // namespace forms
