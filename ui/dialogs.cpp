// The work window and the standard message boxes.
#include "ui/dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/display.h"
#include "ui/colours.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/uistate.h"

namespace ui {

Window work_window;
uint8_t message_row = 1;

namespace {

int count_newlines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// The last row of a box that starts at row top: one more for each new-line
// of a text, or one more for a text too long for one line.
int box_bottom(int base, const std::string& text, size_t long_from) {
  const int newlines = count_newlines(text);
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

// A message box of its own: double border, message colours, centred title.
void open_box(Window& box, int top, int bottom, int width, const char* title) {
  const int left = (78 - width) / 2;
  window_create(OPEN_PLAIN, top, left, message_border_attr(), BORDER_DOUBLE, message_attr(), left + width + 1,
                bottom, &box);
  if (title) window_set_title(TITLE_TOP_CENTRE, box_title(title).c_str(), &box);
  window_show(&box);
}

void close_box(Window& box) {
  window_hide(&box);
  window_free(&box);
}

bool fits_work_window(int width) {
  return work_window_shown() && width < work_window.right - work_window.left;
}

bool showing_out_of_memory = false;

}  // namespace

std::string box_title(const std::string& text) { return "\x10 " + text + "\x11"; }

bool work_window_shown() { return window_alive(&work_window) && work_window.state == WINDOW_SHOWN; }

void work_print_at(int row, int col, const char* text) {
  if (!work_window_shown()) return;
  window_select(&work_window);
  window_goto(row, col, &work_window);
  window_puts_attr(message_attr(), text);
}

void work_clear_lines(int row, int count) {
  if (!work_window_shown()) return;
  window_select(&work_window);
  const int rows = work_window.inside_rows();
  const int cols = work_window.inside_cols();
  for (int r = row; r < row + count && r < rows; ++r) {
    window_goto(r, 0, &work_window);
    const int n = r == rows - 1 ? cols - 1 : cols;
    for (int i = 0; i < n; ++i) window_putc_attr(message_attr(), ' ');
  }
  window_goto(row, 0, &work_window);
}

void work_clear_below(int row) { work_clear_lines(row, work_window.inside_rows() - row); }

int message_width(const std::string& text, int margin) {
  const size_t end = text.find_first_of("\n\r");
  const int first = static_cast<int>(end == std::string::npos ? text.size() : end);
  const int width = end == std::string::npos ? first + margin : first + 2;
  return std::clamp(width, 40, 78);
}

void error_line(const char* text) {
  beep_error();
  if (!work_window_shown()) return;
  work_clear_below(message_row + 1);
  char line[200];
  std::snprintf(line, sizeof line, "ERROR: %s.\n Press any key to continue ... ", text);
  work_print_at(message_row + 1, 1, line);
  wait_for_acknowledgement();
  work_clear_below(message_row + 1);
}

void error_box(const char* text) {
  const std::string t(text);
  const int width = message_width(t, 5);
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
  close_box(box);
  ui_pop();
}

void error_box2(const char* text, const char* detail) {
  const std::string t(text), d(detail);
  const int width = std::clamp(static_cast<int>(std::max(t.size(), d.size())) + 5, 40, 78);
  if (fits_work_window(width)) {
    beep_error();
    work_clear_below(message_row + 1);
    char line[400];
    std::snprintf(line, sizeof line, "ERROR: %s \n %s.\n Press any key to continue ... ", text, detail);
    work_print_at(message_row + 1, 1, line);
    wait_for_acknowledgement();
    work_clear_below(message_row + 1);
    return;
  }
  beep_error();
  Window box;
  const int bottom = box_bottom(box_bottom(14, t, 73), d, 73);
  open_box(box, 8, bottom, width, "Error! ");
  window_printf("\n %s\n %s.\n Press any key to continue ... ", text, detail);
  wait_for_acknowledgement();
  close_box(box);
}

uint16_t ask_keys(const char* keys, const char* text, const char* title) {
  const std::string t(text);
  const int width = message_width(t, 5);
  auto accepted = [keys](uint16_t k) {
    if (!keys || !*keys) return k < 256;
    return k != 0 && k < 256 && std::strchr(keys, k) != nullptr;
  };
  auto read_answer = [&] {
    flush_keys();
    cursor_show();
    uint16_t k;
    do k = get_key_upper();
    while (!accepted(k));
    cursor_hide();
    return k;
  };
  if (fits_work_window(width)) {
    char line[220];
    std::snprintf(line, sizeof line, "%s? ", text);
    work_print_at(message_row + 1, 1, line);
    return read_answer();
  }
  ui_push(1);
  Window box;
  open_box(box, 9, box_bottom(13, t, 74), width, (std::string(title ? title : "Question") + " ").c_str());
  window_printf("\n %s? ", text);
  const uint16_t k = read_answer();
  close_box(box);
  ui_pop();
  return k;
}

int ask_yes_no(const char* text) {
  char question[200];
  std::snprintf(question, sizeof question, "%s (Y/N)", text);
  return ask_keys("YN\x1b", question, nullptr) == 'Y' ? 1 : 0;
}

void msg_out_of_memory() {
  // Showing the message needs a saved state of its own; when even that
  // cannot be had, the box is shown without it.
  if (showing_out_of_memory) return;
  showing_out_of_memory = true;
  const int depth = ui_depth();
  ui_push(1);
  const bool pushed = ui_depth() > depth;
  help_set({1000});
  error_box2("Insufficient memory - this command can't finish.", "You may have to restart QUORL");
  if (pushed) ui_pop();
  showing_out_of_memory = false;
}

void plain_message(const std::string& text) {
  platform::display().plain_write(text);
  read_key_raw();
  // What the shell writes after the program ends goes on a line of its own.
  platform::display().plain_write("\n");
}

void dialogs_reset() {
  message_row = 1;
  showing_out_of_memory = false;
}

}  // namespace ui
