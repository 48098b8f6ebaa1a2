// The records of a table: the record count, reading records through the
// read-ahead, moving among them, and writing, deleting and recalling them.
#include <algorithm>
#include <cstring>

#include "engine/error.h"
#include "engine/index_hooks.h"
#include "engine/journal.h"
#include "engine/little_endian.h"
#include "engine/lock.h"
#include "engine/reporter.h"
#include "engine/table.h"
#include "engine/table_internal.h"
#include "platform/files.h"

namespace engine {

namespace tbl {

namespace {
constexpr size_t READ_AHEAD_BYTES = 64 * 1024;
}  // namespace

uint64_t record_offset(const TableHandle& t, int32_t recno) {
  return static_cast<uint64_t>(t.header_length) +
         static_cast<uint64_t>(recno - 1) * static_cast<uint64_t>(t.record_length);
}

bool read_exact(int fd, uint64_t offset, void* buffer, size_t n) {
  size_t got = 0;
  return platform::files().read(fd, offset, buffer, n, &got).ok() && got == n;
}

bool write_exact(int fd, uint64_t offset, const void* buffer, size_t n) {
  size_t put = 0;
  return platform::files().write(fd, offset, buffer, n, &put).ok() && put == n;
}

void blank_record(TableHandle& t) {
  std::memset(t.record, ' ', static_cast<size_t>(t.record_length));
}

int32_t count_of(TableHandle& t) {
  if (t.lock_state == LOCK_FILE && locking_enabled && t.known_count >= 0) return t.known_count;
  uint64_t size = 0;
  if (!platform::files().size(t.dbf_fd, &size).ok()) {
    engine_error(ERR_OVERWRITTEN);
    return -1;
  }
  const uint64_t header = static_cast<uint64_t>(t.header_length);
  const int32_t count = size <= header ? 0 : static_cast<int32_t>((size - header) / static_cast<uint64_t>(t.record_length));
  t.known_count = count;
  t.known_size = size;
  return count;
}

int32_t count_covering(TableHandle& t, int64_t recno) {
  if (recno >= 1 && recno <= t.known_count) return t.known_count;
  return count_of(t);
}

// Through the read-ahead while the whole file is ours and the records are
// read one after the other; a record reached by a jump (a seek, a move in
// index order) is read alone.
int read_record(TableHandle& t, int32_t recno, char* into) {
  const uint64_t offset = record_offset(t, recno);
  const size_t length = static_cast<size_t>(t.record_length);
  size_t got = 0;
  const bool whole_file = t.lock_state == LOCK_FILE && locking_enabled;
  const uint64_t buffered_end = t.read_ahead_offset + t.read_ahead_length;
  const bool in_buffer = offset >= t.read_ahead_offset && offset + length <= buffered_end;
  if (!whole_file || (!in_buffer && offset != buffered_end)) {
    if (!platform::files().read(t.dbf_fd, offset, into, length, &got).ok()) return -1;
    if (whole_file) {
      // An empty read-ahead just after this record: reading on from here
      // fills it.
      t.read_ahead_offset = offset + got;
      t.read_ahead_length = 0;
    }
    return got == length ? 0 : 1;
  }
  if (!in_buffer) {
    if (t.read_ahead.size() < std::max(READ_AHEAD_BYTES, length)) t.read_ahead.resize(std::max(READ_AHEAD_BYTES, length));
    t.read_ahead_length = 0;
    if (!platform::files().read(t.dbf_fd, offset, t.read_ahead.data(), t.read_ahead.size(), &got).ok())
      return -1;
    t.read_ahead_offset = offset;
    t.read_ahead_length = got;
    if (got < length) return 1;
  }
  std::memcpy(into, t.read_ahead.data() + (offset - t.read_ahead_offset), length);
  return 0;
}

void forget_read_ahead(TableHandle& t) { t.read_ahead_length = 0; }

}  // namespace tbl

using namespace tbl;
using le::put32;

namespace {
std::string decimal(long v) { return std::to_string(v); }
}  // namespace

int32_t table_record_count() {
  TableHandle* t = table_current();
  if (!t) return -1;
  return count_of(*t);
}

int32_t table_recno() {
  const TableHandle* t = table_current();
  return t && t->recno > 0 ? t->recno : 0;
}

void record_blank() {
  if (TableHandle* t = table_current()) blank_record(*t);
}

char* record_buffer() {
  TableHandle* t = table_current();
  return t ? t->record : nullptr;
}

int record_length() {
  const TableHandle* t = table_current();
  return t ? t->record_length : -1;
}

int table_go(int32_t recno) {
  TableHandle* t = table_needed();
  if (!t) return -1;
  const int32_t count = count_covering(*t, recno);
  if (count < 0) return -1;
  if (recno < 1 || recno > count) {
    blank_record(*t);
    return 1;
  }
  if (lock_record(*t, recno, true) != 0) return -1;
  int r = read_record(*t, recno, t->record);
  if (r == 1) {
    // The table got shorter than we last saw it: out of range after all.
    const int32_t now = count_of(*t);
    if (now >= 0 && recno > now) {
      blank_record(*t);
      return 1;
    }
    r = -1;
  }
  if (r != 0) {
    engine_error(ERR_READ, {t->path, "Record: " + decimal(recno)});
    return -1;
  }
  t->recno = recno;
  return 0;
}

namespace {

// Top or bottom: through the selected index, or records 1 and count.
int go_end(bool last) {
  TableHandle* t = table_needed();
  if (!t) return -1;
  int32_t recno = 0;
  if (t->selected_index >= 0) {
    const int r = index_hooks().first(*t, last, &recno);
    if (r < 0) return -1;
    if (r == 3) {
      blank_record(*t);
      t->recno = -1;
      return MOVE_AT_END;
    }
    const int32_t count = count_of(*t);
    if (count < 0) return -1;
    if (recno > count || recno < 1) {
      engine_error(ERR_INDEX_RECORD, {t->path});
      return -1;
    }
  } else {
    const int32_t count = count_of(*t);
    if (count < 0) return -1;
    if (count == 0) {
      blank_record(*t);
      t->recno = -1;
      return MOVE_AT_END;
    }
    recno = last ? count : 1;
  }
  return table_go(recno);
}

}  // namespace

int table_top() { return go_end(false); }
int table_bottom() { return go_end(true); }

int table_skip(int32_t n) {
  TableHandle* t = table_needed();
  if (!t) return -1;
  if (t->recno == 0) {
    const int r = table_top();
    if (r != 0) return r;
  } else if (t->recno == -1) {
    const int r = table_bottom();
    if (r != 0) return r;
    n += 1;
  }
  if (n == 0) return MOVE_OK;
  if (t->selected_index >= 0) {
    int32_t moved = 0, recno = 0;
    if (index_hooks().step(*t, n, &moved, &recno) != 0) return -1;
    if (moved == n) return table_go(recno);
  } else {
    const int64_t target = static_cast<int64_t>(t->recno) + n;
    const int32_t count = count_covering(*t, target);
    if (count < 0) return -1;
    if (target >= 1 && target <= count) return table_go(static_cast<int32_t>(target));
  }
  if (n < 0) {
    const int r = table_top();
    return r == 0 ? MOVE_AT_TOP : r;
  }
  blank_record(*t);
  t->recno = -1;
  return MOVE_AT_END;
}

namespace {

// A write that cannot be finished is undone: what reached the files is
// put back from the journal, and the indexes forget their changed blocks.
int abandon_write(TableHandle& t, bool took_header) {
  journal_abort(t.journal, t.path, t.dbf_fd, [&](const platform::FileId& id, bool* locked) {
    return index_hooks().handle_of(t, id, locked);
  });
  index_hooks().abandon_changes(t);
  t.known_count = -1;
  forget_read_ahead(t);
  if (took_header) unlock(t, 0);
  return -1;
}

}  // namespace

int table_write(int32_t recno) {
  TableHandle* t = table_needed();
  if (!t) return -1;
  if (t->read_only) {
    engine_error(ERR_ACCESS, {t->path, "The file is read-only: nothing can be written to it"});
    return -1;
  }
  int32_t count = recno > 0 ? count_covering(*t, recno) : 0;
  if (count < 0) return -1;
  const bool append = recno <= 0 || recno > count;
  // A write holds the header lock from its record to its last key, so that
  // the writes of a table follow each other whole: nobody rewrites a record
  // whose keys are not yet in, and what one write journals is its own.
  // Under the whole-file lock the write joins the journal of that lock.
  const bool took_header = append || t->lock_state != LOCK_HEADER;
  if (lock_record(*t, 0, true) != 0) return -1;
  JournalState& j = t->journal;
  const bool own_journal = !(t->lock_state == LOCK_FILE && locking_enabled);
  const auto give_up = [&](int r) {
    if (own_journal) journal_abort(j, t->path, t->dbf_fd);
    if (took_header) unlock(*t, 0);
    return r;
  };
  if (append) {
    // Another user may have appended while we waited for the header.
    count = count_of(*t);
    if (count < 0) {
      if (took_header) unlock(*t, 0);
      return -1;
    }
    recno = count + 1;
  }
  if (!j.active) journal_begin(j, t->path, t->dbf_fd, append && t->lock_state != LOCK_FILE ? t->known_size : UINT64_MAX);
  if (!append && t->first_index >= 0) {
    if (read_record(*t, recno, t->old_record) != 0) {
      engine_error(ERR_READ, {t->path, "Record: " + decimal(recno)});
      return give_up(-1);
    }
    if (std::memcmp(t->old_record, t->record, static_cast<size_t>(t->record_length)) == 0) return give_up(0);
  }
  const int unique = index_hooks().check_unique(*t, append ? 0 : recno);
  if (unique != 0) return give_up(unique == -2 ? -2 : -1);
  if (!append && lock_record(*t, recno, true) != 0) return give_up(-1);

  forget_read_ahead(*t);
  const uint64_t offset = record_offset(*t, recno);
  const size_t length = static_cast<size_t>(t->record_length);
  // What the record and its count overwrite is saved first; the keys are
  // made in the index blocks before anything reaches a file, so that the
  // journal goes out once, ahead of every write.
  if (append) {
    if (journal_save(j, t->dbf_fd, t->path, false, 4, nullptr, 4) != 0 ||
        journal_save(j, t->dbf_fd, t->path, false, offset, nullptr, length + 1) != 0)
      return give_up(-1);
  } else {
    if (t->first_index < 0 && read_record(*t, recno, t->old_record) != 0) {
      engine_error(ERR_READ, {t->path, "Record: " + decimal(recno)});
      return give_up(-1);
    }
    if (journal_save(j, t->dbf_fd, t->path, false, offset, t->old_record, length) != 0) return give_up(-1);
  }
  int result = 0;
  if (t->first_index >= 0 && index_hooks().maintain(*t, recno, append) != 0) {
    if (own_journal) return abandon_write(*t, took_header);
    result = -1;
  }
  if (journal_before_write(j, t->dbf_fd, t->path, offset, length + (append ? 1 : 0)) != 0 ||
      (append && journal_before_write(j, t->dbf_fd, t->path, 4, 4) != 0)) {
    if (own_journal) return abandon_write(*t, took_header);
    return give_up(-1);
  }
  if (append) {
    // The record and the end mark go out in one write; the count follows.
    t->record[length] = 0x1A;
    const bool written = write_exact(t->dbf_fd, offset, t->record, length + 1);
    t->record[length] = '\0';
    if (!written) {
      engine_error(ERR_WRITE, {t->path, "Record Number:", decimal(recno)});
      if (own_journal) return abandon_write(*t, took_header);
      return give_up(-1);
    }
    uint8_t bytes[4];
    put32(bytes, static_cast<uint32_t>(recno));
    if (!write_exact(t->dbf_fd, 4, bytes, 4)) {
      engine_error(ERR_WRITE, {t->path, "Record Count Bytes."});
      if (own_journal) return abandon_write(*t, took_header);
      return give_up(-1);
    }
    t->header_count = recno;
    if (t->lock_state == LOCK_FILE) t->known_count = recno;
  } else if (!write_exact(t->dbf_fd, offset, t->record, length)) {
    engine_error(ERR_WRITE, {t->path, "Record Number:", decimal(recno)});
    if (own_journal) return abandon_write(*t, took_header);
    return give_up(-1);
  }
  t->recno = recno;
  if (own_journal) {
    // The changed index blocks follow; once they are in, the write is whole.
    if (index_hooks().flush(*t) != 0) return abandon_write(*t, took_header);
    if (journal_commit(j, t->path) != 0) result = -1;
  }
  if (took_header) unlock(*t, 0);
  today_header_date(t->update_date);
  return result;
}

namespace {

int set_deletion(int32_t recno, char flag) {
  TableHandle* t = table_needed();
  if (!t) return -1;
  const int r = table_go(recno);
  if (r != 0) return r;
  t->record[0] = flag;
  return table_write(recno);
}

}  // namespace

int table_delete(int32_t recno) { return set_deletion(recno, '*'); }
int table_recall(int32_t recno) { return set_deletion(recno, ' '); }

int table_is_deleted() {
  const TableHandle* t = table_current();
  if (!t) return -1;
  return t->record[0] == '*' ? 1 : 0;
}

}  // namespace engine
