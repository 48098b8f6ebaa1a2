// The walk over the selected records, the start record, and the end of a job.
#include "print/print_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/config_record.h"
#include "database/navigate.h"
#include "database/screen_lines.h"
#include "database/search.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "engine/filter.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "print/print_options.h"
#include "print/print_setup.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/lineedit.h"
#include "ui/message_page.h"
#include "ui/screen.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace print {

using forms::workspace;

namespace {

// Makes the workspace's table the engine's current one before any read. With no database open (a
// negative handle) it changes nothing, so a caller that must not touch another table checks the
// handle itself, as StartRecord does.
void select_database() {
  if (workspace.db_handle >= 0) engine::table_select(workspace.db_handle);
}

}  // namespace

bool SelectionWalk::place() {
  select_database();
  // A record number of 0 or less means there is no current record to show, and the walk has
  // nowhere to begin.
  if (engine::table_recno() <= 0) return false;
  database::show_record();
  engine::unlock(1);
  return true;
}

// Only moves to the next record that passes the filters; the form still holds the old one until
// place() shows the new one. False ends the walk.
bool SelectionWalk::advance() {
  select_database();
  int r = engine::table_skip_filtered(1);
  // A filter may read other records while it looks at one (a relation):
  // the record it accepted is read again.
  if (r == 0 && engine::table_current() && !engine::table_current()->filters.empty())
    r = engine::table_go(engine::table_recno());
  engine::unlock(1);
  return r == 0;
}

int SelectionWalk::ask(const char* question) { return database::ask_record_action(question); }

bool SelectionWalk::ask_yes_no(const char* question) {
  ui::MessagePage page{"", "YN", {question}};
  return ui::message_page('K', -1, page, {}, 0) == 'Y';
}

void SelectionWalk::tell(const char* text) { database::show_message_line(text); }

// The table is selected before its record number is read, so the number belongs to the workspace's
// database. Without a database it is 0, which restore() takes as nothing to read again.
StartRecord::StartRecord() {
  select_database();
  recno_ = workspace.db_handle >= 0 ? engine::table_recno() : 0;
}

StartRecord::~StartRecord() { restore(); }

void StartRecord::restore() {
  if (restored_) return;
  // Set before the work, so the destructor does nothing after an explicit restore().
  restored_ = true;
  database::drop_selection();
  if (workspace.db_handle < 0) return;
  select_database();
  if (recno_ > 0 && engine::table_go(recno_) == 0) database::show_record();
  engine::unlock(1);
  database::show_message_line("");
}

// A window of text lines with one input after a prompt: the text typed
// (without blanks around it), or nothing after Esc.
std::optional<std::string> ask_in_window(const char* title, const std::vector<std::string>& lines, const char* prompt,
                                         int length, const char* allowed, const std::string& start) {
  std::vector<char> value(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(value.data(), value.size(), "%s", start.c_str());
  // The prompt stands one blank row below the lines: 7 lines fill rows 1 to 7 and the prompt goes
  // to row 9. Without lines it goes to row 1.
  const int row = static_cast<int>(lines.size()) + (lines.empty() ? 1 : 2);
  const int prompt_len = static_cast<int>(std::strlen(prompt));
  ui::DialogField fields[2];
  fields[0].row = static_cast<int16_t>(row);
  fields[0].col = static_cast<int16_t>(1 + prompt_len);
  fields[0].max_len = static_cast<int16_t>(length);
  fields[0].value = value.data();
  fields[0].allowed = allowed;
  size_t width = static_cast<size_t>(prompt_len + length + 4);
  for (const std::string& l : lines) width = std::max(width, l.size() + 3);
  // A window that could not be opened gives the same empty result as Esc.
  if (ui::dialog_open(row + 2, static_cast<int>(width), fields, title) != 0) return std::nullopt;
  for (size_t i = 0; i < lines.size(); ++i) ui::work_print_at(static_cast<int>(i) + 1, 1, lines[i].c_str());
  ui::work_print_at(row, 1, prompt);
  if (ui::dialog_run(fields) == 27) return std::nullopt;
  ui::dialog_close(fields);
  std::string text = value.data();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

void show_complete_box(const std::string& text) {
  ui::UiScope scope(1);
  int lines = 1, longest = 0, length = 0;
  for (char c : text) {
    if (c == '\n') {
      ++lines;
      length = 0;
    } else {
      longest = std::max(longest, ++length);
    }
  }
  // The summary's last line has 51 characters, so width is 55, left is 11 and the right border
  // falls on column 67. Shorter texts still get a width of 40.
  const int width = std::clamp(longest + 4, 40, 78);
  const int left = (78 - width) / 2;
  ui::Window box;
  ui::window_create(ui::OPEN_PLAIN, 8, left, ui::message_border_attr(), ui::BORDER_DOUBLE, ui::message_attr(),
                    left + width + 1, std::min(24, 8 + lines + 2), &box);
  ui::window_show(&box);
  ui::window_puts(text.c_str());
  // Keys typed during the job are thrown away, or one of them would close the box before it is
  // read.
  ui::flush_keys();
  ui::cursor_show();
  ui::get_key();
  ui::window_close(&box);
}

void tell_job_end(const JobSummary& s, bool summary) {
  // A job the user abandoned gets no error box, since its end is no surprise.
  if (s.failed && !s.abandoned) {
    ui::UiScope scope(1);
    if (s.error == FILE_ERRORS)
      ui::error_box(FILE_ERRORS);
    else
      ui::error_box2("The printer did not take the whole job:", s.error.empty() ? "no reason given" : s.error.c_str());
  }
  if (summary) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "\n Records printed: %lu.  Copies of each: %d.\n\n Printing Complete.  Press any key to continue ... ",
                  static_cast<unsigned long>(s.records_printed), s.copies);
    show_complete_box(text);
  }
  // Every job ends with the output back on the printer port, so a print file chosen in the setup
  // serves one job only.
  use_printer_port();
}

JobSummary end_job(PrintJob& job, PrintScreen& screen, bool summary) {
  // The job ends while its status window is still up; the window then goes before any box is
  // shown.
  const JobSummary s = job.end();
  screen.close();
  tell_job_end(s, summary);
  return s;
}

int print_form_once() {
  PrintScreen screen;
  JobSummary s;
  const int r = print_current_form(config::active_config, print_options, printer_output(), screen, &s);
  screen.close();
  tell_job_end(s, false);
  return r;
}

}  // namespace print
