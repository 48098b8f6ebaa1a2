// Typing, deleting and the attribute keys of the form editor.
#include "editor/typing.h"

#include <algorithm>

#include "editor/cursor.h"

namespace editor {

using forms::form;
using forms::form_attr;
using forms::form_char;

namespace {

// The end (exclusive) of the run of unprotected cells that starts at the
// cursor's column; the last column of a bordered form never belongs to it.
int run_end(const EditorState& st, int line, int column) {
  // The search begins at column + 1, so the cursor's own cell is counted without a test; both
  // callers check it with writable first.
  int end = column + 1;
  while (end < form.column_count && !forms::form_protected(line, end)) ++end;
  if (st.bordered && end > form.column_count - 1) end = form.column_count - 1;
  // The result is at least column + 1, so the end - 1 that the callers use is never left of the
  // cursor.
  return std::max(end, column + 1);
}

void copy_cell(int line, int to, int from) {
  form_char(line, to) = form_char(line, from);
  form_attr(line, to) = form_attr(line, from);
  // The character and attribute are assigned directly, without put_cell, and the colour call
  // follows once both hold their new values.
  forms::form_cell_colour(line, to);
}

// Deletes the character under the cursor: the run after it moves one
// column left and its last cell becomes a blank.
void delete_at_cursor(EditorState& st, EditorUi& ui) {
  const int line = cursor_form_line(), column = cursor_form_column();
  if (!writable(line, column)) {
    ui.beep();
    return;
  }
  const int end = run_end(st, line, column);
  // Going left to right reads each cell before it is overwritten. With "ABCD" and the cursor on B,
  // column is 1 and end is 4: C and D move left and column 3 turns blank, which gives "ACD ".
  for (int c = column; c < end - 1; ++c) copy_cell(line, c, c + 1);
  put_cell(st, line, end - 1, ' ', 0);
  st.damage.add(line, column, line, end - 1);
}

}  // namespace

// The index must equal the template argument, because entry N has to type palette position N. The
// extern declaration in the header gives this const array external linkage.
const EditorCommand PALETTE_KEY_COMMANDS[forms::LINE_PALETTE_SIZE] = {
    type_palette_key<0>,  type_palette_key<1>,  type_palette_key<2>,  type_palette_key<3>,
    type_palette_key<4>,  type_palette_key<5>,  type_palette_key<6>,  type_palette_key<7>,
    type_palette_key<8>,  type_palette_key<9>,  type_palette_key<10>, type_palette_key<11>,
    type_palette_key<12>, type_palette_key<13>, type_palette_key<14>, type_palette_key<15>,
    type_palette_key<16>, type_palette_key<17>, type_palette_key<18>, type_palette_key<19>,
};

void type_character(EditorState& st, EditorUi& ui, uint8_t ch) {
  const int line = cursor_form_line(), column = cursor_form_column();
  if (ch < 32 || !writable(line, column)) {
    ui.beep();
    return;
  }
  // In overwrite mode last stays at the cursor, so the damage added below covers one cell; in
  // insert mode it reaches the end of the run.
  int last = column;
  if (form.insert_mode) {
    // The run's last character is lost.
    last = run_end(st, line, column) - 1;
    // Going right to left keeps a cell from being copied over before it has moved. Typing X on the
    // B of "ABCD" moves C to column 3 and B to column 2, then X lands in column 1: "AXBC".
    for (int c = last; c > column; --c) copy_cell(line, c, c - 1);
  }
  // The shift stops before the cursor's column, so this still reads the attribute the cell had
  // before the key, and the new character inherits it.
  const forms::CellAttr attr = ch > 126 ? 0 : form_attr(line, column);
  put_cell(st, line, column, ch, attr);
  st.damage.add(line, column, line, last);
  move_cursor(st, Direction::right);
}

// The mode lives in the form, where type_character reads it at each character. walk_toggle and
// walk_leave overwrite it, so a setting made here does not outlast a walk.
void toggle_insert(EditorState& st, EditorUi&) {
  form.insert_mode = form.insert_mode ? 0 : 1;
  st.damage.status = true;
}

void delete_character(EditorState& st, EditorUi& ui) { delete_at_cursor(st, ui); }

void backspace(EditorState& st, EditorUi& ui) {
  const int column = cursor_form_column();
  if (column > 0) {
    // In a bordered form column 0 is the border, so Backspace from column 1 beeps and leaves both
    // cursor and cells alone.
    if (st.bordered && column - 1 == 0) {
      ui.beep();
      return;
    }
    // Unlike Left, the view scrolls only from the window's left edge.
    if (form.cursor_column == 0 && form.first_column > 0) {
      // Lowering the first visible column moves the cursor one form column left while it stays at
      // the window's edge. All visible columns shift, hence the damage to the whole view.
      --form.first_column;
      st.damage.view = true;
    } else {
      --form.cursor_column;
    }
  }
  // The position is read afresh in there, so the deletion acts on the cell just moved to. If that
  // cell is not writable it beeps, and the cursor stays where it moved.
  delete_at_cursor(st, ui);
}

void toggle_attribute(EditorState& st, EditorUi& ui, forms::CellAttr bit) {
  const int line = cursor_form_line(), column = cursor_form_column();
  if (!writable(line, column)) {
    ui.beep();
    return;
  }
  // The exclusive or flips the given bit and leaves the others, so a second press on the same cell
  // restores it; the cursor has to be moved back first.
  put_cell(st, line, column, form_char(line, column), static_cast<forms::CellAttr>(form_attr(line, column) ^ bit));
  st.damage.add_cell(line, column);
  move_cursor(st, Direction::right);
}

void attribute_bold(EditorState& st, EditorUi& ui) { toggle_attribute(st, ui, forms::ATTR_BOLD); }
void attribute_underline(EditorState& st, EditorUi& ui) { toggle_attribute(st, ui, forms::ATTR_UNDERLINE); }
void attribute_user1(EditorState& st, EditorUi& ui) { toggle_attribute(st, ui, forms::ATTR_USER1); }
void attribute_user2(EditorState& st, EditorUi& ui) { toggle_attribute(st, ui, forms::ATTR_USER2); }
void attribute_user3(EditorState& st, EditorUi& ui) { toggle_attribute(st, ui, forms::ATTR_USER3); }
void attribute_user4(EditorState& st, EditorUi& ui) { toggle_attribute(st, ui, forms::ATTR_USER4); }

// The character goes through type_character, so insert mode, protection and the attribute rule for
// line graphics apply here too.
void type_palette_character(EditorState& st, EditorUi& ui, int position) {
  if (position < 0 || position >= forms::LINE_PALETTE_SIZE) {
    ui.beep();
    return;
  }
  type_character(st, ui, static_cast<uint8_t>(form.line_palette[position]));
}

}  // namespace editor
