// dBASE III PLUS tables: the open-table record with its record buffer and
// fields, and the operations on tables, records and single field values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/field.h"
#include "engine/filter.h"
#include "engine/journal.h"
#include "platform/files.h"

namespace engine {

constexpr int PATH_MAX_LENGTH = 143;
constexpr int MAX_FIELDS = 1022;
constexpr int MAX_RECORD_LENGTH = 32767;
constexpr int FIELD_STRING_MAX = 256;
constexpr int16_t LOCK_NONE = 0;
constexpr int16_t LOCK_FILE = 1;
constexpr int16_t LOCK_HEADER = 2;

// Movement results.
constexpr int MOVE_OK = 0;
constexpr int MOVE_AT_TOP = 1;  // skip stopped at the first record; go: out of range
constexpr int MOVE_AT_END = 3;  // empty table, or moved past the last record
constexpr int MOVE_ESCAPED = -10;

// One field, in record order. The same record carries the requested fields
// to table_create.
struct FieldDescriptor {
  char name[11] = {};  // upper case, NUL-terminated
  char type = 'C';     // C N F D L M
  int16_t length = 0;
  int16_t decimals = 0;
  int16_t offset = 0;  // position in the record buffer; the first field is at 1
};

struct TableHandle {
  int16_t prev = -1;  // the list of open tables
  int16_t next = -1;
  std::string path;  // as found on disk, with its extension
  int dbf_fd = -1;
  platform::FileId file_id;
  int32_t lock_recno = 0;
  int16_t lock_state = LOCK_NONE;
  int memo_fd = -1;
  int16_t memo_block_size = 512;
  int16_t memo_layout = 0;  // 3 or 4 once the memo file is open: how it is written
  int32_t recno = 0;        // 1..count positioned, 0 not yet, -1 past the end
  int16_t record_length = 0;
  char* old_record = nullptr;  // the stored record while it is rewritten
  char* record = nullptr;      // the record buffer, followed by a 0x00
  std::vector<char> buffers;   // both buffers, 2 * record_length + 1 bytes
  int16_t field_count = 0;
  std::vector<FieldDescriptor> fields;
  int first_index = -1;     // the table's indexes, filled by the index layer
  int selected_index = -1;  // the index that orders navigation
  std::vector<RecordFilter> filters;
  // While the whole file is locked nobody else can change it, so records are
  // read through this buffer and the record count is kept, not asked for.
  std::vector<char> read_ahead;
  uint64_t read_ahead_offset = 0;
  size_t read_ahead_length = 0;
  int32_t known_count = -1;
  uint64_t known_size = 0;  // the file length when known_count was counted
  uint8_t version = 0;
  uint8_t update_date[3] = {};  // years since 1900, month, day
  int32_t header_count = 0;
  int16_t header_length = 0;
  JournalState journal;  // what the write under way would overwrite
  bool read_only = false;  // opened for reading: the file may not be written
};

// Creates the pools once; later calls do nothing. -1 when memory is short.
int engine_init();
// The work area that compiled expressions are built in (engine_init makes
// it; null before).
constexpr int EXPRESSION_WORK_SIZE = 3000;
char* expression_work_area();
// Closes every table and empties the pools, so that each test starts clean.
void engine_reset();
// Forgets every open table (and index) without touching its files: for a
// child process after fork, whose descriptors share their locks with the
// parent's. The child's copies of the descriptors are closed, which leaves
// those locks.
void engine_forget();
// Releases the engine's memory (the pools) once no table is open.
void mem_free();

// Adds the default extension (".dbf", ".ndx", ".dbt") to a name without one,
// drops trailing blanks, reads "\" as "/", and finds an existing file without
// regard to case. False (after the engine's message with `code`) for a name
// longer than 143 characters.
bool complete_path(const std::string& name, const char* extension, int code, std::string* path);

int table_create(const std::string& path, const FieldDescriptor* field_specs, int field_count);
int table_open(const std::string& path);
int table_close();
int table_close_all();
int table_select(int table);
TableHandle* table_current();
// The current table, or null after "No Open Database".
TableHandle* table_needed();
int table_current_number();
// The handle of an open table by number; null for none.
TableHandle* table_handle(int table);
// The number of the open table that is the file at path, or -1.
int table_find(const std::string& path);
// The open tables, first to last.
std::vector<int> table_list();

int table_go(int32_t recno);
int table_top();
int table_bottom();
int table_skip(int32_t n);
int table_write(int32_t recno);
int table_delete(int32_t recno);
int table_recall(int32_t recno);
int table_is_deleted();
int32_t table_record_count();
int32_t table_recno();
// Fills the record buffer with blanks (a new record).
void record_blank();
char* record_buffer();
int record_length();

// Today's date as stored in a header: years since 1900, month, day.
void today_header_date(uint8_t date[3]);

}  // namespace engine
