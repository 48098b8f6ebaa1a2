// Sharing and locking of files: shared opens with the network wait, locks
// of byte regions, and the side-file routines.
#include "engine/lock.h"

#include <cstring>

#include "engine/error.h"
#include "engine/reporter.h"
#include "platform/clock.h"
#include "platform/critical.h"
#include "platform/files.h"

namespace engine {

// lock_region and unlock_region read this flag on each call, so change it only while no region is
// held: with it at 0, unlock_region reports success and leaves a region locked earlier still
// locked.
int16_t locking_enabled = 1;

void lock_set_enabled(int16_t flag) { locking_enabled = flag ? 1 : 0; }

namespace {

using platform::Access;
using platform::Create;
using platform::Err;
using platform::Share;
using platform::Status;

const char* const EXCLUSIVE_ELSEWHERE = "This file is now in exclusive use by someone else on the network";
const char* const IN_USE_ELSEWHERE = "This file is in use by someone else on the network";

// Opens with the network wait while another user's sharing mode refuses
// the open. On failure the status of the last attempt is returned.
Status open_waiting(const std::string& path, Share share, Create create, const char* wait_text,
                    int* handle, Access access = Access::read_write) {
  // Remembers that a wait notice went up, so that a later open that is not refused, whether it
  // succeeds or fails, takes it down with the empty-string call.
  bool waited = false;
  for (;;) {
    Status s = platform::files().open(path, access, share, create, handle);
    if (!s.is(Err::in_use)) {
      if (waited) reporter().network_wait("", "");
      return s;
    }
    waited = true;
    // Any answer but WAIT_RETRY gives up, and the caller gets the in_use status of the attempt
    // just made.
    if (reporter().network_wait(path, wait_text) != WAIT_RETRY) return s;
  }
}

// Prefers the name under which find_existing finds the file, and falls back to the plain joined
// name, which is what a create needs when there is no such file yet.
std::string side_path(const std::string& path, const std::string& ext) {
  const std::string full = ext.empty() ? path : path + "." + ext;
  std::string found;
  if (platform::files().find_existing(full, &found).ok()) return found;
  return full;
}

// open_waiting, then the handle, or -1 after the message: a refusal that
// outlasted the wait or a denied access is code 190, anything else the
// failure to open or to create.
int open_or_report(const std::string& path, Share share, Create create, const char* wait_text) {
  int h = -1;
  const Status s = open_waiting(path, share, create, wait_text, &h);
  if (s.ok()) return h;
  if (s.is(Err::in_use) || s.is(Err::access))
    engine_error(ERR_ACCESS, {path});
  else
    engine_error(create == Create::open_existing ? ERR_OPEN : ERR_CREATE, {path});
  return -1;
}

int side_open(const std::string& path, const std::string& ext, Share share, Create create) {
  return open_or_report(side_path(path, ext), share, create, IN_USE_ELSEWHERE);
}

struct PartLock {
  int handle = -1;
  uint64_t offset = 0;
  uint64_t length = 0;
};
// There is one slot for the whole process: a second side_lock_part overwrites it, and
// side_unlock_part can then release only the newer region.
PartLock part_lock;

}  // namespace

// base must not be the same string as path, because the extension is cut from path after base has
// been assigned.
void split_path(const std::string& path, std::string* base, std::string* ext) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a directory: in "data.v1/items" the dot is at 4 and the
  // slash at 7, so the extension is empty, while "data/items.dbf" splits into "data/items" and
  // "dbf".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    *base = path;
    ext->clear();
  } else {
    *base = path.substr(0, dot);
    *ext = path.substr(dot + 1);
  }
}

int share_open(int mode, const std::string& path) {
  platform::Files& fs = platform::files();
  if (mode == SHARE_REPLACE) {
    const Status s = fs.remove(path);
    // A file that was not there is as good as removed; any other failure stops here, before
    // anything is created.
    if (!s.ok() && !s.is(Err::not_found)) {
      engine_error(ERR_ACCESS, {path});
      return -1;
    }
  }
  const Create create = mode == SHARE_OPEN ? Create::open_existing : Create::create_or_truncate;
  return open_or_report(path, Share::deny_none, create, EXCLUSIVE_ELSEWHERE);
}

int share_open_existing(const std::string& path, bool* read_only) {
  *read_only = false;
  int h = -1;
  Status s = open_waiting(path, Share::deny_none, Create::open_existing, EXCLUSIVE_ELSEWHERE, &h);
  // Only a denied access leads to the read-only attempt. A file still in use after the wait, or
  // one that is missing, goes straight to the message with *read_only false.
  if (s.is(Err::access)) {
    s = open_waiting(path, Share::deny_none, Create::open_existing, EXCLUSIVE_ELSEWHERE, &h, Access::read);
    *read_only = s.ok();
  }
  if (s.ok()) return h;
  engine_error(s.is(Err::in_use) || s.is(Err::access) ? ERR_ACCESS : ERR_OPEN, {path});
  return -1;
}

bool share_close(int handle) { return handle < 0 || platform::files().close(handle).ok(); }

int lock_region(int handle, bool wait, uint64_t offset, uint64_t length) {
  if (!locking_enabled) return 0;
  platform::Files& fs = platform::files();
  platform::Clock& c = platform::clock();
  // A refused lock is asked for again until the seconds of the clock have
  // changed, tick by tick, so that a lock held only for a moment is had at
  // once; one more try after the change, then the caller hears -2.
  int second = -1;
  uint32_t start = 0;
  bool last_try = false;
  for (;;) {
    // Cleared before each attempt, so that a nonzero value afterwards can only come from this one.
    platform::critical_abort = 0;
    const Status s = fs.lock(handle, offset, length);
    // A file system without locks counts as success, and unlock_region accepts the same status, so
    // callers need not tell the two cases apart.
    if (s.ok() || s.is(Err::no_locks)) return 0;
    if (platform::critical_abort) return -1;  // the device box has been shown
    if (!s.is(Err::locked)) {
      engine_error(ERR_LOCK);
      return -1;
    }
    if (!wait || last_try) return -2;
    // The clock is first read after a refusal, so a lock granted at once costs no clock call.
    if (second < 0) {
      second = c.now().second;
      start = c.ticks();
    }
    c.sleep_ticks(1);
    // Refused first at second 12, the loop retries after each tick until the clock shows another
    // second, then tries once more and returns -2. The test is for a difference, so 59 to 0 counts
    // too; 40 ticks end the wait even if the second has not changed.
    last_try = c.now().second != second || c.ticks() - start >= 40;
  }
}

int unlock_region(int handle, uint64_t offset, uint64_t length) {
  if (!locking_enabled) return 0;
  const Status s = platform::files().unlock(handle, offset, length);
  return s.ok() || s.is(Err::no_locks) ? 0 : -1;
}

int side_open_update(const std::string& path, const std::string& ext) {
  return side_open(path, ext, Share::deny_write, Create::open_existing);
}

int side_create_update(const std::string& path, const std::string& ext) {
  return side_open(path, ext, Share::deny_write, Create::create_or_truncate);
}

int side_open_shared(const std::string& path, const std::string& ext) {
  return side_open(path, ext, Share::deny_none, Create::open_existing);
}

int side_create_shared(const std::string& path, const std::string& ext) {
  return side_open(path, ext, Share::deny_none, Create::create_or_truncate);
}

// Our own handle is closed before the new open, so another user can get in between. The handle
// number may change on success and on failure alike, and is -1 when even the shared reopening
// fails: callers must use *handle afresh after each call.
int side_take_for_update(const std::string& path, const std::string& ext, int* handle) {
  platform::Files& fs = platform::files();
  const std::string full = side_path(path, ext);
  if (*handle >= 0) fs.close(*handle);
  *handle = -1;
  bool waited = false;
  for (;;) {
    const Status s = fs.open(full, Access::read_write, Share::deny_write, Create::open_existing, handle);
    if (s.ok()) {
      if (waited) reporter().network_wait("", "");
      return 0;
    }
    const bool refused = s.is(Err::in_use);
    if (refused) {
      waited = true;
      if (reporter().network_wait(full, IN_USE_ELSEWHERE) == WAIT_RETRY) continue;
    } else if (waited) {
      reporter().network_wait("", "");
    }
    // The file stays open for shared use as it was before.
    if (!fs.open(full, Access::read_write, Share::deny_none, Create::open_existing, handle).ok())
      *handle = -1;
    // A refusal the user gave up on has already been shown by the network wait, so only other
    // failures get a message.
    if (!refused) engine_error(s.is(Err::access) ? ERR_ACCESS : ERR_OPEN, {full});
    return -1;
  }
}

int side_return_shared(const std::string& path, const std::string& ext, int* handle) {
  platform::Files& fs = platform::files();
  const std::string full = side_path(path, ext);
  if (*handle >= 0) fs.close(*handle);
  *handle = -1;
  const Status s = open_waiting(full, Share::deny_none, Create::open_existing, EXCLUSIVE_ELSEWHERE, handle);
  if (s.ok()) return 0;
  reporter().error_box(
      "Unable to gain or regain shared access to a file.  Another\n user has nonshareable "
      "(exclusive) access to it");
  return -1;
}

int side_lock_part(int handle, uint64_t offset, uint64_t length, const std::string& path,
                   const std::string& ext) {
  // This name is used only in messages; the lock itself goes through the handle, so no search for
  // the existing file is needed.
  const std::string full = ext.empty() ? path : path + "." + ext;
  bool waited = false;
  for (;;) {
    // Asked without waiting, since the network wait below decides whether to try again.
    const int r = lock_region(handle, false, offset, length);
    if (r == 0) break;
    if (r == -2) {
      waited = true;
      if (reporter().network_wait(full, "Part of this file is locked by another user") == WAIT_RETRY)
        continue;
    } else if (waited) {
      reporter().network_wait("", "");
    }
    reporter().error_box2(full, "Unable to lock part of this file");
    return -1;
  }
  if (waited) reporter().network_wait("", "");
  part_lock = {handle, offset, length};
  return 0;
}

int side_unlock_part() {
  if (part_lock.handle < 0) return 0;
  const PartLock p = part_lock;
  // Emptied before the unlock is tried, so a failed unlock is reported once and the next call
  // returns 0.
  part_lock = {};
  const Status s = platform::files().unlock(p.handle, p.offset, p.length);
  if (s.ok() || s.is(Err::no_locks)) return 0;
  reporter().error_box("Unable to unlock part of this file");
  return -1;
}

// Equal length and position mark the buffer as used up, which makes the first next_byte read from
// the file at offset.
void side_read_begin(SideReader* reader, int handle, uint64_t offset) {
  reader->handle = handle;
  reader->offset = offset;
  reader->length = 0;
  reader->position = 0;
}

namespace {

// The next byte of the file: 0 with *c, SIDE_END, SIDE_ERROR.
int next_byte(SideReader* r, char* c) {
  if (r->position >= r->length) {
    // Moves past the block just used up by its real length: after a short read of 300 bytes at 0
    // the next read starts at 300. At the end of the file length stays 0, so further calls ask at
    // the same offset again.
    r->offset += static_cast<uint64_t>(r->length);
    r->length = 0;
    r->position = 0;
    size_t got = 0;
    if (!platform::files().read(r->handle, r->offset, r->buffer, sizeof r->buffer, &got).ok())
      return SIDE_ERROR;
    if (got == 0) return SIDE_END;
    r->length = static_cast<int>(got);
  }
  *c = r->buffer[r->position++];
  return 0;
}

}  // namespace

// With max 5, "abcd" and its NUL fit. For "abcde" the fifth character is already consumed when the
// room runs out, so the buffer holds "abcd", the result is SIDE_ERROR and the reader stands in the
// middle of the string. A file ending early gives SIDE_END with the part read so far, terminated.
int side_read_string(SideReader* reader, char* buffer, int max) {
  if (max <= 0) return SIDE_ERROR;
  for (int i = 0;; ++i) {
    char c = 0;
    const int r = next_byte(reader, &c);
    if (r != 0) {
      buffer[i < max ? i : max - 1] = '\0';
      return r;
    }
    if (c == '\0') {
      buffer[i] = '\0';
      return 0;
    }
    if (i == max - 1) {  // no room left for the NUL
      buffer[i] = '\0';
      return SIDE_ERROR;
    }
    buffer[i] = c;
  }
}

// On SIDE_END or SIDE_ERROR the bytes already read stay in buffer, but their number is not
// reported; a count of 0 or less succeeds without reading.
int side_read_bytes(SideReader* reader, void* buffer, int count) {
  char* out = static_cast<char*>(buffer);
  for (int i = 0; i < count; ++i) {
    const int r = next_byte(reader, out + i);
    if (r != 0) return r;
  }
  return 0;
}

}  // namespace engine
