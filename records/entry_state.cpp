// Record entry's state and the fields as entry shows them.
#include "records/entry_state.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "expr/dates.h"
#include "forms/workspace.h"

namespace records {

using forms::form;
using forms::FormField;
using forms::workspace;

// Turns form fields into the type and text that entry works with, and paints their values into the
// form's cells. The modes held in fill decide how a field is treated, so one field can count as a
// date, as plain text or as a memo without being changed itself. Drawing runs from value to form
// cells to window.
FillState fill;

// A field with no valid table column counts as 'C', and 'F' is folded into 'N' so callers test one
// numeric type.
char table_field_type(const FormField& f) {
  if (f.table_field < 0 || static_cast<size_t>(f.table_field) >= workspace.table_fields.size()) return 'C';
  char t = static_cast<char>(std::toupper(static_cast<unsigned char>(
      workspace.table_fields[static_cast<size_t>(f.table_field)].type)));
  if (t == 'F') t = 'N';
  return t;
}

bool visible_in_window(int line, int column) {
  return line >= form.first_line && line < form.first_line + form.window_lines && column >= form.first_column &&
         column < form.first_column + form.window_columns;
}

FormField& current_field() { return workspace.form_fields[fill.current_field]; }

char field_type(const FormField& f) {
  if (fill.names_mode || !f.bound) return 'C';
  const char t = table_field_type(f);
  // While a mask is entered, dates and numbers are taken as text; only memos keep their type.
  if (fill.mask_entry) return t == 'M' ? 'M' : 'C';
  return t;
}

bool is_memo_field(const FormField& f) { return !fill.names_mode && f.bound && table_field_type(f) == 'M'; }
bool is_date_field(const FormField& f) {
  return !fill.names_mode && !fill.mask_entry && f.bound && table_field_type(f) == 'D';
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
    // The scroll offset belongs to the raw value, so the formatted date starts at its first
    // character.
    first = 0;
  }
  for (int k = 0; k < f.width; ++k) {
    const int c = f.column + k;
    if (c >= form.column_count) break;
    const int p = first + k;
    // Cells past the text become blanks, which wipes what a longer value left there.
    const unsigned char ch = k < f.shown_length && p < length ? static_cast<unsigned char>(text[p]) : ' ';
    forms::form_char(f.line, c) = ch < 32 ? ' ' : ch;
  }
  if (visible_in_window(f.line, f.column) || visible_in_window(f.line, f.column + f.width - 1)) redraw_form();
}

void redraw_all_fields() {
  forms::clear_field_cells();
  for (int i = 0; i < workspace.form_field_count; ++i) {
    workspace.form_fields[i].first_shown = 0;
    redraw_field(workspace.form_fields[i]);
  }
  redraw_form();
}

// Compares addresses, so a copy of the current field does not count as being edited.
bool date_being_edited(const FormField& f) { return fill.date_edited && &f == &current_field(); }

}  // namespace records
