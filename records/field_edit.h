// Editing inside the current field: the editing keys, what each type
// accepts, long values that scroll, the checks made when the field is
// left, numbers and dates, the line editor and the memo editor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forms/form.h"

namespace records {

// What an editing key asks of the fill-in screen afterwards.
enum EditResult { EDIT_STAY = 0, EDIT_PREVIOUS_FIELD = 1, EDIT_NEXT_FIELD = 2 };
// Applies one editing key to the current field (a key that the field
// cannot take beeps). Leaving the first cell to the left or the last to
// the right asks for the neighbouring field.
EditResult edit_key(uint16_t key);
// The character that a key types, or -1 for keys that type nothing.
int typed_character(uint16_t key);
// True when the cursor may leave the current field.
bool leave_field_checks();
// Called when a field becomes current: a bound date shows its edited text.
void enter_field();
// A date still in its edited text goes back to CCYYMMDD without checks
// (the screen is left with Esc).
void restore_date_value();
// INS or OVR on the bottom line, with the cursor shape.
void show_insert_mode();
// F9 and Alt-E.
void full_edit();
// External editing of the current memo field.
void edit_memo();
// Writes number into the current numeric field in its table field's format.
void format_number(double number);
// The text of number in the table field's format (length and decimals),
// exactly as long as the field.
std::string number_text(double number, int length, int decimals);
// True when text (blanks around it allowed) reads as a number.
bool read_number(const char* text, int length, double* out);

// The memo editor: the program named memo on PATH, else $VISUAL, then
// $EDITOR, then vi. program receives the program, arguments what comes
// before the file name.
void memo_editor_command(std::string* program, std::vector<std::string>* arguments);

}  // namespace records
