// Inserting and deleting lines of the form.
#include "editor/lines.h"

#include <algorithm>
#include <cstring>

namespace editor {

using forms::form;

namespace {

constexpr const char* INSERT_LINES[] = {
    "Inserting a line will cause all lines to be shifted down",
    "by one.  The bottom line of the form will be lost.  Use",
    "the block move command for more control.",
};
constexpr MessageBox INSERT_BOX{"Insert Line", INSERT_LINES, "Insert a line anyway", 2};

constexpr const char* DELETE_LINES[] = {
    "Deleting a line will cause all lines beneath it to",
    "be shifted up by one.  Use the block move command",
    "for more control.",
};
constexpr MessageBox DELETE_BOX{"Delete Line", DELETE_LINES, "Delete the line anyway", 2};

bool has_protected(int line) {
  const forms::CellAttr* a = form.attrs[line];
  for (int c = 0; c < form.column_count; ++c)
    if (a[c] & forms::ATTR_PROTECTED) return true;
  return false;
}

// Moves the cells of one line onto another. Protected cells stay where they
// are: nothing moves onto one (what would have is lost), and a cell under
// one that moves away becomes a blank. Between lines without protected
// cells the line moves whole, its colours with it; otherwise cell by cell,
// and the line is recoloured.
void shift_line(EditorState& st, int to, int from) {
  const auto columns = static_cast<size_t>(form.column_count);
  if (!has_protected(to) && !has_protected(from)) {
    std::memcpy(form.cells[to], form.cells[from], 2 * columns);
    std::memcpy(form.attrs[to], form.attrs[from], columns);
    return;
  }
  for (int c = 0; c < form.column_count; ++c) {
    if (forms::form_protected(to, c)) continue;
    if (forms::form_protected(from, c)) {
      forms::form_char(to, c) = ' ';
      forms::form_attr(to, c) = 0;
    } else {
      forms::form_char(to, c) = forms::form_char(from, c);
      forms::form_attr(to, c) = forms::form_attr(from, c);
    }
  }
  recolour(st, to, 0, to, form.column_count - 1);
}

void blank_line(EditorState& st, int line) {
  for (int c = 0; c < form.column_count; ++c) put_cell(st, line, c, ' ', 0);
}

// The lines from first to the last changed. A colour that moved with its
// line is wrong only in the block's columns, on the block's lines and on the
// line above and below them, where block-coloured cells moved out.
void lines_changed(EditorState& st, int first) {
  if (form.block_visible)
    recolour(st, std::max(first, form.block_start_line - 1), form.block_start_column, form.block_end_line + 1,
             form.block_end_column);
  st.damage.add(first, 0, form.line_count - 1, form.column_count - 1);
  st.modified = true;
}

}  // namespace

void insert_line(EditorState& st, EditorUi& ui) {
  if (!confirmed(st, ui, INSERT_BOX)) return;
  const int line = cursor_form_line(), last = form.line_count - 1;
  for (int l = last; l > line; --l) shift_line(st, l, l - 1);
  blank_line(st, line);
  // The auto number's digits moved with their line; its position follows
  // them, or the next save would take the counter from the cells it left.
  forms::AutoNumber& a = form.auto_number;
  if (a.present && a.line - 1 >= line && a.line - 1 < last) ++a.line;
  lines_changed(st, line);
}

void delete_line(EditorState& st, EditorUi& ui) {
  if (!confirmed(st, ui, DELETE_BOX)) return;
  const int line = cursor_form_line(), last = form.line_count - 1;
  for (int l = line; l < last; ++l) shift_line(st, l, l + 1);
  blank_line(st, last);
  forms::AutoNumber& a = form.auto_number;
  if (a.present && a.line - 1 > line) --a.line;
  lines_changed(st, line);
}

}  // namespace editor
