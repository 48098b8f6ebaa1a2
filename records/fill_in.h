// The fill-in screen: the form with the record's values in its fields, the
// cursor moving from field to field, the commands on the current field,
// and the names mode in which the fields hold their names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forms/form.h"
#include "records/entry_state.h"

namespace records {

// Runs the fill-in screen until the user saves (F10 or Alt-S, returned) or
// abandons (Esc, 27). The values are in the record buffer and the fields'
// own buffers.
uint16_t fill_in_record();

// Makes field f current: scrolls the form as little as possible to show
// its first cell, puts the cursor there and turns a date into its edited
// text.
void go_to_field(int f);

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
