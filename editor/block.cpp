// The marked block and its commands.
#include "editor/block.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "editor/session.h"
#include "editor/text_file.h"
#include "platform/keycodes.h"
#include "platform/memory.h"

namespace editor {

using forms::form;

namespace {

constexpr const char* DELETE_LINES[] = {
    "This command will delete all text in the marked block.",
    "There isn't any way to restore the text if you",
    "mistakenly delete the wrong section of your form.",
    "Refer to the block copy or move for similar operations.",
};
constexpr MessageBox DELETE_BOX{"Delete Marked Block", DELETE_LINES, "Delete the block anyway", 1};

constexpr const char* COPY_LINES[] = {
    "This command will copy all the text in the marked block",
    "to the current cursor location, where all text will be",
    "overwritten.",
};
constexpr MessageBox COPY_BOX{"Copy Marked Block", COPY_LINES, "Copy the block anyway", 2};

constexpr const char* MOVE_LINES[] = {
    "This command will move all the text in the marked block",
    "to the current cursor location, where all text will be",
    "overwritten.",
};
constexpr MessageBox MOVE_BOX{"Move Marked Block", MOVE_LINES, "Move the block anyway", 2};


// Both corners belong to the block, so a height is bottom - top + 1.
CellRect block_rect() {
  return CellRect{form.block_start_line, form.block_start_column, form.block_end_line, form.block_end_column};
}

void recolour_rect(EditorState& st, const CellRect& r) { recolour(st, r.top, r.left, r.bottom, r.right); }

// Sets the block (visible) and redraws the cells of the old one and the new one.
void set_block(EditorState& st, int top, int left, int bottom, int right) {
  // The old corners must be taken before they are overwritten, or the cells that leave the block
  // could not be redrawn.
  const CellRect old = block_rect();
  const bool was_visible = form.block_visible;
  form.block_start_line = static_cast<int16_t>(top);
  form.block_start_column = static_cast<int16_t>(left);
  form.block_end_line = static_cast<int16_t>(bottom);
  form.block_end_column = static_cast<int16_t>(right);
  form.block_visible = 1;
  // A hidden old block needs no redraw; the new one is drawn in either case.
  if (was_visible) recolour_rect(st, old);
  recolour_rect(st, block_rect());
}

// The corners are left alone, so a hidden block can be shown again where it was.
void set_visible(EditorState& st, bool visible) {
  form.block_visible = visible ? 1 : 0;
  recolour_rect(st, block_rect());
}

// Copies (or moves) the block to the rectangle whose top-left corner is the
// cursor, through a buffer, so that source and target may overlap. Cells
// outside the form and protected cells are passed over, at both ends.
void copy_block(EditorState& st, EditorUi& ui, const MessageBox& box, bool move) {
  if (!block_marked()) {
    ui.beep();
    return;
  }
  if (!confirmed(st, ui, box)) return;
  // Kept as a copy, because set_block at the end replaces the form's corners with those of the
  // target.
  const CellRect source = block_rect();
  const int height = source.bottom - source.top + 1, width = source.right - source.left + 1;
  // One byte a cell, with 200 to spare: 3 lines of 10 columns ask for 230. The same buffer serves
  // both passes in turn.
  auto* buffer = static_cast<uint8_t*>(platform::mem_alloc(static_cast<size_t>(width) * height + 200));
  if (!buffer) {
    ui.out_of_memory();
    return;
  }
  // Hidden only once the buffer is there, so a refusal or a lack of memory leaves the block
  // showing.
  set_visible(st, false);
  const int to_line = cursor_form_line(), to_column = cursor_form_column();
  // Characters first, then attributes, each through the buffer.
  for (int pass = 0; pass < 2; ++pass) {
    const bool chars = pass == 0;
    // The whole source is read, and on a move blanked, before the first target cell is written.
    // Blanking later would wipe out cells already moved where the two rectangles overlap.
    uint8_t* p = buffer;
    for (int l = source.top; l <= source.bottom; ++l)
      for (int c = source.left; c <= source.right; ++c) {
        *p++ = chars ? forms::form_char(l, c) : forms::form_attr(l, c);
        // A protected source cell is still copied on a move, but stays as it is.
        if (move && writable(l, c)) {
          if (chars)
            forms::form_char(l, c) = ' ';
          else
            forms::form_attr(l, c) = 0;
        }
      }
    p = buffer;
    // The step of p belongs to the inner loop, so a target cell passed over also uses up its value
    // and the rest keep their places.
    for (int l = 0; l < height; ++l)
      for (int c = 0; c < width; ++c, ++p) {
        const int line = to_line + l, column = to_column + c;
        if (!writable(line, column)) continue;
        // The protected bit is taken off, so the copy of a protected cell can be edited.
        if (chars)
          forms::form_char(line, column) = *p;
        else
          forms::form_attr(line, column) = static_cast<forms::CellAttr>(*p & ~forms::ATTR_PROTECTED);
      }
  }
  platform::mem_free(buffer);
  st.modified = true;
  recolour_rect(st, source);
  set_block(st, to_line, to_column, std::min(to_line + height, static_cast<int>(form.line_count)) - 1,
            std::min(to_column + width, static_cast<int>(form.column_count)) - 1);
}

}  // namespace

bool block_valid() {
  return form.block_end_line >= form.block_start_line && form.block_end_column >= form.block_start_column;
}

void block_start(EditorState& st, EditorUi&) {
  const int line = cursor_form_line(), column = cursor_form_column();
  int bottom = form.block_end_line, right = form.block_end_column;
  // An end above or left of the new start would make the block invalid, so the block shrinks to
  // the cursor's cell. With the end at 5, 10 and the cursor at 3, 12, column 10 < 12 and both
  // corners become 3, 12.
  if (bottom < line || right < column) {
    bottom = line;
    right = column;
  }
  set_block(st, line, column, bottom, right);
}

void block_end(EditorState& st, EditorUi&) {
  const int line = cursor_form_line(), column = cursor_form_column();
  int top = form.block_start_line, left = form.block_start_column;
  // The same rule from the other side: a start below or right of the new end moves to the cursor's
  // cell.
  if (line < top || column < left) {
    top = line;
    left = column;
  }
  set_block(st, top, left, line, column);
}

void block_hide(EditorState& st, EditorUi&) { set_visible(st, false); }

void block_show(EditorState& st, EditorUi& ui) {
  if (!block_valid()) {
    ui.beep();
    return;
  }
  set_visible(st, true);
}

void block_delete(EditorState& st, EditorUi& ui) {
  if (!block_marked()) {
    ui.beep();
    return;
  }
  if (!confirmed(st, ui, DELETE_BOX)) return;
  const CellRect r = block_rect();
  // Cleared before the cells are redrawn; the corners stay, so the emptied area can be shown as a
  // block again.
  form.block_visible = 0;
  for (int l = r.top; l <= r.bottom; ++l)
    for (int c = r.left; c <= r.right; ++c) put_cell(st, l, c, ' ', 0);
  recolour_rect(st, r);
}

void block_copy(EditorState& st, EditorUi& ui) { copy_block(st, ui, COPY_BOX, false); }
void block_move(EditorState& st, EditorUi& ui) { copy_block(st, ui, MOVE_BOX, true); }

namespace {

// The Ctrl+K menu's letters, each as it is answered upper-cased.
constexpr EditorKey BLOCK_MENU_KEYS[] = {
    {'B', "B", nullptr, run<block_start>},  {'K', "K", nullptr, run<block_end>},
    {'H', "H", nullptr, run<block_hide>},   {'U', "U", nullptr, run<block_hide>},
    {'C', "C", nullptr, run<block_copy>},   {'V', "V", nullptr, run<block_move>},
    {'Y', "Y", nullptr, run<block_delete>}, {'W', "W", nullptr, run<write_text>},
    {'R', "R", nullptr, run<read_text>},    {'P', "P", nullptr, run<print_form>},
    {'S', "S", nullptr, run<save_form>},
};
// Two rows for one key stop the build, since the second could not be reached.
static_assert(ui::keys_distinct(BLOCK_MENU_KEYS));

}  // namespace

uint16_t block_menu_letter(uint16_t key) {
  // Control codes 1 to 26 become A to Z: Ctrl+K is 11 and gives 'K'. Enter is 13 and so becomes
  // 'M', which has no row in the menu.
  if (key >= 1 && key <= 26) return static_cast<uint16_t>('A' + key - 1);
  // The limit keeps extended key codes away from toupper, whose argument must fit an unsigned
  // char; they are returned unchanged.
  if (key < 128) return static_cast<uint16_t>(std::toupper(key));
  return key;
}

const EditorKey* block_menu_binding(uint16_t key) { return ui::find_binding(BLOCK_MENU_KEYS, block_menu_letter(key)); }

void block_menu(EditorState& st, EditorUi& ui) {
  const uint16_t key = ui.ask_block_menu();
  // Escape leaves before the lookup, which would answer it with a beep.
  if (key == platform::KB_ESC) return;
  EditorContext c{st, ui};
  if (!ui::dispatch_key(BLOCK_MENU_KEYS, c, block_menu_letter(key), ui::KeyResult::stay)) ui.beep();
}

}  // namespace editor
