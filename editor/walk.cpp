// The graphic walk-around.
#include "editor/walk.h"

#include "editor/cursor.h"
#include "editor/patch.h"

namespace editor {

using forms::form;

namespace {

// Sets what the arrows do, not whether the walk is on; that is st.walk_mode, which walk_toggle and
// walk_leave change.
void set_mode(EditorState& st, WalkMode mode) {
  st.walk = mode;
  st.damage.status = true;
}

// One step of the walk: the move, then what the mode does to the cells. A
// step against the edge of the form does nothing.
void walk_step(EditorState& st, Direction d) {
  // The position is taken before the move because graphics mode must also redraw the cell the
  // cursor leaves.
  const int from_line = cursor_form_line(), from_column = cursor_form_column();
  if (!move_cursor(st, d)) return;
  const int line = cursor_form_line(), column = cursor_form_column();
  switch (st.walk) {
    case WalkMode::neutral:
      // Returns before the damage at the end, since no cell was changed.
      return;
    case WalkMode::erase:
      put_cell(st, line, column, ' ', 0);
      break;
    case WalkMode::drag:
      put_cell(st, line, column, st.drag_character, 0);
      break;
    case WalkMode::graphics: {
      // Both ends of the step become crosses, then each takes the shape
      // its neighbours give it, the cell left first.
      const uint8_t cross = static_cast<uint8_t>(form.line_palette[PAL_CROSS]);
      // Both crosses must be in place before either cell is patched: the shape depends on the
      // neighbours, and the cell left has to find a line in the cell entered.
      put_cell(st, from_line, from_column, cross, 0);
      put_cell(st, line, column, cross, 0);
      patch_cell(st, from_line, from_column);
      patch_cell(st, line, column);
      st.damage.add_cell(from_line, from_column);
      break;
    }
  }
  // Shared by the three modes that draw; graphics mode has already added the cell it left.
  st.damage.add_cell(line, column);
}

}  // namespace

void walk_toggle(EditorState& st, EditorUi& ui) {
  if (st.walk_mode) {
    walk_leave(st, ui);
    return;
  }
  st.walk_mode = true;
  // Insert mode is forced on for the walk and its earlier value is not kept; walk_leave sets it to
  // 0.
  form.insert_mode = 1;
  set_mode(st, WalkMode::neutral);
}

// st.walk keeps its last mode, which does no harm because walk_toggle starts the next walk in
// neutral.
void walk_leave(EditorState& st, EditorUi&) {
  st.walk_mode = false;
  form.insert_mode = 0;
  st.damage.status = true;
}

void walk_graphics(EditorState& st, EditorUi&) { set_mode(st, WalkMode::graphics); }
void walk_erase(EditorState& st, EditorUi&) { set_mode(st, WalkMode::erase); }
void walk_neutral(EditorState& st, EditorUi&) { set_mode(st, WalkMode::neutral); }

void walk_drag(EditorState& st, EditorUi&) {
  const int line = cursor_form_line(), column = cursor_form_column();
  // The character is taken once, when the mode is chosen, and then put at each step. Outside the
  // form there is no cell to read, so a blank is dragged.
  st.drag_character = inside_form(line, column) ? forms::form_char(line, column) : ' ';
  set_mode(st, WalkMode::drag);
}

void walk_pick(EditorState& st, EditorUi& ui) {
  const int ch = ui.pick_character(" Alternate Character Lookup ");
  // The chart covered the screen.
  st.damage.view = true;
  st.damage.status = true;
  // A result outside 0 to 255 is no character: the form and the drag character stay as they were.
  // The damage is set before this test because the screen needs redrawing either way.
  if (ch < 0 || ch > 255) return;
  const int line = cursor_form_line(), column = cursor_form_column();
  put_cell(st, line, column, static_cast<uint8_t>(ch), 0);
  // A walk already in drag mode goes on with the new character from its next step.
  st.drag_character = static_cast<uint8_t>(ch);
}

void walk_set1(EditorState&, EditorUi&) { set_palette(1); }
void walk_set2(EditorState&, EditorUi&) { set_palette(2); }
void walk_set3(EditorState&, EditorUi&) { set_palette(3); }
void walk_set4(EditorState&, EditorUi&) { set_palette(4); }

void walk_right(EditorState& st, EditorUi&) { walk_step(st, Direction::right); }
void walk_left(EditorState& st, EditorUi&) { walk_step(st, Direction::left); }
void walk_up(EditorState& st, EditorUi&) { walk_step(st, Direction::up); }
void walk_down(EditorState& st, EditorUi&) { walk_step(st, Direction::down); }

}  // namespace editor
