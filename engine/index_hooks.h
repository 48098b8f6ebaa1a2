// The points where tables call into their indexes: ordering of movements,
// key checks and upkeep on writes, flushing and closing. The index layer
// installs its implementation; without it a table has no indexes.
#pragma once

#include <cstdint>

#include "platform/files.h"

namespace engine {

struct TableHandle;

class IndexHooks {
 public:
  virtual ~IndexHooks() = default;
  // The table's selected index on its first (last) key: 0 with *recno its
  // record, 3 for an empty index, -1 after a message.
  virtual int first(TableHandle& t, bool last, int32_t* recno) = 0;
  // Moves the selected index n keys from the key of the current record
  // (finding that key first when the index cursor is elsewhere): 0 with
  // *moved keys moved (its sign that of n, fewer at an end) and *recno the
  // record of the key reached; -1 after a message.
  virtual int step(TableHandle& t, int32_t n, int32_t* moved, int32_t* recno) = 0;
  // Before recno (0 for an append) is written from the record buffer: 0, or
  // -2 after "Key is not Unique" for a unique index holding the key for
  // another record, -1 after a message.
  virtual int check_unique(TableHandle& t, int32_t recno) = 0;
  // After the record buffer was written as recno: add its keys, and for a
  // rewrite remove the keys of old_record that changed. 0 or -1.
  virtual int maintain(TableHandle& t, int32_t recno, bool appended) = 0;
  // Writes changed blocks and releases the index header locks of every
  // index of the table. 0 or -1.
  virtual int flush(TableHandle& t) = 0;
  // Lets go of the selected index's header lock while the table waits for
  // a lock that another user holds.
  virtual void release_header_lock(TableHandle& t) = 0;
  // Takes the header lock of every index of the table, waiting. 0 or -1
  // (the locks taken so far are released again).
  virtual int lock_all(TableHandle& t) = 0;
  // Forgets the changes of a write that was given up: changed blocks are
  // dropped unwritten and the header locks let go, so that the indexes are
  // read again from their files.
  virtual void abandon_changes(TableHandle& t) = 0;
  // The handle of the table's open index that is the file id, -1 for none;
  // *locked tells whether it holds the index's header lock.
  virtual int handle_of(TableHandle& t, const platform::FileId& id, bool* locked) = 0;
  // After a roll-back: every index whose header lock we hold reads its
  // header again, dropping what it cached.
  virtual void reread_held(TableHandle& t) = 0;
  // Closes every index of the table. 0 or -1 (closing goes on).
  virtual int close_all(TableHandle& t) = 0;
  // Reopens every index file of the table denying others write access
  // (for_update) or shared again. 0 or -1, all files shared again on -1.
  virtual int reopen_all(TableHandle& t, bool for_update) = 0;
};

// The hooks in use; the default does nothing and holds no index.
IndexHooks& index_hooks();
// Installs hooks (nullptr: back to none); returns the previous ones.
IndexHooks* set_index_hooks(IndexHooks* hooks);

}  // namespace engine
