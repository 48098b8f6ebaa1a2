// Single-key indexes (.ndx): B-trees of 512-byte blocks over a table, their
// shared block cache, seeking, stepping, key upkeep, building and testing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace engine {

struct TableHandle;

constexpr int NDX_BLOCK_SIZE = 512;
constexpr int NDX_HEADER_IMAGE = 280;  // the part of block 0 that is read and written
constexpr int NDX_EXPRESSION_MAX = 256;
constexpr int NDX_KEY_MAX = 100;
constexpr int NDX_ENTRY_AREA = 504;  // bytes of a block that hold entries
constexpr int NDX_MIN_KEYS_PER_BLOCK = 4;
constexpr int NDX_MAX_KEYS_PER_BLOCK = 50;
constexpr uint16_t NDX_UNIQUE_WORD = 256;  // byte 22 = 0, byte 23 = 1

// The shared block cache: the memory it may fill, what it grows by when
// every slot is on some index's path, and how many released blocks one index
// keeps before eviction moves on to the next index. 96 MB hold the whole of
// two indexes of a million records (a 20-byte key and a numeric one take
// 46 MB and 27 MB), so that seeks and upkeep read a block once for as long
// as nobody else changes the index. Slots are made as they are first
// needed: small indexes cost little memory.
constexpr size_t INDEX_CACHE_BYTES = size_t{96} << 20;
constexpr int INDEX_CACHE_GROWTH = 5;
constexpr int INDEX_MAX_SAVED = 20;

// Results of seeks and exact searches.
constexpr int SEEK_FOUND = 0;
constexpr int SEEK_PARTIAL = 1;   // a key that begins with the shorter search text
constexpr int SEEK_AFTER = 2;     // not found; on the next greater key
constexpr int SEEK_EOF = 3;       // greater than every key
constexpr int SEEK_RUN_END = 4;   // find_entry: equal keys run to the end of the index

// Results of the index test of one index; a positive result is the first
// record number that has no key.
constexpr int CHECK_ACCURATE = 0;
constexpr int CHECK_ABORTED = -10;
constexpr int CHECK_OUT_OF_ORDER = -6;
constexpr int CHECK_KEY_OUT_OF_DATE = -5;
constexpr int CHECK_TWO_ENTRIES = -4;
constexpr int CHECK_NO_SUCH_RECORD = -3;
constexpr int CHECK_TOO_MANY_RECORDS = -2;
constexpr int CHECK_BRANCH_KEY = -8;
// The index test keeps one bit per record in a bitmap of at most 64 KB.
constexpr int32_t CHECK_MAX_RECORDS = 524032;

// A slot of the block cache, shared by all open indexes: the block exactly
// as on disk, with the cursor position inside it. (The links of the saved
// lists are kept beside the slots, where moving a block touches no other.)
struct IndexBlock {
  int32_t block_number = 0;
  int16_t changed = 0;
  int16_t position = 0;
  int owner = -1;  // the index whose path or saved list holds it; -1 free
  alignas(8) uint8_t data[NDX_BLOCK_SIZE] = {};
};

constexpr int INDEX_CACHE_SLOTS = static_cast<int>(INDEX_CACHE_BYTES / sizeof(IndexBlock));

// One open index, named by its index number (its slot in the index pool).
struct IndexHandle {
  int16_t prev = -1;  // the list of indexes of the owner table
  int16_t next = -1;
  std::string path;
  int ndx_fd = -1;
  platform::FileId file_id;
  int16_t header_lock_held = 0;
  int owner_table = -1;
  void* key_code = nullptr;  // the compiled key expression
  // Cache slots on the way from the root to the current block; the last is
  // the current block and its position is the cursor.
  std::vector<int32_t> path_blocks;
  // Slots released from the path, oldest first (linked through the slots).
  int32_t saved_first = -1;
  int32_t saved_last = -1;
  int saved_count = 0;
  std::vector<int32_t> changed_blocks;  // slots marked changed since the last write
  int max_blocks = INDEX_MAX_SAVED;
  uint16_t counter_seen = 0;
  char key_type = 0;  // C, N, F or D: the type of the key expression's result
  int32_t journal_blocks = 0;  // blocks the file held when the write under way began
  std::vector<uint32_t> journal_marks;  // by block: the write that saved it last
  uint8_t header[NDX_HEADER_IMAGE] = {};
};

// The header image, field by field (little-endian on disk).
int32_t ndx_root(const IndexHandle& x);
int32_t ndx_next_block(const IndexHandle& x);
int ndx_key_length(const IndexHandle& x);
int ndx_keys_per_block(const IndexHandle& x);
bool ndx_numeric(const IndexHandle& x);  // key type flag: doubles, not text
int ndx_entry_length(const IndexHandle& x);
uint16_t ndx_counter(const IndexHandle& x);
bool ndx_unique(const IndexHandle& x);
std::string ndx_expression(const IndexHandle& x);
void ndx_set_root(IndexHandle& x, int32_t block);
void ndx_set_next_block(IndexHandle& x, int32_t block);
void ndx_set_counter(IndexHandle& x, uint16_t counter);
// Sets key length, key type flag, entry length and keys per block.
void ndx_set_key_shape(IndexHandle& x, int key_length, bool numeric);
void ndx_set_unique(IndexHandle& x, bool unique);
void ndx_set_expression(IndexHandle& x, const std::string& text);
// Entry length for a key length: rounded up to even, plus child and record.
int ndx_entry_length_for(int key_length);

// The entry under an index cursor.
struct IndexEntry {
  int32_t recno = 0;
  const uint8_t* key = nullptr;  // key length bytes (an 8-byte double for numeric keys)
};

// Empties the index pool and the block cache (every index is forgotten, its
// file closed), so that each test starts clean.
void index_reset();
// In a child process after fork: forgets the inherited indexes without
// writing or unlocking anything (the parent still uses those files).
void index_forget();
// Installs the index layer into the tables (done by the first open or create).
void index_install();

IndexHandle* index_handle(int i);
int index_open(const std::string& path);
int index_create(const std::string& path, const std::string& key_expression, bool unique);
int index_close(int i);
int index_find(const std::string& path);
int index_select(int i);
int index_unselect();
int index_selected_or_first();
// The open indexes of a table in the order they were opened.
std::vector<int> index_list(int table);
char index_key_type(int i);
// The key of the owner table's record buffer: key length bytes of text or
// an 8-byte double; null after a message.
const uint8_t* index_key(int i);
// The key as messages show it.
std::string index_key_text(int i, const uint8_t* key);

// Seek on the current table by its selected (else first) index. The key is
// a NUL-terminated text for character keys (it may be shorter than the
// key), a "CCYYMMDD" text for date keys, a pointer to a double for numeric
// keys. 0 found, 1 partial, 2 on the next greater key (each with its record
// read), 3 none greater (blank record, recno 0), -1 failure.
int d4seek(const void* key);

int i4skip(int i, int32_t n);
int index_top(int i);
int index_bottom(int i);
// Null when the cursor is not on an entry.
const IndexEntry* index_current_entry(int i);
int index_find_entry(int i, int32_t recno, const uint8_t* key);
int index_add_key(int i, int32_t recno, const uint8_t* key);
int index_remove_key(int i, int32_t recno, const uint8_t* key);
inline int I3REMOVE(int i, int32_t recno, const uint8_t* key) { return index_remove_key(i, recno, key); }
int index_flush(int i);
// Takes the header lock of index i (rereading its header). 0, -2, -1.
int lock_index(int i, bool wait);
// Obtains a cache slot for index i and links it as its new current block.
int b4get(int i);

// Builds index i of the current table from the table (i < 0: every open
// index of the current table). 0, -1 after a message, -10 interrupted.
int index_build(int i);

// Checks index i against its table: 0 accurate, the first record number
// without a key, or one of the CHECK_ results (-1 after a message).
int index_test(int i);

// What the index layer may use; tests shrink it to reach the work file,
// the size refusals and cache eviction with small tables.
struct IndexLimits {
  // The largest sort buffer. With 600 runs this indexes a table of many
  // more than 10,000,000 records on a 20-byte key.
  size_t sort_buffer_max = size_t{32} << 20;
  int max_runs = 600;
  // Slots of the block cache when it is first made (after index_reset).
  int cache_slots = INDEX_CACHE_SLOTS;
};
IndexLimits& index_limits();

// How many cache slots exist and how many are free (for tests).
int index_cache_slots();
int index_cache_free();

}  // namespace engine
