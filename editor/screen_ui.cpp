// The form editor's questions on the screen.
#include "editor/screen_ui.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/chart_window.h"
#include "editor/editor_state.h"
#include "forms/form_file.h"
#include "forms/form_memory.h"
#include "forms/workspace.h"
#include "platform/display.h"
#include "platform/keycodes.h"
#include "platform/video.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"
#include "ui/key_bindings.h"
#include "ui/keys.h"
#include "ui/lineedit.h"
#include "ui/message_page.h"
#include "ui/screen.h"
#include "ui/uistate.h"

namespace editor {

namespace {

using platform::KB_ESC;

// Passed to both step fields of the grid dialog as the characters to accept; with no minus sign
// among them, a negative step cannot be typed.
constexpr const char DIGITS[] = "0123456789";

// The lines of a box and its question, as a message page shows them.
ui::MessagePage page_of(const MessageBox& box) {
  // Title and lines go over as they are. A box without a question (null) gets no last line, so the
  // same conversion serves both confirm and explain.
  ui::MessagePage page;
  page.title = box.title;
  for (const char* line : box.lines) page.lines.emplace_back(line);
  if (box.question) page.lines.emplace_back(box.question);
  return page;
}

// A label as the dialogs write it ("%s: "), without a colon of its own.
std::string bare_label(const char* label) {
  // Trailing blanks and colons go in any mix, so "Name : " becomes "Name". A null label, or one of
  // nothing but blanks and colons, ends as an empty string.
  std::string s = label ? label : "";
  while (!s.empty() && (s.back() == ' ' || s.back() == ':')) s.pop_back();
  return s;
}

// ---- the line palette's chooser ----

struct PaletteChoice {
  // The key actions write here and ask_palette_set returns it, so 0 must stay distinct from the
  // set numbers 1 to 4.
  int set = 0;  // 0: none chosen (Escape)
};
using PaletteKey = ui::KeyBinding<PaletteChoice>;

// One action per set: the number is fixed in the key table by the template argument, so the key
// itself is not looked at. Returning leave ends the loop in ask_palette_set.
template <int N>
ui::KeyResult choose_set(PaletteChoice& p, uint16_t) {
  p.set = N;
  return ui::KeyResult::leave;
}
// Escape writes 0 explicitly, which tells the caller to leave the form's palette as it is.
ui::KeyResult keep_palette(PaletteChoice& p, uint16_t) {
  p.set = 0;
  return ui::KeyResult::leave;
}

constexpr PaletteKey PALETTE_KEYS[] = {
    {'1', "1", nullptr, choose_set<1>}, {'2', "2", nullptr, choose_set<2>},     {'3', "3", nullptr, choose_set<3>},
    {'4', "4", nullptr, choose_set<4>}, {KB_ESC, "Esc", nullptr, keep_palette},
};
// Stops the build when two entries share a key, since one key could then stand for two actions.
static_assert(ui::keys_distinct(PALETTE_KEYS));

// The four sets drawn side by side, each a small box with dividers in its
// style, numbered above.
std::string palette_drawing() {
  // Palette positions of the five rows of a box two cells wide each way.
  static constexpr int ROWS[5][7] = {
      {PAL_TOP_LEFT, PAL_HORIZONTAL, PAL_HORIZONTAL, PAL_TOP_TEE, PAL_HORIZONTAL, PAL_HORIZONTAL, PAL_TOP_RIGHT},
      {PAL_VERTICAL, PAL_BLANK, PAL_BLANK, PAL_VERTICAL, PAL_BLANK, PAL_BLANK, PAL_VERTICAL},
      {PAL_LEFT_TEE, PAL_HORIZONTAL, PAL_HORIZONTAL, PAL_CROSS, PAL_HORIZONTAL, PAL_HORIZONTAL, PAL_RIGHT_TEE},
      {PAL_VERTICAL, PAL_BLANK, PAL_BLANK, PAL_VERTICAL, PAL_BLANK, PAL_BLANK, PAL_VERTICAL},
      {PAL_BOTTOM_LEFT, PAL_HORIZONTAL, PAL_HORIZONTAL, PAL_BOTTOM_TEE, PAL_HORIZONTAL, PAL_HORIZONTAL,
       PAL_BOTTOM_RIGHT},
  };
  std::string text = "\n";
  // Each number takes 15 columns, 11 with the digit at their right end and 4 blank, the same as a
  // box below. The digit lands in column 11, right above the middle divider (7 blanks plus the
  // fourth of 7 characters).
  for (int set = 1; set <= PALETTE_SETS; ++set) text += text_format("%11d%4s", set, "");
  for (const auto& row : ROWS) {
    text += "\n";
    // Sets count from 0 in the character table but from 1 in the heading and in the answer, so box
    // "1" is drawn from row 0. Changing the 7 blanks before a box or the one after it means
    // changing the heading's widths too.
    for (int set = 0; set < PALETTE_SETS; ++set) {
      text += "       ";
      for (int position : row) text += static_cast<char>(PALETTE_SET_CHARACTERS[set][position]);
      text += " ";
    }
  }
  return text;
}

// Display text only. Changing a letter here does not change what a key does, because
// ask_block_menu returns the key without comparing it with these lines.
constexpr const char* BLOCK_MENU_LINES[] = {
    "Available commands are:", "",
    "   B  Begin block",       "   K  End block",     "   H/U Unmark block",
    "   C  Copy block",        "   V  Move block",    "   Y  Delete block",
    "   W  Write to disk",     "   R  Read from disk", "   P  Print form",
    "   S  Save and resume",   "",                    " Your selection? ",
};

constexpr const char* GRID_LINES[] = {
    "Available grid styles are selected using the Alt L",
    "command.  You can choose from single, double line,",
    "etc.  All text in the block will be erased!",
};

}  // namespace

// The form directory is only the starting point; after a successful choose_file the directory used
// there takes its place for as long as this object lives.
ScreenUi::ScreenUi() : text_dir_(forms::workspace.form_dir) {}

// Copies the help pages of the context in force at the moment of the call, so a box offers the
// help of the screen it was opened from.
std::vector<int> ScreenUi::help() const {
  return std::vector<int>(ui::help_context.locations, ui::help_context.locations + ui::help_context.count);
}

void ScreenUi::beep() { ui::beep_error(); }

// Only 'Y' counts as consent; whatever else the page returns is a no.
bool ScreenUi::confirm(const MessageBox& box) { return ui::message_page('Y', -1, page_of(box), help(), 0) == 'Y'; }

void ScreenUi::explain(const MessageBox& box) {
  ui::message_page('A', -1, page_of(box), help(), 0);
}

void ScreenUi::error(const char* text) { ui::error_box(text); }

bool ScreenUi::ask_yes_no(const char* question) { return ui::ask_yes_no(question) == 1; }

void ScreenUi::out_of_memory() { ui::msg_out_of_memory(); }

// Size is the whole field with its terminator and must be at least 1. The field may be full
// without a zero byte, so its length is measured within size. When the prompt is left without an
// answer, the caller's text is untouched.
bool ScreenUi::ask_description(char* text, int size) {
  std::string value(text, strnlen(text, static_cast<size_t>(size)));
  if (ui::prompt_line(size - 1, value, "Enter form description:", "Save Form File") != 0) return false;
  // Clearing the whole field first removes the tail of a longer old description, and copying at
  // most size - 1 bytes keeps a zero at the end.
  std::memset(text, 0, static_cast<size_t>(size));
  std::memcpy(text, value.data(), std::min(value.size(), static_cast<size_t>(size - 1)));
  return true;
}

// A form with a path starts the selector in its own directory with its name filled in; a new one
// starts in the workspace's form directory with no name. The path changes only on success.
bool ScreenUi::choose_form_path(std::string& path) {
  std::string dir = path.empty() ? forms::workspace.form_dir : ui::path_dir_part(path);
  std::string name = path.empty() ? std::string() : ui::path_name_part(path);
  if (ui::file_select("Save Form File", dir, name, "frm", forms::form_read_description) != 0) return false;
  // The name as the selector leaves it is taken for the whole path; the directory is not put in
  // front of it.
  path = name;
  return true;
}

bool ScreenUi::ask_grid_steps(int& vertical, int& horizontal) {
  char v[4], h[4];
  // The clamp keeps the number to three digits, which with the terminator fill the four bytes:
  // 1000 is offered as 999, and -5 as 0.
  std::snprintf(v, sizeof v, "%d", std::clamp(vertical, 0, 999));
  std::snprintf(h, sizeof h, "%d", std::clamp(horizontal, 0, 999));
  // The three text lines stand on rows 1 to 3 and row 4 stays blank, so the fields start on row 5
  // and the dialog is opened with 9 rows. A line added to the text moves them all down.
  const int first = static_cast<int>(std::size(GRID_LINES)) + 2;
  // Two questions but three entries: the dialog calls are given no count, so the last entry stays
  // unset to mark the end.
  ui::DialogField fields[3];
  fields[0] = {static_cast<int16_t>(first), 1, 3, "Vertical step for lines (1-255)", v, nullptr, DIGITS};
  fields[1] = {static_cast<int16_t>(first + 1), 1, 3, "Horizontal step for lines (1-255)", h, nullptr, DIGITS};
  if (ui::dialog_open(first + 4, 56, fields, "Draw Grid Using Marked Block") != 0) return false;
  for (size_t i = 0; i < std::size(GRID_LINES); ++i) ui::work_print_at(1 + static_cast<int>(i), 1, GRID_LINES[i]);
  // 27 is Escape. The caller's steps are written only after this test, so giving up leaves them as
  // they were.
  if (ui::dialog_run(fields) == 27) return false;
  ui::dialog_close(fields);
  // A field left empty comes back as 0.
  vertical = std::atoi(v);
  horizontal = std::atoi(h);
  return true;
}

// Returns 1 to 4, or 0 for Escape. The form's palette is only shown here; storing the choice is
// left to the caller.
int ScreenUi::ask_palette_set() {
  window_open(" Line Graphics Default Palette ", 17, 74);
  window_print(" Available graphics palette sets to choose from are:\n");
  window_print(palette_drawing());
  window_print("\n\n The default set you pick will be used by the different commands in"
               "\n Pendrix to select character types.  Some of the commands affected"
               "\n are draw line, draw border, draw box, etc.");
  // The palette may fill its array without a terminating zero, so the printed length is bounded by
  // the array's size.
  window_print(text_format("\n Default set consists of the characters: %.*s",
                           static_cast<int>(strnlen(forms::form.line_palette, forms::LINE_PALETTE_SIZE)),
                           forms::form.line_palette));
  window_print("\n\n Which graphics set do you want (1-4)? ");
  PaletteChoice choice;
  for (;;) {
    const auto r = ui::dispatch_key(PALETTE_KEYS, choice, window_key(), ui::KeyResult::stay);
    // An empty result means that the key is not in the table: beep and wait for another, with the
    // window still open.
    if (!r)
      beep();
    else if (*r == ui::KeyResult::leave)
      break;
  }
  window_close();
  return choice.set;
}

// Returns the key as the page reports it, with no check against the letters shown.
uint16_t ScreenUi::ask_block_menu() {
  ui::MessagePage page;
  page.title = "Ctrl+K Block Menu";
  for (const char* line : BLOCK_MENU_LINES) page.lines.emplace_back(line);
  // Every key answers: the menu's table decides what it does.
  return static_cast<uint16_t>(ui::message_page('K', -1, page, help(), 0));
}

int ScreenUi::pick_character(const char* title) { return choose_character(title); }

// Without a title the text goes on the bottom line, otherwise into a window of its own. The text
// must not be null, as both ways read it.
void ScreenUi::wait_begin(const char* title, const char* text) {
  if (!title) {
    // The message line: the editor's status line, drawn again afterwards.
    ui::screen_printf_at(platform::SCREEN_ROWS - 1, 0, ui::message_attr(), " %-79s", text);
    // Nothing restores the bottom line here; the flag stays set until take_screen_written passes
    // it on, even after wait_end.
    screen_written_ = true;
  } else {
    // The longer of title and text plus 6 columns for border and margin. On an 80-column screen a
    // longest text of 20 gives a width of 26 and a left edge at column 27.
    const int width = static_cast<int>(std::max(std::strlen(title), std::strlen(text))) + 6;
    const int left = (platform::SCREEN_COLS - width) / 2;
    ui::window_create(ui::OPEN_PLAIN, 10, left, ui::message_border_attr(), ui::BORDER_DOUBLE, ui::message_attr(),
                      left + width - 1, 14, &waiting_);
    ui::window_set_title(ui::TITLE_TOP_CENTRE, title, &waiting_);
    ui::window_buffer_printf(&waiting_, "\n%s", text);
    ui::window_show(&waiting_);
  }
  // Brings the message to the screen before the caller starts its long work.
  platform::present();
}

void ScreenUi::wait_end() {
  // After a message on the bottom line there is no window to close, so the call must allow for
  // that.
  if (ui::window_alive(&waiting_)) ui::window_close(&waiting_);
}

bool ScreenUi::print_setup() {
  beep();
  // The false makes print_form stop before it prepares the form for data, so print_form_once is
  // not reached from there.
  return false;
}

void ScreenUi::print_form_once() {}

void ScreenUi::window_open(const char* title, int lines, int columns) {
  // Limits keep the box on the screen, and the minimum leaves at least one row inside the border.
  // On a screen of 25 by 80, a request for 17 by 74 gives rows 4 to 20 and columns 3 to 76.
  lines = std::clamp(lines, 3, platform::SCREEN_ROWS);
  columns = std::clamp(columns, 10, platform::SCREEN_COLS);
  const int top = (platform::SCREEN_ROWS - lines) / 2, left = (platform::SCREEN_COLS - columns) / 2;
  ui::window_create(ui::OPEN_PLAIN, top, left, ui::normal_border_attr(), ui::BORDER_DOUBLE, ui::normal_attr(),
                    left + columns - 1, top + lines - 1, &window_);
  if (title && *title) ui::window_set_title(ui::TITLE_TOP_CENTRE, title, &window_);
  ui::window_show(&window_);
  ui::cursor_normal();
  ui::cursor_show();
}

void ScreenUi::window_print(const std::string& text) {
  // Text for a window that is not shown is dropped. The window is selected before each print
  // because another one may have been selected since the last.
  if (!ui::window_shown(&window_)) return;
  ui::window_select(&window_);
  ui::window_puts(text.c_str());
}

uint16_t ScreenUi::window_key() {
  if (ui::window_shown(&window_)) {
    ui::window_select(&window_);
    // Puts the cursor back where the window's text ended, so that it waits right after the
    // question. Without a window the key is still read.
    ui::window_goto(window_.cursor_row, window_.cursor_col, &window_);
    ui::cursor_show();
  }
  return ui::get_key();
}

bool ScreenUi::window_line(std::string& text, int size, const char* allowed) {
  if (ui::window_shown(&window_)) ui::window_select(&window_);
  // Enter alone accepts the line; any other key that ends the editing gives false.
  return ui::edit_line_until(size, 1, platform::KB_ENTER, 0, 0, 0, allowed, text) == platform::KB_ENTER;
}

void ScreenUi::window_close() {
  if (ui::window_alive(&window_)) ui::window_close(&window_);
}

// The values array must hold one string for each field of the prompt. They are offered as first
// answers and replaced only when the dialog is accepted.
bool ScreenUi::ask_fields(const Prompt& prompt, std::string* values) {
  const size_t n = prompt.fields.size();
  // The dialog fields keep bare pointers into the labels and buffers, so both vectors get their
  // full size here and must not grow while the dialog is in use.
  std::vector<std::string> labels(n);
  std::vector<std::vector<char>> buffers(n);
  std::vector<ui::DialogField> fields(n + 1);
  const int first = static_cast<int>(prompt.lines.size()) + 2;
  int width = 40;
  for (const char* line : prompt.lines) width = std::max(width, static_cast<int>(std::strlen(line)) + 3);
  for (size_t i = 0; i < n; ++i) {
    const PromptField& f = prompt.fields[i];
    labels[i] = bare_label(f.label);
    // One byte more than the field's size, at least 2 in all. The copy below stops short of the
    // last byte, which stays zero, so a value that is too long is cut and still terminated.
    buffers[i].assign(static_cast<size_t>(std::max<int>(f.size, 1)) + 1, '\0');
    std::strncpy(buffers[i].data(), values[i].c_str(), buffers[i].size() - 1);
    fields[i] = {static_cast<int16_t>(first + static_cast<int>(i)), 1, f.size, labels[i].c_str(), buffers[i].data(),
                 nullptr, nullptr};
    width = std::max(width, static_cast<int>(labels[i].size()) + f.size + 6);
  }
  // The width runs from 40 to 78 columns. For Find and Replace, with two lines and two fields, the
  // fields start on row 4 and the dialog has 8 rows.
  if (ui::dialog_open(first + static_cast<int>(n) + 2, std::min(width, 78), fields.data(), prompt.title) != 0)
    return false;
  for (size_t i = 0; i < prompt.lines.size(); ++i) ui::work_print_at(1 + static_cast<int>(i), 1, prompt.lines[i]);
  if (ui::dialog_run(fields.data()) == 27) return false;
  ui::dialog_close(fields.data());
  for (size_t i = 0; i < n; ++i) {
    // Trailing blanks are dropped from each answer, so a search for "abc " looks for "abc".
    std::string v = buffers[i].data();
    while (!v.empty() && v.back() == ' ') v.pop_back();
    values[i] = v;
  }
  return true;
}

bool ScreenUi::choose_file(const char* title, std::string& path) {
  std::string dir = text_dir_, name = path;
  if (ui::file_select(title, dir, name, nullptr, {}) != 0) return false;
  // The directory is remembered only after a file was chosen; a cancelled selector leaves both it
  // and the path alone.
  text_dir_ = dir;
  path = name;
  return true;
}

int ScreenUi::resize_form() { return forms::form_resize(); }

bool ScreenUi::take_screen_written() {
  const bool written = screen_written_;
  // Reading clears the flag, so one write to the bottom line is reported once.
  screen_written_ = false;
  return written;
}

}  // namespace editor
