// Editing inside the current field.
#include "records/field_edit.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "config/config_record.h"
#include "database/calc.h"
#include "engine/convert.h"
#include "expr/dates.h"
#include "forms/workspace.h"
#include "platform/child.h"
#include "platform/files.h"
#include "platform/keycodes.h"
#include "platform/video.h"
#include "records/entry_state.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/key_bindings.h"
#include "ui/lineedit.h"
#include "ui/run_program.h"
#include "ui/screen.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace records {

using forms::FormField;
using forms::workspace;
using namespace platform;

namespace {

// The temporary memo file goes, whatever the editor left under its name
// (a directory too).
void remove_temporary(const std::string& name) { platform::files().remove(name); }

bool word_char(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0; }

// Cursor position inside the field (cells from its first cell).
int cursor_cell(const FormField& f) { return cursor_form_column() - f.column; }
void set_cursor_cell(const FormField& f, int c) { set_cursor_form(f.line, f.column + c); }
bool on_field_line(const FormField& f) { return cursor_form_line() == f.line; }

// The step a long value scrolls by.
int scroll_step(const FormField& f) { return f.width < 21 ? 1 : 10; }

// Keeps value position p shown, moving first_shown as little as needed,
// and puts the cursor on it.
void show_position(FormField& f, int p) {
  p = std::clamp(p, 0, std::max(0, f.value_size - 1));
  const int old = f.first_shown;
  if (f.overflow) {
    if (p < f.first_shown) f.first_shown = static_cast<int16_t>(p);
    if (p >= f.first_shown + f.shown_length) f.first_shown = static_cast<int16_t>(p - f.shown_length + 1);
    f.first_shown =
        static_cast<int16_t>(std::clamp<int>(f.first_shown, 0, std::max(0, f.value_size - f.shown_length)));
  }
  set_cursor_cell(f, std::clamp(p - f.first_shown, 0, std::max(0, f.shown_length - 1)));
  if (f.first_shown != old) redraw_field(f);
}

// The scrolling of a long value after an editing key: at the cell after
// the shown part the value moves left by the step, before the first cell
// it moves right. The result is the cursor cell afterwards.
int scroll_long_value(FormField& f, int c) {
  if (!f.overflow) return c;
  const int s = scroll_step(f);
  const int room_right = f.value_size - f.shown_length - f.first_shown;
  if (c >= f.shown_length && room_right > 0) {
    const int shift = std::min(s + c - f.shown_length, room_right);
    f.first_shown = static_cast<int16_t>(f.first_shown + shift);
    redraw_field(f);
    return c - shift;
  }
  if (c < 0 && f.first_shown >= 1) {
    const int shift = std::min(s, static_cast<int>(f.first_shown));
    f.first_shown = static_cast<int16_t>(f.first_shown - shift);
    redraw_field(f);
    return c + shift;
  }
  return c;
}

bool accepts(const FormField& f, int ch) {
  switch (field_type(f)) {
    case 'N': {
      if (std::isdigit(ch) || ch == '-') return true;
      if (ch != '.') return false;
      const auto& d = workspace.table_fields[static_cast<size_t>(f.table_field)];
      return d.decimals > 0;
    }
    case 'D':
      if (std::isdigit(ch)) return true;
      if (ch < 33 || ch > 127 || std::isalpha(ch)) return false;
      return std::strchr(user_date_format, ch) != nullptr;
    case 'L': return std::strchr("TFYNtfyn", ch) != nullptr && ch != 0;
    case 'M': return false;
    default: return ch >= 32 && ch <= 255;
  }
}

bool all_blank(const char* text, int length) {
  for (int i = 0; i < length; ++i)
    if (text[i] != ' ' && text[i] != '\0') return false;
  return true;
}

void error_with_text(const char* text, int length, const char* message) {
  const std::string shown(text, static_cast<size_t>(std::max(length, 0)));
  ui::ui_push(1);
  ui::error_box2(shown.c_str(), message);
  ui::ui_pop();
}

// The value as a text of its own, trailing blanks dropped.
std::string value_text(const FormField& f) {
  std::string s(f.value, static_cast<size_t>(f.value_size));
  const size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void put_value_text(FormField& f, const std::string& text) {
  std::memset(f.value, ' ', static_cast<size_t>(f.value_size));
  std::memcpy(f.value, text.data(), std::min(text.size(), static_cast<size_t>(f.value_size)));
}

}  // namespace

void show_insert_mode() {
  ui::screen_printf_at(24, 48, ui::make_attr(config::active_config.second_bg, config::active_config.main_fg), "%s",
                       fill.insert_mode ? "INS" : "OVR");
  if (fill.insert_mode)
    ui::cursor_block();
  else
    ui::cursor_normal();
}

int typed_character(uint16_t key) { return key >= 32 && key <= 255 && key != KB_CTRL_BACKSPACE ? key : -1; }

bool read_number(const char* text, int length, double* out) {
  int i = 0;
  while (i < length && (text[i] == ' ' || text[i] == '\0')) ++i;
  int end = length;
  while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\0')) --end;
  if (i == end) return false;
  const std::string s(text + i, static_cast<size_t>(end - i));
  size_t k = 0;
  if (s[k] == '-') ++k;
  int digits = 0;
  while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k, ++digits;
  if (k < s.size() && s[k] == '.') {
    ++k;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k, ++digits;
  }
  if (digits == 0 || k != s.size()) return false;
  *out = std::strtod(s.c_str(), nullptr);
  return true;
}

std::string number_text(double number, int length, int decimals) {
  length = std::clamp(length, 1, 128);
  decimals = std::clamp(decimals, 0, std::min(15, std::max(0, length - 1)));
  // The table's own formatter: right-aligned, fixed decimals, and stars
  // when the whole part does not fit rather than digits cut off.
  return std::string(engine::number_format(length, decimals, number), static_cast<size_t>(length));
}

void format_number(double number) {
  FormField& f = current_field();
  if (!f.value) return;
  const auto& d = workspace.table_fields[static_cast<size_t>(f.table_field)];
  const std::string text = number_text(number, d.length, d.decimals);
  std::memcpy(f.value, text.data(), std::min(text.size(), static_cast<size_t>(f.value_size)));
  redraw_field(f);
}

void enter_field() {
  fill.date_edited = false;
  FormField& f = current_field();
  if (!f.value || !is_date_field(f)) return;
  const int size = std::min<int>(f.value_size, 8);
  char shown[DATE_PICTURE_MAX + 1];
  const size_t n = date_format_into(std::string_view(f.value, static_cast<size_t>(size)), user_date_format, shown);
  std::memset(fill.date_stored, ' ', 8);
  std::memcpy(fill.date_stored, f.value, static_cast<size_t>(size));
  fill.date_stored[8] = '\0';
  std::memset(f.value, ' ', static_cast<size_t>(size));
  std::memcpy(f.value, shown, std::min(n, static_cast<size_t>(size)));
  fill.date_edited = true;
  redraw_field(f);
}

namespace {

// The date of the edited text: the date it was shown from while the text
// is as it was shown (a picture with a two-digit year cannot give back a
// date outside its hundred years), else the text read through the picture.
void edited_date(const FormField& f, int size, char* stored) {
  char shown[DATE_PICTURE_MAX + 1];
  const size_t n = date_format_into(std::string_view(fill.date_stored, 8), user_date_format, shown);
  std::string unchanged(static_cast<size_t>(size), ' ');
  std::memcpy(unchanged.data(), shown, std::min(n, unchanged.size()));
  if (fill.date_stored[0] != '\0' && std::memcmp(f.value, unchanged.data(), unchanged.size()) == 0) {
    std::memcpy(stored, fill.date_stored, 9);
    return;
  }
  date_parse_into(std::string_view(f.value, static_cast<size_t>(size)), user_date_format, stored);
}

}  // namespace

void restore_date_value() {
  if (!fill.date_edited || workspace.form_field_count <= 0) return;
  FormField& f = current_field();
  fill.date_edited = false;
  if (!f.value || !is_date_field(f)) return;
  const int size = std::min<int>(f.value_size, 8);
  if (all_blank(f.value, size)) return;
  char stored[9];
  edited_date(f, size, stored);
  std::memcpy(f.value, stored, static_cast<size_t>(size));
}

bool leave_field_checks() {
  if (workspace.form_field_count <= 0) return true;
  FormField& f = current_field();
  if (!on_field_line(f) || !f.value) return true;
  const int c = cursor_cell(f);
  if (f.first_shown != 0) {
    f.first_shown = 0;
    redraw_field(f);
    set_cursor_cell(f, std::clamp(c, 0, std::max(0, f.shown_length - 1)));
  }
  const char type = field_type(f);
  if (fill.names_mode || fill.name_entry || fill.mask_entry || !f.bound || type == 'M') return true;
  if (type == 'D') {
    const int size = std::min<int>(f.value_size, 8);
    char stored[9];
    edited_date(f, size, stored);
    // The picture of a blank date ("  /  /  ") holds no digits: no date.
    if (!all_blank(f.value, size) && !all_blank(stored, 8)) {
      int status = 0;
      engine::date_to_julian(stored, &status);
      if (status != 0) {
        char message[80];
        std::snprintf(message, sizeof message, "Invalid date - must be in %s format", user_date_format);
        error_with_text(f.value, size, message);
        return false;
      }
      std::memcpy(f.value, stored, static_cast<size_t>(size));
    } else {
      std::memset(f.value, ' ', static_cast<size_t>(size));
    }
    fill.date_edited = false;
  } else if (type == 'N') {
    if (!all_blank(f.value, f.value_size)) {
      double number = 0;
      const auto& d = workspace.table_fields[static_cast<size_t>(f.table_field)];
      // A number too large for the field would be stored as stars: it is
      // refused like text that is no number.
      if (!read_number(f.value, f.value_size, &number) ||
          number_text(number, d.length, d.decimals).find('*') != std::string::npos) {
        error_with_text(f.value, f.value_size, "Invalid number, reenter");
        return false;
      }
      format_number(number);
    }
  }
  if (database::has_field_calculations() && static_cast<size_t>(f.table_field) < workspace.field_calcs.size() &&
      !workspace.field_calcs[static_cast<size_t>(f.table_field)].empty())
    database::calculate_field_alone(f.table_field);
  redraw_field(f);
  return true;
}

namespace {

// One editing key on the current field: where the cursor stands in it.
struct FieldKey {
  FormField& f;
  int c;     // the cursor cell, counted from the field's first cell
  int p;     // the value position under the cursor
  int line;  // the form line and column of the cursor
  int col;
};

using FieldEditKey = ui::KeyBinding<FieldKey, EditResult>;

// Puts the cursor on cell (after scrolling a long value); beyond either
// end asks for the neighbouring field.
EditResult move_to_cell(FieldKey& k, int cell) {
  cell = scroll_long_value(k.f, cell);
  if (cell >= k.f.shown_length) return EDIT_NEXT_FIELD;
  if (cell < 0) return EDIT_PREVIOUS_FIELD;
  set_cursor_cell(k.f, cell);
  return EDIT_STAY;
}

// The arrows stop at a protected cell inside the field's area.
bool on_free_cell(const FieldKey& k) { return k.col >= forms::form.column_count || !forms::form_protected(k.line, k.col); }
bool after_first(const FieldKey& k) { return k.p > 0; }
bool before_end(const FieldKey& k) { return k.p < k.f.value_size; }

EditResult left(FieldKey& k, uint16_t) { return move_to_cell(k, k.c - 1); }
EditResult right(FieldKey& k, uint16_t) { return move_to_cell(k, k.c + 1); }

EditResult home(FieldKey& k, uint16_t) {
  if (k.f.first_shown != 0) {
    k.f.first_shown = 0;
    redraw_field(k.f);
  }
  set_cursor_cell(k.f, 0);
  return EDIT_STAY;
}

// End: after the last character that is not blank.
EditResult end(FieldKey& k, uint16_t) {
  int last = k.f.value_size;
  while (last > 0 && (k.f.value[last - 1] == ' ' || k.f.value[last - 1] == '\0')) --last;
  show_position(k.f, std::min(last, k.f.value_size - 1));
  return EDIT_STAY;
}

// Ctrl-Left: the start of this word or the one before.
EditResult word_left(FieldKey& k, uint16_t) {
  const FormField& f = k.f;
  if (k.p <= 0) return EDIT_STAY;
  int q = k.p - 1;
  while (q >= 0 && !word_char(f.value[q])) --q;
  if (q < 0) return EDIT_STAY;
  while (q > 0 && word_char(f.value[q - 1])) --q;
  if (q == 0) return edit_key(KB_HOME);
  show_position(k.f, q);
  return EDIT_STAY;
}

// Ctrl-Right: the start of the next word.
EditResult word_right(FieldKey& k, uint16_t) {
  const FormField& f = k.f;
  int q = k.p;
  while (q < f.value_size && word_char(f.value[q])) ++q;
  if (q >= f.value_size) return EDIT_STAY;  // the rest is one word
  while (q < f.value_size && !word_char(f.value[q])) ++q;
  if (q >= f.value_size) return edit_key(KB_END);
  show_position(k.f, q);
  return EDIT_STAY;
}

EditResult backspace(FieldKey& k, uint16_t) {
  if (k.c > 0) {
    set_cursor_cell(k.f, k.c - 1);
  } else {
    set_cursor_cell(k.f, scroll_long_value(k.f, -1));
  }
  return edit_key(KB_DEL);
}

EditResult delete_char(FieldKey& k, uint16_t) {
  FormField& f = k.f;
  std::memmove(f.value + k.p, f.value + k.p + 1, static_cast<size_t>(f.value_size - k.p - 1));
  f.value[f.value_size - 1] = ' ';
  fill.modified = true;
  redraw_field(f);
  return EDIT_STAY;
}

EditResult toggle_insert(FieldKey&, uint16_t) {
  fill.insert_mode = !fill.insert_mode;
  show_insert_mode();
  return EDIT_STAY;
}

constexpr FieldEditKey FIELD_KEYS[] = {
    {KB_LEFT, "Left", on_free_cell, left},
    {KB_RIGHT, "Right", on_free_cell, right},
    {KB_HOME, "Home", nullptr, home},
    {KB_END, "End", nullptr, end},
    {KB_CTRL_LEFT, "Ctrl-Left", nullptr, word_left},
    {KB_CTRL_RIGHT, "Ctrl-Right", nullptr, word_right},
    {KB_BACKSPACE, "Backspace", after_first, backspace},
    {KB_DEL, "Del", before_end, delete_char},
    {KB_INS, "Ins", nullptr, toggle_insert},
};
static_assert(ui::keys_distinct(FIELD_KEYS));

// Any other key types its character at the cursor, in insert or overwrite
// mode, when the cell is free and the field's type takes it.
EditResult type_character(FieldKey& k, uint16_t key) {
  FormField& f = k.f;
  const int ch = typed_character(key);
  if (ch < 0 || k.col >= forms::form.column_count || forms::form_protected(k.line, k.col) || k.c < 0 ||
      k.c >= f.shown_length || k.c >= f.value_size - f.first_shown || !accepts(f, ch)) {
    ui::beep_error();
    return EDIT_STAY;
  }
  if (fill.insert_mode) std::memmove(f.value + k.p + 1, f.value + k.p, static_cast<size_t>(f.value_size - k.p - 1));
  f.value[k.p] = static_cast<char>(ch);
  fill.modified = true;
  redraw_field(f);
  return move_to_cell(k, k.c + 1);
}

}  // namespace

EditResult edit_key(uint16_t key) {
  FormField& f = current_field();
  if (!f.value || is_memo_field(f) || !on_field_line(f)) {
    ui::beep_error();
    return EDIT_STAY;
  }
  const int c = cursor_cell(f);
  FieldKey k{f, c, c + f.first_shown, f.line, cursor_form_column()};
  if (const auto r = ui::dispatch_key(FIELD_KEYS, k, key, EDIT_STAY)) return *r;
  return type_character(k, key);
}

void full_edit() {
  FormField& f = current_field();
  if (!f.value) {
    ui::beep_error();
    return;
  }
  if (is_memo_field(f)) {
    edit_memo();
    return;
  }
  const char* title = nullptr;
  const char* label = nullptr;
  if (fill.names_mode) {
    title = "Form Setup";
    label = "Enter form field name:";
  } else if (field_type(f) == 'C') {
    title = "Edit Field";
  } else {
    ui::beep_error();
    return;
  }
  std::string text = value_text(f);
  ui::ui_push(1);
  const int r = ui::prompt_line(f.value_size, text, label, title);
  ui::ui_pop();
  if (r != 0) return;
  put_value_text(f, text);
  fill.modified = true;
  redraw_field(f);
  leave_field_checks();
}

void memo_editor_command(std::string* program, std::vector<std::string>* arguments) {
  arguments->clear();
  if (!platform::find_on_path("memo", true).empty() || !platform::find_on_path("memo", false).empty()) {
    *program = "memo";
    return;
  }
  // The user's own editor setting, split into words the way a shell would
  // split a plain command; it is never handed to a shell.
  for (const char* var : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(var);
    if (!value || !*value) continue;
    std::vector<std::string> words;
    std::string word;
    for (const char* s = value; *s; ++s) {
      if (*s == ' ' || *s == '\t') {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += *s;
      }
    }
    if (!word.empty()) words.push_back(word);
    if (words.empty()) continue;
    *program = words[0];
    arguments->assign(words.begin() + 1, words.end());
    return;
  }
  *program = "vi";
}

void edit_memo() {
  FormField& f = current_field();
  if (fill.names_mode || !f.bound || !f.value || !is_memo_field(f)) {
    ui::beep_error();
    return;
  }
  ui::UiScope scope(1);
  // The name and the file come into being in one step, so no other program
  // can slip a file of its own in between; only this user may read it.
  platform::Files& fs = platform::files();
  std::string name;
  int fd = -1;
  if (!platform::create_temp(fs, "", "mm", 6, &name, &fd, platform::Create::create_private).ok()) {
    ui::error_box("Can't create temporary memo file");
    return;
  }
  int length = static_cast<int>(strnlen(f.value, static_cast<size_t>(forms::MEMO_VALUE_SIZE)));
  while (length > 0 && f.value[length - 1] == ' ') --length;
  platform::FileHandle out(fs, fd);
  size_t put = 0;
  bool written = length == 0 || fs.write(out.get(), 0, f.value, static_cast<size_t>(length), &put).ok();
  if (!out.close().ok()) written = false;
  if (!written) {
    remove_temporary(name);
    ui::error_box("Error writing to temporary memo file");
    return;
  }

  // The editor gets a blank screen of its own.
  ui::Window blank;
  const auto& cfg = config::active_config;
  const uint8_t attr = ui::make_attr(cfg.main_bg, cfg.main_fg);
  ui::window_create(ui::OPEN_PLAIN, 0, 0, attr, ui::BORDER_BLANK, attr, SCREEN_COLS - 1, SCREEN_ROWS - 1, &blank);
  ui::window_show(&blank);
  std::string program;
  std::vector<std::string> arguments;
  memo_editor_command(&program, &arguments);
  arguments.push_back(name);
  const int ran = ui::run_program(cfg.swap_for_memo != 0, program, arguments);
  ui::window_hide(&blank);
  ui::window_free(&blank);
  if (ran != 0) {
    remove_temporary(name);
    redraw_field(f);
    return;
  }

  // A directory the editor left under the name is a file that cannot be
  // read.
  platform::FileHandle in;
  const platform::Status opened =
      platform::FileHandle::open(fs, name, platform::Access::read, platform::Share::deny_none,
                                 platform::Create::open_existing, &in);
  if (!opened.ok() && !opened.is(platform::Err::is_directory)) {
    remove_temporary(name);
    ui::error_box("Can't find temporary memo file");
    redraw_field(f);
    return;
  }
  char* buffer = f.value;
  // What the editor was given, to tell whether it changed the text: an edit
  // that keeps the length (a word typed over) is a change all the same.
  const std::string given(buffer, static_cast<size_t>(length));
  constexpr size_t SIZE = forms::MEMO_VALUE_SIZE;
  size_t got = 0;
  bool read_error = !opened.ok() || !fs.read(in.get(), 0, buffer, SIZE, &got).ok();
  if (read_error) got = 0;
  // A memo holds what the form can show; say so rather than drop the rest
  // of a longer text unseen.
  bool longer = false;
  if (!read_error && got == SIZE) {
    char more = 0;
    size_t extra = 0;
    longer = fs.read(in.get(), SIZE, &more, 1, &extra).ok() && extra > 0;
  }
  in.close();
  remove_temporary(name);
  // Characters below 32 that the editor left (line ends) are kept in the
  // text; the cells show them as blanks.
  std::memset(buffer + got, ' ', SIZE - got);
  buffer[SIZE] = '\0';
  if (got != static_cast<size_t>(length) || given.compare(0, given.size(), buffer, got) != 0) fill.modified = true;
  if (read_error) ui::error_box("Error reading from temporary memo file");
  if (longer) ui::error_box("The memo is longer than 5120 characters; only the first 5120 are kept");
  redraw_form();
  redraw_field(f);
}

}  // namespace records
