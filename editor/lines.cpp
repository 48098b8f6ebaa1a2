// Inserting and deleting lines of the form.
#include "editor/lines.h"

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

// Moves the cells of one line onto another. Protected cells stay where they
// are: nothing moves onto one (what would have is lost), and a cell under
// one that moves away becomes a blank.
void shift_line(int to, int from) {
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
}

void blank_line(EditorState& st, int line) {
  for (int c = 0; c < form.column_count; ++c) put_cell(st, line, c, ' ', 0);
}

// The lines from first to the last changed: colours, damage, modified.
void lines_changed(EditorState& st, int first) {
  recolour(st, first, 0, form.line_count - 1, form.column_count - 1);
  st.modified = true;
}

}  // namespace

void insert_line(EditorState& st, EditorUi& ui) {
  if (!confirmed(st, ui, INSERT_BOX)) return;
  const int line = cursor_form_line(), last = form.line_count - 1;
  for (int l = last; l > line; --l) shift_line(l, l - 1);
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
  for (int l = line; l < last; ++l) shift_line(l, l + 1);
  blank_line(st, last);
  forms::AutoNumber& a = form.auto_number;
  if (a.present && a.line - 1 > line) --a.line;
  lines_changed(st, line);
}

}  // namespace editor
