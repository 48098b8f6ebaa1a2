// The record buffer and the memo texts of the form's memo fields: blanking
// them, storing them as one record, and the previous record that the
// recall keys of the fill-in screen copy from.
#pragma once

#include <cstdint>
#include <string>

namespace records {

// Fills the record buffer with blanks and every bound memo text with 5120
// blanks.
void clear_record_buffers();
// Writes the record buffer to recno (0 appends), then the memo text of
// every bound memo field; all locks are released at the end. 0 or
// negative after the engine's message.
int save_record_with_memos(int32_t recno);

// The copy of the last stored record, kept for the open table.
void remember_previous_record();
bool has_previous_record();
// The previous record image (record length bytes), or null.
const char* previous_record();
void forget_previous_record();

}  // namespace records
