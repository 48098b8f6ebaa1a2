// The fill-in screen: the form with the record's values in its fields, the
// cursor moving from field to field, the commands on the current field,
// and the names mode in which the fields hold their names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forms/form.h"

namespace records {

struct FillState {
  int16_t current_field = 0;
  bool insert_mode = false;
  bool modified = false;
  int16_t remembered_field = 0;  // where the next fill-in starts
  bool names_mode = false;       // no database: the fields hold their names
  bool name_entry = false;       // Form-Setup is entering names
  bool mask_entry = false;       // a Match mask: every field takes any text
  bool adding = false;           // the record is a new one
};
extern FillState fill;

// Runs the fill-in screen until the user saves (F10 or Alt-S, returned) or
// abandons (Esc, 27). The values are in the record buffer and the fields'
// own buffers.
uint16_t fill_in_record();

// The current field, its type letter ("C" for unbound fields and names
// mode; "F" reads as "N").
forms::FormField& current_field();
char field_type(const forms::FormField& f);
bool is_memo_field(const forms::FormField& f);
bool is_date_field(const forms::FormField& f);

// Makes field f current: scrolls the form as little as possible to show
// its first cell, puts the cursor there and turns a date into its edited
// text.
void go_to_field(int f);
// Writes the field's value into its cells and the cells onto the screen.
void redraw_field(const forms::FormField& f);
// Every field's cells from the values as they stand, and the form shown.
void redraw_all_fields();
// Redraws the visible part of the form.
void redraw_form();
// Puts the record values into the form and shows it, the current field in
// its editing form.
void show_record_in_form();

// The cursor in form coordinates, and put there.
int cursor_form_line();
int cursor_form_column();
void set_cursor_form(int line, int column);

// The Match mask typed into the form, for database::match_dialog: every
// field takes any text. False after Esc.
bool enter_match_mask(int32_t start);

// The field calculations run on the record being filled in (as
// database::run_field_calculations runs them); when the user stops after
// an error, the next fill-in starts on the failing field.
int calculate_record(bool updates_allowed, bool adding_record);

// Everything back to the start, for tests.
void fill_reset();

}  // namespace records
