// Sharing and locking: files opened for shared use, the byte-range lock
// regions of tables, indexes and memo files, and the side-file routines.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// The lock regions, in bytes from the start of the file.
constexpr uint64_t LOCK_BASE = 1000000000ULL;        // table or index header
constexpr uint64_t LOCK_WHOLE_LENGTH = 1000000000ULL;  // whole table from LOCK_BASE
constexpr uint64_t MEMO_LOCK_LENGTH = 2147483647ULL;   // memo file while writing

// share_open modes.
constexpr int SHARE_OPEN = 0;     // an existing file
constexpr int SHARE_CREATE = 1;   // created, or emptied when present
constexpr int SHARE_REPLACE = 2;  // deleted first, then created

// While 0 every lock and unlock succeeds without touching the file.
extern int16_t locking_enabled;
void lock_set_enabled(int16_t flag);

// Opens path for reading and writing, others allowed everything; waits
// through the network wait while another user holds the file exclusively.
// The handle, or -1 after the message.
int share_open(int mode, const std::string& path);
// An existing file as share_open opens it; one that may only be read (its
// permissions, a read-only file system) is opened for reading, and
// *read_only says so.
int share_open_existing(const std::string& path, bool* read_only);
// Closes a handle from share_open; false when the close failed.
bool share_close(int handle);

// 0, -2 held through another handle, -1 failure (code 400 shown).
int lock_region(int handle, bool wait, uint64_t offset, uint64_t length);
// 0 or -1 (callers report code 450).
int unlock_region(int handle, uint64_t offset, uint64_t length);

// A path without its extension, and the extension (empty when it has none).
void split_path(const std::string& path, std::string* base, std::string* ext);

// Side files: path + "." + ext. Handles, or -1 after the message.
int side_open_update(const std::string& path, const std::string& ext);
int side_create_update(const std::string& path, const std::string& ext);
int side_open_shared(const std::string& path, const std::string& ext);
int side_create_shared(const std::string& path, const std::string& ext);
// Reopen *handle denying others write access, or shared again. 0 or -1.
int side_take_for_update(const std::string& path, const std::string& ext, int* handle);
int side_return_shared(const std::string& path, const std::string& ext, int* handle);
// Locks length bytes at offset (waiting) and remembers the region for
// side_unlock_part. 0 or -1 after the message.
int side_lock_part(int handle, uint64_t offset, uint64_t length, const std::string& path,
                   const std::string& ext);
int side_unlock_part();

// Reading a side file through a 1024-byte buffer.
struct SideReader {
  int handle = -1;
  uint64_t offset = 0;  // file offset of buffer[0]
  int length = 0;       // bytes in the buffer
  int position = 0;     // next byte to hand out
  char buffer[1024] = {};
};
constexpr int SIDE_END = -2;
constexpr int SIDE_ERROR = -8;
void side_read_begin(SideReader* reader, int handle, uint64_t offset = 0);
// A NUL-terminated string of at most max - 1 characters. 0, -2, -8.
int side_read_string(SideReader* reader, char* buffer, int max);
int side_read_bytes(SideReader* reader, void* buffer, int count);

}  // namespace engine

// The lock protocol of tables, which every user of these locks needs too.
#include "engine/table_lock.h"
