// The system status window.
#include "database/status.h"

#include <cstdio>
#include <cstdarg>

#include "engine/index.h"
#include "engine/table.h"
#include "forms/form.h"
#include "forms/workspace.h"
#include "platform/os.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace database {

using forms::workspace;

namespace {

// Composes the status screen as plain text and shows it in a window until a key is pressed.
// status_lines() gathers the database, form, index and memory figures in two columns, and
// status_command() only places the finished lines. Parts that are not open or loaded leave blanks,
// so the screen has the same 20 lines in any state.
constexpr int INSIDE_WIDTH = 78;
constexpr int RIGHT_COLUMN = 50;  // where the form and memory figures start
constexpr size_t EXPRESSION_SHOWN = 50;

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  char text[256];
  va_list args;
  va_start(args, fmt);
  // Text beyond 255 characters is cut, which bounds long paths and names.
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  return text;
}

// Two columns on one line: left from column 1, right from RIGHT_COLUMN.
std::string pair(const std::string& left, const std::string& right) {
  std::string line = " " + left;
  if (!right.empty()) {
    // The left text is padded, not cut. "Name: A.DBF" takes 12 columns with its leading blank and
    // is filled up to 50; a left text that already reaches column 50 pushes the right one along.
    if (line.size() < static_cast<size_t>(RIGHT_COLUMN)) line.resize(RIGHT_COLUMN, ' ');
    line += right;
  }
  return line;
}

// A heading and its rules under the two words.
void heading(std::vector<std::string>& lines, const char* left, const char* right) {
  // The right word starts at column 56, 10 blanks plus the 46 of the padded left word.
  const std::string text = format("          %-46s%s", left, right);
  std::string rule(text.size(), ' ');
  // The rule is as long as the heading and is drawn under its non-blank characters, so the gap
  // between the words stays empty.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != ' ') rule[i] = '\xc4';
  lines.push_back(text);
  lines.push_back(rule);
}

}  // namespace

std::vector<std::string> status_lines() {
  const forms::Workspace& w = workspace;
  std::vector<std::string> lines;
  lines.push_back("");
  lines.push_back(" Database Directory:");
  lines.push_back(format("  %-68s", w.db_dir.c_str()));
  lines.push_back("");
  heading(lines, "Database", "Form");

  std::vector<std::string> left, right;
  const engine::TableHandle* t = w.db_handle >= 0 ? engine::table_handle(w.db_handle) : nullptr;
  if (t) {
    // The record count below is taken from the selected table, so the database is selected first;
    // it remains selected afterwards.
    engine::table_select(w.db_handle);
    const int32_t count = engine::table_record_count();
    left.push_back(format("Name: %s", ui::path_file_part(t->path).c_str()));
    left.push_back(format("Total recs: %lu (includes deletes)", static_cast<unsigned long>(count > 0 ? count : 0)));
    left.push_back(format("Current rec#: %lu", static_cast<unsigned long>(t->recno > 0 ? t->recno : 0)));
    left.push_back(format("Fields/rec: %u", static_cast<unsigned>(t->field_count)));
    left.push_back(format("Bytes/rec: %u", static_cast<unsigned>(t->record_length)));
  }
  if (w.form_loaded) {
    right.push_back(format("Name: %s.frm", ui::path_file_part(w.form_path).c_str()));
    right.push_back(format("Size: %ix%i", forms::form.line_count, forms::form.column_count));
    right.push_back(format("Total fields: %i", w.form_field_count));
    right.push_back(format("Database fields: %i", w.table_field_count));
    right.push_back(format("Max Size: %ix%i", forms::form.max_form_lines, forms::form.max_form_columns));
  }
  // Five rows are written whatever is open, matching the five figures either side can have; a
  // missing side gives empty text.
  for (size_t i = 0; i < 5; ++i)
    lines.push_back(pair(i < left.size() ? left[i] : "", i < right.size() ? right[i] : ""));
  lines.push_back("");
  heading(lines, "Indexes", "DOS");

  const platform::OsFacts facts = platform::os_facts();
  left.clear();
  const engine::IndexHandle* x = w.active_index >= 0 ? engine::index_handle(w.active_index) : nullptr;
  // The index names need the table as well, so a closed database leaves this part blank. The
  // memory figures beside them are shown regardless.
  if (t && x) {
    left.push_back(format("Default: %s", w.default_index_name.c_str()));
    left.push_back(format("Current: %s", w.active_index_name.c_str()));
  }
  lines.push_back(pair(left.size() > 0 ? left[0] : "", format("Memory size: %ldK", facts.total_kb)));
  lines.push_back(pair(left.size() > 1 ? left[1] : "", format("Memory free: %ldK", facts.free_kb)));
  if (t && x) {
    // Cut to 50 characters: with the 13 of the label the line is at most 63 wide.
    const std::string expression = engine::ndx_expression(*x).substr(0, EXPRESSION_SHOWN);
    lines.push_back(format(" Expression: %-50s", expression.c_str()));
    lines.push_back(format(" Total: %i", w.index_count));
  } else {
    // Two empty lines replace the expression and the total, keeping the closing prompt in its row.
    lines.push_back("");
    lines.push_back("");
  }
  lines.push_back("");
  lines.push_back(" Press any key to continue ... ");
  // A long directory or file name may exceed the window, so lines are cut here in one place.
  for (std::string& l : lines)
    if (l.size() > static_cast<size_t>(INSIDE_WIDTH)) l.resize(INSIDE_WIDTH);
  return lines;
}

void status_command() {
  ui::UiScope scope(1);
  const std::vector<std::string> lines = status_lines();
  ui::Window win;
  // When the window can't be opened the command ends without waiting for a key.
  if (ui::window_open_checked(0, 0, 24, ui::message_border_attr(), ui::message_attr(), 79, &win) != 0) return;
  ui::window_set_title(ui::TITLE_TOP_CENTRE, " Pendrix DataBase System Status ", &win);
  // Bounded by the rows the window really has, so surplus lines are left out.
  for (size_t i = 0; i < lines.size() && i < static_cast<size_t>(win.inside_rows()); ++i) {
    ui::window_goto(static_cast<int>(i), 0, &win);
    ui::window_buffer_puts(&win, ui::message_attr(), lines[i].c_str());
  }
  // Shown after the text is in its buffer, so the window appears complete.
  ui::window_show(&win);
  ui::cursor_hide();
  ui::get_key();
  ui::window_close(&win);
}

}  // namespace database
