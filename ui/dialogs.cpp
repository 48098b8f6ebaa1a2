// The work window, progress, the message boxes and questions, the network
// notice, message pages and the standard messages.
#include "ui/dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keycodes.h"
#include "ui/colours.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/uistate.h"

namespace ui {

using platform::KB_ESC;

// Shows prompts, errors, progress and questions in one shared work window or, when that is hidden
// or too narrow, in a box made for the single message. Opening the work window sets message_row:
// progress is written on that row, and errors, notes and questions start on the row below it. The
// window is selected before it is written to, because calls such as window_puts_attr are given no
// window. The network notice lasts over several calls, so its box and flags are kept here, and
// dialogs_reset puts all this shared state back to its start.
Window work_window;
uint8_t message_row = 1;

namespace {

// Set when notice_open made the window itself, so that notice_close leaves a command's own window
// open.
bool notice_flag = false;
// True while the progress line stands on the screen and its number alone needs rewriting. Other
// writes to the work window clear it, and the next show_progress then writes the whole line again.
bool progress_started = false;
// The next power of ten, where the number gains a digit and would run into the words after it.
uint32_t progress_threshold = 10;
bool network_notice = false;
// Remembers where the notice was drawn, so that taking it down either closes the box or clears
// lines of the work window.
bool network_in_box = false;
Window network_box;
Window info_box;
bool showing_out_of_memory = false;

int count_newlines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// The last row of a box: one more for each new-line of a text, or one more
// for a text too long for one line.
int box_bottom(int base, const std::string& text, size_t long_from) {
  const int newlines = count_newlines(text);
  // With base 13, a text holding two new-lines gives 15, and an unbroken text of 80 characters
  // with long_from 73 gives 14. Once there is a new-line the length is not looked at.
  if (newlines > 0) return base + newlines;
  return text.size() > long_from ? base + 1 : base;
}

// Waits for a key with the cursor shown, after stopping a macro and
// dropping type-ahead, so that nothing typed earlier answers the message.
uint16_t wait_for_acknowledgement() {
  stop_macro();
  flush_keys();
  cursor_show();
  const uint16_t k = get_key();
  cursor_hide();
  return k;
}

// An error's lines below the message row of the work window, until a key.
void work_error_lines(const char* lines) {
  // Clearing first keeps the tail of a longer message from showing behind this one. message_row
  // itself is left alone, so a progress line there outlives the error.
  work_clear_below(message_row + 1);
  work_print_at(message_row + 1, 1, lines);
  wait_for_acknowledgement();
  work_clear_below(message_row + 1);
}

// A message box of its own: double border, message colours, centred title.
void open_box(Window& box, int top, int bottom, int width, const char* title) {
  // Width 40 gives border columns 19 and 60, width 78 gives 0 and 79: the box is centred on 80
  // columns with exactly width columns between its borders.
  const int left = (78 - width) / 2;
  window_create(OPEN_PLAIN, top, left, message_border_attr(), BORDER_DOUBLE, message_attr(), left + width + 1,
                std::min(bottom, 24), &box);
  if (title) window_set_title(TITLE_TOP_CENTRE, box_title(title).c_str(), &box);
  window_show(&box);
}

// The borders lie width + 1 apart, so a work window opened at width 66 takes messages of width 66
// and less. A hidden one takes none, which sends the caller to a box of its own.
bool fits_work_window(int width) { return work_window_shown() && width < work_window.right - work_window.left; }

// Reads upper-cased keys until accepted says yes.
template <typename Accept>
uint16_t read_answer(Accept accepted, bool beep) {
  flush_keys();
  cursor_show();
  uint16_t k;
  for (;;) {
    k = get_key_upper();
    if (accepted(k)) break;
    if (beep) beep_error();
  }
  cursor_hide();
  return k;
}

bool yes_no_esc(uint16_t k) { return k == 'Y' || k == 'N' || k == KB_ESC; }

// Writes on the progress line without touching the started flag.
void progress_print(int col, const char* text) {
  window_select(&work_window);
  window_goto(message_row, col, &work_window);
  window_puts_attr(message_attr(), text);
}

// The four-line error pages.
void four_line_page(int width, const char* l1, const char* l2, const char* l3, const char* l4) {
  beep_error();
  // work_open replaces a work window that is already up and work_close removes the page's own, so
  // a command has no work window left after this page.
  work_open(5, width, "Error!");
  work_print_at(1, 1, l1);
  work_print_at(2, 1, l2);
  work_print_at(3, 1, l3);
  work_print_at(4, 1, l4);
  work_print_at(5, 1, "Press any key to continue ... ");
  wait_for_acknowledgement();
  work_close();
}

}  // namespace

std::string box_title(const std::string& text) { return "\x10 " + text + "\x11"; }

bool work_window_shown() { return window_shown(&work_window); }

void work_create(int height, int width, const char* title) {
  width = std::clamp(width, 40, 78);
  // Height 5 gives top 6 and bottom 14. From height 20 on the division would go below zero, so top
  // stays at 0, and the bottom stops at row 24.
  const int top = std::max(0, (18 - height) / 2);
  const int left = (78 - width) / 2;
  window_create(OPEN_PLAIN, top, left, message_border_attr(), BORDER_DOUBLE, message_attr(), left + width + 1,
                std::min(24, top + height + 3), &work_window);
  if (title && *title) window_set_title(TITLE_TOP_CENTRE, box_title(std::string(title) + " ").c_str(), &work_window);
}

void work_open(int height, int width, const char* title) {
  // Testing for alive rather than shown also catches a window that work_create made and nobody
  // showed, before its Window is used again.
  if (window_alive(&work_window)) window_close(&work_window);
  work_create(height, width, title);
  // Height 5 gives row 2. The lower limit matters for small heights: height 2 would give -1, which
  // the cast would turn into 255.
  message_row = static_cast<uint8_t>(std::max(1, height - 3));
  window_show(&work_window);
  cursor_show();
}

void work_close() {
  if (!work_window_shown()) return;
  window_select(&work_window);
  cursor_hide();
  window_close(&work_window);
}

void notice_open(const char* title, const char* text) {
  // With a window already up, message_row and notice_flag stay as they are, so the messages that
  // follow go below the command's own lines.
  if (work_window_shown()) return;
  const int width = message_width(text, 5);
  if (window_alive(&work_window)) window_free(&work_window);
  // The right column equals left + width + 1 here too: width 63 gives 7 and 71.
  window_create(OPEN_PLAIN, 6, (78 - width) / 2, message_border_attr(), BORDER_DOUBLE, message_attr(), width / 2 + 40,
                14, &work_window);
  if (title && *title) window_set_title(TITLE_TOP_CENTRE, box_title(std::string(title) + " ").c_str(), &work_window);
  window_show(&work_window);
  window_printf("\n %s.", text);
  // The notice text stands on row 1, which leaves row 2 for progress or a second line and puts
  // questions on row 3.
  message_row = 2;
  notice_flag = true;
}

void notice_close() {
  // This happens for a command's own window as well; the flag decides only whether the window is
  // closed afterwards.
  work_clear_below(message_row);
  if (notice_flag && work_window_shown()) {
    notice_flag = false;
    window_close(&work_window);
  }
}

void work_print_at(int row, int col, const char* text) {
  if (!work_window_shown()) return;
  window_select(&work_window);
  window_goto(row, col, &work_window);
  window_puts_attr(message_attr(), text);
  progress_started = false;
}

void work_buffer_print_at(int row, int col, const char* text) {
  if (!work_window_shown()) return;
  window_select(&work_window);
  window_goto(row, col, &work_window);
  window_buffer_puts(&work_window, message_attr(), text);
  progress_started = false;
}

void work_clear_lines(int row, int count) {
  if (!work_window_shown()) return;
  window_select(&work_window);
  const int rows = work_window.inside_rows();
  const int cols = work_window.inside_cols();
  for (int r = std::max(0, row); r < row + count && r < rows; ++r) {
    window_goto(r, 0, &work_window);
    const int n = r == rows - 1 ? cols - 1 : cols;
    for (int i = 0; i < n; ++i) window_putc_attr(message_attr(), ' ');
  }
  // Leaves the cursor at the start of the cleared lines rather than at the end of the last one.
  window_goto(row, 0, &work_window);
}

// With 8 inside rows and row 3 the count is 5, which covers rows 3 to 7.
void work_clear_below(int row) { work_clear_lines(row, work_window.inside_rows() - row); }

void show_progress(uint32_t n, uint32_t total) {
  if (!work_window_shown()) return;
  char text[64];
  if (!progress_started) {
    // Looks for the first power of ten above n: a walk first reported at 25 gets 100. The limit
    // ends the loop before another multiplication could overflow 32 bits.
    progress_threshold = 10;
    while (progress_threshold <= n && progress_threshold < 1000000000u) progress_threshold *= 10;
    work_clear_below(message_row);
    std::snprintf(text, sizeof text, "Processing record %lu of %lu.", static_cast<unsigned long>(n),
                  static_cast<unsigned long>(total));
    progress_print(1, text);
    progress_started = true;
    return;
  }
  // At 100 the number grows from two digits to three and would cover the blank before "of", so the
  // rest of the line is written again one column further right. Between powers of ten, overwriting
  // the digits is enough.
  if (n == progress_threshold) {
    if (progress_threshold < 1000000000u) progress_threshold *= 10;
    std::snprintf(text, sizeof text, "%lu of %lu.", static_cast<unsigned long>(n), static_cast<unsigned long>(total));
  } else {
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(n));
  }
  // "Processing record " takes 18 characters from column 1, so the number begins at column 19.
  progress_print(19, text);
}

void show_scanning(uint32_t n) {
  // Done even when no window is up, so that a later show_progress writes its full line instead of
  // dropping a bare number into the scanning text.
  progress_started = false;
  progress_threshold = 10;
  if (!work_window_shown()) return;
  char text[40];
  // The blanks at the end wipe out what a longer text left on the line.
  std::snprintf(text, sizeof text, "Scanning %lu.       ", static_cast<unsigned long>(n));
  progress_print(1, text);
}

int check_escape() {
  if (!key_available()) return 0;
  if (get_key() != KB_ESC) return 0;
  return warning_yes_no("Escape");
}

int message_width(const std::string& text, int margin) {
  const size_t end = text.find_first_of("\n\r");
  const int first = static_cast<int>(end == std::string::npos ? text.size() : end);
  // An unbroken text of 29 characters with margin 12 gives 41. When there are new-lines only the
  // first line is measured, so later lines have to fit that width or the minimum of 40.
  const int width = end == std::string::npos ? first + margin : first + 2;
  return std::clamp(width, 40, 78);
}

void note(const char* text) {
  if (!work_window_shown()) return;
  // A note does not call stop_macro, as the error messages do through wait_for_acknowledgement.
  beep_saved();
  work_clear_lines(message_row + 1, 1);
  char line[240];
  std::snprintf(line, sizeof line, "%s.\n Press any key to continue.", text);
  work_print_at(message_row + 1, 1, line);
  flush_keys();
  cursor_show();
  get_key();
  cursor_hide();
  progress_started = false;
}

void error_line(const char* text) {
  // The beep comes before the test, so without a work window the error is heard but not written.
  beep_error();
  if (!work_window_shown()) return;
  char line[240];
  std::snprintf(line, sizeof line, "ERROR: %s.\n Press any key to continue ... ", text);
  work_error_lines(line);
}

void error_box(const char* text) {
  const std::string t(text);
  const int width = message_width(t, 5);
  // error_line beeps for itself, so the beep further down belongs to the box alone.
  if (fits_work_window(width)) {
    error_line(text);
    return;
  }
  ui_push(1);
  beep_error();
  Window box;
  open_box(box, 8, box_bottom(13, t, 73), width, "Error! ");
  window_printf("\n %s.\n Press any key to continue ... ", text);
  wait_for_acknowledgement();
  window_close(&box);
  ui_pop();
}

void error_box2(const char* text, const char* detail) {
  const std::string t(text), d(detail);
  // Both texts count in full here, new-lines or not: lengths 52 and 30 give 57.
  const int width = std::clamp(static_cast<int>(std::max(t.size(), d.size())) + 5, 40, 78);
  beep_error();
  if (fits_work_window(width)) {
    char line[480];
    std::snprintf(line, sizeof line, "ERROR: %s \n %s.\n Press any key to continue ... ", text, detail);
    work_error_lines(line);
    return;
  }
  Window box;
  // The inner result is the base of the outer call, so the extra rows of both texts add up: two
  // unbroken texts over 73 characters move the bottom from 14 to 16.
  open_box(box, 8, box_bottom(box_bottom(14, t, 73), d, 73), width, "Error! ");
  window_printf("\n %s\n %s.\n Press any key to continue ... ", text, detail);
  wait_for_acknowledgement();
  window_close(&box);
}

int warning_yes_no(const char* text) {
  const std::string t(text);
  const int width = message_width(t, 12);
  // Inside the work window the question appears without the "Warning!" title, which only the box
  // carries.
  if (fits_work_window(width)) return ask_yes_no_line(text);
  ui_push(1);
  Window box;
  open_box(box, 9, box_bottom(13, t, 73), width, "Warning! ");
  window_printf("\n %s (Y/N)? ", text);
  const uint16_t k = read_answer(yes_no_esc, false);
  window_close(&box);
  ui_pop();
  return k == 'Y' ? 1 : 0;
}

uint16_t ask_keys(const char* keys, const char* text, const char* title) {
  const std::string t(text);
  const int width = message_width(t, 5);
  auto accepted = [keys](uint16_t k) {
    if (!keys || !*keys) return k < 256;
    // strchr also finds the closing zero of keys, so key 0 is refused first. It searches for a
    // char, so a code such as 0x0159 would be cut to 0x59 and pass for 'Y' without the limit of
    // 256.
    return k != 0 && k < 256 && std::strchr(keys, k) != nullptr;
  };
  if (fits_work_window(width)) {
    char line[240];
    std::snprintf(line, sizeof line, "%s? ", text);
    work_print_at(message_row + 1, 1, line);
    return read_answer(accepted, false);
  }
  ui_push(1);
  Window box;
  open_box(box, 9, box_bottom(13, t, 74), width, (std::string(title ? title : "Question") + " ").c_str());
  window_printf("\n %s? ", text);
  const uint16_t k = read_answer(accepted, false);
  window_close(&box);
  ui_pop();
  return k;
}

int ask_yes_no(const char* text) {
  char question[200];
  // ask_keys adds "? " to this. At most 199 characters leave here, so they fit its 240-byte line
  // with room for the ending.
  std::snprintf(question, sizeof question, "%s (Y/N)", text);
  return ask_keys("YN\x1b", question, nullptr) == 'Y' ? 1 : 0;
}

int ask_yes_no_modify(const char* text) {
  char question[200];
  std::snprintf(question, sizeof question, "%s (Yes/No/Modify)", text);
  const uint16_t k = ask_keys("YNM\x1b", question, nullptr);
  return k == 'M' ? 2 : k == 'Y' ? 1 : 0;
}

int ask_yes_no_line(const char* text) {
  if (!work_window_shown()) return 0;
  char line[240];
  std::snprintf(line, sizeof line, "%s (Y/N)? ", text);
  work_print_at(message_row + 1, 1, line);
  // The question stays on the screen after the answer; in the confirm functions it is notice_close
  // that clears it.
  return read_answer(yes_no_esc, false) == 'Y' ? 1 : 0;
}

bool network_notice_up() { return network_notice; }

// Meant to be called again and again while a file is held: the first call puts the notice up,
// later ones only wait, and 0 means try again. Esc or an empty file falls through to the end,
// which takes the notice down and gives -10.
int network_wait(const char* file, const char* text) {
  const bool have_file = file && *file;
  if (have_file && !network_notice) {
    beep_error();
    flush_keys();
    network_notice = true;
    // Matched by the ui_pop at the end, possibly many calls later. A caller that gets its file
    // after a 0 must therefore call once more with an empty file, or the saved state is never
    // taken back.
    ui_push(1);
    help_set({1002});
    const std::string f(file), t(text ? text : "");
    if (work_window_shown() && work_window.right - work_window.left > 74) {
      network_in_box = false;
      char line[480];
      std::snprintf(line, sizeof line,
                    "File: %s\n %s.\n Waiting for other user to finish - or press ESCape to abort operation.", file,
                    t.c_str());
      work_print_at(message_row + 1, 1, line);
    } else {
      network_in_box = true;
      // The waiting line is 70 characters and has a blank on either side, hence the minimum of 72.
      // A file name of 68 characters gives 76, and nothing goes beyond 78.
      const int width = std::min(78, std::max({static_cast<int>(t.size()) + 4, static_cast<int>(f.size()) + 8, 72}));
      open_box(network_box, 8, 14, width, "Network Warning ");
      window_printf("\n File: %s\n %s.\n Waiting for other user to finish - or press ESCape to abort operation. ",
                    file, t.c_str());
    }
    cursor_hide();
  }
  if (have_file) {
    bool got = false;
    for (int tick = 0; tick < 18 && !got; ++tick) {
      got = key_waiting();
      if (!got) platform::wait_ticks(1);
    }
    // The loop ends on a wait, so a key pressed during the last tick is picked up here.
    if (!got) got = key_waiting();
    if (!got) return 0;
    const uint16_t k = read_key_raw();
    if (k == platform::KB_F1) {
      help_key();
      // Help counts as "try again": the notice stays up and the wait goes on with the caller's
      // next call.
      return 0;
    }
    if (k != KB_ESC) {
      beep_error();
      return 0;
    }
  }
  // Keeps ui_pop paired with the push above: an empty file with no notice up changes nothing and
  // just gives -10.
  if (network_notice) {
    network_notice = false;
    cursor_hide();
    if (network_in_box) {
      window_close(&network_box);
    } else {
      work_clear_below(message_row + 1);
    }
    ui_pop();
  }
  return -10;
}

void info_box_open(int row, int col, int height, const char* text, int width) {
  // An info box that is up keeps its first text; it has to be closed before another can be shown.
  if (window_shown(&info_box)) return;
  if (window_alive(&info_box)) window_free(&info_box);
  window_create(OPEN_PLAIN, row, col, message_border_attr(), BORDER_DOUBLE, message_attr(), std::min(79, col + width),
                std::min(24, row + height), &info_box);
  window_show(&info_box);
  window_puts(text);
}

void info_box_close() {
  if (!window_shown(&info_box)) return;
  window_select(&info_box);
  window_close(&info_box);
}

int window_open_checked(int top, int left, int bottom, int border_attr, int text_attr, int right, Window* win) {
  const int result = window_create(OPEN_PLAIN, top, left, border_attr, BORDER_DOUBLE, text_attr, right, bottom, win);
  if (result != 0) {
    // Released before the message, which needs a window of its own.
    window_free(win);
    msg_out_of_memory();
  }
  return result;
}

// ---- the standard messages ----

void msg_out_of_memory() {
  // Showing the message needs a saved state of its own; when even that
  // cannot be had, the box is shown without it.
  if (showing_out_of_memory) return;
  // Stays set while the message is up, so a further shortage reported in that time returns at once
  // instead of calling itself without end.
  showing_out_of_memory = true;
  {
    // The inner block ends this scope before the flag is cleared, so a shortage reported while the
    // scope is left is passed over too.
    UiScope scope(1);
    help_set({1000});
    error_box2("Insufficient memory - this command can't finish.", "You may have to restart QUORL");
  }
  showing_out_of_memory = false;
}

void msg_record_too_long() { error_box("This form yields a record length greater than 32000"); }
void msg_max_indexes() { error_box("Maximum indexes (12) opened.  Erase before creating more"); }
void msg_no_indexes() { error_box("No indexes available"); }

void msg_index_already_listed(const char* name) {
  error_box2(name, "This index file is already included in the index list");
}

int confirm_overwrite(const char* path) {
  ui_push(1);
  notice_open("Warning", path);
  // The first line is short, so the question's width is 40. A work window is at least that wide,
  // so once the notice is up the question goes inside it, below the path.
  const int yes = warning_yes_no("This file already exists.\n Do you want to overwrite it");
  notice_close();
  ui_pop();
  return yes;
}

int confirm_close_for_fields() {
  ui_push(1);
  notice_open("Warning", "Field definitions cannot be modified when database is open");
  // The second line goes above the question, which takes the message row.
  work_print_at(2, 1, "All database files must be closed before continuing.");
  // The question is 41 wide and the notice 63, so it is asked on row 3 of the same window.
  // notice_close then clears from row 2, which takes the second line away with it.
  const int yes = warning_yes_no("Close all open database files");
  notice_close();
  ui_pop();
  return yes;
}

void msg_cannot_update_record() { error_box("Cannot update current database record"); }
void msg_database_empty() { error_box("Current database is empty"); }

void msg_names_dont_match() {
  four_line_page(70, "This form's field names don't match any of the database field names,",
                 "or there is a form field name error.  At least one name must match.",
                 "ACTION: Load a different form, or fix this form's names with the", "Form-Setup command.");
}

void msg_no_files_found() { error_box("No files found"); }
void msg_no_records_match() { error_box("No records match this selection criteria"); }
void msg_record_not_found() { error_box("Matching record not found"); }

void msg_write_error(const char* path) {
  char text[240];
  std::snprintf(text, sizeof text, "Error writing to %s.", path);
  ui_push(1);
  error_box2(text, "Correct the problem and try again");
  ui_pop();
}

void msg_form_required() {
  four_line_page(66, "A form is required before this command can be executed.  Use",
                 "the Form-Open command to load an existing form.  Or use the", "Form-New command create a new form.",
                 "ACTION: Load or create a form, then retry this command.");
}

void msg_database_required() {
  four_line_page(66, "A database is required before this command can be executed.  Use",
                 "the Database-Open command to load an existing database.  Or use",
                 "the Database-New command to create a new database.",
                 "ACTION: Load or create a database, then retry this command.");
}

void plain_message(const std::string& text) {
  platform::display().plain_write(text);
  read_key_raw();
  // What the shell writes after the program ends goes on a line of its own.
  platform::display().plain_write("\n");
}

void dialogs_reset() {
  // Each window is tested on its own, since a hidden one can still be alive. No ui_pop is made for
  // a network notice that was up; its flag is simply dropped, so the saved interface states are
  // not unwound here.
  if (window_alive(&work_window)) window_free(&work_window);
  if (window_alive(&network_box)) window_free(&network_box);
  if (window_alive(&info_box)) window_free(&info_box);
  message_row = 1;
  notice_flag = false;
  progress_started = false;
  progress_threshold = 10;
  network_notice = false;
  network_in_box = false;
  showing_out_of_memory = false;
}

}  // namespace ui
