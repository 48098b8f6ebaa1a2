// The fill-in screen.
#include "records/fill_in.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/table.h"
#include "expr/dates.h"
#include "expr/expr.h"
#include "forms/field_names.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "platform/video.h"
#include "records/field_edit.h"
#include "records/hooks.h"
#include "records/record_store.h"
#include "records/screen_lines.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"
#include "ui/keys.h"
#include "ui/lineedit.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "ui/uistate.h"

namespace records {

using forms::form;
using forms::FormField;
using forms::workspace;
using namespace platform;

FillState fill;

namespace {

constexpr int NAME_SIZE = forms::FIELD_NAME_MAX;  // a field name in names mode

int field_count() { return workspace.form_field_count; }
FormField& field_at(int i) { return workspace.form_fields[i]; }

char table_type(const FormField& f) {
  if (f.table_field < 0 || static_cast<size_t>(f.table_field) >= workspace.table_fields.size()) return 'C';
  char t = static_cast<char>(std::toupper(static_cast<unsigned char>(
      workspace.table_fields[static_cast<size_t>(f.table_field)].type)));
  if (t == 'F') t = 'N';
  return t;
}

int max_first_line() { return std::max(0, form.line_count - form.window_lines); }
int max_first_column() { return std::max(0, form.column_count - form.window_columns); }

bool visible(int line, int column) {
  return line >= form.first_line && line < form.first_line + form.window_lines && column >= form.first_column &&
         column < form.first_column + form.window_columns;
}

bool cursor_in_field(const FormField& f) {
  const int col = cursor_form_column();
  return cursor_form_line() == f.line && col >= f.column && col < f.column + std::max<int>(f.shown_length, 1);
}

int first_visible_field() {
  for (int i = 0; i < field_count(); ++i)
    if (visible(field_at(i).line, field_at(i).column)) return i;
  return -1;
}

// Makes field i current without scrolling (it is visible).
void make_current(int i) {
  fill.current_field = static_cast<int16_t>(i);
  const FormField& f = field_at(i);
  set_cursor_form(f.line, f.column);
  enter_field();
}

uint8_t bottom_attr() { return title_line_attr(); }

void show_bottom_line() {
  show_key_line(fill.names_mode ? "F2:Fields F9:Edit F10:Save" : "F9:Full edit   F10:Save");
  ui::screen_printf_at(24, 0, bottom_attr(), "Line:     Column:      Field:");
  show_insert_mode();
}

void show_field_info() {
  const FormField& f = current_field();
  if (fill.names_mode) {
    const std::string name = f.value ? std::string(f.value, strnlen(f.value, NAME_SIZE)) : std::string();
    char text[32];
    std::snprintf(text, sizeof text, "%3i/%-10.10s", fill.current_field + 1, name.c_str());
    ui::screen_printf_at(24, 30, bottom_attr(), "%-14s", text);
  } else if (f.bound && f.table_field >= 0 && static_cast<size_t>(f.table_field) < workspace.table_fields.size()) {
    const auto& d = workspace.table_fields[static_cast<size_t>(f.table_field)];
    ui::screen_printf_at(24, 30, bottom_attr(), "%10s/%c", d.name, table_type(f));
  } else {
    ui::screen_printf_at(24, 30, bottom_attr(), "%13s", "");
  }
}

// The scroll origin moved: the cursor keeps its place in the form when
// that is still shown.
void scroll_to(int first_line, int first_column, bool keep_position) {
  const int line = cursor_form_line();
  const int col = cursor_form_column();
  form.first_line = static_cast<int16_t>(std::clamp(first_line, 0, max_first_line()));
  form.first_column = static_cast<int16_t>(std::clamp(first_column, 0, max_first_column()));
  if (keep_position && visible(line, col)) set_cursor_form(line, col);
}

int nearest_on_line(int line, int column, bool prefer_right) {
  int best = -1;
  int best_distance = 0;
  for (int i = 0; i < field_count(); ++i) {
    const FormField& f = field_at(i);
    if (f.line != line) continue;
    const int d = std::abs(f.column - column);
    if (best < 0 || d < best_distance || (prefer_right && d == best_distance)) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

int field_below(int current) {
  if (current == field_count() - 1) return 0;
  const FormField& f = field_at(current);
  int next_line = -1;
  for (int i = 0; i < field_count(); ++i)
    if (field_at(i).line > f.line && (next_line < 0 || field_at(i).line < next_line)) next_line = field_at(i).line;
  return next_line < 0 ? -1 : nearest_on_line(next_line, f.column, false);
}

int field_above(int current) {
  if (current == 0) return field_count() - 1;
  const FormField& f = field_at(current);
  int prev_line = -1;
  for (int i = 0; i < field_count(); ++i)
    if (field_at(i).line < f.line && field_at(i).line > prev_line) prev_line = field_at(i).line;
  return prev_line < 0 ? -1 : nearest_on_line(prev_line, f.column, true);
}

bool confirm(const char* text) {
  ui::ui_push(1);
  const int yes = ui::ask_yes_no(text);
  ui::ui_pop();
  return yes != 0;
}

// Writes text at the start of the current value (Alt-T, Alt-D).
void stamp_value(const char* expression) {
  FormField& f = current_field();
  const char* result = expr_evaluate_text(expression);
  if (!result) return;
  const int length = expr_result_type() == 'C' ? expr_result_length() : 0;
  if (f.value_size > 7) std::memset(f.value, ' ', static_cast<size_t>(f.value_size));
  std::memcpy(f.value, result, static_cast<size_t>(std::min(length, static_cast<int>(f.value_size))));
  fill.modified = true;
  redraw_field(f);
}

void blank_all_values() {
  forms::clear_field_cells();
  clear_record_buffers();
  for (int i = 0; i < field_count(); ++i) {
    FormField& f = field_at(i);
    if (!f.value) continue;
    f.first_shown = 0;
    std::memset(f.value, ' ', static_cast<size_t>(f.value_size));
  }
}

void put_name(FormField& f, const std::string& name) {
  std::memset(f.value, ' ', NAME_SIZE);
  std::memcpy(f.value, name.data(), std::min<size_t>(name.size(), NAME_SIZE));
}

// F2 in names mode: a name from the fields of a table.
void pick_table_field_name() {
  std::string dir = workspace.db_dir;
  std::string name;
  ui::ui_push(1);
  const int chosen = ui::file_select("Select Database File", dir, name, "dbf", {});
  if (chosen != 0) {
    ui::ui_pop();
    return;
  }
  const int before = engine::table_current_number();
  const int t = engine::table_open(name + ".dbf");
  if (t < 0) {
    ui::ui_pop();
    return;
  }
  std::vector<std::string> names;
  for (int i = 0; i < engine::field_count(); ++i) names.emplace_back(engine::field_descriptor(i)->name);
  engine::table_close();
  if (before >= 0) engine::table_select(before);
  std::string picked;
  const int r = ui::pick_list(false, {}, &picked, names, "Field Names", "", "Select Field Name");
  ui::ui_pop();
  if (r < 0) return;
  put_name(current_field(), picked);
  fill.modified = true;
  redraw_field(current_field());
}

void insert_name() {
  std::string name;
  ui::ui_push(1);
  const int r = ui::prompt_line(NAME_SIZE, name, "Enter form field name:", "Insert Field Name");
  ui::ui_pop();
  if (r != 0) return;
  for (int i = field_count() - 1; i > fill.current_field; --i)
    std::memcpy(field_at(i).value, field_at(i - 1).value, NAME_SIZE);
  put_name(current_field(), name);
  fill.modified = true;
  for (int i = fill.current_field; i < field_count(); ++i) redraw_field(field_at(i));
}

void delete_name() {
  if (!confirm("Delete form field name at cursor")) return;
  for (int i = fill.current_field; i + 1 < field_count(); ++i)
    std::memcpy(field_at(i).value, field_at(i + 1).value, NAME_SIZE);
  put_name(field_at(field_count() - 1), "");
  fill.modified = true;
  for (int i = fill.current_field; i < field_count(); ++i) redraw_field(field_at(i));
}

// Alt-Z: the printer command marker 224 to 238.
int printer_marker() {
  std::string number;
  ui::ui_push(1);
  const int r = ui::prompt_line(2, number, "Enter printer command number (1-15):", "Printer Command");
  ui::ui_pop();
  if (r != 0) return -1;
  char* end = nullptr;
  const long n = std::strtol(number.c_str(), &end, 10);
  if (number.empty() || (end && *end && *end != ' ') || n < 1 || n > 15) {
    ui::beep_error();
    return -1;
  }
  return 223 + static_cast<int>(n);
}

}  // namespace

FormField& current_field() { return workspace.form_fields[fill.current_field]; }

char field_type(const FormField& f) {
  if (fill.names_mode || !f.bound) return 'C';
  const char t = table_type(f);
  if (fill.mask_entry) return t == 'M' ? 'M' : 'C';
  return t;
}

bool is_memo_field(const FormField& f) { return !fill.names_mode && f.bound && table_type(f) == 'M'; }
bool is_date_field(const FormField& f) {
  return !fill.names_mode && !fill.mask_entry && f.bound && table_type(f) == 'D';
}

int cursor_form_line() { return form.first_line + form.cursor_line; }
int cursor_form_column() { return form.first_column + form.cursor_column; }

void set_cursor_form(int line, int column) {
  form.cursor_line = static_cast<int16_t>(std::clamp(line - form.first_line, 0, std::max(0, form.window_lines - 1)));
  form.cursor_column =
      static_cast<int16_t>(std::clamp(column - form.first_column, 0, std::max(0, form.window_columns - 1)));
}

void redraw_form() { forms::show_form_window(); }

void redraw_field(const FormField& f) {
  if (!f.value || f.line < 0 || f.line >= form.line_count) return;
  const char* text = f.value;
  int length = f.value_size;
  int first = f.first_shown;
  char date[DATE_PICTURE_MAX + 1];
  if (is_date_field(f) && !date_being_edited(f)) {
    length = static_cast<int>(
        date_format_into(std::string_view(f.value, static_cast<size_t>(std::min<int>(f.value_size, 8))),
                         user_date_format, date));
    text = date;
    first = 0;
  }
  for (int k = 0; k < f.width; ++k) {
    const int c = f.column + k;
    if (c >= form.column_count) break;
    const int p = first + k;
    const unsigned char ch = k < f.shown_length && p < length ? static_cast<unsigned char>(text[p]) : ' ';
    forms::form_char(f.line, c) = ch < 32 ? ' ' : ch;
  }
  if (visible(f.line, f.column) || visible(f.line, f.column + f.width - 1)) redraw_form();
}

void redraw_all_fields() {
  forms::clear_field_cells();
  for (int i = 0; i < field_count(); ++i) {
    field_at(i).first_shown = 0;
    redraw_field(field_at(i));
  }
  redraw_form();
}

void show_record_in_form() {
  forms::fields_to_form();
  if (field_count() > 0 && fill.current_field < field_count()) {
    // The current field shows what it holds (a date in its edited text).
    redraw_field(current_field());
  }
  redraw_form();
}

void go_to_field(int i) {
  if (i < 0 || i >= field_count()) return;
  const FormField& f = field_at(i);
  int first_line = form.first_line;
  int first_column = form.first_column;
  if (f.line >= first_line + form.window_lines)
    first_line = std::min(std::max(first_line + form.window_lines, f.line - form.window_lines + 1), max_first_line());
  else if (f.line < first_line)
    first_line = std::max(std::min(first_line - form.window_lines, static_cast<int>(f.line)), 0);
  if (f.column >= first_column + form.window_columns)
    first_column =
        std::min(std::max(first_column + form.window_columns, f.column - form.window_columns + 1), max_first_column());
  else if (f.column < first_column)
    first_column = std::max(std::min(first_column - form.window_columns, static_cast<int>(f.column)), 0);
  form.first_line = static_cast<int16_t>(first_line);
  form.first_column = static_cast<int16_t>(first_column);
  make_current(i);
}

uint16_t fill_in_record() {
  if (field_count() <= 0 || !workspace.form_fields) return KB_ESC;
  fill.insert_mode = false;
  fill.modified = false;
  forms::fit_window();
  int start = fill.remembered_field;
  if (start < 0 || start >= field_count()) start = 0;
  fill.current_field = static_cast<int16_t>(start);
  ui::ui_push(1);
  ui::cursor_show();
  show_bottom_line();
  form.first_line = static_cast<int16_t>(std::clamp<int>(form.first_line, 0, max_first_line()));
  form.first_column = static_cast<int16_t>(std::clamp<int>(form.first_column, 0, max_first_column()));
  go_to_field(start);
  redraw_form();

  int drawn_line = form.first_line, drawn_column = form.first_column;
  int shown_line = -1, shown_column = -1, shown_field = -1;
  bool pick_visible = false;
  uint16_t result = KB_ESC;
  const uint16_t ALT_S = alt_code_for('S'), ALT_C = alt_code_for('C'), ALT_E = alt_code_for('E'),
                 ALT_T = alt_code_for('T'), ALT_D = alt_code_for('D'), ALT_N = alt_code_for('N'),
                 ALT_O = alt_code_for('O'), ALT_F = alt_code_for('F'), ALT_R = alt_code_for('R'),
                 ALT_V = alt_code_for('V'), ALT_M = alt_code_for('M'), ALT_P = alt_code_for('P'),
                 ALT_A = alt_code_for('A'), ALT_Z = alt_code_for('Z');
  for (;;) {
    if (pick_visible || !cursor_in_field(current_field())) {
      const int v = first_visible_field();
      if (v >= 0) {
        if (v != fill.current_field || !cursor_in_field(current_field())) make_current(v);
      } else {
        set_cursor_form(cursor_form_line(), cursor_form_column());
      }
      pick_visible = false;
    }
    if (form.first_line != drawn_line || form.first_column != drawn_column) {
      redraw_form();
      drawn_line = form.first_line;
      drawn_column = form.first_column;
    }
    if (cursor_form_line() != shown_line) {
      shown_line = cursor_form_line();
      ui::screen_printf_at(24, 5, bottom_attr(), "%3d", shown_line + 1);
    }
    if (cursor_form_column() != shown_column) {
      shown_column = cursor_form_column();
      ui::screen_printf_at(24, 17, bottom_attr(), "%-3d", shown_column + 1);
    }
    if (fill.current_field != shown_field) {
      shown_field = fill.current_field;
      show_field_info();
    }
    bios_set_cursor_pos(1 + form.cursor_line, form.cursor_column);
    const uint16_t k = ui::get_key();
    FormField& f = current_field();

    auto move_to = [&](int target) {
      if (target < 0 || !leave_field_checks()) return;
      go_to_field(target);
    };
    auto scroll = [&](int line, int column, bool keep) {
      if (!leave_field_checks()) return;
      scroll_to(line, column, keep);
    };
    const int count = field_count();
    const int cur = fill.current_field;
    if (k == KB_ESC) {
      if (fill.modified && !confirm("The form was modified.  Discard changes")) continue;
      restore_date_value();
      result = KB_ESC;
      break;
    }
    if (k == KB_F10 || k == ALT_S) {
      if (!leave_field_checks()) continue;
      result = k;
      break;
    }
    switch (k) {
      case KB_TAB:
      case KB_ENTER: move_to((cur + 1) % count); continue;
      case KB_SHIFT_TAB: move_to((cur + count - 1) % count); continue;
      case KB_DOWN: move_to(field_below(cur)); continue;
      case KB_UP: move_to(field_above(cur)); continue;
      case KB_CTRL_HOME: move_to(0); continue;
      case KB_CTRL_END: move_to(count - 1); continue;
      case KB_PGUP:
      case KB_PGDN:
        if (!leave_field_checks()) continue;
        scroll_to(form.first_line + (k == KB_PGDN ? form.window_lines : -form.window_lines), form.first_column,
                  false);
        pick_visible = true;
        continue;
      case KB_CTRL_PGUP: scroll(0, 0, false); continue;
      case KB_CTRL_PGDN: scroll(max_first_line(), max_first_column(), false); continue;
      case 20: scroll(0, form.first_column, true); continue;                    // Ctrl-T
      case 2: scroll(max_first_line(), form.first_column, true); continue;      // Ctrl-B
      case 21: scroll(form.first_line - 1, form.first_column, true); continue;  // Ctrl-U
      case 4: scroll(form.first_line + 1, form.first_column, true); continue;   // Ctrl-D
      case 12: scroll(form.first_line, 0, true); continue;                      // Ctrl-L
      case 18: scroll(form.first_line, max_first_column(), true); continue;     // Ctrl-R
      case 16: scroll(form.first_line, form.first_column - 1, true); continue;  // Ctrl-P
      case 14: scroll(form.first_line, form.first_column + 1, true); continue;  // Ctrl-N
      case KB_F9: full_edit(); continue;
      case KB_F2:
        if (fill.names_mode)
          pick_table_field_name();
        else
          ui::beep_error();
        continue;
      case KB_F7:
        if (fill.names_mode)
          insert_name();
        else
          ui::beep_error();
        continue;
      case KB_F8:
        if (fill.names_mode)
          delete_name();
        else
          ui::beep_error();
        continue;
      default: break;
    }
    const bool memo = is_memo_field(f);
    const bool names = fill.names_mode;
    if (k == KB_CTRL_ENTER || k == KB_CTRL_BACKSPACE || k == ALT_C) {
      if (memo || !f.value) {
        ui::beep_error();
        continue;
      }
      if (k == KB_CTRL_ENTER) {
        const int p = cursor_form_column() - f.column + f.first_shown;
        if (cursor_form_line() == f.line && p >= 0 && p < f.value_size)
          std::memset(f.value + p, ' ', static_cast<size_t>(f.value_size - p));
      } else {
        std::memset(f.value, ' ', static_cast<size_t>(f.value_size));
        f.first_shown = 0;
        set_cursor_form(f.line, f.column);
      }
      fill.modified = true;
      redraw_field(f);
      continue;
    }
    if (k == ALT_E) {
      full_edit();
      continue;
    }
    if (k == ALT_T || k == ALT_D) {
      if (memo || !f.value) {
        ui::beep_error();
        continue;
      }
      stamp_value(k == ALT_T ? "time()" : "dtoc(date())");
      continue;
    }
    if (k == ALT_N || k == ALT_O) {
      if (names || !f.bound || field_type(f) != 'N' || !f.value) {
        ui::beep_error();
        continue;
      }
      double n = 0;
      if (read_number(f.value, f.value_size, &n))
        n += k == ALT_N ? 1 : -1;
      else
        n = 0;
      format_number(n);
      fill.modified = true;
      continue;
    }
    if (k == ALT_F) {
      const char* prev = previous_record();
      if (names || !f.bound || memo || !prev || !f.value || fill.mask_entry) {
        ui::beep_error();
        continue;
      }
      const auto& d = workspace.table_fields[static_cast<size_t>(f.table_field)];
      std::memcpy(f.value, prev + d.offset, static_cast<size_t>(d.length));
      enter_field();
      fill.modified = true;
      redraw_field(f);
      continue;
    }
    if (k == ALT_R) {
      const char* prev = previous_record();
      if (names || !f.bound || !prev || fill.mask_entry) {
        ui::beep_error();
        continue;
      }
      if (!confirm("This command recalls all fields.  Are you sure")) continue;
      engine::table_select(workspace.db_handle);
      std::memcpy(engine::record_buffer(), prev, static_cast<size_t>(engine::record_length()));
      redraw_all_fields();
      enter_field();
      fill.modified = true;
      continue;
    }
    if (k == ALT_V) {
      if (!confirm("This command clears all fields.  Are you sure")) continue;
      blank_all_values();
      enter_field();
      redraw_form();
      fill.modified = true;
      continue;
    }
    if (k == ALT_M) {
      // The field calculations install themselves; until then the key
      // does nothing.
      if (record_hooks.run_field_calculations && has_field_calculations()) {
        restore_date_value();
        // Nothing is written to a related database while the record is
        // still being filled in.
        const bool ok = record_hooks.run_field_calculations(false, false) == 0;
        if (ok) fill.modified = true;
        redraw_all_fields();
        if (ok)
          enter_field();
        else
          go_to_field(fill.current_field);
      }
      continue;
    }
    if (k == ALT_P) {
      if (!record_hooks.print_record) {
        ui::beep_error();
        continue;
      }
      record_hooks.print_record();
      redraw_form();
      continue;
    }
    uint16_t typed = k;
    if (k == ALT_A || k == ALT_Z) {
      int ch = -1;
      if (k == ALT_A) {
        if (record_hooks.character_lookup) ch = record_hooks.character_lookup();
        if (ch <= 0) {
          if (!record_hooks.character_lookup) ui::beep_error();
          continue;
        }
      } else {
        ch = printer_marker();
        if (ch < 0) continue;
      }
      typed = static_cast<uint16_t>(ch);
    }
    const EditResult r = edit_key(typed);
    if (r == EDIT_NEXT_FIELD) {
      if (leave_field_checks())
        go_to_field((cur + 1) % count);
      else
        set_cursor_form(f.line, f.column + std::max(0, f.shown_length - 1));
    } else if (r == EDIT_PREVIOUS_FIELD) {
      if (leave_field_checks()) {
        go_to_field((cur + count - 1) % count);
      } else {
        set_cursor_form(f.line, f.column);
      }
    }
  }
  fill.remembered_field = fill.current_field;
  ui::ui_pop();
  return result;
}

void fill_reset() {
  fill = FillState{};
  forget_previous_record();
}

}  // namespace records
