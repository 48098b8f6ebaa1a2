// Editing keys of the input field.
#include "bulletin/field.h"

namespace bulletin {

// Edits a one-line text in place, in a buffer whose first byte is its maximum length and whose
// text ends at the first zero byte. edit_field loops: it draws the buffer, waits for a key and
// hands it to field_key, which changes the buffer, the position and the insert mode until Enter or
// Esc ends the loop. The maximum must not exceed FIELD_MAX, or the closing zero would fall outside
// the array.
InputBuffer make_input_buffer(int max_length) {
  InputBuffer b;
  b.bytes[0] = static_cast<std::uint8_t>(max_length);
  return b;
}

int field_max(const InputBuffer& b) { return b.bytes[0]; }

int field_length(const InputBuffer& b) {
  int n = 0;
  while (n < field_max(b) && b.bytes[1 + n] != 0) ++n;
  return n;
}

std::string field_text(const InputBuffer& b) {
  return std::string(reinterpret_cast<const char*>(&b.bytes[1]),
                     static_cast<std::size_t>(field_length(b)));
}

void field_clear(InputBuffer& b) {
  for (std::size_t i = 1; i < b.bytes.size(); ++i) b.bytes[i] = 0;
}

void field_set(InputBuffer& b, const std::string& text) {
  field_clear(b);
  for (int i = 0; i < field_max(b) && i < static_cast<int>(text.size()); ++i) {
    b.bytes[1 + i] = static_cast<std::uint8_t>(text[i]);
  }
}

FieldStep field_key(InputBuffer& b, int& pos, bool& insert_mode, int key) {
  const int max = field_max(b);
  std::uint8_t* c = &b.bytes[1];  // c[max] stays the closing zero
  switch (key) {
    case KB_ENTER:
      return FieldStep::accepted;
    case KB_ESC:
      field_clear(b);
      pos = 0;
      return FieldStep::cancelled;
    case KB_LEFT:
      if (pos > 0) {
        --pos;
        // A blank that Right let in at the end goes again.
        if (c[pos] == ' ' && c[pos + 1] == 0) c[pos] = 0;
      }
      return FieldStep::editing;
    case KB_RIGHT:
      if (pos < max) {
        // Stepping past the text stores a blank, since a zero left there would end the text before
        // anything typed after it.
        if (c[pos] == 0) c[pos] = ' ';
        ++pos;
      }
      return FieldStep::editing;
    case KB_INS:
      insert_mode = !insert_mode;
      return FieldStep::editing;
    case KB_BACKSPACE:
      if (pos == 0) return FieldStep::editing;
      --pos;
      [[fallthrough]];
    case KB_DEL:
      for (int i = pos; i < max; ++i) c[i] = c[i + 1];
      c[max] = 0;
      return FieldStep::editing;
    case KB_HOME:
    case KB_END:
      field_clear(b);
      pos = 0;
      return FieldStep::editing;
    default:
      break;
  }
  if (key > 27 && key < 256 && pos < max) {
    if (insert_mode) {
      // The characters from pos on move right, and in a full field the last one is lost: with max
      // 4, X typed at pos 1 in "ABCD" gives "AXBC".
      for (int i = max - 1; i > pos; --i) c[i] = c[i - 1];
    }
    c[pos] = static_cast<std::uint8_t>(key);
    ++pos;
  }
  return FieldStep::editing;
}

namespace {

void draw_field(Screen& s, const InputBuffer& b, int row, int col, int pos,
                bool insert_mode) {
  for (int i = 0; i < field_max(b); ++i) {
    std::uint8_t ch = b.bytes[1 + i];
    put_cell(s, row, col + i, ch ? ch : ' ', ATTR_FIELD);
  }
  s.cursor_row = row;
  s.cursor_col = col + pos < SCREEN_COLS ? col + pos : SCREEN_COLS - 1;
  s.cursor = insert_mode ? CursorShape::block : CursorShape::underline;
}

}  // namespace

bool edit_field(Screen& s, Keyboard& keys, InputBuffer& b, bool& insert_mode) {
  // draw_field moves the screen cursor, so the field's origin is taken once, before the first
  // draw.
  const int row = s.cursor_row;
  const int col = s.cursor_col;
  int pos = 0;
  FieldStep step = FieldStep::editing;
  while (step == FieldStep::editing) {
    draw_field(s, b, row, col, pos, insert_mode);
    step = field_key(b, pos, insert_mode, keys.next_key(s));
  }
  // Shows the outcome of the last key, such as the cleared field after Esc.
  draw_field(s, b, row, col, pos, insert_mode);
  s.cursor = CursorShape::hidden;
  return step == FieldStep::accepted;
}

}  // namespace bulletin
