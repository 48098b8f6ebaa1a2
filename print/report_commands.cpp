// Print-Report.
#include "print/report_commands.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "database/commands.h"
#include "database/navigate.h"
#include "database/search.h"
#include "database/workspace_ops.h"
#include "engine/index.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "print/alternate_form.h"
#include "print/print_job.h"
#include "print/print_options.h"
#include "print/print_run.h"
#include "print/print_screen.h"
#include "print/print_setup.h"
#include "print/report.h"
#include "print/report_file.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"
#include "ui/lineedit.h"
#include "ui/picklist.h"
#include "ui/uistate.h"

namespace print {

using forms::workspace;

namespace {

constexpr const char* QUERY_LINE = "Print records that match the index value, then the selection criteria.";

// A report file chosen in the database's directory, as the selector gives
// it (without the extension); false after Esc.
bool choose_report_file(const char* title, std::string& name) {
  // A local copy, so workspace.db_dir keeps its value whatever directory the selector ends in.
  std::string dir = workspace.db_dir;
  return ui::file_select(title, dir, name, "rpt", peek_report_description) == 0;
}

// The Report Definition: the blank lines after each detail area, asked
// until they leave room for a second area. False after Esc.
bool report_definition(ReportPage& page) {
  // Needs the layout from check_layout, which print_report_command runs first, because
  // blank_lines_problem measures against it.
  for (;;) {
    const auto text = ask_in_window("Report Definition",
                                    {"The detail area size and length are defined by the",
                                     "first and last fields in the Report Form.  Enter",
                                     "a non-zero number here to add blank lines at end."},
                                    "Blank lines after each detail area: ", 3, "0123456789",
                                    std::to_string(report_blank_lines));
    if (!text) return false;
    // An empty answer counts as 0, so clearing the field means no blank lines.
    const int value = text->empty() ? 0 : std::atoi(text->c_str());
    // A refused value is reported and asked again. Neither the page nor report_blank_lines has
    // changed by then, so the prompt starts from the last accepted number.
    if (const char* problem = page.blank_lines_problem(value)) {
      ui::UiScope scope(1);
      ui::error_box(problem);
      continue;
    }
    // The check above limits the value to 0 to 255, so the cast loses nothing. The global goes
    // into the report file and the page's copy sets the slot height of this run; both must agree.
    report_blank_lines = static_cast<int16_t>(value);
    page.set_blank_lines(value);
    return true;
  }
}

// The index list of the database with record-number order: the index
// chosen orders the report. 0 chosen, 1 the database has no index, -10
// after Esc, -1 after a failure of the list.
int choose_report_index() {
  forms::Workspace& w = workspace;
  engine::table_select(w.db_handle);
  std::vector<std::string> rows, names;
  // -1 means the active index has not been met in the list yet.
  int highlight = -1;
  for (const std::string& name : w.index_list) {
    const int n = engine::index_find(w.db_dir + name);
    const engine::IndexHandle* x = n >= 0 ? engine::index_handle(n) : nullptr;
    // An index that cannot be found is left out of both lists, so a row number always picks the
    // matching entry of names.
    if (!x) continue;
    std::string expression = engine::ndx_expression(*x);
    // An expression of 50 characters shows its first 46 and then " ...".
    if (expression.size() > 46) expression = expression.substr(0, 46) + " ...";
    char head[40];
    // D marks the database's default index and U a unique one, under the "D U" of the list's
    // heading.
    std::snprintf(head, sizeof head, "%-8s %c %c ", name.c_str(), name == w.default_index_name ? 'D' : ' ',
                  engine::ndx_unique(*x) ? 'U' : ' ');
    std::string row = head + expression;
    while (!row.empty() && row.back() == ' ') row.pop_back();
    // Taken before the push, so the current size is the number this row will get.
    if (n == w.active_index) highlight = static_cast<int>(rows.size());
    rows.push_back(row);
    names.push_back(name);
  }
  // Tested before the record-number row is added, or the list could never be empty. The caller
  // stops on negative results alone, so a database without indexes goes on.
  if (rows.empty()) return 1;
  // Without an active index in the list, the highlight falls on the "Record number order" row
  // added next.
  if (highlight < 0) highlight = static_cast<int>(rows.size());
  rows.push_back("Record number order");
  // The empty name stands for record-number order and is turned into index -1 below.
  names.emplace_back();
  std::string chosen;
  const int r = ui::pick_list(false, {}, &chosen, rows, "  Name   D U Expression", nullptr, "Select Report Index",
                              &highlight);
  if (r < 0) return r == ui::PICK_ESCAPE ? -10 : -1;
  const std::string& name = names[static_cast<size_t>(r)];
  engine::table_select(w.db_handle);
  const int n = name.empty() ? -1 : engine::index_find(w.db_dir + name);
  // The engine's selection and the workspace's number and name are set together; current_report
  // later reads the workspace pair to store the index.
  engine::index_select(n);
  w.active_index = n;
  w.active_index_name = n >= 0 ? name : "";
  return 0;
}

// The description asked, then the file name, until the report is saved.
// False when the user gave up or the report could not be written.
bool save_report(const std::string& description_start, const std::string& name_start) {
  std::string description = description_start;
  if (ui::prompt_line(static_cast<int>(REPORT_DESCRIPTION_MAX), description, "Enter report description:",
                      "Print Report") != 0)
    return false;
  std::string name = name_start;
  for (;;) {
    // name keeps the last choice, so each new round starts from it.
    if (!choose_report_file("Select Report Name to Save", name)) return false;
    // Answering No returns to the selector instead of giving up the report.
    if (ui::file_exists_ext(name, "rpt") && !ui::ask_yes_no("This report file already exists.  Overwrite")) continue;
    const int r = save_report_file(name, description);
    // 1 means the file could not be created or opened, which another name may solve. Other
    // failures end the save, and save_report_file has already shown its message.
    if (r == 1) continue;
    return r == 0;
  }
}

}  // namespace

void print_report_command() {
  if (workspace.db_handle < 0) database::database_open_command();
  if (!database::require_db_form()) return;
  std::vector<std::string> choices = {"U - Use an existing report", "E - Edit an existing report",
                                      "N - Create a new report"};
  std::string chosen;
  const int pick = ui::pick_list(false, {}, &chosen, choices, nullptr, nullptr, "Print Report");
  if (pick < 0) return;
  // The letters stand in the same order as the rows of choices, so a change to one needs the same
  // change to the other.
  const char choice = "UEN"[pick];
  const ReportSteps steps = report_steps(choice);
  StartRecord start;
  AlternateForm alt(AlternateForm::Index::restore);
  ReportPage page;
  ReportDefinition loaded;
  // Empty for a new report. For E it holds the loaded file's name and becomes the start name when
  // saving.
  std::string report_name;
  if (steps.load_file) {
    if (!choose_report_file("Select Report", report_name)) return;
    if (load_report_file(report_name, alt, &loaded) != 0) return;
  }
  // report_blank_lines outlives the command, so without this a new report would begin with the
  // number of an earlier one.
  if (steps.blank_lines_zero) report_blank_lines = 0;
  if (steps.stored_selection) {
    // Follows load_report_file, which has made the stored form current and set the blank lines
    // this check uses.
    if (page.check_layout(report_blank_lines) != 0) return;
    const int selected = select_stored_report();
    if (selected != 0) {
      // A negative result has already shown its own message; 1 has not.
      if (selected > 0) ui::msg_no_records_match();
      return;
    }
  }
  if (steps.choose_form) {
    std::string dir = workspace.alt_form_dir;
    // For E the selector starts on the form the report was stored with; for N there is no name to
    // start from.
    std::string name = loaded.form.empty() ? std::string() : workspace.alt_form_dir + loaded.form;
    if (ui::file_select("Select Report Form", dir, name, "frm", database::describe_form_file) != 0) return;
    if (alt.open(name) != 0) return;
    // The chosen form brings its own fields, so the layout is measured again before the Report
    // Definition relies on it.
    if (page.check_layout(report_blank_lines) != 0) return;
  }
  if (steps.definition_dialog && !report_definition(page)) return;
  if (steps.choose_index && choose_report_index() < 0) return;
  if (steps.query_dialog && database::query_dialog("Print Report", QUERY_LINE) != 0) return;
  // Saved before the print setup, so the report file is kept even when the user leaves that
  // dialog.
  if (steps.save_file && !save_report(loaded.description, report_name)) return;

  if (print_setup_dialog() != 1) return;
  // ReportPage::print decides from this count when to end a printer page, so a run has to start at
  // the top of one.
  print_state.line_on_page = 0;
  PrintScreen screen;
  screen.count_on_title_line = true;
  PrintJob job(config::active_config, print_options, printer_output(), screen);
  if (job.begin() != 0) {
    use_printer_port();
    return;
  }
  SelectionWalk walk;
  // The result is not used: the record is restored and the summary shown after a stop or an
  // abandoned run as well.
  print_report(job, page, walk);
  start.restore();
  const JobSummary summary = end_job(job, screen, false);
  // The count runs one ahead because check_layout numbers the first page before printing: after
  // three printed pages it is 4, giving 3. The test for 0 keeps the unsigned subtraction from
  // wrapping.
  const uint32_t pages = page.pages_printed() > 0 ? page.pages_printed() - 1 : 0;
  show_complete_box(report_summary(summary.records_printed, pages, summary.copies));
}

}  // namespace print
