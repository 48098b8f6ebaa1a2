// Field markers, Clear Form, the Clear Forms Overlay grid and ResizeForm.
#include "editor/whole_form.h"

#include "editor/cursor.h"

namespace editor {

using forms::form;

namespace {

constexpr const char* ADD_MARKERS_LINES[] = {"All blank portions of the form will be filled with ~."};
constexpr MessageBox ADD_MARKERS_BOX{"Insert Field Markers", ADD_MARKERS_LINES, "Are you sure you want to proceed", 0};

constexpr const char* DELETE_MARKERS_LINES[] = {"Field markers (~) in the form will be deleted."};
constexpr MessageBox DELETE_MARKERS_BOX{"Delete Field Markers", DELETE_MARKERS_LINES,
                                        "Are you sure you want to proceed", 0};

constexpr const char* CLEAR_LINES[] = {"All attributes and characters will be cleared."};
constexpr MessageBox CLEAR_BOX{"Clear Form", CLEAR_LINES, "Are you sure you want to proceed", 0};

constexpr const char* CFO_LINES[] = {
    "This command will add a Clear Forms Overlay grid to your",
    "form.  It will overwrite all characters in this form,",
    "giving you a pattern to overlay on a preprinted form.",
};
constexpr MessageBox CFO_BOX{"Add CFO Grid", CFO_LINES, "OK to overwrite form with grid", 0};

// Marks stand at the last of every ten positions counted from 0: 9, 19, 29 and so on.
constexpr int CFO_STEP = 10;

// Only the visible flag is dropped, before the recolouring, so that the cells are coloured for a
// hidden block. The corner positions are kept.
void hide_block(EditorState& st) {
  if (!form.block_visible) return;
  form.block_visible = 0;
  recolour(st, form.block_start_line, form.block_start_column, form.block_end_line, form.block_end_column);
}

// Every unprotected cell holding from becomes to, with attribute 0.
void replace_everywhere(EditorState& st, uint8_t from, uint8_t to) {
  // Matching goes by character alone, so delete_markers also blanks a "~" that was typed by hand.
  // Undoing add_markers this way brings back the blanks but not their earlier attributes.
  for (int l = 0; l < form.line_count; ++l)
    for (int c = 0; c < form.column_count; ++c)
      if (forms::form_char(l, c) == from) put_cell(st, l, c, to, 0);
  st.damage.add_form();
}

}  // namespace

uint8_t cfo_grid_character(int line, int column) {
  const bool mark_line = line % CFO_STEP == CFO_STEP - 1, mark_column = column % CFO_STEP == CFO_STEP - 1;
  // The first line and column count the marks: 1 at the first, 2 at the
  // second, ... (the count modulo 10).
  if (line == 0 && mark_column) return static_cast<uint8_t>('0' + (column / CFO_STEP + 1) % 10);
  if (column == 0 && mark_line) return static_cast<uint8_t>('0' + (line / CFO_STEP + 1) % 10);
  return mark_line && mark_column ? '+' : '.';
}

void resize_form(EditorState& st, EditorUi& ui) {
  // The block is hidden before the size changes, while its corners still fit the form they were
  // marked in.
  hide_block(st);
  const int result = ui.resize_form();
  // The screen was covered whatever the result, so this comes before the return for a resize that
  // did not go through.
  screen_covered(st);
  if (result != 0) return;
  st.modified = true;
  form.insert_mode = 0;
  // The new size may have made or broken a border; the cursor starts
  // inside it, at the top-left.
  refresh_bordered(st);
  // The old scroll and cursor offsets may lie outside the new size, so they are zeroed before
  // place_cursor works from them.
  form.first_line = form.first_column = 0;
  form.cursor_line = form.cursor_column = 0;
  place_cursor(st, 0, 0);
}

void add_markers(EditorState& st, EditorUi& ui) {
  if (ui.confirm(ADD_MARKERS_BOX)) replace_everywhere(st, ' ', '~');
}

void delete_markers(EditorState& st, EditorUi& ui) {
  if (ui.confirm(DELETE_MARKERS_BOX)) replace_everywhere(st, '~', ' ');
}

void clear_form(EditorState& st, EditorUi& ui) {
  hide_block(st);
  if (!ui.confirm(CLEAR_BOX)) return;
  // The cells are not written through put_cell here, so the modified flag and the damage are set
  // by hand.
  forms::form_fill_blank();
  st.modified = true;
  st.damage.add_form();
}

void cfo_grid(EditorState& st, EditorUi& ui) {
  // Asking first means that a refusal leaves the marked block showing.
  if (!ui.confirm(CFO_BOX)) return;
  hide_block(st);
  for (int l = 0; l < form.line_count; ++l)
    for (int c = 0; c < form.column_count; ++c) put_cell(st, l, c, cfo_grid_character(l, c), 0);
  st.damage.add_form();
}

}  // namespace editor
