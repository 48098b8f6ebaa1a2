// The one-line editor every text is typed with, the multi-field prompt
// built on it, and the one-field prompt.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

// Codes 32-126 and 176-238: what the editor accepts as typing.
bool is_printable(uint16_t key);

// Edits text (a buffer of at least max_len + 1 bytes) in place at the
// cursor of the current window. pos is the starting cursor position and
// receives the final one. Returns the key that ended editing (Enter, Esc
// or a key the editor does not handle); text is changed unless it was
// Esc. -6 after the out-of-memory message.
int edit_line(int max_len, int& pos, const char* allowed, char* text);
// edit_line until Enter, Esc or one of four keys (0: none); other keys
// are dropped. pos is 1-based here.
int edit_line_until(int max_len, int pos, uint16_t key1, uint16_t key2, uint16_t key3, uint16_t key4,
                    const char* allowed, char* text);
int edit_line_until(int max_len, int pos, uint16_t key1, uint16_t key2, uint16_t key3, uint16_t key4,
                    const char* allowed, std::string& text);

struct DialogField;

// A field's own keys: offered each key that ends the line editor in that
// field, before the prompt moves or returns. True when the key was the
// field's (its value and the cursor position pos may have changed), false
// to let the prompt handle it.
using FieldKeyHook = bool (*)(DialogField& field, int& pos, uint16_t key);

// One labelled field of a multi-field prompt; a list of them ends with an
// entry whose max_len is 0.
struct DialogField {
  int16_t row = 0;          // inside row in the work window
  int16_t col = 0;          // inside column where the label starts
  int16_t max_len = 0;      // 0 ends the list
  const char* label = nullptr;  // written as "%s: ", or none
  char* value = nullptr;    // the caller's text, at least max_len + 1 bytes
  char* backup = nullptr;   // made by dialog_open, put back on Esc
  const char* allowed = nullptr;  // characters accepted; none: all printable
  FieldKeyHook key_hook = nullptr;  // the field's own keys, or none
};

// Opens the prompt in the work window: 0, -1 when the work window is
// already up, -6 when memory ran out (message shown).
int dialog_open(int height, int width, DialogField* fields, const char* title);
// Edits the fields: 0 accepted (F10, Enter on the last field), 27 after
// Esc (values restored, prompt closed), or another key that ended the
// line editor (the prompt stays open; calling again continues).
int dialog_edit(DialogField* fields);
// dialog_edit until 0 or 27, beeping at every other key.
int dialog_run(DialogField* fields);
// Releases the backups and closes the work window.
void dialog_close(DialogField* fields);
// The field of the open prompt that editing is in, and a way to start in
// another one.
int dialog_current_field();
void dialog_set_field(int field);

// A one-field prompt below a label: 0 accepted, -10 Esc, -1 no memory.
// key_hook, when given, is the field's own keys.
int prompt_line(int max_len, char* value, const char* label, const char* title, FieldKeyHook key_hook = nullptr);
int prompt_line(int max_len, std::string& value, const char* label, const char* title,
                FieldKeyHook key_hook = nullptr);

void lineedit_reset();

}  // namespace ui
