// Memo files (.dbt): long texts of memo fields in the dBASE III layout
// (appended, ended by 0x1A) or the dBASE IV layout (sized, space reused).
#pragma once

#include <cstdint>
#include <string>

namespace engine {

constexpr int MEMO_TYPE_III = 3;
constexpr int MEMO_TYPE_IV = 4;
constexpr int MEMO_MAX_LENGTH = 32767;
constexpr int MEMO_TEXT_MAX = 5120;  // what the program's callers read

// The memo layout the configuration asks for (MEMO_TYPE_III by default):
// the layout of memo files that hold no memo yet. A file that holds memos
// is written in the layout they are in.
void memo_set_type(int type);
int memo_type();

std::string memo_path(int table);
// The 8-character base name, in upper case, that the header of a table's
// memo file carries.
std::string memo_header_name(const std::string& table_path);
// Opens the memo file of a table: plainly, or checking its header. 0 or -1.
int memo_open_plain(int table);
int memo_open_checked(int table);
// Closes the memo file of a table, when open.
int memo_close(int table);
// The text of memo field `field` of record recno, at most max - 1 characters
// and a NUL. The length, 0 for no memo, -1 after a message.
int memo_read(int field, int table, int max, char* buffer, int32_t recno);
// Stores text as the memo of that field and rewrites the record. The
// length, or -1 after a message.
int memo_write(int field, int table, int length, const char* text, int32_t recno);
int memo_write_iii(int field, int table, int length, const char* text, int32_t recno);
int memo_write_iv(int field, int table, int length, const char* text, int32_t recno);
// Puts the base name of table path into the header of its memo file.
int memo_set_name(const std::string& path);

}  // namespace engine
