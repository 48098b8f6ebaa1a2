// The two screen lines around the form: the title line at the top with the
// database, index and record number, and the key or message line below.
#pragma once

#include <cstdint>
#include <string>

namespace database {

// "Pendrix DataBase V2.63" and "Record:" on a blank line 0; line 24 blank.
void show_title_line();
void show_record_number(uint32_t n);
void show_deleted_mark(bool deleted);
// The title on line 0, then the database, index, record and deletion mark
// (or the form's name when only a form is loaded).
void show_mode_line(uint32_t n, const char* title);
// Right-aligned on line 24.
void show_key_line(const char* text);
void show_message_line(const char* text);
// "Done:" and the count on line 0.
void show_progress_count(uint32_t n);
// The colours of both lines.
uint8_t title_line_attr();

}  // namespace database
