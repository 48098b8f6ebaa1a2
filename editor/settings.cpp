// The auto-number setup, the message level and the form information.
#include "editor/settings.h"

#include <cstring>

#include "config/config_record.h"
#include "platform/keycodes.h"

namespace editor {

using forms::form;

namespace {

constexpr const char* NO_SPACE = "\n\n  Not enough space to place auto number here!\n\n  Press any key to continue.";

// The digits of a number that starts again: zeros and a 1.
void first_number(forms::AutoNumber& a) {
  // Clears the whole array before writing, so no digit of a longer old number stays behind the new
  // one. A width of 5 gives "00001". The width must be at least 1 and within the array.
  std::memset(a.digits, 0, sizeof a.digits);
  std::memset(a.digits, '0', static_cast<size_t>(a.width - 1));
  a.digits[a.width - 1] = '1';
}

// Whether the digits fit on their line from a column.
bool digits_fit(int column, int width) { return column >= 0 && column + width <= form.column_count; }

// The digits into the cells at the auto number's place, as plain cells.
void digits_to_cells(EditorState& st) {
  // Works from the number as stored, so place, width and digits must be set before the call.
  const forms::AutoNumber& a = form.auto_number;
  // The stored place counts from 1, the cells from 0.
  const int line = a.line - 1, column = a.column - 1;
  for (int i = 0; i < a.width; ++i) {
    if (!inside_form(line, column + i)) continue;
    forms::form_char(line, column + i) = static_cast<uint8_t>(a.digits[i]);
    // The cells are written directly, so the damage and the modified mark have to be set by hand
    // below.
    forms::form_attr(line, column + i) = 0;
    forms::form_cell_colour(line, column + i);
  }
  st.damage.add(line, column, line, column + a.width - 1);
  st.modified = true;
}

// Waits for a key so that the message can be read before the caller returns. Callers use it before
// changing anything, which leaves the number as it was.
void refuse(EditorUi& ui, TextWindow& w) {
  ui.beep();
  w.print(NO_SPACE);
  w.key();
}

// A new width. A number in use gets its new digits where it stands, so
// that the digits a save takes from there are the ones shown; the cells
// its old, longer digits held become blanks.
void change_width(EditorState& st, EditorUi& ui, TextWindow& w) {
  forms::AutoNumber& a = form.auto_number;
  w.print(text_format("\n  This option allows you to set the default number of positions"
                      "\n  in the auto number field.  Example: A field width of 5 would"
                      "\n  allow the numbers 00001 to 99999."
                      "\n\n  Old auto number field width was %d."
                      "\n  New auto number width (2-9)? ",
                      a.width));
  // The choice gives one of the listed keys or Escape, so the subtraction below yields 2 to 9.
  const uint16_t key = w.choice("23456789");
  if (key == platform::KB_ESC) return;
  const int width = key - '0';
  // Tested before the first change. In a form 80 columns wide, a number at column 76 can have 5
  // digits (75 + 5 = 80), but a width of 6 is refused. A number not in use has no place to check.
  if (a.present && !digits_fit(a.column - 1, width)) {
    refuse(ui, w);
    return;
  }
  // Must run while the old width is still stored. Going from 7 to 5 blanks the cells at offsets 5
  // and 6; a wider number skips the loop.
  if (a.present)
    for (int i = width; i < a.width; ++i) put_cell(st, a.line - 1, a.column - 1 + i, ' ', 0);
  // Kept for the damage at the end, because the stored width is overwritten next.
  const int old_width = a.width;
  a.width = static_cast<int16_t>(width);
  // Any accepted width, even the same one, starts the number again at 1.
  first_number(a);
  st.modified = true;
  // A number not in use has no cells; the new width waits until a place is chosen.
  if (!a.present) return;
  digits_to_cells(st);
  // The digits report only their new, shorter span as damage, so the blanked cells to their right
  // need this wider one.
  if (old_width > width) st.damage.add(a.line - 1, a.column - 1, a.line - 1, a.column - 1 + old_width - 1);
}

}  // namespace

// One selection is handled per call. Placing or clearing the number acts on the form at once,
// while the length has its own dialogue in the same window.
void auto_number_setup(EditorState& st, EditorUi& ui) {
  screen_covered(st);
  forms::AutoNumber& a = form.auto_number;
  TextWindow w(ui, " Modify Auto Number ", 20, 72);
  w.print(" U Use the current cursor position for auto number location."
          "\n C Clear the auto number function.");
  w.print(text_format("\n L Change the default length from %d", a.width));
  if (a.present)
    w.print(text_format("\n\n Status: Auto number is active at line %u column %u with %.*s.",
                        static_cast<unsigned>(a.line), static_cast<unsigned>(a.column), static_cast<int>(a.width),
                        a.digits));
  else
    w.print("\n\n Status: Auto number function is not active.");
  w.print("\n\n Press your selection (U, C, or L)? ");
  switch (w.choice("UCL")) {
    case 'U': {
      const int line = cursor_form_line(), column = cursor_form_column();
      // The cursor can stand outside the form, and the digits must fit to the right of it at the
      // current width. Both are checked before the old place is given up.
      if (!inside_form(line, column) || !digits_fit(column, a.width)) {
        refuse(ui, w);
        return;
      }
      a.present = 1;
      // Stored counting from 1, as the status text prints it; digits_to_cells takes the 1 off
      // again.
      a.line = static_cast<int16_t>(line + 1);
      a.column = static_cast<int16_t>(column + 1);
      // The digits must be made before they are copied into the cells. Choosing a place also
      // restarts the number at 1.
      first_number(a);
      digits_to_cells(st);
      break;
    }
    case 'C':
      // Clearing a number that was not active changes nothing, so the form does not count as
      // modified.
      if (a.present) st.modified = true;
      a.present = 0;
      break;
    case 'L':
      change_width(st, ui, w);
      break;
    // Escape ends here and leaves everything as it was.
    default:
      break;
  }
}

// The level belongs to the editor's state, not to the form, so a change does not mark the form as
// modified.
void message_level(EditorState& st, EditorUi& ui) {
  screen_covered(st);
  TextWindow w(ui, " Alter Default Message Level ", 9, 44);
  w.print(" Available message levels:"
          "\n   0 Limited help for commands"
          "\n   1-3 Increased help messages"
          "\n   4 Maximum help for commands");
  w.print(text_format("\n Current default is: %u", static_cast<unsigned>(st.message_level)));
  w.print("\n Which message level (0-4)? ");
  const uint16_t key = w.choice("01234");
  // The keys '0' to '4' become the numbers 0 to 4; Escape keeps the level.
  if (key != platform::KB_ESC) st.message_level = static_cast<int16_t>(key - '0');
}

// Builds the text without touching the screen or the form, from the current form, the active
// configuration and the editor's message level.
std::string form_information(const EditorState& st) {
  const config::ConfigRecord& c = config::active_config;
  const forms::FormPrintSettings& p = form.print;
  std::string text = "\n Block defaults are:";
  text += form.block_visible ? "  Block is enabled." : "  Block is not enabled.";
  // Block corners are kept counting from 0 and shown from 1, whereas the auto number below is
  // stored from 1 and printed as it is.
  text += text_format("\n                      Block start:  line %d column %d.", form.block_start_line + 1,
                      form.block_start_column + 1);
  text += text_format("\n                      Block end:  line %d column %d.", form.block_end_line + 1,
                      form.block_end_column + 1);
  text += text_format("\n Help/message level is set at %u.  Range is 0=limited to 4=all messages.",
                      static_cast<unsigned>(st.message_level));
  const forms::AutoNumber& a = form.auto_number;
  if (a.present)
    text += text_format("\n Auto number is set at line %u column %u width of %u and contains %.*s.",
                        static_cast<unsigned>(a.line), static_cast<unsigned>(a.column),
                        static_cast<unsigned>(a.width), static_cast<int>(a.width), a.digits);
  // The names are arrays of fixed size that may have no terminating zero, so each is printed with
  // a bounded length. The remainder keeps the port within LPT1 to LPT4: 0 shows as LPT1, 3 as LPT4
  // and 5 as LPT2.
  text += text_format("\n Default printer is %c. %.*s, on port LPT%d.", c.printer_type,
                      static_cast<int>(strnlen(c.printer_name, sizeof c.printer_name)), c.printer_name,
                      c.printer_port % 4 + 1);
  text += "\n Current printer related defaults are:";
  for (int i = 0; i < 4; ++i)
    text += text_format("\n     User %d name:  %.*s", i + 1,
                        static_cast<int>(strnlen(c.user_function_names[i], sizeof c.user_function_names[i])),
                        c.user_function_names[i]);
  text += text_format("\n     Form print attributes:  %.*s  (see print option menu for breakout)",
                      static_cast<int>(strnlen(p.print_options, sizeof p.print_options)), p.print_options);
  text += text_format("\n                             Number copies:  %d     Lines per page:  %d", p.copies,
                      p.lines_per_page);
  text += text_format("\n                             Font number:  %d", p.font_number);
  text += text_format("\n Default set of graphics drawing characters:  %.*s",
                      static_cast<int>(strnlen(form.line_palette, forms::LINE_PALETTE_SIZE)), form.line_palette);
  text += "\n\n Press any key to continue ...";
  return text;
}

void show_defaults(EditorState& st, EditorUi& ui) {
  screen_covered(st);
  TextWindow w(ui, " Form Information ", 21, 80);
  w.print(form_information(st));
  // The key is only waited for; its value is not used.
  w.key();
}

}  // namespace editor
