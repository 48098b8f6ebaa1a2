// The Expression Tutor and Calculator.
#include "database/calculator.h"

#include <cstdio>
#include <cstring>

#include "database/expression_keys.h"
#include "database/navigate.h"
#include "engine/convert.h"
#include "engine/table.h"
#include "expr/dates.h"
#include "expr/expr.h"
#include "forms/workspace.h"
#include "ui/dialogs.h"
#include "ui/lineedit.h"
#include "ui/uistate.h"

namespace database {

using forms::workspace;

namespace {

// Evaluates expressions the user types and shows the type and value of each result until Esc.
// expression_calculator runs the prompt and evaluates the text, calculator_result turns the last
// result into two strings, and show_result pads and prints them. The last result is state shared
// through the expr_result calls, so it must be turned into text before anything else is evaluated.
constexpr size_t VALUE_WIDTH = 76;
constexpr int TYPE_ROW = 6;
constexpr int VALUE_ROW = 7;

// A text the window can show on one line: control characters (and the
// NUL a text may hold) as dots.
std::string shown_text(const char* bytes, int length) {
  std::string text(bytes, static_cast<size_t>(length > 0 ? length : 0));
  // The unsigned comparison leaves bytes from 128 up alone; as negative chars they would count as
  // below 32 and turn into dots.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = '.';
  // A text of 80 characters becomes its first 72 and the four of the ending, 76 in all.
  if (text.size() > VALUE_WIDTH) text = text.substr(0, VALUE_WIDTH - 4) + " ...";
  return text;
}

std::string number_text(double value) {
  char text[400];
  // Zero and negative numbers take the first form too, being less than 1e-10: -2.5 prints as -2.5,
  // while 0.5 prints as 0.500000000000000.
  if (value > 1e10 || value < 1e-10)
    std::snprintf(text, sizeof text, "%-40.15G", value);
  else
    std::snprintf(text, sizeof text, "%-50.15f", value);
  return text;
}

void show_result(const std::string& type, const std::string& value) {
  std::string type_line = "Expression type is " + type;
  std::string value_line = value;
  // Padding to the full width overwrites what a longer earlier result left on the line.
  type_line.resize(VALUE_WIDTH, ' ');
  value_line.resize(VALUE_WIDTH, ' ');
  ui::work_print_at(TYPE_ROW, 1, type_line.c_str());
  ui::work_print_at(VALUE_ROW, 1, value_line.c_str());
}

// What is shown of a result: the type ("Numeric.  " and so on, ten
// characters) and the value, before padding.
struct CalculatorResult {
  std::string type;
  std::string value;
};

CalculatorResult calculator_result(const char* result) {
  switch (expr_result_type()) {
    case 'D':
      return {"Date.     ", date_format(engine::C3DT_DBF(expr_result_double()), user_date_format)};
    case 'L':
      return {"Logical.  ", expr_result_logical() ? ".TRUE." : ".FALSE."};
    case 'N':
      return {"Numeric.  ", number_text(expr_result_double())};
    case 'C':
      return {"Character.", shown_text(result, expr_result_length())};
    default:
      return {};
  }
}

}  // namespace

void expression_calculator() {
  ui::UiScope scope(1);
  ui::help_set({CALCULATOR_HELP, CALCULATOR_HELP + 1, EXPRESSION_KEYS_HELP, EXPRESSION_KEYS_HELP + 1, 50, 51, 52,
                53, 54, 55, 56, 57});
  char expression[EXPR_TEXT_MAX + 1] = {};
  ui::DialogField f[2];
  // Only the first entry is filled in; the second ends the field list.
  f[0] = {4, 1, EXPR_TEXT_MAX, nullptr, expression, nullptr, nullptr, expression_keys};
  if (ui::dialog_open(10, 78, f, "Expression Tutor and Calculator") != 0) return;
  ui::work_print_at(1, 1, "Enter an expression then press the 'ENTER' key.  The result is given below.");
  ui::work_print_at(2, 1, EXPRESSION_KEYS);
  ui::work_print_at(3, 1, "Enter expression:");
  ui::work_print_at(5, 1, "Result value is:");
  while (ui::dialog_run(f) != 27) {
    if (workspace.db_handle >= 0) engine::table_select(workspace.db_handle);
    std::string text(expression);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // A blank expression is not evaluated: it is shown as true without a call to the evaluator.
    if (text.empty()) {
      show_result("Logical.  ", ".TRUE.");
      continue;
    }
    // A stale result is never shown next to an expression it does not
    // belong to.
    ui::work_clear_lines(TYPE_ROW, 2);
    const char* result = expr_evaluate_text(text.c_str());
    // After a failure the result lines stay cleared, and the prompt runs again with the expression
    // still in its buffer.
    if (!result) continue;
    const CalculatorResult r = calculator_result(result);
    show_result(r.type, r.value);
  }
}

}  // namespace database
