// The quick count report.
#include "print/quick_report.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "config/config_record.h"
#include "database/expression_keys.h"
#include "database/index_list.h"
#include "database/navigate.h"
#include "database/workspace_ops.h"
#include "engine/field.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "print/output.h"
#include "ui/dialogs.h"
#include "ui/escape_poll.h"
#include "ui/filesel.h"
#include "ui/lineedit.h"
#include "ui/message_page.h"
#include "ui/uistate.h"

namespace print {

using forms::workspace;

namespace {

// Counts the records that match an expression, with the sum and average of a numeric field if one
// is named, then shows the result and prints it on request. quick_report_command runs the rounds:
// dialog, criteria, first matching record, count_records, ask_next. count_records relies on the
// table already standing on the first match. The command works on the shared selection, index
// ordering and current record, so its way out drops the selection, restores the ordering and
// returns to the starting record.
constexpr int CRITERIA_MAX = 254;
constexpr int FIELD_NAME_MAX = 10;
constexpr const char* TITLE = "Report";

// Expects bare line feeds; text that already has CR LF would end up with two carriage returns.
std::string with_crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The numeric field the report field names, or -1.
int numeric_field(const char* typed) {
  std::string name = typed;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(name.begin());
  // An empty report field is allowed and means a count without a sum.
  if (name.empty()) return -1;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const int n = engine::field_number(name.c_str());
  if (n < 0) return -1;
  const int type = engine::field_type(n);
  // An unknown name and a field that is not numeric both give -1, so the report falls back to the
  // plain count without a message.
  return type == 'N' || type == 'F' ? n : -1;
}

// Sends the printout to the configured port; a failure is shown.
void print_result(const std::string& text) {
  // The steps run in the order open, write, finish, and the first failure skips the rest. Esc can
  // stop the write and the finish through give_up.
  PortOutput out(config::printer_port_in_use);
  const platform::GiveUp give_up = [] { return ui::check_escape() != 0; };
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  bool ok = out.open();
  if (ok) ok = out.write(bytes, text.size(), give_up) == platform::PortResult::ok;
  if (ok) ok = out.finish(give_up) == platform::PortResult::ok;
  if (ok) return;
  // Trailing full stops and newlines are cut from the reason before it goes into the box; if
  // nothing is left, "Printing stopped" takes its place.
  std::string reason = out.error_text();
  while (!reason.empty() && (reason.back() == '.' || reason.back() == '\n')) reason.pop_back();
  out.abort();
  ui::UiScope scope(1);
  ui::error_box2(("Unable to print to " + out.name()).c_str(), reason.empty() ? "Printing stopped" : reason.c_str());
}

// "Select P)rint, A)gain or ESCape to exit: " under the result: the key.
int ask_next(const std::string& result) {
  ui::MessagePage page{TITLE, "PA", {}};
  size_t from = 0;
  while (from <= result.size()) {
    size_t to = result.find('\n', from);
    if (to == std::string::npos) to = result.size();
    std::string line = result.substr(from, to - from);
    // quick_report_text starts its second line with a blank, which is dropped here so the lines of
    // the page align.
    if (!line.empty() && line.front() == ' ') line.erase(line.begin());
    page.lines.push_back(line);
    from = to + 1;
  }
  page.lines.push_back("");
  page.lines.push_back("Select P)rint, A)gain or ESCape to exit: ");
  return ui::message_page('K', -1, page, {}, 0);
}

// Counts the selected records from the first one (current), summing
// field sum_field when it is not -1. False after an engine failure.
bool count_records(int sum_field, QuickTotals* totals) {
  // A negative record count is raised to 0 first; converted directly, -1 would become 4294967295
  // as the progress total.
  const uint32_t total = static_cast<uint32_t>(std::max<int32_t>(engine::table_record_count(), 0));
  ui::EscapePoll poll;
  int r = 0;
  while (r == 0) {
    ++totals->count;
    ui::show_progress(totals->count, total);
    // r is still 0 after this break, so the function returns true and the command goes on to show
    // a result.
    if (poll.pressed()) break;
    if (sum_field >= 0) totals->sum += static_cast<long double>(engine::field_double(sum_field));
    r = engine::table_skip_filtered(1);
  }
  engine::unlock(-1);
  // The loop ends on any nonzero r. Values above 0 and MOVE_ESCAPED count as a normal end; other
  // negative values are engine failures.
  return r >= 0 || r == engine::MOVE_ESCAPED;
}

}  // namespace

std::string quick_report_text(const QuickTotals& totals) {
  char text[160];
  // The count test keeps the division away from zero. A sum of 10 over 4 records gives "Sum: 10
  // Average: 2.5".
  if (totals.summed && totals.count > 0) {
    const long double average = totals.sum / static_cast<long double>(totals.count);
    std::snprintf(text, sizeof text, "%lu records counted.\n Sum: %.12LG   Average: %.12LG",
                  static_cast<unsigned long>(totals.count), totals.sum, average);
  } else {
    std::snprintf(text, sizeof text, "%lu records counted", static_cast<unsigned long>(totals.count));
  }
  return text;
}

std::string quick_report_printout(const std::string& db_path, const std::string& criteria, const std::string& result) {
  return "\r\nDatabase: " + db_path + "\r\n\r\nExpression:\r\n" + criteria + "\r\n\r\n" + with_crlf(result) + "\r\n";
}

void quick_report_command() {
  if (!database::require_db_form()) return;
  forms::Workspace& w = workspace;
  engine::table_select(w.db_handle);
  const int32_t start = engine::table_recno();
  char criteria[CRITERIA_MAX + 1];
  // Starts the prompt with the criteria in use, cut to 254 characters, and copies them before the
  // loop drops the selection.
  std::snprintf(criteria, sizeof criteria, "%s", database::selection.criteria_text.c_str());
  char field[FIELD_NAME_MAX + 1] = {};
  ui::DialogField f[3];
  f[0] = {5, 1, CRITERIA_MAX, nullptr, criteria, nullptr, nullptr, database::expression_keys};
  f[1] = {7, 1, FIELD_NAME_MAX, "Report Field", field, nullptr, ui::NAME_CHARS};
  ui::UiScope scope(1);
  if (ui::dialog_open(10, 78, f, TITLE) != 0) return;
  ui::work_print_at(1, 1, "Generate a simple count report from selected records.");
  ui::work_print_at(2, 1, "When the optional Report Field is numeric, also computes sum & avg.");
  ui::work_print_at(3, 1, database::EXPRESSION_KEYS);
  ui::work_print_at(4, 1, "Enter expression:");
  // Undone after the loop, so from here on the exits have to be breaks; a return would leave the
  // ordering off.
  database::index_ordering_off();
  bool open = true;
  for (;;) {
    database::drop_selection();
    if (ui::dialog_run(f) == 27) {
      open = false;  // Esc closed the prompt
      break;
    }
    // The dialog edits the local buffer, so its text has to be stored in the selection before the
    // criteria are evaluated.
    database::selection.criteria_text = criteria;
    engine::table_select(w.db_handle);
    if (database::ask_selection_criteria() != 0) continue;
    const int r = engine::table_top_filtered();
    // No match is not a failure: the locks are released and the dialog comes back with the typed
    // text for another try.
    if (r == engine::MOVE_AT_TOP || r == engine::MOVE_AT_END) {
      engine::unlock(-1);
      ui::msg_no_records_match();
      continue;
    }
    if (r < 0) break;
    QuickTotals totals;
    const int sum_field = numeric_field(field);
    totals.summed = sum_field >= 0;
    if (!count_records(sum_field, &totals)) break;
    const std::string result = quick_report_text(totals);
    const int k = ask_next(result);
    if (k == 'P') {
      print_result(quick_report_printout(w.db_path, database::selection.criteria_text, result));
      break;
    }
    if (k != 'A') break;
    ui::work_clear_below(8);
  }
  engine::table_select(w.db_handle);
  database::index_ordering_restore();
  database::drop_selection();
  // A start of 0 or less gives no record to return to, so the move is skipped.
  if (start > 0) engine::table_go(start);
  engine::unlock(-1);
  if (open) ui::dialog_close(f);
}

}  // namespace print
