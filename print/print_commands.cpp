// The print commands.
#include "print/print_commands.h"

#include <cstdio>
#include <string>

#include "config/config_record.h"
#include "database/commands.h"
#include "database/navigate.h"
#include "database/search.h"
#include "database/workspace_ops.h"
#include "engine/table.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/form_memory.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "print/alternate_form.h"
#include "print/print_job.h"
#include "print/print_options.h"
#include "print/print_run.h"
#include "print/print_screen.h"
#include "print/print_setup.h"
#include "print/printer_defs.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"
#include "ui/uistate.h"

namespace print {

using forms::workspace;

namespace {

// Carries the print commands from their questions to a finished job. A form command runs the setup
// dialog, gets the form's cells ready and prints from them; the cells and print_state are shared,
// so a command that blanks or replaces the cells has to put the record back. Selected records go
// through one job that spans the whole walk, while the field list is built as text and sent as a
// plain job. A refused question or dialog ends a command early.
constexpr const char* QUERY_LINE = "Print records that match the index value, then the selection criteria.";

// The record of the open database back into the form's cells, after a
// command blanked them.
void show_record_again() {
  // Without an open database, or at record number 0, nothing is read into the cells; the window is
  // redrawn in either case.
  if (workspace.db_handle >= 0 && workspace.names_ok) {
    engine::table_select(workspace.db_handle);
    if (engine::table_recno() > 0) forms::fields_to_form();
  }
  forms::show_form_window();
}

// "text (Y/N)?" answered with Y, N or Enter (Enter is yes, Esc no).
bool ask_yes_enter(const char* text, const char* title) {
  const uint16_t k = ui::ask_keys("YN\r\x1b", text, title);
  return k == 'Y' || k == platform::KB_ENTER;
}

// A form chosen with title in alt_form_dir and loaded through alt.
bool choose_alternate(AlternateForm& alt, const char* title) {
  // dir is a copy, so browsing elsewhere leaves workspace.alt_form_dir as it was.
  std::string dir = workspace.alt_form_dir, name;
  if (ui::file_select(title, dir, name, "frm", database::describe_form_file) != 0) return false;
  return alt.open(name) == 0;
}

// One job serves all chosen records, so page position carries over from one form to the next. alt
// lives to the end of the function and so outlasts the printing.
void print_selected(bool alternate) {
  if (!database::require_db_form()) return;
  StartRecord start;
  AlternateForm alt;
  if (alternate && !choose_alternate(alt, "Select Alternate Form File for Printing")) return;
  if (database::query_dialog(alternate ? "Print Alternate" : "Print Multiple", QUERY_LINE) != 0) return;
  if (print_setup_dialog() != 1) return;
  const bool break_forms = ui::ask_yes_no("Break form across page boundaries");
  // The job counts from the top of a page; a position left by an earlier run would misplace the
  // page breaks.
  print_state.line_on_page = 0;
  PrintScreen screen;
  screen.count_on_title_line = true;
  PrintJob job(config::active_config, print_options, printer_output(), screen);
  // begin fails when printing is given up. Ignoring a printer that is not ready returns 0 instead,
  // and the loop then runs with its output discarded.
  if (job.begin() != 0) {
    use_printer_port();
    return;
  }
  SelectionWalk walk;
  RunQuestion question("Print this record", "Printing all selected records ...");
  // The first record is placed without an advance. After that both steps must succeed, and place
  // is not tried once advance has failed.
  for (bool more = walk.place(); more; more = walk.advance() && walk.place()) {
    const RunQuestion::Answer answer = question.ask(walk);
    if (answer == RunQuestion::Answer::stop) break;
    if (answer == RunQuestion::Answer::print) {
      // An abandoned record leaves the loop before record_printed, so it is not counted.
      if (job.print_record() != 0) break;
      job.record_printed();
      // Ends the page early when the next form would not fit. With 66 lines a page and a form of
      // 20, three forms leave 6 lines, so the fourth starts on a new page.
      if (!break_forms) job.keep_form_on_page();
    }
    question.searching(walk);
  }
  // Both breaks lead here too, so a stopped or abandoned run also restores the starting record.
  start.restore();
  end_job(job, screen, true);
}

// Sends text as a job of its own: line ends as the printer needs them,
// nothing of the printer type's own before or after it.
void print_text(const std::string& text) {
  config::ConfigRecord plain = config::active_config;
  plain.printer_type = 'B';
  sequence(plain, SEQ_PRINTER_INIT).length = 0;
  sequence(plain, SEQ_PRINTER_EXIT).length = 0;
  PrintOptions options;
  // The text ends with a form feed: the printer is at the top of a page.
  print_state.line_on_page = 0;
  PortOutput port(config::active_config.printer_port);
  PrintQuestions questions;
  PrintJob job(plain, options, port, questions);
  if (job.begin() != 0) return;
  for (char c : text) {
    // The text holds bare line feeds; the carriage return brings the head back to the left margin.
    if (c == '\n') job.put('\r');
    job.put(static_cast<uint8_t>(c));
  }
  // put does not count lines, so line_on_page is still 0 and end adds neither padding nor a form
  // exit.
  tell_job_end(job.end(), false);
}

// Builds the whole list in memory, ending in the form feed that print_text relies on. With
// calculations false, only the number, name, type and width are listed.
std::string field_definitions(bool calculations) {
  std::string text;
  char line[200];
  std::snprintf(line, sizeof line, "\nField Definitions of %s.dbf:\n", workspace.db_path.c_str());
  text += line;
  text += "\nField Number    Name    Type  Width";
  text += "\n-----------------------------------";
  for (size_t i = 0; i < workspace.table_fields.size(); ++i) {
    const engine::FieldDescriptor& d = workspace.table_fields[i];
    // Numbers start at 1, and a width of 10 with 2 decimals prints as 10.2.
    std::snprintf(line, sizeof line, "\n      %3i    %-10s  %c    %3i.%-i", static_cast<int>(i) + 1, d.name, d.type,
                  d.length, d.decimals);
    text += line;
    // field_calcs may be shorter than table_fields; a field beyond its end counts as having no
    // calculation.
    const std::string calc = i < workspace.field_calcs.size() ? workspace.field_calcs[i] : std::string();
    if (!calculations || calc.empty()) continue;
    text += "\n" + calc.substr(0, 78);
    // Continuation lines are indented by two blanks and take 76 characters, so they too stay
    // within 78 columns. A calculation of 200 characters is split into 78, 76 and 46.
    for (size_t at = 78; at < calc.size(); at += 76) text += "\n  " + calc.substr(at, 76);
  }
  // record_length takes no table argument, so the database's table has to be selected first.
  engine::table_select(workspace.db_handle);
  std::snprintf(line, sizeof line, "\n\nRecord length is %i.", engine::record_length());
  text += line;
  text += '\x0c';
  return text;
}

}  // namespace

void print_multiple_command() { print_selected(false); }
void print_alternate_command() { print_selected(true); }

void print_single_command() {
  if (!database::require_db_form()) return;
  if (print_setup_dialog() != 1) return;
  database::show_current_record();
  print_form_once();
}

void form_print_command() {
  // The question is asked only for a form just chosen here; one already loaded goes straight on.
  if (!workspace.form_loaded) {
    if (database::load_form_command(true, "Select Form to Print") != 0) return;
    if (!ask_yes_enter("Print this form (Y/N)", "Form Print")) return;
  }
  if (!forms::form_memory_ok()) return;
  // Blanking the field cells makes the form print without data.
  forms::clear_field_cells();
  forms::show_form_window();
  if (print_setup_dialog() == 1) {
    forms::show_form_window();
    print_form_once();
  }
  // Also reached when the setup is cancelled, because the cells are blank by then.
  show_record_again();
}

void print_fields_command() {
  const bool calculations = ui::ask_yes_no("Print Field Calculations too");
  if (!ui::ask_yes_no("Ready to print")) return;
  const std::string text = field_definitions(calculations);
  ui::UiScope scope(1);
  ui::work_open(3, 40, "Print Fields");
  ui::work_print_at(1, 1, "Printing field definitions ..");
  print_text(text);
  if (ui::work_window_shown()) {
    ui::note("Done");
    ui::work_close();
  }
}

void preload_command() {
  if (!can_preload(config::active_config.printer_type)) {
    ui::error_box(PRELOAD_ONLY_LASERJET);
    return;
  }
  {
    // The inner block destroys preload before the record is put back into the form.
    Preload preload;
    if (print_setup_dialog() == 1) {
      PrintScreen screen;
      JobSummary summary;
      preload.print(config::active_config, print_options, printer_output(), screen, &summary);
      screen.close();
      tell_job_end(summary, false);
    }
  }
  show_record_again();
}

void unload_command() {
  PortOutput port(config::active_config.printer_port);
  PrintQuestions questions;
  // A negative result alone shows no message; the box appears only when the printer type cannot be
  // preloaded at all.
  if (unload_printer(config::active_config, port, questions) < 0 && !can_preload(config::active_config.printer_type))
    ui::error_box(UNLOAD_ONLY_LASERJET);
}

void print_current_record() {
  if (print_setup_dialog() != 1) return;
  database::show_record_in_form();
  print_form_once();
}

// Reads nothing from the database, so the cells print as the fill-in screen left them.
void print_filled_in_form() {
  if (print_setup_dialog() != 1) return;
  forms::show_form_window();
  print_form_once();
}

void print_with_alternate_form() {
  AlternateForm alt;
  if (!choose_alternate(alt, "Select Alternate Form File to Print")) return;
  // The record is shown in the alternate form before the question, and again after the setup
  // dialog, just before printing.
  database::show_record_in_form();
  if (!ask_yes_enter("Print record with this alternate form (Y/N)", nullptr)) return;
  if (print_setup_dialog() != 1) return;
  database::show_record_in_form();
  print_form_once();
}

void ask_unload(UnloadMoment moment) {
  const char* question = unload_question(config::active_config.printer_type, moment);
  // A null question means there is nothing to ask for this printer type and moment.
  if (!question || !ui::ask_yes_no(question)) return;
  PortOutput port(config::active_config.printer_port);
  PrintQuestions questions;
  unload_printer(config::active_config, port, questions);
}

// Has to run before the first form is read, or that read goes without the unload question.
void print_start() {
  print_options_follow_form();
  forms::form_file_hooks.before_load = [] { ask_unload(UnloadMoment::form_read); };
}

}  // namespace print
