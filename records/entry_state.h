// Record entry's state and the form's fields as entry shows them: the
// current field and the modes, each field's type, the cursor in the form,
// and the fields' values drawn into their cells.
#pragma once

#include <cstdint>

#include "forms/form.h"

namespace records {

// What record entry keeps: the field the cursor is in and how typing goes,
// where the next fill-in starts, and the mode the fields are filled in.
struct FillState {
  int16_t current_field = 0;
  bool insert_mode = false;
  bool modified = false;
  int16_t remembered_field = 0;  // where the next fill-in starts
  bool names_mode = false;       // no database: the fields hold their names
  bool name_entry = false;       // Form-Setup is entering names
  bool mask_entry = false;       // a Match mask: every field takes any text
  bool adding = false;           // the record is a new one
  bool date_edited = false;      // the current date field holds its edited text, not CCYYMMDD
  char date_stored[9] = {};      // the CCYYMMDD that edited text was shown from
};
extern FillState fill;

// The type letter of the table field that f is bound to, whatever the
// mode ("C" when it is bound to none; "F" reads as "N").
char table_field_type(const forms::FormField& f);

// The current field, its type letter ("C" for unbound fields and names
// mode; "F" reads as "N").
forms::FormField& current_field();
char field_type(const forms::FormField& f);
bool is_memo_field(const forms::FormField& f);
bool is_date_field(const forms::FormField& f);

// True while f is the current field and holds a date in its edited text.
bool date_being_edited(const forms::FormField& f);

// The cursor in form coordinates, and put there.
int cursor_form_line();
int cursor_form_column();
void set_cursor_form(int line, int column);
// True when the form cell at line, column is in the window on the screen.
bool visible_in_window(int line, int column);

// Writes the field's value into its cells and the cells onto the screen.
void redraw_field(const forms::FormField& f);
// Every field's cells from the values as they stand, and the form shown.
void redraw_all_fields();
// Redraws the visible part of the form.
void redraw_form();

}  // namespace records
