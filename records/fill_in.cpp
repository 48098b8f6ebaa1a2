// The fill-in screen.
#include "records/fill_in.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "database/calc.h"
#include "database/screen_lines.h"
#include "database/view_fields.h"
#include "editor/characters.h"
#include "editor/chart_window.h"
#include "editor/screen_ui.h"
#include "engine/table.h"
#include "expr/dates.h"
#include "expr/expr.h"
#include "forms/field_names.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "platform/video.h"
#include "records/field_edit.h"
#include "records/record_store.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"
#include "ui/key_bindings.h"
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

namespace {

constexpr int NAME_SIZE = forms::FIELD_NAME_MAX;  // a field name in names mode

// The helpers below index workspace.form_fields without checking, so callers must keep the index
// from 0 to field_count() - 1.
int field_count() { return workspace.form_field_count; }
FormField& field_at(int i) { return workspace.form_fields[i]; }


// The largest scroll origin that still fills the window. A form of 50 lines in a window of 22
// gives 28; a form shorter than its window gives 0, so it cannot scroll.
int max_first_line() { return std::max(0, form.line_count - form.window_lines); }
int max_first_column() { return std::max(0, form.column_count - form.window_columns); }


// A field with no shown cells still counts as one cell wide. Without that the cursor could never
// be in it, and show_position would move on to another field before the next key.
bool cursor_in_field(const FormField& f) {
  const int col = cursor_form_column();
  return cursor_form_line() == f.line && col >= f.column && col < f.column + std::max<int>(f.shown_length, 1);
}

// Only the first cell of a field is tested, and the first match in form order wins. The result is
// -1 when no field starts inside the window.
int first_visible_field() {
  for (int i = 0; i < field_count(); ++i)
    if (visible_in_window(field_at(i).line, field_at(i).column)) return i;
  return -1;
}

// Makes field i current without scrolling (it is visible).
void make_current(int i) {
  // The number must be set before enter_field, which works on the current field. No leaving checks
  // are made here for the field that was current before; callers that need them run them first.
  fill.current_field = static_cast<int16_t>(i);
  const FormField& f = field_at(i);
  set_cursor_form(f.line, f.column);
  enter_field();
}

uint8_t bottom_attr() { return database::title_line_attr(); }

void show_bottom_line() {
  database::show_key_line(fill.names_mode ? "F2:Fields F9:Edit F10:Save" : "F9:Full edit   F10:Save");
  // "Line:" ends before column 5, "Column:" before 17 and "Field:" before 29. show_position and
  // show_field_info write their figures at columns 5, 17 and 30, so this text and those numbers
  // have to change together.
  ui::screen_printf_at(24, 0, bottom_attr(), "Line:     Column:      Field:");
  show_insert_mode();
}

void show_field_info() {
  const FormField& f = current_field();
  if (fill.names_mode) {
    // Names are padded with blanks and have no closing zero (see put_name), so the length is
    // bounded by NAME_SIZE.
    const std::string name = f.value ? std::string(f.value, strnlen(f.value, NAME_SIZE)) : std::string();
    char text[32];
    // Three digits, the slash and ten characters of the name make the 14 cells that are printed
    // below. A longer name is cut here only for display.
    std::snprintf(text, sizeof text, "%3i/%-10.10s", fill.current_field + 1, name.c_str());
    ui::screen_printf_at(24, 30, bottom_attr(), "%-14s", text);
  } else if (f.bound && f.table_field >= 0 && static_cast<size_t>(f.table_field) < workspace.table_fields.size()) {
    const auto& d = workspace.table_fields[static_cast<size_t>(f.table_field)];
    ui::screen_printf_at(24, 30, bottom_attr(), "%10s/%c", d.name, table_field_type(f));
  } else {
    // A field bound to no table field gets blanks, which wipe out the name and type of the field
    // shown before it.
    ui::screen_printf_at(24, 30, bottom_attr(), "%13s", "");
  }
}

// The scroll origin moved: the cursor keeps its place in the form when
// that is still shown.
void scroll_to(int first_line, int first_column, bool keep_position) {
  // The cursor's form position is read before the origin moves, so that it can be put back on the
  // same form cell afterwards. If that cell has left the window it is not put back, and
  // show_position looks for a field to make current.
  const int line = cursor_form_line();
  const int col = cursor_form_column();
  form.first_line = static_cast<int16_t>(std::clamp(first_line, 0, max_first_line()));
  form.first_column = static_cast<int16_t>(std::clamp(first_column, 0, max_first_column()));
  if (keep_position && visible_in_window(line, col)) set_cursor_form(line, col);
}

// Picks the field on this line whose first cell is closest to column, or -1 when the line has
// none. On a tie the earlier field in form order wins, unless prefer_right is set. With fields at
// columns 10 and 30 and column 20, both are 10 away: the first is kept without prefer_right, the
// second replaces it with it.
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

// The mirror of field_below: the first field wraps to the last, and otherwise the nearest higher
// line with a field is searched. Ties in distance go to the later field here.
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
  // A null result leaves the value and the modified mark as they were.
  const char* result = expr_evaluate_text(expression);
  if (!result) return;
  // The type and length belong to the evaluation just made, so they are asked for after it. A
  // result that is not text counts as length 0 and copies nothing.
  const int length = expr_result_type() == 'C' ? expr_result_length() : 0;
  // A value of 8 cells or more is blanked first, so nothing of the old text stays behind the
  // stamp. A shorter value is only overwritten from its start: an eight-character result in a
  // value of 5 leaves its first five characters.
  if (f.value_size > 7) std::memset(f.value, ' ', static_cast<size_t>(f.value_size));
  std::memcpy(f.value, result, static_cast<size_t>(std::min(length, static_cast<int>(f.value_size))));
  fill.modified = true;
  redraw_field(f);
}

void blank_all_values() {
  forms::clear_field_cells();
  // Clearing the record buffers does not reach the memo texts, which are no part of the record
  // image, so the loop below blanks each field's value as well.
  clear_record_buffers();
  for (int i = 0; i < field_count(); ++i) {
    FormField& f = field_at(i);
    if (!f.value) continue;
    // A long value may have been scrolled; its shown part starts at the beginning again.
    f.first_shown = 0;
    std::memset(f.value, ' ', static_cast<size_t>(f.value_size));
  }
}

void put_name(FormField& f, const std::string& name) {
  // The value must have room for NAME_SIZE bytes. A shorter name is padded with blanks, a longer
  // one is cut, and no closing zero is written.
  std::memset(f.value, ' ', NAME_SIZE);
  std::memcpy(f.value, name.data(), std::min<size_t>(name.size(), NAME_SIZE));
}

// F2 in names mode: a name from the fields of a table, in the list that
// shows a table's fields everywhere.
void pick_table_field_name() {
  // Kept outside the inner block so the name outlives it. The block ends the UiScope before the
  // field is redrawn, and giving up in either dialog returns with the field untouched.
  std::string picked;
  {
    ui::UiScope scope(1);
    // A copy, so the choice of a directory in the dialog leaves workspace.db_dir alone.
    std::string dir = workspace.db_dir;
    std::string name;
    if (ui::file_select("Select Database File", dir, name, "dbf", {}) != 0) return;
    if (database::other_table_field(name + ".dbf", &picked) < 0) return;
  }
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
  // The names from the cursor on move one field down, starting at the end so that each is copied
  // before it is overwritten. With 5 fields and the cursor in field 1, field 4 takes the name of
  // 3, then 3 of 2, then 2 of 1. The name in the last field drops out.
  for (int i = field_count() - 1; i > fill.current_field; --i)
    std::memcpy(field_at(i).value, field_at(i - 1).value, NAME_SIZE);
  put_name(current_field(), name);
  fill.modified = true;
  for (int i = fill.current_field; i < field_count(); ++i) redraw_field(field_at(i));
}

void delete_name() {
  if (!confirm("Delete form field name at cursor")) return;
  // Here the copying runs forward, again so that each name is read before it is overwritten. The
  // last field has no successor and is blanked below.
  for (int i = fill.current_field; i + 1 < field_count(); ++i)
    std::memcpy(field_at(i).value, field_at(i + 1).value, NAME_SIZE);
  put_name(field_at(field_count() - 1), "");
  fill.modified = true;
  for (int i = fill.current_field; i < field_count(); ++i) redraw_field(field_at(i));
}

}  // namespace


// Scrolls just enough in whole windows to show the field's first cell, then makes it current. An
// index outside the form is ignored. The leaving checks are the caller's business, as is redrawing
// the form; during the key loop show_position notices the moved origin and redraws.
void go_to_field(int i) {
  if (i < 0 || i >= field_count()) return;
  const FormField& f = field_at(i);
  int first_line = form.first_line;
  int first_column = form.first_column;
  if (f.line >= first_line + form.window_lines)
    first_line = std::min(std::max(first_line + form.window_lines, f.line - form.window_lines + 1), max_first_line());
  else if (f.line < first_line)
    first_line = std::max(std::min(first_line - form.window_lines, static_cast<int>(f.line)), 0);
  // Columns follow the same rule as lines, each direction worked out on its own.
  if (f.column >= first_column + form.window_columns)
    first_column =
        std::min(std::max(first_column + form.window_columns, f.column - form.window_columns + 1), max_first_column());
  else if (f.column < first_column)
    first_column = std::max(std::min(first_column - form.window_columns, static_cast<int>(f.column)), 0);
  form.first_line = static_cast<int16_t>(first_line);
  form.first_column = static_cast<int16_t>(first_column);
  make_current(i);
}

namespace {

// One run of the fill-in screen: what it last showed, and the key that
// ended it.
struct FillInScreen {
  int drawn_line = 0;  // the scroll origin the form was last drawn at
  int drawn_column = 0;
  // -1 matches no real line, column or field, so the first show_position writes all three figures.
  // After that each is written only when it changes.
  int shown_line = -1;  // the bottom line's figures
  int shown_column = -1;
  int shown_field = -1;
  bool pick_visible = false;  // the first field shown becomes current
  uint16_t result = KB_ESC;
};

using FillInKey = ui::KeyBinding<FillInScreen>;
using ui::KeyResult;

// Before each key: the current field is one the cursor is in (else the
// first one shown), the form is drawn where it scrolled to, and the bottom
// line says where the cursor is.
void show_position(FillInScreen& s) {
  if (s.pick_visible || !cursor_in_field(current_field())) {
    const int v = first_visible_field();
    if (v >= 0) {
      if (v != fill.current_field || !cursor_in_field(current_field())) make_current(v);
    } else {
      // No field starts inside the window: the current field stays current and the cursor stays at
      // its own form position. Editing keys then beep if that is not on the field's line.
      set_cursor_form(cursor_form_line(), cursor_form_column());
    }
    s.pick_visible = false;
  }
  // Actions only move the origin; the drawing is done here, once, before the next key is read.
  if (form.first_line != s.drawn_line || form.first_column != s.drawn_column) {
    redraw_form();
    s.drawn_line = form.first_line;
    s.drawn_column = form.first_column;
  }
  if (cursor_form_line() != s.shown_line) {
    s.shown_line = cursor_form_line();
    // Lines and columns count from 0 inside the program and from 1 on the screen.
    ui::screen_printf_at(24, 5, bottom_attr(), "%3d", s.shown_line + 1);
  }
  if (cursor_form_column() != s.shown_column) {
    s.shown_column = cursor_form_column();
    ui::screen_printf_at(24, 17, bottom_attr(), "%-3d", s.shown_column + 1);
  }
  if (fill.current_field != s.shown_field) {
    s.shown_field = fill.current_field;
    show_field_info();
  }
  // The form's window starts on screen row 1, below the top line, while cursor_line counts from
  // the window's first row.
  bios_set_cursor_pos(1 + form.cursor_line, form.cursor_column);
}

// Both wrap round the form: with 5 fields, field 4 is followed by 0, and field 0 gives (0 + 5 - 1)
// % 5 = 4. They divide by the field count, which fill_in_record makes sure is not 0.
int next_field() { return (fill.current_field + 1) % field_count(); }
int previous_field() { return (fill.current_field + field_count() - 1) % field_count(); }

// Each move first runs the leaving checks of the current field; when they
// fail the key does nothing.
KeyResult move_to(int target) {
  // A target of -1 means there is no field that way. It is tested first, so the checks, which can
  // show an error or reformat the value, do not run for a move that will not happen.
  if (target >= 0 && leave_field_checks()) go_to_field(target);
  return KeyResult::stay;
}

KeyResult scroll(int line, int column, bool keep_position) {
  // The checks come before the scroll because the scroll may push the current field out of the
  // window, and show_position would then make another field current without checking this one.
  if (leave_field_checks()) scroll_to(line, column, keep_position);
  return KeyResult::stay;
}

// Types key into the current field (a key no field takes beeps); leaving
// the field at either end moves to the neighbouring field once the checks
// pass.
KeyResult type_key(uint16_t key) {
  FormField& f = current_field();
  const EditResult r = edit_key(key);
  if (r == EDIT_NEXT_FIELD) {
    // When the checks fail the cursor goes back to the last shown cell, so the user stays in the
    // field to correct it. The other branch puts it on the first cell.
    if (leave_field_checks())
      go_to_field(next_field());
    else
      set_cursor_form(f.line, f.column + std::max(0, f.shown_length - 1));
  } else if (r == EDIT_PREVIOUS_FIELD) {
    if (leave_field_checks())
      go_to_field(previous_field());
    else
      set_cursor_form(f.line, f.column);
  }
  return KeyResult::stay;
}

// ---- the conditions of the keys ----

bool in_names_mode(const FillInScreen&) { return fill.names_mode; }

// A value of its own that is not a memo text: the keys that blank or stamp
// it.
bool plain_value(const FillInScreen&) { return !is_memo_field(current_field()) && current_field().value; }

// count relies on this: format_number looks up the table field by f.table_field and read_number
// reads f.value, so the field must be bound and have a value.
bool bound_number(const FillInScreen&) {
  const FormField& f = current_field();
  return !fill.names_mode && f.bound && field_type(f) == 'N' && f.value;
}

// A record stored before, to recall a field from (not for a Match mask).
bool field_to_recall(const FillInScreen&) {
  // recall_field uses the table field, the previous record and the value without further tests, so
  // all three must be established here.
  const FormField& f = current_field();
  return !fill.names_mode && f.bound && !is_memo_field(f) && previous_record() && f.value && !fill.mask_entry;
}
// Unlike a single field's recall, this works with the cursor in a memo field, since the whole
// record image is copied and not the current value.
bool record_to_recall(const FillInScreen&) {
  return !fill.names_mode && current_field().bound && previous_record() && !fill.mask_entry;
}

// ---- the actions ----

KeyResult escape(FillInScreen& s, uint16_t) {
  // Refusing to discard returns before anything is changed, so a date being edited keeps its text.
  // Only a real exit turns it back to CCYYMMDD, and that is done without checking it.
  if (fill.modified && !confirm("The form was modified.  Discard changes")) return KeyResult::stay;
  restore_date_value();
  s.result = KB_ESC;
  return KeyResult::leave;
}

KeyResult save(FillInScreen& s, uint16_t key) {
  if (!leave_field_checks()) return KeyResult::stay;
  // The key itself is the result, so the caller can tell F10 from Alt-S.
  s.result = key;
  return KeyResult::leave;
}

KeyResult to_next_field(FillInScreen&, uint16_t) { return move_to(next_field()); }
KeyResult to_previous_field(FillInScreen&, uint16_t) { return move_to(previous_field()); }
KeyResult to_field_below(FillInScreen&, uint16_t) { return move_to(field_below(fill.current_field)); }
KeyResult to_field_above(FillInScreen&, uint16_t) { return move_to(field_above(fill.current_field)); }
KeyResult to_first_field(FillInScreen&, uint16_t) { return move_to(0); }
KeyResult to_last_field(FillInScreen&, uint16_t) { return move_to(field_count() - 1); }

// PgUp and PgDn: a window height up or down; the first field then shown
// becomes current.
KeyResult page(FillInScreen& s, uint16_t key) {
  if (!leave_field_checks()) return KeyResult::stay;
  scroll_to(form.first_line + (key == KB_PGDN ? form.window_lines : -form.window_lines), form.first_column, false);
  s.pick_visible = true;
  return KeyResult::stay;
}

KeyResult to_top_left(FillInScreen&, uint16_t) { return scroll(0, 0, false); }
KeyResult to_bottom_right(FillInScreen&, uint16_t) { return scroll(max_first_line(), max_first_column(), false); }
KeyResult to_top(FillInScreen&, uint16_t) { return scroll(0, form.first_column, true); }
KeyResult to_bottom(FillInScreen&, uint16_t) { return scroll(max_first_line(), form.first_column, true); }
KeyResult line_up(FillInScreen&, uint16_t) { return scroll(form.first_line - 1, form.first_column, true); }
KeyResult line_down(FillInScreen&, uint16_t) { return scroll(form.first_line + 1, form.first_column, true); }
KeyResult to_left_edge(FillInScreen&, uint16_t) { return scroll(form.first_line, 0, true); }
KeyResult to_right_edge(FillInScreen&, uint16_t) { return scroll(form.first_line, max_first_column(), true); }
KeyResult column_left(FillInScreen&, uint16_t) { return scroll(form.first_line, form.first_column - 1, true); }
KeyResult column_right(FillInScreen&, uint16_t) { return scroll(form.first_line, form.first_column + 1, true); }

KeyResult edit_whole_field(FillInScreen&, uint16_t) {
  full_edit();
  return KeyResult::stay;
}

KeyResult pick_name(FillInScreen&, uint16_t) {
  pick_table_field_name();
  return KeyResult::stay;
}
KeyResult insert_field_name(FillInScreen&, uint16_t) {
  insert_name();
  return KeyResult::stay;
}
KeyResult delete_field_name(FillInScreen&, uint16_t) {
  delete_name();
  return KeyResult::stay;
}

// Ctrl-Enter blanks from the cursor to the end of the value.
KeyResult blank_to_end(FillInScreen&, uint16_t) {
  FormField& f = current_field();
  // The place in the value, not on the screen: a long value scrolled by 20 with the cursor 5 cells
  // into the field gives 25. What is scrolled off to the left is kept.
  const int p = cursor_form_column() - f.column + f.first_shown;
  if (cursor_form_line() == f.line && p >= 0 && p < f.value_size)
    std::memset(f.value + p, ' ', static_cast<size_t>(f.value_size - p));
  fill.modified = true;
  redraw_field(f);
  return KeyResult::stay;
}

// Ctrl-Backspace and Alt-C blank the whole value.
KeyResult blank_value(FillInScreen&, uint16_t) {
  FormField& f = current_field();
  std::memset(f.value, ' ', static_cast<size_t>(f.value_size));
  // The scroll is reset together with the cursor, so the first cell again stands for the first
  // character.
  f.first_shown = 0;
  set_cursor_form(f.line, f.column);
  fill.modified = true;
  redraw_field(f);
  return KeyResult::stay;
}

KeyResult stamp_time(FillInScreen&, uint16_t) {
  stamp_value("time()");
  return KeyResult::stay;
}
KeyResult stamp_date(FillInScreen&, uint16_t) {
  stamp_value("dtoc(date())");
  return KeyResult::stay;
}

// Alt-N and Alt-O: one more, one less; a value that is no number becomes 0.
KeyResult count(FillInScreen&, uint16_t key) {
  const FormField& f = current_field();
  double n = 0;
  // A blank value is no number either, so the first press gives 0 and the second 1 or -1.
  if (read_number(f.value, f.value_size, &n))
    n += key == alt_key('N') ? 1 : -1;
  else
    n = 0;
  format_number(n);
  fill.modified = true;
  return KeyResult::stay;
}

KeyResult recall_field(FillInScreen&, uint16_t) {
  FormField& f = current_field();
  const auto& d = workspace.table_fields[static_cast<size_t>(f.table_field)];
  // Copies the field's bytes from its offset in the stored record, over the table field's full
  // length.
  std::memcpy(f.value, previous_record() + d.offset, static_cast<size_t>(d.length));
  // A recalled date arrives as CCYYMMDD and has to become edited text again, with the stored date
  // noted beside it. Other types are untouched by this call, which is why the field is still
  // redrawn below.
  enter_field();
  fill.modified = true;
  redraw_field(f);
  return KeyResult::stay;
}

KeyResult recall_record(FillInScreen&, uint16_t) {
  if (!confirm("This command recalls all fields.  Are you sure")) return KeyResult::stay;
  // record_buffer and record_length take no table, so the form's own table must be the selected
  // one before the copy.
  engine::table_select(workspace.db_handle);
  std::memcpy(engine::record_buffer(), previous_record(), static_cast<size_t>(engine::record_length()));
  redraw_all_fields();
  // The copy has put the current field back in its stored form; a date there needs its edited text
  // again before the next key.
  enter_field();
  fill.modified = true;
  return KeyResult::stay;
}

KeyResult clear_all(FillInScreen&, uint16_t) {
  if (!confirm("This command clears all fields.  Are you sure")) return KeyResult::stay;
  blank_all_values();
  enter_field();
  redraw_form();
  fill.modified = true;
  return KeyResult::stay;
}

// Alt-M: the field calculations now; nothing is written to a related
// database while the record is still being filled in. Without
// calculations the key does nothing.
KeyResult calculate(FillInScreen&, uint16_t) {
  if (!database::has_field_calculations()) return KeyResult::stay;
  // The calculations must see a date as CCYYMMDD and not as the text being edited, so it goes back
  // first. On success enter_field below shows the edited text again.
  restore_date_value();
  const bool ok = calculate_record(false, false) == 0;
  if (ok) fill.modified = true;
  // A calculation can change fields other than the current one, so every field is drawn again.
  redraw_all_fields();
  // On failure calculate_record may have made the failing field current; go_to_field then scrolls
  // to it and enters it.
  if (ok)
    enter_field();
  else
    go_to_field(fill.current_field);
  return KeyResult::stay;
}


// Alt-A: the character chosen from the chart, typed.
KeyResult character_lookup(FillInScreen&, uint16_t) {
  const int ch = editor::choose_character(" Alternate Character Lookup ");
  if (ch < 0) return KeyResult::stay;
  // The character goes the same way as a typed one, so a field whose type does not accept it
  // beeps. A negative result types nothing.
  return type_key(static_cast<uint16_t>(ch));
}

// Alt-Z: the printer command marker of the number typed, in the box that
// lists the markers (the editor's, which remembers the number).
KeyResult printer_command(FillInScreen&, uint16_t) {
  editor::ScreenUi ui;
  const int ch = editor::ask_printer_marker(ui);
  if (ch < 0) return KeyResult::stay;
  return type_key(static_cast<uint16_t>(ch));
}

// Every key of the screen except those that edit inside the field.
constexpr FillInKey FILL_IN_KEYS[] = {
    {KB_ESC, "Esc", nullptr, escape},
    {KB_F10, "F10", nullptr, save},
    {alt_key('S'), "Alt-S", nullptr, save},
    {KB_TAB, "Tab", nullptr, to_next_field},
    {KB_ENTER, "Enter", nullptr, to_next_field},
    {KB_SHIFT_TAB, "Shift-Tab", nullptr, to_previous_field},
    {KB_DOWN, "Down", nullptr, to_field_below},
    {KB_UP, "Up", nullptr, to_field_above},
    {KB_CTRL_HOME, "Ctrl-Home", nullptr, to_first_field},
    {KB_CTRL_END, "Ctrl-End", nullptr, to_last_field},
    {KB_PGUP, "PgUp", nullptr, page},
    {KB_PGDN, "PgDn", nullptr, page},
    {KB_CTRL_PGUP, "Ctrl-PgUp", nullptr, to_top_left},
    {KB_CTRL_PGDN, "Ctrl-PgDn", nullptr, to_bottom_right},
    {20, "Ctrl-T", nullptr, to_top},
    {2, "Ctrl-B", nullptr, to_bottom},
    {21, "Ctrl-U", nullptr, line_up},
    {4, "Ctrl-D", nullptr, line_down},
    {12, "Ctrl-L", nullptr, to_left_edge},
    {18, "Ctrl-R", nullptr, to_right_edge},
    {16, "Ctrl-P", nullptr, column_left},
    {14, "Ctrl-N", nullptr, column_right},
    {KB_F9, "F9", nullptr, edit_whole_field},
    {alt_key('E'), "Alt-E", nullptr, edit_whole_field},
    {KB_F2, "F2", in_names_mode, pick_name},
    {KB_F7, "F7", in_names_mode, insert_field_name},
    {KB_F8, "F8", in_names_mode, delete_field_name},
    {KB_CTRL_ENTER, "Ctrl-Enter", plain_value, blank_to_end},
    {KB_CTRL_BACKSPACE, "Ctrl-Backspace", plain_value, blank_value},
    {alt_key('C'), "Alt-C", plain_value, blank_value},
    {alt_key('T'), "Alt-T", plain_value, stamp_time},
    {alt_key('D'), "Alt-D", plain_value, stamp_date},
    {alt_key('N'), "Alt-N", bound_number, count},
    {alt_key('O'), "Alt-O", bound_number, count},
    {alt_key('F'), "Alt-F", field_to_recall, recall_field},
    {alt_key('R'), "Alt-R", record_to_recall, recall_record},
    {alt_key('V'), "Alt-V", nullptr, clear_all},
    {alt_key('M'), "Alt-M", nullptr, calculate},
    // Printing the record comes with the layer that makes it.
    {alt_key('P'), "Alt-P", nullptr, nullptr},
    {alt_key('A'), "Alt-A", nullptr, character_lookup},
    {alt_key('Z'), "Alt-Z", nullptr, printer_command},
};
static_assert(ui::keys_distinct(FILL_IN_KEYS));

KeyResult handle_key(FillInScreen& s, uint16_t key) {
  // An empty result means that the table did not take the key. It then goes to the field, where
  // edit_key tries its own table of keys before typing a character.
  if (const auto r = ui::dispatch_key(FILL_IN_KEYS, s, key, KeyResult::stay)) return *r;
  return type_key(key);
}

}  // namespace

uint16_t fill_in_record() {
  // Without fields there is nothing to be current, and the screen ends as if Esc had been pressed.
  if (field_count() <= 0 || !workspace.form_fields) return KB_ESC;
  fill.insert_mode = false;
  fill.modified = false;
  // The window's size must be settled before the origin is limited below, because max_first_line
  // and max_first_column are worked out from it.
  forms::fit_window();
  int start = fill.remembered_field;
  // The remembered number may come from a form with more fields; one that does not fit starts at
  // the first field.
  if (start < 0 || start >= field_count()) start = 0;
  fill.current_field = static_cast<int16_t>(start);
  ui::ui_push(1);
  ui::cursor_show();
  show_bottom_line();
  form.first_line = static_cast<int16_t>(std::clamp<int>(form.first_line, 0, max_first_line()));
  form.first_column = static_cast<int16_t>(std::clamp<int>(form.first_column, 0, max_first_column()));
  go_to_field(start);
  redraw_form();

  FillInScreen s;
  // The form has just been drawn at this origin, so the first show_position does not draw it a
  // second time.
  s.drawn_line = form.first_line;
  s.drawn_column = form.first_column;
  do show_position(s);
  while (handle_key(s, ui::get_key()) == KeyResult::stay);
  // Remembered after Esc as well as after saving, so the next fill-in starts in the field where
  // this one ended.
  fill.remembered_field = fill.current_field;
  ui::ui_pop();
  return s.result;
}

bool enter_match_mask(int32_t start) {
  // The memo texts are no part of the record image.
  for (int i = 0; i < field_count(); ++i) {
    FormField& f = field_at(i);
    if (f.value && is_memo_field(f)) std::memset(f.value, ' ', static_cast<size_t>(f.value_size));
  }
  // Set before the fields are redrawn and cleared as soon as the screen ends. While it is set,
  // leave_field_checks skips the number and date checks and the field calculations, and the recall
  // keys are off.
  fill.mask_entry = true;
  redraw_all_fields();
  database::show_mode_line(static_cast<uint32_t>(std::max<int32_t>(start, 0)), "Enter Match Mask");
  const uint16_t k = fill_in_record();
  fill.mask_entry = false;
  // False when the user left with Esc, and also when the form has no fields.
  return k != KB_ESC;
}

// Runs the field calculations and returns their result, 0 for success. When a failing field is
// reported it becomes both the current and the remembered field, so an open fill-in can go to it
// and a later one starts there.
int calculate_record(bool updates_allowed, bool adding_record) {
  int failed = -1;
  const int r = database::run_field_calculations(updates_allowed, adding_record, &failed);
  if (r != 0 && failed >= 0) fill.current_field = fill.remembered_field = static_cast<int16_t>(failed);
  return r;
}

// Puts back every mode and the remembered field, and drops the record kept for recall, so that
// neither carries over into the next fill-in.
void fill_reset() {
  fill = FillState{};
  forget_previous_record();
}

}  // namespace records
