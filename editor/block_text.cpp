// Justify, the notepad and the attributes of a block.
#include "editor/block_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/keycodes.h"
#include "platform/memory.h"

namespace editor {

using forms::CellAttr;
using forms::form;
using forms::form_attr;
using forms::form_char;

namespace {

constexpr const char* JUSTIFY_TITLE = " Justify Text -- Left, Right, or Center ";
constexpr const char* JUSTIFY_MENU =
    "\n L  Left - Justify text flush with left margin of marked block."
    "\n R  Right - Justify text flush with right margin of marked block."
    "\n C  Center - Justify text in the center of marked block."
    "\n\n Press your selection (L, R, or C)? ";
constexpr const char* JUSTIFY_EXTENT = "\n\n Justify entire block or just line cursor is on (B or L)? ";

// Blanks and '~' do not count as text when justify_line looks for the ends of a line's text.
// Between two text cells they move along with it.
bool is_text(uint8_t ch) { return ch != ' ' && ch != '~'; }

struct BlockRect {
  int top, left, bottom, right;
};
BlockRect block() {
  return {form.block_start_line, form.block_start_column, form.block_end_line, form.block_end_column};
}

// Shows a text in an untitled window until a key.
void tell(EditorUi& ui, const char* text, int lines, int columns) {
  TextWindow w(ui, nullptr, lines, columns);
  w.print(text);
  w.key();
}

}  // namespace

// Moves everything from the first to the last text cell of the range as one piece, so the gaps
// between words keep their width. True only when cells were moved; each false return comes before
// the first write, so the line is then unchanged.
bool justify_line(EditorState& st, int line, int first_column, int last_column, Justification how) {
  if (line < 0 || line >= form.line_count) return false;
  // The range is held within the form's columns before any cell is read.
  first_column = std::max(first_column, 0);
  last_column = std::min<int>(last_column, form.column_count - 1);
  int first = -1, last = -1;
  for (int c = first_column; c <= last_column; ++c) {
    // One protected cell anywhere in the range, even beyond the text, keeps the whole line from
    // moving.
    if (forms::form_protected(line, c)) return false;
    if (is_text(form_char(line, c))) {
      if (first < 0) first = c;
      last = c;
    }
  }
  // No text in the range, so there is nothing to move.
  if (first < 0) return false;
  const int width = last - first + 1, room = last_column - first_column + 1;
  // For columns 10 to 29 and text in 12 to 16, width is 5 and room is 20: left gives 10, right 29
  // - 5 + 1 = 25, and center 10 + 15 / 2 = 17. An odd blank left over falls on the right.
  const int to = how == Justification::left    ? first_column
                 : how == Justification::right ? last_column - width + 1
                                               : first_column + (room - width) / 2;
  // Text already in place is not rewritten, so the form does not count as modified for it.
  if (to == first) return false;
  uint8_t chars[forms::FORM_MAX_CAPACITY_COLUMNS], attrs[forms::FORM_MAX_CAPACITY_COLUMNS];
  // The text is lifted out completely before it is put down, because old and new places may
  // overlap, as when 12 to 16 moves to 10 to 14.
  for (int i = 0; i < width; ++i) {
    chars[i] = form_char(line, first + i);
    attrs[i] = form_attr(line, first + i);
    form_char(line, first + i) = ' ';
    form_attr(line, first + i) = 0;
  }
  // Outside the old place the range holds only blanks and '~', so no text is overwritten, though a
  // '~' in the way is lost.
  for (int i = 0; i < width; ++i) {
    form_char(line, to + i) = chars[i];
    form_attr(line, to + i) = attrs[i];
  }
  // The redraw covers the old and the new place together: 12 to 16 moved to 25 to 29 redraws 12 to
  // 29.
  recolour(st, line, std::min(first, to), line, std::max(last, to + width - 1));
  st.modified = true;
  return true;
}

void justify(EditorState& st, EditorUi& ui) {
  screen_covered(st);
  if (!block_marked()) {
    tell(ui, "\n\n A block must be enabled before you can justify text.\n\n Press any key to return. ", 7, 60);
    return;
  }
  const BlockRect b = block();
  TextWindow w(ui, JUSTIFY_TITLE, 11, 72);
  w.print(JUSTIFY_MENU);
  const uint16_t how = w.choice("LRC");
  if (how == platform::KB_ESC) return;
  int top = b.top, bottom = b.bottom;
  // A block of one line is justified without asking about its extent.
  if (b.bottom > b.top) {
    w.print(JUSTIFY_EXTENT);
    const uint16_t extent = w.choice("BL");
    if (extent == platform::KB_ESC) return;
    if (extent == 'L') {
      const int line = cursor_form_line();
      // With L the cursor must be on one of the block's lines; its column does not matter.
      if (line < b.top || line > b.bottom) return;
      top = bottom = line;
    }
  }
  // The answered letter is cast to the enum, so the enum's values must agree with the letters. In
  // justify_line, whatever is neither left nor right is centered.
  for (int l = top; l <= bottom; ++l) justify_line(st, l, b.left, b.right, static_cast<Justification>(how));
}

void notepad_copy(EditorState&, EditorUi& ui) {
  if (!block_marked()) {
    ui.beep();
    return;
  }
  const BlockRect b = block();
  const int lines = b.bottom - b.top + 1, columns = b.right - b.left + 1;
  Notepad& pad = editor_memory.notepad;
  // The old contents go before the new memory is asked for, so a failed copy leaves the notepad
  // empty.
  pad.clear();
  const size_t bytes = static_cast<size_t>(lines) * static_cast<size_t>(columns) + 200;
  pad.chars.reset(static_cast<uint8_t*>(platform::mem_alloc(bytes)));
  // The second buffer is asked for only when the first was given, so the one test of attrs below
  // catches either failure.
  if (pad.chars) pad.attrs.reset(static_cast<uint8_t*>(platform::mem_alloc(bytes)));
  if (!pad.attrs) {
    pad.clear();
    ui.out_of_memory();
    return;
  }
  uint8_t* ch = pad.chars.get();
  uint8_t* at = pad.attrs.get();
  // Cells are stored line by line, the order in which notepad_paste reads them back. The protected
  // bit is left out, so pasted cells do not become protected.
  for (int l = b.top; l <= b.bottom; ++l)
    for (int c = b.left; c <= b.right; ++c) {
      *ch++ = form_char(l, c);
      *at++ = static_cast<uint8_t>(form_attr(l, c) & ~forms::ATTR_PROTECTED);
    }
  pad.lines = static_cast<int16_t>(lines);
  pad.columns = static_cast<int16_t>(columns);
  pad.capacity_lines = form.max_form_lines;
  pad.capacity_columns = form.max_form_columns;
}

void notepad_paste(EditorState& st, EditorUi& ui) {
  const Notepad& pad = editor_memory.notepad;
  if (pad.empty()) {
    ui.beep();
    return;
  }
  const int top = cursor_form_line(), left = cursor_form_column();
  const uint8_t* ch = pad.chars.get();
  const uint8_t* at = pad.attrs.get();
  // Cells that cannot take a value are passed over with their values.
  for (int l = 0; l < pad.lines; ++l)
    for (int c = 0; c < pad.columns; ++c, ++ch, ++at) put_cell(st, top + l, left + c, *ch, *at);
  // The area to redraw ends at the form's edge: 20 columns pasted at column 70 of an 80-column
  // form end at min(90, 80) - 1 = 79.
  st.damage.add(top, left, std::min(top + pad.lines, static_cast<int>(form.line_count)) - 1,
                std::min(left + pad.columns, static_cast<int>(form.column_count)) - 1);
}

void notepad_delete() { editor_memory.notepad.clear(); }

void notepad(EditorState& st, EditorUi& ui) {
  screen_covered(st);
  const Notepad& pad = editor_memory.notepad;
  const bool empty = pad.empty();
  uint16_t key;
  {
    // The window lives only in this inner block and is gone before the chosen command runs; just
    // the key is carried out.
    TextWindow w(ui, "Notepad", 15, 58);
    w.print("\n Available commands are (use F1 for help):"
            "\n\n   C  Copy the marked block to the notepad"
            "\n   F  copy From notepad to current cursor location"
            "\n   D  Delete block currently in notepad");
    w.print(std::string("\n\n Status:      Notepad ") + (empty ? "is empty" : "contains text"));
    w.print(text_format("\n              Number of lines is %d   ", empty ? 0 : pad.lines));
    w.print(text_format("\n              Number of columns is %d   ", empty ? 0 : pad.columns));
    w.print("\n\n Your selection (C,F,or D)? ");
    key = w.choice("CFD", true);
  }
  switch (key) {
    case 'C':
      notepad_copy(st, ui);
      break;
    case 'F':
      notepad_paste(st, ui);
      break;
    case 'D':
      notepad_delete();
      break;
    default:
      break;
  }
}

// Gives 1 to 9, or 0 after Escape, which no font uses. The choice is remembered in editor_memory
// for the next call, and Escape leaves the remembered one as it was.
int ask_font(EditorUi& ui) {
  static constexpr const char* COMBINATIONS[9] = {"Alt1",   "Alt2",   "Alt3",     "Alt4",    "Alt1+4",
                                                   "Alt2+4", "Alt3+4", "Alt1+3+4", "Alt2+3+4"};
  TextWindow w(ui, "Select HP Font for Text", 20, 80);
  w.print("\nThis command allows you to add a font to the text in the marked block.  The"
          "\ndefault font sizes are listed below.  Font sizes can easily be overriden by"
          "\nthe user (by renaming fonts) so the sizes listed below may not apply to your"
          "\nspecific installation. Fonts are specified thru combinations of user defined"
          "\nfunctions (Alt1-4) attached to each character.  ****  Use F1 for help!  ****\n");
  for (int n = 1; n <= 9; ++n) {
    // The sizes go up in steps of 3: font 1 is 6 point and font 9 is 30 point.
    const std::string size = text_format("Size is %d point.", 3 + 3 * n);
    w.print(text_format("\n%d  Font %d   %-20sSelected with %s.", n, n, size.c_str(), COMBINATIONS[n - 1]));
  }
  w.print("\n\nPress your selection (1-9)? ");
  // The remembered font is handed over as its digit, 3 as '3'.
  const uint16_t key = w.choice("123456789", false, static_cast<uint16_t>('0' + editor_memory.font));
  if (key == platform::KB_ESC) return 0;
  // The digit is turned back into its number: '7' - '0' is 7.
  editor_memory.font = static_cast<int16_t>(key - '0');
  return editor_memory.font;
}

namespace {

// Letters are listed in both cases, as the answer is compared with this list before it is
// upper-cased.
constexpr const char* ATTRIBUTE_LETTERS = "uUbB1234pPfF~";
constexpr int ATTRIBUTE_ANSWER_SIZE = 8;

constexpr const char* ERASE_FONTS_LINES[] = {
    "This command will erase all fonts in the marked",
    "text block.  **** Use F1 for help! ****",
};
constexpr MessageBox ERASE_FONTS_BOX{"Erase ALL HP Fonts From Text?", ERASE_FONTS_LINES,
                                     "OK to erase fonts from marked block", 0};

// Any other character gives 0, which changes nothing whether it is added with | or removed with &
// ~.
CellAttr user_bit(char digit) {
  switch (digit) {
    case '1':
      return forms::ATTR_USER1;
    case '2':
      return forms::ATTR_USER2;
    case '3':
      return forms::ATTR_USER3;
    case '4':
      return forms::ATTR_USER4;
    default:
      return 0;
  }
}

// Asks which attributes, in the window of the command: the letters typed
// (upper-cased), empty on Escape or with no block marked.
std::string ask_attributes(EditorUi& ui, const char* title, const char* verb, const char* preposition,
                           const char* no_block_tail) {
  TextWindow w(ui, title, 9, 68);
  // Checked with the window already open, because the refusal is written into it.
  if (!block_marked()) {
    w.print(" You must first mark the dimensions of the box using block");
    w.print(text_format("\n operations before you can %s attributes!", verb));
    w.print(std::string("\n\n Press any key to continue.") + no_block_tail);
    w.key();
    return {};
  }
  w.print(text_format(" This command allows you to %s any or all of the attributes", verb));
  w.print(text_format("\n UB1234PF or ~ %s the marked block.  F1 provides more info.", preposition));
  // Only the first letter is raised, so "erase" starts the question as "Erase".
  w.print(text_format("\n\n %c%s which attributes (UB1234PF~)? ", std::toupper(verb[0]), verb + 1));
  std::string letters;
  if (!w.line(letters, ATTRIBUTE_ANSWER_SIZE, ATTRIBUTE_LETTERS)) return {};
  std::string kept;
  // Characters outside the list are dropped and the rest kept in the order typed: "ux1" becomes
  // "U1". The callers thus need to test for capitals only.
  for (char c : letters)
    if (std::strchr(ATTRIBUTE_LETTERS, c)) kept += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return kept;
}

// Runs the letters over every unprotected cell of the block, each cell's
// character and attribute changed by act.
template <typename Act>
void over_block(EditorState& st, Act act) {
  const BlockRect b = block();
  for (int l = b.top; l <= b.bottom; ++l)
    for (int c = b.left; c <= b.right; ++c) {
      if (forms::form_protected(l, c)) continue;
      // act works on copies, so a cell is written once, after all letters have been applied, and
      // only when its character or attribute differs.
      uint8_t ch = form_char(l, c);
      CellAttr attr = form_attr(l, c);
      act(ch, attr);
      if (ch != form_char(l, c) || attr != form_attr(l, c)) put_cell(st, l, c, ch, attr);
    }
  st.damage.add(b.top, b.left, b.bottom, b.right);
}

}  // namespace

void add_attributes(EditorState& st, EditorUi& ui) {
  screen_covered(st);
  const std::string letters = ask_attributes(ui, " Add Attributes to Marked Block ", "add", "to", "");
  // Escape, an empty answer and a missing block all end here alike.
  if (letters.empty()) return;
  int chosen = -1, font = 0;
  if (letters.find('P') != std::string::npos) {
    chosen = ui.pick_character(" Add which character to the marked block? ");
    // The character is stored in one byte, so a value outside 0 to 255 ends the command. Both
    // questions come before the first cell is touched, and Escape in either leaves the block
    // unchanged.
    if (chosen < 0 || chosen > 255) return;
  }
  if (letters.find('F') != std::string::npos && (font = ask_font(ui)) == 0) return;
  over_block(st, [&](uint8_t& ch, CellAttr& attr) {
    // The letters act one after another on the same cell, so their order can matter. On a blank,
    // "~U" gives an underlined '~', while "U~" ends without the underline because '~' clears the
    // attribute.
    for (char letter : letters) {
      switch (letter) {
        case 'U':
          // Characters from 128 up take no underline, bold, font or user attribute.
          if (ch < 128) attr |= forms::ATTR_UNDERLINE;
          break;
        case 'B':
          if (ch < 128) attr |= forms::ATTR_BOLD;
          break;
        case 'P':
          // Only blanks are filled, so existing text is kept. A second letter that also fills
          // finds the cell taken: after "P~" with a visible character the '~' has no effect.
          if (ch == ' ') {
            ch = static_cast<uint8_t>(chosen);
            // Clears what an earlier letter may have set, as in "UP", since such characters carry
            // no attributes here.
            if (ch >= 128) attr = 0;
          }
          break;
        case 'F':
          if (ch < 128) attr = forms::apply_font(attr, font);
          break;
        case '~':
          if (ch == ' ') {
            ch = '~';
            attr = 0;
          }
          break;
        default:
          // Only the digits 1 to 4 are left for this case.
          if (ch < 128) attr |= user_bit(letter);
          break;
      }
    }
  });
}

void remove_attributes(EditorState& st, EditorUi& ui) {
  screen_covered(st);
  const std::string letters = ask_attributes(ui, " Erase Attributes from Marked Block ", "erase", "from", " ");
  if (letters.empty()) return;
  int chosen = -1;
  if (letters.find('P') != std::string::npos) {
    chosen = ui.pick_character(" Erase which character from marked block? ");
    if (chosen < 0 || chosen > 255) return;
  }
  // The question is asked only when F was typed. A refusal drops just the fonts, and the other
  // letters are still carried out, whereas Escape at the font question of add_attributes ends the
  // whole command.
  const bool fonts = letters.find('F') != std::string::npos && ui.confirm(ERASE_FONTS_BOX);
  over_block(st, [&](uint8_t& ch, CellAttr& attr) {
    for (char letter : letters) {
      switch (letter) {
        case 'U':
          // Removal does not look at the character, so attributes also go from characters of 128
          // and up. The cast is needed because ~ works on an int.
          attr &= static_cast<CellAttr>(~forms::ATTR_UNDERLINE);
          break;
        case 'B':
          attr &= static_cast<CellAttr>(~forms::ATTR_BOLD);
          break;
        case 'P':
          // The attribute goes with the character, so no underlined or bold blank is left behind.
          if (ch == chosen) {
            ch = ' ';
            attr = 0;
          }
          break;
        case 'F':
          // Takes off the user attributes together, where a digit takes off just its own.
          if (fonts) attr &= static_cast<CellAttr>(~forms::ATTR_USER_BITS);
          break;
        case '~':
          if (ch == '~') {
            ch = ' ';
            attr = 0;
          }
          break;
        default:
          // For '3' this clears the bit of ATTR_USER3 and keeps the others.
          attr &= static_cast<CellAttr>(~user_bit(letter));
          break;
      }
    }
  });
}

}  // namespace editor
