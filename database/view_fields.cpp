// The lists that show a table's field definitions.
#include "database/view_fields.h"

#include <cstdio>

#include "database/field_setup.h"
#include "database/workspace_ops.h"
#include "forms/workspace.h"
#include "ui/picklist.h"

namespace database {

using forms::workspace;

namespace {

// A cut text is 30 characters plus the four of " ...", which is 34 again, so it fills the %-34s
// column of the line exactly. The two numbers and that width must change together.
constexpr size_t CALC_SHOWN = 34;
constexpr size_t CALC_CUT = 30;

}  // namespace

std::string field_line_with_calc(int number, const engine::FieldDescriptor& d, const std::string& calc) {
  const std::string shown = calc.size() > CALC_SHOWN ? calc.substr(0, CALC_CUT) + " ..." : calc;
  char line[128];
  std::snprintf(line, sizeof line, "%s   %-34s", field_line(number, d).c_str(), shown.c_str());
  return line;
}

void view_fields_command() {
  if (!require_database()) return;
  std::vector<std::string> lines;
  for (size_t i = 0; i < workspace.table_fields.size(); ++i) {
    // The calculations may be fewer than the fields; a field past their end is shown with an empty
    // one.
    const std::string calc = i < workspace.field_calcs.size() ? workspace.field_calcs[i] : std::string();
    lines.push_back(field_line_with_calc(static_cast<int>(i) + 1, workspace.table_fields[i], calc));
  }
  // The row picked is ignored, as this list is only for looking.
  ui::pick_list(false, nullptr, nullptr, lines, FIELD_CALC_LIST_HEADER, nullptr, "Database Field Definitions");
}

int field_names_list(const std::vector<engine::FieldDescriptor>& fields, std::string* name) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < fields.size(); ++i) lines.push_back(field_line(static_cast<int>(i) + 1, fields[i]));
  const int r = ui::pick_list(false, nullptr, nullptr, lines, FIELD_LIST_HEADER, nullptr, "Database Field Names");
  // Every negative answer becomes PICK_ESCAPE, which leaves -1 to mean a failed open in
  // other_table_field.
  if (r < 0) return ui::PICK_ESCAPE;
  if (name) *name = descriptor_name(fields[static_cast<size_t>(r)]);
  return r;
}

int other_table_field(const std::string& dbf_path, std::string* name) {
  const int before = engine::table_current_number();
  int t = engine::table_find(dbf_path);
  // Only a table opened here is closed again; one found open stays open.
  const bool opened = t < 0;
  if (opened) t = engine::table_open(dbf_path);
  if (t < 0) {
    if (before >= 0) engine::table_select(before);
    return -1;
  }
  // A copy, because the table may be closed before the list is shown.
  const std::vector<engine::FieldDescriptor> fields = engine::table_handle(t)->fields;
  if (opened) {
    engine::table_select(t);
    engine::table_close();
  }
  if (before >= 0) engine::table_select(before);
  return field_names_list(fields, name);
}

}  // namespace database
