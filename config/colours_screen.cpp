// Config-Colors and its sample window.
#include "config/colours_screen.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/config_save.h"
#include "platform/keycodes.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/key_bindings.h"
#include "ui/keys.h"
#include "ui/lineedit.h"
#include "ui/screen.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace config {

// Lets the user type a number for each configurable colour, keeps it in edit_config and shows the
// result in a sample window. The role table drives this: a role's index fixes its screen row, its
// member pointer names the field read and written, and its flag sets the range. colours_dialog
// draws the window once, then alternates between edit_role, which takes a value and returns the
// key that ended it, and the key table, which changes the role, opens the sample or leaves. Values
// are stored as each entry ends, and config_save runs after the window is closed.
const ColourRole COLOUR_ROLE_TABLE[COLOUR_ROLES] = {
    {"Window border text color", &ConfigRecord::border_fg, false},
    {"Main background color", &ConfigRecord::main_bg, true},
    {"Secondary background color", &ConfigRecord::second_bg, true},
    {"Alternate background color", &ConfigRecord::alt_bg, true},
    {"Main text color", &ConfigRecord::main_fg, false},
    {"Secondary text color", &ConfigRecord::second_fg, false},
    {"Form protected background color", &ConfigRecord::form_protected_bg, true},
    {"Form main text color", &ConfigRecord::form_fg, false},
    {"Form bold text color", &ConfigRecord::form_bold_fg, false},
    {"Form underlined text color", &ConfigRecord::form_underline_fg, false},
    {"Form underlined&bold text color", &ConfigRecord::form_underline_bold_fg, false},
    {"Form block background color", &ConfigRecord::form_block_bg, true},
};

// The index is the colour number typed by the user, so the order is fixed. The longest name has 13
// characters and fits the 14 that table_entry allows.
const char* const COLOUR_NAMES[16] = {"Black",      "Blue",        "Green",       "Cyan",
                                      "Red",        "Magenta",     "Brown",       "Light Gray",
                                      "Dark Gray",  "Light Blue",  "Light Green", "Light Cyan",
                                      "Light Red",  "Light Magenta", "Yellow",    "White"};

namespace {

using platform::KB_DOWN, platform::KB_ENTER, platform::KB_ESC, platform::KB_F10, platform::KB_UP;
using ui::KeyResult;

constexpr uint16_t KB_CTRL_D = 4;
constexpr int VALUE_COLUMN = 39;  // the marker; the value is typed two columns right of it
constexpr int TABLE_COLUMN = 53;  // the colour table
// Role r stands on row 4 + r in both draw_screen and edit_role.
constexpr int FIRST_ROLE_ROW = 4;
// Six cells wide; edit_role erases it with text of the same width.
constexpr char MARKER[] = "\x10    \x11";

// One run of the screen: the window and the role being changed.
struct ColoursScreen {
  ui::Window win;
  int role = 0;
  uint8_t normal = 0;
};
using ColoursKey = ui::KeyBinding<ColoursScreen>;

KeyResult next_role(ColoursScreen& s, uint16_t) {
  s.role = (s.role + 1) % COLOUR_ROLES;
  return KeyResult::stay;
}
// COLOUR_ROLES is added first because role 0 would otherwise give -1, and % keeps the sign: with
// 12 roles, 0 becomes 11.
KeyResult previous_role(ColoursScreen& s, uint16_t) {
  s.role = (s.role + COLOUR_ROLES - 1) % COLOUR_ROLES;
  return KeyResult::stay;
}
// edit_role has already stored an accepted value when this runs, so the sample includes it. The
// role does not change, and typing resumes on it.
KeyResult show_sample(ColoursScreen&, uint16_t) {
  colour_sample();
  return KeyResult::stay;
}
KeyResult leave(ColoursScreen&, uint16_t) { return KeyResult::leave; }

// The keys that end the typing of a value.
constexpr ColoursKey COLOURS_KEYS[] = {
    {KB_ENTER, "Enter", nullptr, next_role},
    {KB_DOWN, "Down", nullptr, next_role},
    {KB_UP, "Up", nullptr, previous_role},
    {KB_CTRL_D, "Ctrl-D", nullptr, show_sample},
    {KB_F10, "F10", nullptr, leave},
    {KB_ESC, "Esc", nullptr, leave},
};
static_assert(ui::keys_distinct(COLOURS_KEYS));

// The colour table entry of colour c on its row: number, name and a
// swatch in that colour.
void table_entry(ui::Window& w, int row, int c, uint8_t bg) {
  window_goto(row, TABLE_COLUMN, &w);
  // The fixed widths put the swatches in line at column 53 + 2 + 1 + 14 = 70.
  window_buffer_printf(&w, "%2d %-14s", c, COLOUR_NAMES[c]);
  window_buffer_puts(&w, ui::make_attr(bg, c), "**");
}

// Fills the window's buffer, so it runs before window_show. The table's background comes from
// ui::colours(), whereas the sample window reads edit_config.
void draw_screen(ColoursScreen& s) {
  const ui::Palette& c = ui::colours();
  ui::Window& w = s.win;
  window_buffer_puts(&w, s.normal, "  Defined colors are (use F1 for more info):\n");
  window_buffer_puts(&w, s.normal, "\n  Function of color                    Color         Color table");
  window_goto(3, 2, &w);
  window_buffer_puts(&w, s.normal, std::string(17, '\xCD').c_str());
  window_goto(3, VALUE_COLUMN, &w);
  window_buffer_puts(&w, s.normal, std::string(5, '\xCD').c_str());
  window_goto(3, TABLE_COLUMN, &w);
  window_buffer_puts(&w, s.normal, std::string(11, '\xCD').c_str());
  for (int r = 0; r < COLOUR_ROLES; ++r) {
    const ColourRole& role = COLOUR_ROLE_TABLE[r];
    window_goto(FIRST_ROLE_ROW + r, 2, &w);
    // The label starts at column 2 and is padded to 37, so after two blanks the value lands at
    // column 41, where edit_role places the typing.
    window_buffer_printf(&w, "%-*s  %-2d", VALUE_COLUMN - 2, role.label, edit_config.*role.field);
    // Colour r merely shares the row with role r; it says nothing about that role's value.
    table_entry(w, FIRST_ROLE_ROW + r, r, c.alt_bg);
  }
  // The directions beside the last four colours of the table and below.
  const int row = FIRST_ROLE_ROW + COLOUR_ROLES;
  // With 12 roles the loop has put colours 0 to 11 on rows 4 to 15. Number 12 follows on row 16,
  // and 13 to 15 stand beside the three lines of directions. Changing the number of roles breaks
  // this join.
  table_entry(w, row, 12, c.alt_bg);
  const char* const left[] = {"Directions:  Highlight color to change by", "using the up and down cursor",
                              "keys to position the "};
  for (int i = 0; i < 3; ++i) {
    window_goto(row + 1 + i, 2, &w);
    window_buffer_puts(&w, s.normal, left[i]);
    table_entry(w, row + 1 + i, 13 + i, c.alt_bg);
  }
  // The last direction is 21 characters long from column 2, so the picture of the marker continues
  // it at column 23.
  window_goto(row + 3, 23, &w);
  window_buffer_puts(&w, s.normal, MARKER);
  const char* const notes[][2] = {{"over the desired color.  When", "(Background range is 0-7)"},
                                  {"done press ", "(Foreground range is 0-15)"},
                                  {"the colors in a sample window.", "Press F10 to exit."}};
  for (int i = 0; i < 3; ++i) {
    window_goto(row + 4 + i, 2, &w);
    window_buffer_puts(&w, s.normal, notes[i][0]);
    // This note is written in pieces so that the key name alone gets the message colour.
    if (i == 1) {
      window_buffer_puts(&w, ui::message_attr(), "Ctrl+D");
      window_buffer_puts(&w, s.normal, " to display");
    }
    window_goto(row + 4 + i, VALUE_COLUMN, &w);
    window_buffer_puts(&w, s.normal, notes[i][1]);
  }
}

// Types the value of the current role inside the marker; a number in the
// role's range is kept at once, anything else beeps and the old value
// stays. The key that ended the typing.
uint16_t edit_role(ColoursScreen& s) {
  const ColourRole& role = COLOUR_ROLE_TABLE[s.role];
  const int row = FIRST_ROLE_ROW + s.role;
  // The marker is drawn on entry and overwritten before the return, so it stands only on the row
  // being typed.
  window_goto(row, VALUE_COLUMN, &s.win);
  ui::window_puts_attr(s.normal, MARKER);
  window_goto(row, VALUE_COLUMN + 2, &s.win);
  std::string text = std::to_string(edit_config.*role.field);
  // One digit is enough for a background, two for a text colour. Up, Down, F10 and Ctrl-D are
  // passed here and bound in COLOURS_KEYS, so the two lists must be changed together.
  const int k = ui::edit_line_until(role.background ? 1 : 2, 1, KB_UP, KB_DOWN, KB_F10, KB_CTRL_D, "0123456789", text);
  if (k != KB_ESC && k >= 0) {
    // An empty entry counts as 99, above both limits, and is refused like 8 for a background or 16
    // for a text colour; strtol alone would make it 0, which is black.
    const long v = text.empty() ? 99 : std::strtol(text.c_str(), nullptr, 10);
    if (v < (role.background ? 8 : 16))
      edit_config.*role.field = static_cast<uint8_t>(v);
    else
      ui::beep_error();
  }
  // Two blanks, a two-wide number and two blanks cover the marker's six cells and put the stored
  // value back in place of a refused one.
  window_goto(row, VALUE_COLUMN, &s.win);
  ui::window_printf_attr(s.normal, "  %-2d  ", edit_config.*role.field);
  // A negative result becomes Esc, so the dialog closes instead of asking again.
  return static_cast<uint16_t>(k < 0 ? KB_ESC : k);
}

}  // namespace

void colours_dialog() {
  {
    ui::UiScope scope(1);
    ui::help_set({1110, 1111});
    ColoursScreen s;
    s.normal = ui::normal_attr();
    // If the window does not open, the whole function returns and config_save is not called.
    if (ui::window_open_checked(0, 0, 24, ui::normal_border_attr(), s.normal, 79, &s.win) != 0) return;
    window_set_title(ui::TITLE_TOP_CENTRE, " Configure Colors ", &s.win);
    draw_screen(s);
    window_show(&s.win);
    for (;;) {
      const uint16_t k = edit_role(s);
      const auto r = ui::dispatch_key(COLOURS_KEYS, s, k, KeyResult::stay);
      // r is tested before it is read; without a result the loop returns to the same role.
      if (r && *r == KeyResult::leave) break;
    }
    ui::cursor_hide();
    window_close(&s.win);
  }
  // Reached through both F10 and Esc: Esc drops the entry being typed, but the values stored
  // before it stay in edit_config.
  config_save();
}

// Reads edit_config directly, so it shows new values before config_save has run. When its window
// does not open it returns silently to the dialog.
void colour_sample() {
  ui::UiScope scope(1);
  ui::help_set({1115});
  const ConfigRecord& e = edit_config;
  ui::Window w;
  const uint8_t heading = ui::make_attr(e.alt_bg, e.main_fg);
  if (ui::window_open_checked(0, 0, 24, ui::make_attr(e.alt_bg, e.border_fg), heading, 79, &w) != 0) return;
  window_set_title(ui::TITLE_TOP_LEFT, " Configured Colors Will Look Like This ", &w);
  struct Line {
    const char* text;
    uint8_t bg, fg;
  };
  window_buffer_puts(&w, heading, "\n Main Pendrix DataBase colors (6):\n ");
  window_buffer_puts(&w, heading, std::string(34, '\xCD').c_str());
  // Two text colours on three backgrounds. Line holds the background before the text colour, the
  // order make_attr takes them in.
  const Line main_lines[] = {
      {"\n 1) This is the main text color on the main background color", e.main_bg, e.main_fg},
      {"\n 2) This is the main text color on the secondary background color", e.second_bg, e.main_fg},
      {"\n 3) This is the main text color on the alternate background color", e.alt_bg, e.main_fg},
      {"\n 4) This is the secondary text color on the main background color", e.main_bg, e.second_fg},
      {"\n 5) This is the secondary text color on the secondary background color", e.second_bg, e.second_fg},
      {"\n 6) This is the secondary text color on the alternate background color", e.alt_bg, e.second_fg},
  };
  for (const Line& l : main_lines) window_buffer_puts(&w, ui::make_attr(l.bg, l.fg), l.text);
  window_buffer_puts(&w, heading, "\n\n Form colors (9):\n ");
  window_buffer_puts(&w, heading, std::string(16, '\xCD').c_str());
  // Four text colours on the unprotected background, which is main_bg, one on the block background
  // and four on the protected one.
  const Line form_lines[] = {
      {"\n 1) Form main text color on the unprotected background color", e.main_bg, e.form_fg},
      {"\n 2) Form bold text color on the unprotected background color", e.main_bg, e.form_bold_fg},
      {"\n 3) Form underlined text color unprotected background color", e.main_bg, e.form_underline_fg},
      {"\n 4) Form underlined & bold text color on unprotected background", e.main_bg, e.form_underline_bold_fg},
      {"\n 5) Form main text color on the block background color", e.form_block_bg, e.form_fg},
      {"\n 6) Form main text color on the protected background color", e.form_protected_bg, e.form_fg},
      {"\n 7) Form bold text color on the protected background color", e.form_protected_bg, e.form_bold_fg},
      {"\n 8) Form underlined text color on protected background color", e.form_protected_bg, e.form_underline_fg},
      {"\n 9) Form underlined and bold text on protected background", e.form_protected_bg, e.form_underline_bold_fg},
  };
  for (const Line& l : form_lines) window_buffer_puts(&w, ui::make_attr(l.bg, l.fg), l.text);
  window_buffer_puts(&w, heading, "\n\n Press any key to continue.");
  window_show(&w);
  // The key only ends the pause and is not passed to the key table, so Esc here closes the sample
  // and not the dialog.
  ui::get_key();
  window_close(&w);
}

}  // namespace config
