// Config-Printer and its screens.
#include "print/config_printer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_save.h"
#include "platform/keycodes.h"
#include "platform/printer_port.h"
#include "print/print_run.h"
#include "print/print_setup.h"
#include "print/printer_defs.h"
#include "print/printers_file.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/key_bindings.h"
#include "ui/keys.h"
#include "ui/lineedit.h"
#include "ui/message_page.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace print {

namespace {

using namespace platform;
using ui::KeyResult;

// Runs the printer configuration menu and the screens behind it, from choosing a predefined
// printer to editing single bytes of its command sequences. configure_printer draws the menu,
// reads a key and looks it up in a binding table, whose handler answers stay or leave; the byte
// editor works the same way. The menu's handlers share config::edit_config and change it as soon
// as a value is accepted, so Esc closes a screen without undoing earlier changes. config_save runs
// once the menu is closed. select_printer_type and edit_sequence work on whichever record they are
// given.
constexpr const char* HEX_DIGITS = "0123456789ABCDEFabcdef";
constexpr const char* DIGITS = "0123456789";
constexpr int NAME_INPUT_MAX = 40;

// A window of the Config-Printer screens, in the colours of the menus,
// made (to be filled) and not shown yet.
void make_window(ui::Window& w, int top, int left, int right, int bottom, const char* title) {
  // The corners go in as top, left, right, bottom: 5, 5, 74, 19 spans columns 5 to 74 and rows 5
  // to 19, border included.
  ui::window_create(ui::OPEN_PLAIN, top, left, ui::normal_border_attr(), ui::BORDER_DOUBLE, ui::normal_attr(), right,
                    bottom, &w);
  if (title) ui::window_set_title(ui::TITLE_TOP_CENTRE, ui::box_title(std::string(title) + " ").c_str(), &w);
}

void open_window(ui::Window& w, int top, int left, int right, int bottom, const char* title) {
  make_window(w, top, left, right, bottom, title);
  ui::window_show(&w);
}

// Writes text at an inside row and column of a shown window.
void put_at(const ui::Window& w, int row, int col, const std::string& text, int attr = -1) {
  // The added 1 steps over the border, so row 0, column 0 is the first inside cell. The text goes
  // through "%s" so that a percent sign in it is not read as a format. A negative attr means the
  // window's own text colour.
  ui::screen_printf_at(w.top + 1 + row, w.left + 1 + col, static_cast<uint8_t>(attr < 0 ? w.text_attr : attr), "%s",
                       text.c_str());
}

// strnlen stops at the field's size, so a field filled to its last byte needs no terminating zero.
std::string field_text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// A short text typed at an inside row and column of a window: the text,
// or nothing after Esc.
bool edit_at(ui::Window& w, int row, int col, int length, const char* allowed, std::string& text) {
  ui::window_select(&w);
  ui::window_goto(row, col, &w);
  ui::cursor_show();
  const int k = ui::edit_line_until(length, 1, 0, 0, 0, 0, allowed, text);
  ui::cursor_hide();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // A negative result counts as cancelled, just like Esc. An input of nothing but spaces has been
  // trimmed to empty by now, yet still returns true, so callers test for empty themselves.
  return k != KB_ESC && k >= 0;
}

// ---- Select Printer ----

void show_notice(char type, bool postscript) {
  const std::string text = printer_notice(type, postscript);
  if (!text.empty()) show_complete_box("\n " + text + "Press any key to continue ... ");
}

// The LaserJet methods: the type of the row chosen, or 0 after Esc.
char choose_laserjet_method() {
  std::vector<std::string> rows(LASERJET_ROW_TEXTS, LASERJET_ROW_TEXTS + LASERJET_ROWS);
  // Lives outside the loop, so whatever pick_list leaves in it is carried into the next round
  // after a refused row.
  int highlight = 0;
  for (;;) {
    std::string chosen;
    const int r = ui::pick_list(false, {}, &chosen, rows, "Type          Name", "Choose one of the following print methods.",
                                "LaserJet", &highlight);
    if (r < 0) return 0;
    // Type 0 marks a row without a method. Such a row is never returned, which leaves 0 free to
    // mean Esc.
    if (const char type = laserjet_row_type(r)) return type;
    // The rows that are not available do nothing.
    ui::beep_error();
  }
}

}  // namespace

// Returns the type letter chosen, or 0 after Esc or when the printers file cannot be read. The
// record is only read until choose_printer gets it, so both of those ways out leave it unchanged.
char select_printer_type(config::ConfigRecord& r) {
  ui::UiScope scope(1);
  ui::help_set({701});
  const PrintersFile file = read_printers_file(find_printers_file(config::paths.program_dir));
  if (file.status != PrintersFileStatus::ok) {
    ui::error_box(printers_file_message(file.status));
    return 0;
  }
  // The rows keep the order of file.entries, because the picked row number is used as an index
  // into it.
  std::vector<std::string> rows;
  for (const PrinterEntry& e : file.entries) rows.push_back(printer_entry_row(e));
  char current[80];
  // A type of 0 is shown as a space; put into the string as it is, it would end the text right
  // after "Current: ".
  std::snprintf(current, sizeof current, "Current: %c. %.45s", r.printer_type ? r.printer_type : ' ', r.printer_name);
  int highlight = 0;
  for (;;) {
    std::string chosen;
    const int picked = ui::pick_list(false, {}, &chosen, rows, "Type          Name", current, "Select Printer", &highlight);
    if (picked < 0) return 0;
    const PrinterEntry& entry = file.entries[static_cast<size_t>(picked)];
    const PrinterChoice choice = printer_choice(entry);
    char type = choice.type;
    bool notice = choice.postscript;
    if (choice.kind == PrinterChoiceKind::laserjet) {
      type = choose_laserjet_method();
      // Esc in the method list goes back to the printer list instead of leaving the screen.
      if (!type) continue;
      notice = true;
    } else if (choice.kind == PrinterChoiceKind::nothing) {
      ui::beep_error();
      continue;
    }
    // A LaserJet method always asks for a notice, other printers only when they are PostScript;
    // show_notice still shows nothing if the text for the type is empty.
    if (notice) show_notice(type, choice.postscript);
    // A letter without defaults of its own keeps the common base.
    if (!choose_printer(r, entry, type)) ui::beep_error();
    return type;
  }
}

namespace {

// ---- the byte editor ----

// One sequence being edited: the cell under the cursor (0 to 23, the data
// bytes) on the bytes row or the length row.
struct ByteEditor {
  // Refers to the sequence inside the record, so each accepted byte is stored at once and Esc has
  // nothing to discard.
  config::PrinterSequence& sequence;
  ui::Window window;
  int at = 0;
  bool on_length = false;
};
using ByteKey = ui::KeyBinding<ByteEditor>;

constexpr int BYTES_ROW = 2;
constexpr int LENGTH_ROW = 3;

// A byte takes two digits and a space, starting at column 2: byte 0 stands at column 2, byte 23 at
// column 71.
int byte_column(int i) { return 2 + 3 * i; }

// Draws all the cells for each key, which also takes the marking off the cell the cursor has left.
// The cursor is placed last, after the writing is done.
void draw_bytes(ByteEditor& e) {
  const uint8_t plain = static_cast<uint8_t>(e.window.text_attr);
  const uint8_t marked = ui::message_attr();
  char cell[4];
  for (int i = 0; i < config::SEQUENCE_DATA; ++i) {
    std::snprintf(cell, sizeof cell, "%02X", e.sequence.data[i]);
    put_at(e.window, BYTES_ROW, byte_column(i), cell, !e.on_length && e.at == i ? marked : plain);
  }
  std::snprintf(cell, sizeof cell, "%02X", e.sequence.length);
  put_at(e.window, LENGTH_ROW, byte_column(0), cell, e.on_length ? marked : plain);
  put_at(e.window, LENGTH_ROW, byte_column(1), "Length");
  ui::window_select(&e.window);
  ui::window_goto(e.on_length ? LENGTH_ROW : BYTES_ROW, byte_column(e.on_length ? 0 : e.at), &e.window);
  ui::cursor_show();
}

// Stops at the first byte without wrapping round, and does nothing on the length row, which has a
// single cell.
KeyResult byte_left(ByteEditor& e, uint16_t) {
  if (!e.on_length && e.at > 0) --e.at;
  return KeyResult::stay;
}

KeyResult byte_right(ByteEditor& e, uint16_t) {
  if (!e.on_length && e.at < config::SEQUENCE_DATA - 1) ++e.at;
  return KeyResult::stay;
}

// Serves both Up and Down, as there are only two rows. The position in at is kept, so coming back
// from the length returns to the same byte.
KeyResult switch_row(ByteEditor& e, uint16_t) {
  e.on_length = !e.on_length;
  return KeyResult::stay;
}

// Enter: the value under the cursor typed as two hexadecimal digits; an
// empty input or Esc keeps it.
KeyResult new_value(ByteEditor& e, uint16_t) {
  // One reference stands for either the length or a data byte, so the same input code serves both
  // rows. Changing the length leaves the data bytes beyond it as they are.
  uint8_t& value = e.on_length ? e.sequence.length : e.sequence.data[e.at];
  char start[4];
  std::snprintf(start, sizeof start, "%02X", value);
  std::string text = start;
  if (!edit_at(e.window, e.on_length ? LENGTH_ROW : BYTES_ROW, byte_column(e.on_length ? 0 : e.at), 2, HEX_DIGITS,
               text) ||
      text.empty())
    return KeyResult::stay;
  // At most two hexadecimal digits get here, so n is no more than 255 and the cast below loses
  // nothing. As a length, 18 is read as 24 and accepted, while 19 is read as 25 and refused.
  const unsigned long n = std::strtoul(text.c_str(), nullptr, 16);
  // A sequence holds at most 24 bytes.
  if (e.on_length && n > config::SEQUENCE_DATA) {
    ui::beep_error();
    return KeyResult::stay;
  }
  value = static_cast<uint8_t>(n);
  return KeyResult::stay;
}

KeyResult end_editing(ByteEditor&, uint16_t) { return KeyResult::leave; }

constexpr ByteKey BYTE_KEYS[] = {
    {KB_LEFT, "Left", nullptr, byte_left},     {KB_RIGHT, "Right", nullptr, byte_right},
    {KB_UP, "Up", nullptr, switch_row},        {KB_DOWN, "Down", nullptr, switch_row},
    {KB_ENTER, "Enter", nullptr, new_value},   {KB_ESC, "Esc", nullptr, end_editing},
};
// A key bound twice in the table stops the build.
static_assert(ui::keys_distinct(BYTE_KEYS));

KeyResult handle_byte_key(ByteEditor& e, uint16_t key) {
  // An empty result means that no binding took the key, which earns the beep.
  if (const auto r = ui::dispatch_key(BYTE_KEYS, e, key, KeyResult::stay)) return *r;
  ui::beep_error();
  return KeyResult::stay;
}

// ---- the list of sequences ----

// Five columns of twenty: the named sequences, then the characters.
constexpr int LIST_COLUMN_LEFT[5] = {1, 23, 36, 49, 62};

std::string list_entry(int n) {
  char text[40];
  // The widths follow LIST_COLUMN_LEFT. A named entry is 3 + 1 + 18 = 22 wide and fills columns 1
  // to 22, right up to the next column at 23; the others are 12 wide, with one column between
  // them.
  std::snprintf(text, sizeof text, n <= 20 ? "%3d %-18.18s" : "%3d %-8.8s", n, sequence_name(n).c_str());
  return text;
}

// ---- the Config-Printer menu ----

struct PrinterMenu {
  ui::Window window;
};
using MenuKey = ui::KeyBinding<PrinterMenu>;

void draw_menu(PrinterMenu& m) {
  const config::ConfigRecord& r = config::edit_config;
  char line[120];
  std::snprintf(line, sizeof line, " Printer: %c. %.45s, on LPT%d.", r.printer_type ? r.printer_type : ' ',
                r.printer_name, r.printer_port + 1);
  // Padded to 68, the full inside width of the window, so that a shorter printer name wipes out
  // the rest of a longer one.
  ui::screen_printf_at(m.window.top + 1 + 9, m.window.left + 1, static_cast<uint8_t>(m.window.text_attr), "%-68.68s",
                       line);
  ui::window_select(&m.window);
  // The end of the prompt written by configure_printer; a change to the number of lines or the
  // wording there has to be followed here.
  ui::window_goto(11, 45, &m.window);
  ui::cursor_show();
}

KeyResult use_type(PrinterMenu&, uint16_t) {
  select_printer_type(config::edit_config);
  return KeyResult::stay;
}

KeyResult modify_sequences(PrinterMenu&, uint16_t) {
  ui::UiScope scope(1);
  ui::help_set({702});
  ui::Window list;
  open_window(list, 0, 0, 79, 24, "Modify Printer Command Sequence Defaults");
  // Entries run down the columns: number 45 goes to row 44 % 20 = 4 of column 44 / 20 = 2, whose
  // left edge is 36.
  for (int n = 1; n <= config::COMMAND_SEQUENCES; ++n)
    put_at(list, (n - 1) % 20, LIST_COLUMN_LEFT[(n - 1) / 20], list_entry(n));
  const char* question = "Modify which command sequence (1-100)? ";
  for (;;) {
    // The three spaces wipe the previous answer, which can be three digits long.
    put_at(list, 21, 1, std::string(question) + "   ");
    std::string text;
    if (!edit_at(list, 21, 1 + static_cast<int>(std::strlen(question)), 3, DIGITS, text)) break;
    const int n = std::atoi(text.c_str());
    // An empty answer becomes 0 and is refused with a beep, so only a cancelled input ends the
    // loop.
    if (n < 1 || n > config::COMMAND_SEQUENCES) {
      ui::beep_error();
      continue;
    }
    edit_sequence(config::edit_config, n);
  }
  ui::window_close(&list);
  return KeyResult::stay;
}

KeyResult change_names(PrinterMenu&, uint16_t) {
  ui::UiScope scope(1);
  ui::help_set({703});
  config::ConfigRecord& r = config::edit_config;
  ui::Window w;
  make_window(w, 6, 18, 61, 17, "Change Names");
  ui::window_buffer_puts(&w, w.text_attr, "\n  P Modify Printer name");
  for (int i = 1; i <= 4; ++i) ui::window_buffer_printf(&w, "\n  %d Modify User %d name", i, i);
  ui::window_buffer_puts(&w, w.text_attr, "\n  E or Escape to exit");
  ui::window_buffer_puts(&w, w.text_attr, "\n\n  Press (P, 1-4, or E)? ");
  ui::window_show(&w);
  for (;;) {
    ui::window_select(&w);
    ui::window_goto(8, 25, &w);
    ui::cursor_show();
    const uint16_t k = ui::get_key_upper();
    if (k == 'E' || k == KB_ESC) break;
    // The key only selects a field and its size; the code after the choice then edits the printer
    // name and the user names alike. Key 3 selects user_function_names[2].
    char* field = nullptr;
    size_t size = 0;
    if (k == 'P') {
      field = r.printer_name;
      size = sizeof r.printer_name;
    } else if (k >= '1' && k <= '4') {
      field = r.user_function_names[k - '1'];
      size = sizeof r.user_function_names[0];
    } else {
      ui::beep_error();
      continue;
    }
    std::string name = field_text(field, size);
    // The name is cut to the input length before it is offered, so what gets stored is never
    // longer than 40 characters.
    if (name.size() > NAME_INPUT_MAX) name.resize(NAME_INPUT_MAX);
    const std::string title = k == 'P' ? "Printer name" : "User " + std::string(1, static_cast<char>(k)) + " name";
    if (ui::prompt_line(NAME_INPUT_MAX, name, "New name? ", title.c_str()) == 0)
      config::set_text_field(field, size, name);
  }
  ui::window_close(&w);
  return KeyResult::stay;
}

KeyResult show_sequences(PrinterMenu&, uint16_t) {
  ui::UiScope scope(1);
  ui::help_set({704});
  const config::ConfigRecord& r = config::edit_config;
  ui::Window w;
  open_window(w, 0, 0, 79, 24, "Show Printer Command Sequences (First byte is length)");
  // Shows pages of twenty, starting at 1, 21, 41 and so on. Esc ends early, and any key on the
  // last page ends too.
  for (int first = 1; first <= config::COMMAND_SEQUENCES; first += 20) {
    // window_clear is given no window, so this one has to be selected first on each page.
    ui::window_select(&w);
    ui::window_clear();
    for (int n = first; n < first + 20 && n <= config::COMMAND_SEQUENCES; ++n) {
      const config::PrinterSequence& s = sequence(r, n);
      char line[100];
      // A row is 6 characters for the number and length plus 24 times 3 for the data, 78 in all:
      // exactly the inside width of the window.
      int at = std::snprintf(line, sizeof line, "%3d %02X", n, s.length);
      for (int i = 0; i < config::SEQUENCE_DATA; ++i)
        at += std::snprintf(line + at, sizeof line - static_cast<size_t>(at), " %02X", s.data[i]);
      put_at(w, n - first, 0, line);
    }
    put_at(w, 21, 1, " Press any key to continue.  Press Esc to exit... ");
    ui::cursor_hide();
    if (ui::get_key() == KB_ESC) break;
  }
  ui::window_close(&w);
  return KeyResult::stay;
}

KeyResult select_port(PrinterMenu&, uint16_t) {
  ui::UiScope scope(1);
  ui::help_set({705});
  config::ConfigRecord& r = config::edit_config;
  std::vector<std::string> lines = {"Which parallel printer port is your printer attached to?",
                                    "The most common port for printer use is LPT1.", ""};
  // Where each port prints to, from its environment setting.
  for (int p = 0; p < PRINTER_PORTS; ++p)
    lines.push_back("  LPT" + std::to_string(p + 1) + " prints to " + port_destination_text(p) + ".");
  lines.emplace_back();
  lines.push_back("Current selected port is LPT" + std::to_string(r.printer_port + 1));
  for (;;) {
    const auto text = ask_in_window("Select Parallel Printer Port", lines, "Use which parallel port (1-4)? ", 1, DIGITS,
                                    std::to_string(r.printer_port + 1));
    if (!text) break;
    // An empty answer counts as 0 and fails the range check, as do the digits above the last port.
    // Only a cancelled question leaves the port unchanged.
    const int n = text->empty() ? 0 : (*text)[0] - '0';
    if (n >= 1 && n <= PRINTER_PORTS) {
      // Ports are stored from 0 but shown from 1: the answer 2 is stored as 1 and shown as LPT2.
      r.printer_port = static_cast<uint8_t>(n - 1);
      break;
    }
    ui::beep_error();
  }
  return KeyResult::stay;
}

KeyResult leave_menu(PrinterMenu&, uint16_t) { return KeyResult::leave; }

// Letters come upper-cased.
constexpr MenuKey MENU_KEYS[] = {
    {'U', "U", nullptr, use_type},         {'M', "M", nullptr, modify_sequences},
    {'C', "C", nullptr, change_names},     {'S', "S", nullptr, show_sequences},
    {'L', "L", nullptr, select_port},      {'E', "E", nullptr, leave_menu},
    {KB_ESC, "Esc", nullptr, leave_menu},
};
static_assert(ui::keys_distinct(MENU_KEYS));

KeyResult handle_menu_key(PrinterMenu& m, uint16_t key) {
  // The character functions are defined only for values that fit an unsigned char, so larger key
  // codes must skip them and go on unchanged.
  if (key < 256 && std::islower(key)) key = static_cast<uint16_t>(std::toupper(key));
  if (const auto r = ui::dispatch_key(MENU_KEYS, m, key, KeyResult::stay)) return *r;
  ui::beep_error();
  return KeyResult::stay;
}

}  // namespace

void edit_sequence(config::ConfigRecord& r, int n) {
  ui::UiScope scope(1);
  // Takes a reference into r, so r must outlive the editor. n counts from 1 to COMMAND_SEQUENCES;
  // modify_sequences checks that before calling.
  ByteEditor e{sequence(r, n), {}, 0, false};
  open_window(e.window, 7, 1, 78, 18, nullptr);
  put_at(e.window, 0, 1, "Command sequence " + std::to_string(n) + ": " + sequence_name(n));
  put_at(e.window, 5, 1, " Move arrows over character to be modified using cursor keys and press");
  put_at(e.window, 6, 1, " enter.  Use up and down arrows to move between codes and length byte.");
  put_at(e.window, 8, 1, " Press Escape when you are done modifying this command sequence.");
  // Drawing comes before the first key is read, so the bytes and the cursor are on the screen from
  // the start.
  do draw_bytes(e);
  while (handle_byte_key(e, ui::get_key()) == KeyResult::stay);
  ui::window_close(&e.window);
}

void configure_printer() {
  {
    // The inner block ends this scope, with the window already closed, before config_save puts up
    // its own page.
    ui::UiScope scope(1);
    PrinterMenu m;
    make_window(m.window, 5, 5, 74, 19, "Configure Printer");
    ui::window_buffer_puts(&m.window, m.window.text_attr,
                           " U Use a predefined printer type -- sets up defaults for you.\n"
                           "   *** You MUST use U to predefine a printer type first! ***\n"
                           " M Modify printer defaults -- first choose a predefined type.\n"
                           " C Change printer and user defined function 1-4 names\n"
                           " S Show installed printer command string defaults.\n"
                           " L LPT (parallel) printer port selection - choose LPT1-LPT4\n"
                           " E or Escape to exit\n\n\n\n\n"
                           " Press your selection (U, M, C, S, L, or E)? ");
    ui::window_show(&m.window);
    do draw_menu(m);
    while (handle_menu_key(m, ui::get_key()) == KeyResult::stay);
    ui::window_close(&m.window);
  }
  // The settings are kept and made active as every configuration screen
  // ends: the "Save Configuration File" page.
  config::config_save();
}

}  // namespace print
