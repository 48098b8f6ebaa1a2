// Print-Labels and the label of one record.
#include "print/label_commands.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/config_record.h"
#include "database/commands.h"
#include "database/navigate.h"
#include "database/search.h"
#include "database/workspace_ops.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "print/alternate_form.h"
#include "print/labels.h"
#include "print/print_job.h"
#include "print/print_options.h"
#include "print/print_run.h"
#include "print/print_screen.h"
#include "print/print_setup.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"
#include "ui/lineedit.h"
#include "ui/uistate.h"

namespace print {

using forms::workspace;

namespace {

// Runs the two label commands from the first dialog to the closing message. Each one loads a label
// form, asks for the tidying flags, goes through the print setup and then hands over to the label
// printing code; leaving any dialog ends the command before anything is printed. The answers are
// kept in the shared label_settings, so they are offered again next time. The label form has to be
// loaded before the settings are asked, because the number of labels across is checked against its
// width.
constexpr const char* YES_NO = "YNyn";

bool yes(const char* answer) { return answer[0] == 'Y' || answer[0] == 'y'; }

void set_yes_no(char (&answer)[2], bool on) {
  answer[0] = on ? 'Y' : 'N';
  answer[1] = '\0';
}

// The label form chosen with title and loaded through alt; false (after
// the message) when it cannot be used.
bool choose_label_form(AlternateForm& alt, const char* title, bool one_label) {
  // A local copy of the directory, so moving elsewhere in the file list does not change the
  // workspace's own setting from here.
  std::string dir = workspace.alt_form_dir, name;
  if (ui::file_select(title, dir, name, "frm", database::describe_form_file) != 0) return false;
  if (alt.open(name) != 0) return false;
  // The check reads the form now in memory, so it must follow alt.open. A label may fill at most
  // half the lines of form memory, since the other half holds its saved copy: with 100 lines, 50
  // pass and 51 do not. The flag one_label changes the wording alone.
  if (const char* problem = label_form_problem(one_label)) {
    ui::error_box(problem);
    return false;
  }
  return true;
}

// The "Print Labels" dialog: the labels across and the two tidying flags,
// stored when accepted. False after Esc.
bool ask_label_settings() {
  // Room for the three digits the field accepts and the terminator.
  char across[4];
  std::snprintf(across, sizeof across, "%d", label_settings.labels_across);
  char positioning[2], blank_lines[2];
  set_yes_no(positioning, label_settings.auto_positioning);
  set_yes_no(blank_lines, label_settings.remove_blank_lines);
  ui::DialogField fields[4];
  fields[0] = {1, 1, 3, "How many labels accross", across, nullptr, "0123456789"};
  fields[1] = {3, 1, 1, "Automatic field positioning (Y/N)", positioning, nullptr, YES_NO};
  fields[2] = {5, 1, 1, "Remove blank lines (Y/N)", blank_lines, nullptr, YES_NO};
  if (ui::dialog_open(7, 50, fields, "Print Labels") != 0) return false;
  for (;;) {
    if (ui::dialog_run(fields) == 27) return false;
    const int n = std::atoi(across);
    // An empty field reads as 0 and is refused. With a form 40 columns wide and room for 132, 3 is
    // accepted and 4 is not. After the message the dialog goes on at the first field with the
    // other answers kept.
    if (const char* problem = labels_across_problem(n)) {
      ui::error_box(problem);
      ui::dialog_set_field(0);
      continue;
    }
    ui::dialog_close(fields);
    // Stored only once the number has passed, so Esc after a refused number leaves the earlier
    // settings whole.
    label_settings.labels_across = n;
    label_settings.auto_positioning = yes(positioning);
    label_settings.remove_blank_lines = yes(blank_lines);
    return true;
  }
}

// The "Print Label" dialog of one label: the two tidying flags.
bool ask_one_label_settings() {
  // The number of labels across is neither asked nor changed, as a single label has no row to
  // share.
  char positioning[2], blank_lines[2];
  set_yes_no(positioning, label_settings.auto_positioning);
  set_yes_no(blank_lines, label_settings.remove_blank_lines);
  ui::DialogField fields[3];
  fields[0] = {1, 1, 1, "Automatic field positioning (Y/N)", positioning, nullptr, YES_NO};
  fields[1] = {3, 1, 1, "Remove blank lines (Y/N)", blank_lines, nullptr, YES_NO};
  if (ui::dialog_open(5, 50, fields, "Print Label") != 0) return false;
  if (ui::dialog_run(fields) == 27) return false;
  ui::dialog_close(fields);
  label_settings.auto_positioning = yes(positioning);
  label_settings.remove_blank_lines = yes(blank_lines);
  return true;
}

}  // namespace

void print_labels_command() {
  if (!database::require_db_form()) return;
  StartRecord start;
  AlternateForm alt;
  if (!choose_label_form(alt, "Select Label Form File for Printing", false)) return;
  if (!ask_label_settings()) return;
  if (database::query_dialog("Print Labels", "Print records that match the index value, then the selection criteria.") !=
      0)
    return;
  if (print_setup_dialog() != 1) return;
  // The line count of an earlier job must not carry over into the first page of labels.
  print_state.line_on_page = 0;
  PrintScreen screen;
  screen.count_on_title_line = true;
  PrintJob job(config::active_config, print_options, printer_output(), screen);
  if (job.begin() != 0) {
    use_printer_port();
    return;
  }
  // Made after the query dialog, whose selection it is to follow, and only once the job has begun.
  SelectionWalk walk;
  print_labels(job, label_settings, walk);
  start.restore();
  end_job(job, screen, true);
}

void print_label_of_record() {
  if (!database::require_db_form()) return;
  AlternateForm alt;
  if (!choose_label_form(alt, "Select Label Form File to Print", true)) return;
  if (!ask_one_label_settings()) return;
  // Fills the label form just loaded, so that the user sees the record in it before answering.
  database::show_record_in_form();
  const uint16_t k = ui::ask_keys("YN\r\x1b", "Print record with this form label (Y/N)", nullptr);
  if (k != 'Y' && k != platform::KB_ENTER) return;
  if (print_setup_dialog() != 1) return;
  // Filled once more after the setup dialog, so that what is printed is the current record's data.
  database::show_record_in_form();
  PrintScreen screen;
  JobSummary summary;
  print_one_label(config::active_config, print_options, printer_output(), screen, label_settings, &summary);
  // Closed before the outcome is told, so that the message does not share the display with the
  // progress screen.
  screen.close();
  tell_job_end(summary, false);
}

}  // namespace print
