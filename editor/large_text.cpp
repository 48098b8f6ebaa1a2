// Large characters and vertical text.
#include "editor/large_text.h"

#include <algorithm>
#include <string>

namespace editor {

using forms::form;

namespace {

// Writes enlarged or downward text into the form, starting at the cursor's cell. Both commands
// limit the text to the room there is, write it cell by cell with attribute 0 and record the
// damaged area. Enlarging looks up each character's glyph and turns its bits into drawing
// characters and blanks.
constexpr const char* VERTICAL_LINES[] = {
    "This command will insert the text vertically into",
    "your form based on the current cursor position.",
};

}  // namespace

// Rounds up, so a character that begins inside counts even if its right part does not fit: at
// column 60 of 80, (20 + 7) / 8 gives 3, starting at 60, 68 and 76.
int large_text_room(int column) { return std::max(2, (form.column_count - column + LARGE_SIZE - 1) / LARGE_SIZE); }

void draw_large_text(EditorState& st, int line, int column, std::string_view text, uint8_t drawing) {
  for (size_t k = 0; k < text.size(); ++k) {
    // The cast keeps codes above 127 from becoming negative indexes where char is signed.
    const uint8_t* glyph = LARGE_FONT[static_cast<uint8_t>(text[k])];
    const int left = column + LARGE_SIZE * static_cast<int>(k);
    for (int row = 0; row < LARGE_SIZE; ++row)
      for (int pixel = 0; pixel < LARGE_SIZE; ++pixel)
        put_cell(st, line + row, left + pixel, (glyph[row] & (0x80 >> pixel)) ? drawing : ' ', 0);
  }
  if (!text.empty())
    st.damage.add(line, column, line + LARGE_SIZE - 1, column + LARGE_SIZE * static_cast<int>(text.size()) - 1);
}

void huge_char(EditorState& st, EditorUi& ui) {
  screen_covered(st);
  const int line = cursor_form_line(), column = cursor_form_column();
  std::string text;
  {
    TextWindow w(ui, " Large Character Lookup ", 7, 80);
    w.print(" This command allows you to enter text (or a character) and have it converted"
            "\n to large characters 8 wide by 8 high.  To exit without entering anything"
            "\n press Escape.  Insert what text? ");
    if (!w.line(text, large_text_room(column), nullptr) || text.empty()) return;
  }
  const int drawing = ui.pick_character(" Draw outline using what character? ");
  if (drawing < 0 || drawing > 255) return;
  draw_large_text(st, line, column, text.substr(0, static_cast<size_t>(large_text_room(column))),
                  static_cast<uint8_t>(drawing));
}

void vertical_text(EditorState& st, EditorUi& ui) {
  screen_covered(st);
  const int line = cursor_form_line(), column = cursor_form_column();
  const int room = std::min(VERTICAL_TEXT_MAX, form.line_count - line);
  const PromptField fields[] = {{"Text: ", static_cast<int16_t>(room)}};
  const Prompt prompt{"Vertical Text", VERTICAL_LINES, fields};
  std::string text;
  if (!ui.ask_fields(prompt, &text)) return;
  const int n = std::min(static_cast<int>(text.size()), room);
  for (int i = 0; i < n; ++i) put_cell(st, line + i, column, static_cast<uint8_t>(text[static_cast<size_t>(i)]), 0);
  // Without the check, empty text would record an area that ends above its start.
  if (n > 0) st.damage.add(line, column, line + n - 1, column);
}

}  // namespace editor
