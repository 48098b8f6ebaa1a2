// The calculation run, the store rules of each field type, and their
// installation into record entry.
#include "database/calc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/relate.h"
#include "engine/convert.h"
#include "engine/table.h"
#include "expr/expr.h"
#include "expr/relations.h"
#include "forms/workspace.h"
#include "ui/dialogs.h"
#include "ui/uistate.h"

namespace database {

using forms::workspace;

namespace {

const std::string& calculation_of(int n) {
  static const std::string none;
  if (n < 0 || static_cast<size_t>(n) >= workspace.field_calcs.size()) return none;
  return workspace.field_calcs[static_cast<size_t>(n)];
}

// The last result as a number: a text is read as one, a logical value is
// 1 or 0.
double result_number(const char* r) {
  switch (expr_result_type()) {
    case 'N':
    case 'D': return expr_result_double();
    case 'L': return expr_result_logical() ? 1 : 0;
    default: return std::strtod(std::string(r, static_cast<size_t>(expr_result_length())).c_str(), nullptr);
  }
}

// The last result as the text a character field takes.
std::string result_text(const char* r) {
  char buffer[64];
  switch (expr_result_type()) {
    case 'C': return std::string(r, static_cast<size_t>(expr_result_length()));
    case 'D': return engine::C3DT_DBF(expr_result_double());
    case 'L': return expr_result_logical() ? "T" : "F";
    default: {
      const double v = expr_result_double();
      if (is_null_number(v)) return std::string();
      if (v == std::trunc(v) && std::fabs(v) < 1e15)
        std::snprintf(buffer, sizeof buffer, "%.0f", v);
      else
        std::snprintf(buffer, sizeof buffer, "%.15g", v);
      return buffer;
    }
  }
}

bool result_logical(const char* r) {
  switch (expr_result_type()) {
    case 'L': return expr_result_logical();
    case 'C': return expr_result_length() > 0 && std::strchr("YyTt", r[0]) != nullptr;
    default: {
      const double v = expr_result_double();
      return !is_null_number(v) && v != 0;
    }
  }
}

// Stores the last result into field n by the field's type: null when it
// was stored (or left alone), else the text of the error.
const char* store_result(int n, char type, const char* r) {
  switch (type) {
    case 'D': {
      std::string text;
      if (expr_result_type() == 'C') {
        text = std::string(r, static_cast<size_t>(expr_result_length()));
      } else {
        const double julian = result_number(r);
        if (!std::isfinite(julian) || julian == engine::BLANK_DATE) return "Calculation yields invalid date";
        text = engine::C3DT_DBF(julian);
      }
      return engine::field_put_text(n, text.c_str()) == 0 ? nullptr : "Calculation yields invalid date";
    }
    case 'N':
    case 'F': {
      const double v = result_number(r);
      if (is_null_number(v)) return nullptr;
      // Stars are no number another dBASE program can read: a value that
      // does not fit leaves the field as it was.
      const int length = engine::field_length(n);
      const std::string old(engine::field_ptr(n), static_cast<size_t>(length));
      if (engine::field_put_number(n, v) != 0) {
        std::memcpy(engine::field_ptr(n), old.data(), old.size());
        return "Calculation yields a number that is too small or too large";
      }
      if (expr_zero_suppress() && v == 0) std::memset(engine::field_ptr(n), ' ', static_cast<size_t>(length));
      return nullptr;
    }
    case 'L':
      engine::field_put_logical(n, result_logical(r) ? 1 : 0);
      return nullptr;
    default: {
      const std::string text = result_text(r);
      if (text.empty()) return nullptr;
      // Bytes after a NUL would be lost by the store: they become blanks.
      const int length = engine::field_length(n);
      char* p = engine::field_ptr(n);
      std::memset(p, ' ', static_cast<size_t>(length));
      std::memcpy(p, text.data(), std::min(text.size(), static_cast<size_t>(length)));
      return nullptr;
    }
  }
}

// The form field that shows table field n, or -1.
int form_field_of(int n) {
  for (int i = 0; i < workspace.form_field_count; ++i) {
    const forms::FormField& f = workspace.form_fields[i];
    if (f.bound && f.table_field == n) return i;
  }
  return -1;
}

}  // namespace

int calculate_field(int n) {
  run_flags.target_field = n;
  if (workspace.db_handle < 0 || n < 0 || n >= engine::field_count()) return 0;
  const std::string& calc = calculation_of(n);
  engine::table_select(workspace.db_handle);
  const char type = static_cast<char>(engine::field_type(n));
  if (calc.empty() || type == 'M') return 0;
  expr_clear_zero_suppress();
  const char* r = expr_evaluate_text(calc.c_str());
  engine::table_select(workspace.db_handle);
  const char* error = r ? store_result(n, type, r) : "Error in calculation";
  expr_clear_zero_suppress();
  if (!error) return 0;
  const std::string where = "Error in field : " + std::string(engine::field_descriptor(n)->name);
  ui::ui_push(1);
  ui::error_box2(error, where.c_str());
  ui::ui_pop();
  return -1;
}

bool has_field_calculations() {
  const forms::Workspace& w = workspace;
  if (w.db_handle < 0) return false;
  for (const std::string& c : w.field_calcs)
    if (!c.empty()) return true;
  return false;
}

int run_field_calculations(bool updates_allowed, bool adding_record, int* stopped_at) {
  run_flags.updates_allowed = updates_allowed;
  run_flags.adding_record = adding_record;
  bool window = false;
  int result = 0;
  const int count = static_cast<int>(workspace.field_calcs.size());
  for (int n = 0; n < count && workspace.db_handle >= 0; ++n) {
    if (calculation_of(n).empty()) continue;
    if (!window) {
      // The notice adds its own period.
      ui::notice_open("Form Update", "Executing field calculations .");
      window = true;
    }
    if (calculate_field(n) == 0) continue;
    if (!ui::ask_yes_no("One or more fields are now invalid\n due to calculation error(s).\n Continue")) {
      result = -1;
      if (stopped_at) *stopped_at = form_field_of(n);
      break;
    }
  }
  if (window) ui::notice_close();
  end_relations();
  return result;
}

int calculate_field_alone(int n) {
  run_flags.updates_allowed = false;
  run_flags.adding_record = false;
  const int r = calculate_field(n);
  end_relations();
  return r;
}

void calc_install() {
  set_relations(&database_relations());
}

}  // namespace database
