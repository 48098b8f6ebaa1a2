// The rollback journal of a table: the bytes a write is about to overwrite
// in the table and its indexes, kept beside the table until the write is whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/files.h"

namespace engine {

// What one write (one record written under record locks, or everything
// written under one hold of the whole-file lock) has saved so far. A
// journal file whose header is valid and that holds at least one whole
// segment belongs to a writer that has not finished: the next holder of the
// table's header lock writes the saved bytes back and cuts each file to its
// old length, which leaves the table and its indexes as they were before
// that write began.
struct JournalState {
  struct File {
    int handle = -1;
    std::string path;
    bool is_index = false;
    uint64_t size = 0;     // length before the write began
    bool written = false;  // changed since the write began
    // Where the saved bytes of this file lie: those not yet in the journal
    // file, and all of them.
    uint64_t pending_low = UINT64_MAX;
    uint64_t pending_high = 0;
    uint64_t saved_low = UINT64_MAX;
    uint64_t saved_high = 0;
  };
  int handle = -1;      // the journal file, once opened
  std::string table_path;
  bool active = false;  // a write is being recorded
  uint64_t nonce = 0;   // tells this write's segments from older ones
  uint32_t serial = 0;  // a number no other write of this process had
  uint64_t end = 0;     // journal bytes written by this write
  size_t named = 0;     // files named in the journal file so far
  bool unsynced = false;  // written to the journal file since its last sync
  std::vector<uint8_t> scratch;  // a segment as it is written
  std::vector<uint8_t> pending;  // saved bytes not yet in the journal file
  std::unordered_set<uint64_t> saved;
  std::vector<File> files;  // the table first
};

// Whether writes wait for the disk (fdatasync) where a crash of the machine
// would otherwise lose or tear them. On unless QUORL_SYNC=0 is set when the
// engine starts; a kill of the process is survived either way.
void journal_set_sync(bool on);
bool journal_sync();

// The journal's file name: the table's path with "-journal" added.
std::string journal_path(const std::string& table_path);

// Where a file named in a journal is open already: its handle, and whether
// that handle holds the file's header lock; -1 when it is not open.
using JournalHandleOf = std::function<int(const platform::FileId& id, bool* locked)>;

// With the table's header lock held: rolls back what a writer that died
// left in the journal of the table at table_path (dbf_handle is the
// table's own handle). Each index is written back under its header lock,
// so that nobody reads it half rolled back. 0, 1 after a roll-back, -1
// after a message.
int journal_recover(JournalState& j, const std::string& table_path, int dbf_handle,
                    const JournalHandleOf& handle_of = nullptr);

// Starts recording a write of the table (its header lock held); dbf_size
// is the table's length where the caller knows it.
void journal_begin(JournalState& j, const std::string& table_path, int dbf_handle,
                   uint64_t dbf_size = UINT64_MAX);
// Saves n bytes at offset of a file of the write before they are first
// overwritten: original holds them, or null to read them from the file.
// Bytes at or past the file's length when the write began need no saving
// (known_size, where the caller knows what of the file is in use, saves
// asking for it).
// 0, or -1 after a message.
int journal_save(JournalState& j, int handle, const std::string& path, bool is_index, uint64_t offset,
                 const void* original, size_t n, uint64_t known_size = UINT64_MAX);
// Whether the file is one of the write's.
bool journal_saved_file(const JournalState& j, int handle);
// Whether the write has written to the file yet.
bool journal_file_written(const JournalState& j, int handle);
// Whether offset of the file is saved already in this write.
bool journal_saved(const JournalState& j, int handle, uint64_t offset);
// Before a write of length bytes at offset of a file of the write: what was
// saved of those bytes (with everything else saved so far) goes to the
// journal file first. 0, or -1 after a message.
int journal_before_write(JournalState& j, int handle, const std::string& table_path, uint64_t offset,
                         uint64_t length);
// The write is whole: the files reach the disk (when syncing), then the
// journal is marked finished. 0, or -1 after a message.
int journal_commit(JournalState& j, const std::string& table_path);
// Gives a write up: what of it reached the files is rolled back.
void journal_abort(JournalState& j, const std::string& table_path, int dbf_handle,
                   const JournalHandleOf& handle_of = nullptr);
// Closes the journal file; removes it when nobody else has the table open
// (table_path names it, and no handle of ours is open on it any more).
void journal_close(JournalState& j, const std::string& table_path);

// A journal file read into memory: the files it names and the saved bytes
// of every whole segment of the current write.
struct JournalImage {
  struct File {
    std::string name;
    bool is_index = false;
    uint64_t size = 0;
  };
  struct Saved {
    uint8_t file = 0;
    uint64_t offset = 0;
    std::vector<uint8_t> bytes;
  };
  uint64_t nonce = 0;
  std::vector<File> files;
  std::vector<Saved> saved;
};
// The check of a segment (and of the header's mark) under a write's nonce.
uint64_t journal_check(uint64_t nonce, const uint8_t* data, size_t n);
// Parses the bytes of a journal file. True when it records an unfinished
// write (a valid header and at least one whole segment); anything torn,
// stale or malformed after the last whole segment is ignored.
bool parse_journal(const uint8_t* data, size_t n, JournalImage* out);

}  // namespace engine
