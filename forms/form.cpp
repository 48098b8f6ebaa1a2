// The one form in memory: colours, protection, fields and the viewer.
#include "forms/form.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "config/config_record.h"
#include "engine/memo.h"
#include "engine/table.h"
#include "expr/dates.h"
#include "forms/workspace.h"
#include "platform/display.h"
#include "platform/keycodes.h"
#include "platform/memory.h"
#include "platform/video.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace forms {

// Keeps a form as two parallel grids, one of characters with display colours and one of attribute
// bytes, and moves it between a master layout and a filled-out form that takes data.
// form_prepare_for_data turns the printed text into protected cells, form_find_fields collects the
// unprotected runs into the workspace's field array, and fields_to_form and form_to_fields carry
// values between that array and the cells. Display colours are derived from attributes, so code
// here that changes an attribute calls form_cell_colour afterwards. The grids must be allocated
// for the capacity before a cell is touched.
Form form;

namespace {

// Font numbers 0 to 15 and their user bits.
constexpr CellAttr FONT_BITS[16] = {0x00, 0x04, 0x02, 0x01, 0x80, 0x84, 0x82, 0x81,
                                    0x85, 0x83, 0x06, 0x05, 0x03, 0x07, 0x86, 0x87};

// The type letter (upper case) of the table field a form field is bound
// to, or 0.
int bound_type(const FormField& f) {
  // A field with no binding, or with an index outside the table's field list, has no type, so
  // is_memo and is_date both answer false and it is handled as plain text.
  if (!f.bound || f.table_field < 0 || f.table_field >= static_cast<int>(workspace.table_fields.size())) return 0;
  return std::toupper(static_cast<unsigned char>(workspace.table_fields[static_cast<size_t>(f.table_field)].type));
}

bool is_memo(const FormField& f) { return bound_type(f) == 'M'; }
bool is_date(const FormField& f) { return bound_type(f) == 'D'; }

// Puts up to shown_length characters of text into the field's cells,
// skipping protected cells, and blanks the rest of its width.
void text_into_cells(const FormField& f, const char* text, int length) {
  // The grid accessors make no bounds check, so a field whose line lies outside the form is
  // dropped here.
  if (f.line < 0 || f.line >= form.line_count) return;
  const int limit = std::min<int>(length, f.shown_length);
  int c = f.column;
  for (int cell = 0; cell < f.width && c < form.column_count; ++c) {
    // A protected cell uses up a column but no character: with column 11 protected, a field of
    // width 3 at column 10 puts "ABC" into columns 10, 12 and 13.
    if (form_protected(f.line, c)) continue;
    const unsigned char ch = cell < limit ? static_cast<unsigned char>(text[cell]) : ' ';
    // Codes below 32, such as the line breaks in a memo, become blanks; the field's value itself
    // keeps them.
    form_char(f.line, c) = ch < 32 ? ' ' : ch;
    ++cell;
  }
}

// strnlen stops at value_size, so a value that fills its buffer without a terminator is still
// measured correctly. A null value or a negative size gives 0.
int value_length(const FormField& f) {
  if (!f.value) return 0;
  return static_cast<int>(strnlen(f.value, static_cast<size_t>(std::max<int>(f.value_size, 0))));
}

// The date text of a stored CCYYMMDD value, in the user's picture.
const char* shown_date(const FormField& f) {
  // The value must not be null, which the callers check first. The view ends after eight
  // characters, or sooner if value_size is smaller, so no terminator is needed.
  return date_format(std::string_view(f.value, static_cast<size_t>(std::min<int>(f.value_size, 8))),
                     user_date_format);
}

}  // namespace

// The four user bits have 16 patterns and FONT_BITS holds each of them once, so the search finds a
// match: 0x84 gives 5. A repeated entry in the table would break this round trip with
// user_attribute_bits.
int user_attribute_number(CellAttr attr) {
  const CellAttr bits = attr & ATTR_USER_BITS;
  for (int n = 0; n < 16; ++n)
    if (FONT_BITS[n] == bits) return n;
  return 0;
}

// A number outside 0 to 15 gives no user bits, which is the same as font 0.
CellAttr user_attribute_bits(int number) { return number >= 0 && number < 16 ? FONT_BITS[number] : 0; }

// Bold, underline and protection survive the change: attribute 0x55 with font 5 loses its user
// bits to become 0x50, then gains 0x84 to become 0xD4.
CellAttr apply_font(CellAttr attr, int number) {
  return static_cast<CellAttr>((attr & ~ATTR_USER_BITS) | user_attribute_bits(number));
}

void attribute_picture(CellAttr attr, char out[7]) {
  // The seventh byte copied is the terminator, so out must hold seven characters. Attribute 0x94
  // (bold, user 1 and user 4) gives "uB1..4".
  std::memcpy(out, "ub....", 7);
  if (attr & ATTR_UNDERLINE) out[0] = 'U';
  if (attr & ATTR_BOLD) out[1] = 'B';
  if (attr & ATTR_USER1) out[2] = '1';
  if (attr & ATTR_USER2) out[3] = '2';
  if (attr & ATTR_USER3) out[4] = '3';
  if (attr & ATTR_USER4) out[5] = '4';
}

// The foreground comes from bold and underline, the background from protection and the marked
// block. The result is stored in the grid, so this must run after the attribute has its new value.
void form_cell_colour(int line, int column) {
  const config::ConfigRecord& c = config::active_config;
  const CellAttr a = form_attr(line, column);
  const bool bold = a & ATTR_BOLD, under = a & ATTR_UNDERLINE;
  const int fg = bold && under ? c.form_underline_bold_fg
                 : under       ? c.form_underline_fg
                 : bold        ? c.form_bold_fg
                               : c.form_fg;
  int bg = (a & ATTR_PROTECTED) ? c.form_protected_bg : c.main_bg;
  // The block's corners are inclusive form positions, not screen positions, and match nothing if
  // an end lies before its start. This test comes last so that the block covers the protected
  // background.
  if (form.block_visible && line >= form.block_start_line && line <= form.block_end_line &&
      column >= form.block_start_column && column <= form.block_end_column)
    bg = c.form_block_bg;
  form_colour(line, column) = ui::make_attr(bg, fg);
}

// Colours are stored per cell, so a change to the configured colours or to the block stays unseen
// until the cells are computed again.
void form_all_colours() {
  for (int l = 0; l < form.max_form_lines; ++l)
    for (int c = 0; c < form.max_form_columns; ++c) form_cell_colour(l, c);
}

namespace {

// Works on the whole capacity rather than the current size, so that a form enlarged later finds
// cells already set. The attribute is cleared before the colour is computed from it.
void fill_capacity(uint8_t ch) {
  for (int l = 0; l < form.max_form_lines; ++l)
    for (int c = 0; c < form.max_form_columns; ++c) {
      form_char(l, c) = ch;
      form_attr(l, c) = 0;
      form_cell_colour(l, c);
    }
  form.kind = FORM_MASTER;
}

}  // namespace

void form_fill_blank() { fill_capacity(' '); }
void form_fill_tilde() { fill_capacity('~'); }

// Turns the 1-based position into grid indexes and drops digits beyond the form's edge: "00042" at
// column 78 of an 80-column form shows its first three digits in the last three columns.
void auto_number_to_cells() {
  const AutoNumber& a = form.auto_number;
  if (!a.present) return;
  const int line = a.line - 1;
  if (line < 0 || line >= form.line_count) return;
  const int len = static_cast<int>(strnlen(a.digits, sizeof a.digits));
  for (int i = 0; i < len; ++i) {
    const int col = a.column - 1 + i;
    if (col < 0 || col >= form.column_count) continue;
    form_char(line, col) = static_cast<uint8_t>(a.digits[i]);
    // The digits are not blanks, so form_prepare_for_data has just protected them as printed text.
    // Opening them again lets form_find_fields see them as a field.
    form_attr(line, col) &= static_cast<CellAttr>(~ATTR_PROTECTED);
    form_cell_colour(line, col);
  }
}

// Blanks in a master are where data goes and keep their attribute, while other characters become
// protected text. A '~' stands for a blank that must not take input: it is protected first, then
// shown as a space.
void form_prepare_for_data() {
  for (int l = 0; l < form.line_count; ++l)
    for (int c = 0; c < form.column_count; ++c) {
      uint8_t& ch = form_char(l, c);
      if (ch == ' ') continue;
      form_attr(l, c) |= ATTR_PROTECTED;
      if (ch == '~') ch = ' ';
      form_cell_colour(l, c);
    }
  form.kind = FORM_FILLED;
  // Must follow the loop, which would otherwise protect the digits again.
  auto_number_to_cells();
  fit_window();
}

// The reverse of form_prepare_for_data: a protected blank goes back to '~' before its protection
// is removed, since without the mark it would look like an input area next time. A form that is
// already a master is left alone, because its '~' marks are in place.
void form_restore_master() {
  if (form.kind != FORM_FILLED) return;
  for (int l = 0; l < form.max_form_lines; ++l)
    for (int c = 0; c < form.max_form_columns; ++c) {
      CellAttr& a = form_attr(l, c);
      if ((a & ATTR_PROTECTED) && form_char(l, c) == ' ') form_char(l, c) = '~';
      a &= static_cast<CellAttr>(~ATTR_PROTECTED);
      form_cell_colour(l, c);
    }
  form.kind = FORM_MASTER;
  fit_window();
}

// Frees a value only where the field owns it; the others point into the record buffer, which is
// not this array's to free. The pointer and count are cleared, so a second call finds nothing to
// release.
void form_release_fields() {
  Workspace& w = workspace;
  if (w.form_fields) {
    for (int i = 0; i < w.form_field_count; ++i) {
      FormField& f = w.form_fields[i];
      if (f.owns_value) platform::mem_free(f.value);
    }
    platform::mem_free(w.form_fields);
  }
  w.form_fields = nullptr;
  w.form_field_count = 0;
}

// Counts the runs first so that the array is allocated once at its exact size, then walks the
// cells again in the same order to fill it. A run ends at a protected cell or at the end of its
// line, so a field does not continue on the next line.
int form_find_fields() {
  // Pass 1: count the runs.
  int count = 0;
  bool too_many = false;
  for (int l = 0; l < form.line_count && !too_many; ++l) {
    bool in_run = false;
    for (int c = 0; c < form.column_count; ++c) {
      if (form_protected(l, c)) {
        in_run = false;
      } else if (!in_run) {
        // Tested only when a further run begins, so exactly 1000 fields pass without the message
        // and the 1001st triggers it.
        if (count == FORM_MAX_FIELDS) {
          too_many = true;
          break;
        }
        in_run = true;
        ++count;
      }
    }
  }
  if (too_many) ui::error_box("This form contains more than 1000 fields.  Excess ignored");
  // Returns before the old fields are released, so after -9 the workspace still has them. After -6
  // it has none.
  if (count == 0) {
    ui::error_box("This form contains no non-protected areas that can be converted to fields");
    return -9;
  }
  form_release_fields();
  auto* fields = static_cast<FormField*>(platform::mem_alloc(sizeof(FormField) * static_cast<size_t>(count)));
  if (!fields) {
    ui::msg_out_of_memory();
    return -6;
  }
  int n = 0;
  for (int l = 0; l < form.line_count && n < count; ++l) {
    int c = 0;
    while (c < form.column_count && n < count) {
      if (form_protected(l, c)) {
        ++c;
        continue;
      }
      const int start = c;
      while (c < form.column_count && !form_protected(l, c)) ++c;
      const auto width = static_cast<int16_t>(c - start);
      // The running number doubles as the table field index and the field starts out bound, so the
      // first run belongs to table field 0, the second to field 1 and so on. It has no value
      // buffer yet, so the copying functions skip it until one is attached.
      fields[n] = FormField{static_cast<int16_t>(l), static_cast<int16_t>(start), width, static_cast<int16_t>(n),
                            nullptr, width, width, 0, 0, 1, 0};
      ++n;
    }
  }
  workspace.form_fields = fields;
  workspace.form_field_count = static_cast<int16_t>(count);
  return 0;
}

void clear_field_cells() {
  for (int l = 0; l < form.line_count; ++l)
    for (int c = 0; c < form.column_count; ++c)
      if (!form_protected(l, c)) form_char(l, c) = ' ';
}

// Shows the current record: memo text is fetched afresh, dates go through the user's picture and
// other values are copied as they stand. Unbound fields are left blank, unlike in
// fields_to_form_all.
void fields_to_form() {
  clear_field_cells();
  Workspace& w = workspace;
  for (int i = 0; i < w.form_field_count; ++i) {
    FormField& f = w.form_fields[i];
    if (!f.bound || !f.value) continue;
    f.first_shown = 0;
    if (is_memo(f)) {
      const int32_t recno = engine::table_recno();
      int got = 0;
      // Without a current record or an open table, or with a buffer smaller than a full memo,
      // nothing is read and the memo shows as blanks.
      if (recno > 0 && w.db_handle >= 0 && f.value_size >= MEMO_VALUE_SIZE)
        got = engine::memo_read(f.table_field, w.db_handle, MEMO_VALUE_SIZE + 1, f.value, recno);
      if (got < 0) got = 0;
      const int size = std::min<int>(f.value_size, MEMO_VALUE_SIZE);
      got = std::min(got, size);
      std::memset(f.value + got, ' ', static_cast<size_t>(size - got));
      // The terminator goes one past the counted size, so a memo's buffer must have value_size + 1
      // bytes.
      f.value[size] = '\0';
      text_into_cells(f, f.value, size);
    } else if (is_date(f)) {
      const char* text = shown_date(f);
      text_into_cells(f, text, static_cast<int>(std::strlen(text)));
    } else {
      text_into_cells(f, f.value, value_length(f));
    }
  }
}

// Takes the edited cells back into the record values. Memos are skipped, because the cells show
// only part of their text and copying them back would cut it.
void form_to_fields() {
  Workspace& w = workspace;
  for (int i = 0; i < w.form_field_count; ++i) {
    FormField& f = w.form_fields[i];
    if (!f.bound || !f.value || is_memo(f)) continue;
    if (f.line < 0 || f.line >= form.line_count) continue;
    if (is_date(f)) {
      // The cells hold the date as the user's picture shows it.
      char text[DATE_PICTURE_MAX + 1];
      int n = 0;
      for (int c = f.column; c < f.column + f.width && c < form.column_count && n < static_cast<int>(DATE_PICTURE_MAX); ++c)
        text[n++] = static_cast<char>(form_char(f.line, c));
      // Cells that still show the value keep it: a picture with a
      // two-digit year cannot give back a date outside its hundred years.
      const char* shown = shown_date(f);
      const size_t shown_length = std::strlen(shown);
      if (shown_length <= static_cast<size_t>(n) && std::memcmp(text, shown, shown_length) == 0 &&
          std::all_of(text + shown_length, text + n, [](char ch) { return ch == ' '; }))
        continue;
      char stored[9];
      date_parse_into(std::string_view(text, static_cast<size_t>(n)), user_date_format, stored);
      std::memcpy(f.value, stored, static_cast<size_t>(std::min<int>(f.value_size, 8)));
      continue;
    }
    // Stops at the shown part, the value size or the form's edge, whichever comes first, so the
    // part of a long value that does not fit in the cells keeps its old content.
    for (int k = f.first_shown; k < f.shown_length && k < f.value_size; ++k) {
      const int c = f.column + k;
      if (c >= form.column_count) break;
      f.value[k] = static_cast<char>(form_char(f.line, c));
    }
  }
}

void fields_to_form_all() {
  clear_field_cells();
  Workspace& w = workspace;
  for (int i = 0; i < w.form_field_count; ++i) {
    FormField& f = w.form_fields[i];
    f.first_shown = 0;
    if (!f.value) continue;
    text_into_cells(f, f.value, value_length(f));
  }
}

// Rewrites the shown part of bound fields without clearing the other cells first; positions past
// the end of a value get blanks, so a shorter value leaves no old characters behind.
void fields_to_form_range() {
  Workspace& w = workspace;
  for (int i = 0; i < w.form_field_count; ++i) {
    const FormField& f = w.form_fields[i];
    if (!f.bound || !f.value || f.line < 0 || f.line >= form.line_count) continue;
    const char* text = f.value;
    int length = value_length(f);
    if (is_date(f)) {
      text = shown_date(f);
      length = static_cast<int>(std::strlen(text));
    }
    for (int k = f.first_shown; k < f.shown_length; ++k) {
      const int c = f.column + k;
      if (c >= form.column_count) break;
      const unsigned char ch = k < length ? static_cast<unsigned char>(text[k]) : ' ';
      form_char(f.line, c) = ch < 32 ? ' ' : ch;
    }
  }
}

// Must follow a change of the form's size, since drawing and the scroll limits rely on the window
// being no larger than the form.
void fit_window() {
  form.window_lines = static_cast<int16_t>(std::min<int>(FORM_WINDOW_LINES, form.line_count));
  form.window_columns = static_cast<int16_t>(std::min<int>(FORM_WINDOW_COLUMNS, form.column_count));
}

namespace {

// The attribute a cell is shown in. A terminal without colours shows only
// underline, bright and reverse: there the cells of a filled-out form that
// take input are underlined (foreground 1 on black, bright kept), or they
// could not be told from the text around them.
uint8_t shown_colour(int line, int column, bool colours) {
  const uint8_t colour = form_colour(line, column);
  if (colours || form.kind != FORM_FILLED || form_protected(line, column)) return colour;
  return ui::make_attr(0, (colour & 0x08) | 1);
}

// The form's window of cells on screen lines 1 to 23, and blanks wherever
// the form does not reach: a smaller form than the one shown before (or
// one scrolled to its edge) leaves nothing of the old one on the screen.
// Drawn beneath the windows shown, where dialogs and notices stand over the
// form, or over everything for the viewer that takes the whole screen.
void draw_form(bool over_windows) {
  const auto& c = config::active_config;
  const uint16_t blank = platform::make_cell(' ', ui::make_attr(c.main_bg, c.main_fg));
  // Limits the width to what is left of the form right of the scroll origin: 100 columns scrolled
  // to column 40 leave 60, and the rest of each row is drawn blank.
  const int cols = std::max(0, std::min<int>(form.window_columns, form.column_count - form.first_column));
  const bool colours = platform::display().colour();
  for (int i = 0; i < FORM_WINDOW_LINES; ++i) {
    const int line = form.first_line + i;
    const bool shown = i < form.window_lines && line < form.line_count;
    for (int col = 0; col < platform::SCREEN_COLS; ++col) {
      const uint16_t cell =
          shown && col < cols
              ? platform::make_cell(form_char(line, form.first_column + col),
                                    shown_colour(line, form.first_column + col, colours))
              : blank;
      if (over_windows)
        ui::screen_put_cell(1 + i, col, cell);
      else
        ui::window_put_beneath(1 + i, col, cell);
    }
  }
}

}  // namespace

void show_form_window() { draw_form(false); }

void show_form_screen() { draw_form(false); }

// Redraws after each scroll key and ends on Esc or an accepted character. The saved screen lives
// in one static buffer, so a viewer must not be opened from within another.
uint16_t form_view(const char* title, const char* bottom_text, const char* answer_keys) {
  using namespace platform;
  // The viewer takes the whole screen and gives it back as it found it.
  static uint16_t saved[SCREEN_ROWS * SCREEN_COLS];
  ui::screen_goto(0, 0);
  ui::screen_copy_out(SCREEN_ROWS, SCREEN_COLS, saved);
  const bool cursor_was_visible = ui::cursor_state.visible;

  fit_window();
  // The furthest scroll origins that still fill the window: 64 lines in a window of 23 give 41,
  // and a form that fits gives 0.
  const int max_line = std::max(0, form.line_count - form.window_lines);
  const int max_col = std::max(0, form.column_count - form.window_columns);
  const uint8_t line_attr = ui::normal_attr();

  ui::screen_goto(0, 0);
  ui::screen_fill(1, SCREEN_COLS, make_cell(' ', line_attr));
  if (title) ui::screen_printf_at(0, 0, line_attr, "%-25s", title);
  char bottom[81];
  std::snprintf(bottom, sizeof bottom, " %-79s", bottom_text ? bottom_text : "");
  ui::screen_printf_at(24, 0, line_attr, "%s", bottom);
  ui::screen_printf_at(24, 76, line_attr, "\x1b\x18\x19\x1a");
  // Counts the leading blank and the uncut text, so the cursor rests two columns after the prompt;
  // min keeps it on the screen when the text is longer than the line.
  const int text_end = 1 + static_cast<int>(std::strlen(bottom_text ? bottom_text : ""));
  form.first_line = static_cast<int16_t>(std::clamp<int>(form.first_line, 0, max_line));
  form.first_column = static_cast<int16_t>(std::clamp<int>(form.first_column, 0, max_col));

  uint16_t result = KB_ESC;
  for (;;) {
    draw_form(true);
    ui::screen_printf_at(24, 66, line_attr, "L%03d C%03d", form.first_line + form.cursor_line + 1,
                         form.first_column + form.cursor_column + 1);
    ui::screen_goto(24, std::min(text_end + 2, SCREEN_COLS - 1));
    ui::cursor_show();
    const uint16_t k = ui::get_key();
    int line = form.first_line, col = form.first_column;
    bool moved = true;
    switch (k) {
      case KB_UP: line -= 10; break;
      case KB_DOWN: if (form.line_count > form.window_lines) line += 10; break;
      case KB_PGUP: line -= form.window_lines; break;
      case KB_PGDN: line += form.window_lines; break;
      case KB_LEFT: col -= 10; break;
      case KB_RIGHT: if (form.column_count > form.window_columns) col += 10; break;
      case KB_HOME: case KB_CTRL_LEFT: col = 0; break;
      case KB_END: case KB_CTRL_RIGHT: col = max_col; break;
      case KB_CTRL_HOME: line = 0; col = 0; break;
      case KB_CTRL_END: line = max_line; col = 0; break;
      case KB_CTRL_PGUP: line = 0; break;
      case KB_CTRL_PGDN: line = max_line; break;
      default: moved = false; break;
    }
    if (moved) {
      form.first_line = static_cast<int16_t>(std::clamp(line, 0, max_line));
      form.first_column = static_cast<int16_t>(std::clamp(col, 0, max_col));
      continue;
    }
    if (k == KB_ESC) break;
    if (k < 256) {
      const auto upper = static_cast<uint16_t>(std::toupper(k));
      // strchr also finds the terminator, so a zero character is ruled out first. Typed letters
      // are compared in upper case, so the letters in answer_keys must be upper case too.
      if (!answer_keys || (upper != 0 && std::strchr(answer_keys, upper))) {
        result = answer_keys ? upper : k;
        break;
      }
    }
    ui::beep_error();
  }
  if (!cursor_was_visible) ui::cursor_hide();
  ui::screen_goto(0, 0);
  ui::screen_copy_in(SCREEN_ROWS, SCREEN_COLS, saved);
  return result;
}

// Fields go first, then the grids and their line pointers. The fresh Form has a capacity of 0 but
// 64 lines again, so the grids must be allocated before cells are used.
void form_state_reset() {
  form_release_fields();
  platform::mem_free(form.cells);
  platform::mem_free(form.attrs);
  platform::mem_free(form.cell_memory);
  platform::mem_free(form.attr_memory);
  form = Form{};
}

}  // namespace forms
