// The standard messages and questions of the form code.
#include "forms/messages.h"

#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace forms {

// Shows the form code's error messages and its overwrite question, using either the ready-made
// dialogs or a window built here. Every box is drawn between ui_push and ui_pop, which must stay
// paired on each path. The page messages supply only a width and four lines of text to one shared
// routine, which waits for a key before returning.
bool confirm_overwrite_box(const std::string& path) {
  ui::ui_push(1);
  const std::string text = path + "\n This file already exists.\n Do you want to overwrite it (Y/N)";
  // The keys offered are Y, N and Escape; anything but Y counts as a refusal.
  const bool yes = ui::ask_keys("YN\x1b", text.c_str(), "Warning") == 'Y';
  ui::ui_pop();
  return yes;
}

void msg_write_error_box(const char* text) {
  ui::ui_push(1);
  ui::error_box2(text, "Correct the problem and try again");
  ui::ui_pop();
}

namespace {

// An error page of four lines in the dialog window's place, and a key.
void four_line_page(int width, const char* const (&lines)[4]) {
  ui::ui_push(1);
  ui::beep_error();
  const int height = 5;
  // Centres the page: width 70 gives left 4 and a far column of 75, width 66 gives left 6 and 73.
  // The top is row 6 for both.
  const int top = (18 - height) / 2, left = (78 - width) / 2;
  ui::Window page;
  ui::window_create(ui::OPEN_PLAIN, top, left, ui::message_border_attr(), ui::BORDER_DOUBLE, ui::message_attr(),
                    left + width + 1, top + height + 3, &page);
  ui::window_set_title(ui::TITLE_TOP_CENTRE, ui::box_title("Error! ").c_str(), &page);
  for (int i = 0; i < 4; ++i) {
    ui::window_goto(1 + i, 1, &page);
    ui::window_buffer_puts(&page, ui::message_attr(), lines[i]);
  }
  ui::window_goto(5, 1, &page);
  ui::window_buffer_puts(&page, ui::message_attr(), "Press any key to continue ... ");
  ui::window_show(&page);
  ui::cursor_show();
  // Macro input and waiting keys are dropped before the read, otherwise they could dismiss the
  // page before the user has seen it.
  ui::stop_macro();
  ui::flush_keys();
  ui::get_key();
  ui::cursor_hide();
  ui::window_hide(&page);
  ui::window_free(&page);
  ui::ui_pop();
}

}  // namespace

// The longest line has 68 characters, so longer text needs a larger width. Exactly four strings
// are needed: a shorter list still compiles but leaves null pointers at the end.
void msg_names_dont_match() {
  four_line_page(70, {"This form's field names don't match any of the database field names,",
                      "or there is a form field name error.  At least one name must match.",
                      "ACTION: Load a different form, or fix this form's names with the", "Form-Setup command."});
}

void msg_form_required() {
  four_line_page(66, {"A form is required before this command can be executed.  Use",
                      "the Form-Open command to load an existing form.  Or use the",
                      "Form-New command create a new form.", "ACTION: Load or create a form, then retry this command."});
}

void msg_database_required() {
  four_line_page(66, {"A database is required before this command can be executed.  Use",
                      "the Database-Open command to load an existing database.  Or use",
                      "the Database-New command to create a new database.",
                      "ACTION: Load or create a database, then retry this command."});
}

void msg_names_problem() {
  ui::ui_push(1);
  ui::error_box2("Can't use this form since there is a form field name problem.  Load",
                 "a different form, or use the Form-Setup command, then retry");
  ui::ui_pop();
}

}  // namespace forms
