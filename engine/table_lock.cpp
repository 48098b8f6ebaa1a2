// The lock protocol of tables: the lock of a record, of the header and of
// the whole file, kept in the table's lock state, and reopening a table for
// update.
#include "engine/table_lock.h"

#include "engine/error.h"
#include "engine/index_hooks.h"
#include "engine/journal.h"
#include "engine/lock.h"
#include "engine/reporter.h"
#include "engine/table.h"
#include "platform/files.h"

namespace engine {

namespace {

using platform::Err;
using platform::Status;

// Releases a region the table recorded as held, whatever locking_enabled
// says now: a lock taken before locking was switched off must still go.
bool release(TableHandle& t, uint64_t offset, uint64_t length) {
  const Status s = platform::files().unlock(t.dbf_fd, offset, length);
  return s.ok() || s.is(Err::no_locks);
}

// Reopens a table's file and indexes for update or for shared use,
// letting go of every lock first.
int reopen(TableHandle& t, bool for_update) {
  unlock(t, -1);
  std::string base, ext;
  split_path(t.path, &base, &ext);
  if (!for_update) {
    int result = side_return_shared(base, ext, &t.dbf_fd);
    if (index_hooks().reopen_all(t, false) != 0) result = -1;
    return result;
  }
  if (side_take_for_update(base, ext, &t.dbf_fd) != 0) return -1;
  if (index_hooks().reopen_all(t, true) != 0) {
    side_return_shared(base, ext, &t.dbf_fd);
    return -1;
  }
  return 0;
}

}  // namespace

int lock_record(TableHandle& t, int32_t recno, bool wait) {
  if (!locking_enabled) return 0;
  if (t.lock_state == LOCK_FILE) return 0;
  if (recno > 0 && t.lock_recno == recno) return 0;
  if (recno == 0 && t.lock_state == LOCK_HEADER) return 0;
  if (recno < 0) {
    if (unlock(t, -1) != 0) return -1;
  } else if (recno > 0 && t.lock_recno > 0) {
    if (unlock(t, t.lock_recno) != 0) return -1;
  }
  const uint64_t offset = recno > 0 ? LOCK_BASE + static_cast<uint64_t>(recno) : LOCK_BASE;
  const uint64_t length = recno < 0 ? LOCK_WHOLE_LENGTH : 1;
  const char* text = recno < 0    ? "File is already in use"
                     : recno == 0 ? "File header is already in use"
                                  : "Current record is already in use";
  bool waited = false;
  for (;;) {
    const int r = lock_region(t.dbf_fd, wait, offset, length);
    if (r == 0) break;
    if (r == -1 || !wait) {
      if (waited) reporter().network_wait("", "");
      return r;
    }
    // Let the holder finish its index work before we ask again.
    index_hooks().release_header_lock(t);
    waited = true;
    if (reporter().network_wait(t.path, text) != WAIT_RETRY) return -2;
  }
  if (recno < 0) {
    t.lock_state = LOCK_FILE;
    t.lock_recno = 0;
    t.known_count = -1;  // counted afresh now that nobody else can append
  } else if (recno == 0) {
    t.lock_state = LOCK_HEADER;
  } else {
    t.lock_recno = recno;
  }
  if (waited) reporter().network_wait("", "");
  // Whoever holds the header next after a writer that died puts back what
  // that writer's journal saved, before anything of the table is read.
  if (recno <= 0 && table_recover(t) < 0) {
    unlock(t, recno < 0 ? -1 : 0);
    return -1;
  }
  return 0;
}

int table_recover(TableHandle& t) {
  const int r = journal_recover(t.journal, t.path, t.dbf_fd, [&](const platform::FileId& id, bool* locked) {
    return index_hooks().handle_of(t, id, locked);
  });
  if (r > 0) {
    // What we had read of the table and its indexes may be of the torn files.
    t.known_count = -1;
    t.read_ahead_length = 0;
    index_hooks().reread_held(t);
  }
  return r;
}

int unlock(TableHandle& t, int32_t what) {
  int result = 0;
  if (what == -1 && index_hooks().flush(t) != 0) result = -1;
  // The writes made under the whole-file lock end with it.
  if (what == -1 && t.journal.active && journal_commit(t.journal, t.path) != 0) result = -1;
  bool ok = true;
  if (t.lock_state == LOCK_FILE) {
    if (what == -1) {
      ok = release(t, LOCK_BASE, LOCK_WHOLE_LENGTH);
      t.lock_state = LOCK_NONE;
      t.lock_recno = 0;
      t.known_count = -1;
      t.read_ahead_length = 0;
    }
  } else {
    if (t.lock_state == LOCK_HEADER && (what == -1 || what == 0)) {
      ok = release(t, LOCK_BASE, 1) && ok;
      t.lock_state = LOCK_NONE;
    }
    if (t.lock_recno > 0 && (what == -1 || what > 0)) {
      ok = release(t, LOCK_BASE + static_cast<uint64_t>(t.lock_recno), 1) && ok;
      t.lock_recno = 0;
    }
  }
  if (!ok) {
    engine_error(ERR_UNLOCK, {t.path});
    result = -1;
  }
  return result;
}

int unlock_record_and_flush(TableHandle& t) {
  int result = unlock(t, 1);
  if (index_hooks().flush(t) != 0) result = -1;
  return result;
}

int lock_table_and_indexes(TableHandle& t) {
  if (unlock(t, -1) != 0) return -1;
  if (lock_record(t, -1, true) != 0 || index_hooks().lock_all(t) != 0) {
    unlock(t, -1);
    return -1;
  }
  return 0;
}

int table_take_for_update(TableHandle& t) { return reopen(t, true); }
int table_return_shared(TableHandle& t) { return reopen(t, false); }

// The same on the current table.
int lock_record(int32_t recno, bool wait) {
  if (!locking_enabled) return 0;
  TableHandle* t = table_needed();
  return t ? lock_record(*t, recno, wait) : -1;
}
int unlock(int32_t what) {
  TableHandle* t = table_needed();
  return t ? unlock(*t, what) : -1;
}
int unlock_record_and_flush() {
  TableHandle* t = table_needed();
  return t ? unlock_record_and_flush(*t) : -1;
}
int lock_table_and_indexes() {
  TableHandle* t = table_needed();
  return t ? lock_table_and_indexes(*t) : -1;
}
int table_take_for_update() {
  TableHandle* t = table_needed();
  return t ? table_take_for_update(*t) : -1;
}
int table_return_shared() {
  TableHandle* t = table_needed();
  return t ? table_return_shared(*t) : -1;
}

}  // namespace engine
