// dBASE III PLUS tables: create, open, close, navigation, writes, field
// access with conversions, and record filters.
#include "engine/table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "engine/convert.h"
#include "engine/error.h"
#include "engine/index.h"
#include "engine/index_hooks.h"
#include "engine/little_endian.h"
#include "engine/lock.h"
#include "engine/memo.h"
#include "engine/pool.h"
#include "engine/reporter.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace engine {

namespace {

using platform::Err;
using platform::Status;

constexpr size_t READ_AHEAD_BYTES = 64 * 1024;

bool initialized = false;
Pool<TableHandle> tables(10, 5);
int list_head = -1;
int list_tail = -1;
int current = -1;
std::vector<char> expression_work;

using le::get16;
using le::get32;
using le::put16;
using le::put32;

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

void link_table(int n) {
  TableHandle& t = tables.at(n);
  t.prev = static_cast<int16_t>(list_tail);
  t.next = -1;
  if (list_tail >= 0) tables.at(list_tail).next = static_cast<int16_t>(n);
  if (list_head < 0) list_head = n;
  list_tail = n;
}

void unlink_table(int n) {
  TableHandle& t = tables.at(n);
  if (t.prev >= 0) tables.at(t.prev).next = t.next;
  else list_head = t.next;
  if (t.next >= 0) tables.at(t.next).prev = t.prev;
  else list_tail = t.prev;
}

// Closes the file of a table that could not be opened and frees its slot.
void abandon(int n, int fd, bool header_locked) {
  if (header_locked) unlock_region(fd, LOCK_BASE, 1);
  share_close(fd);
  tables.H4FREE(n);
}

// Finds an open table by the identity of the file at a completed path.
int find_completed(const std::string& path) {
  platform::FileId id;
  if (!platform::files().identity_of(path, &id).ok()) return -1;
  for (int n = list_head; n >= 0; n = tables.at(n).next)
    if (tables.at(n).file_id == id) return n;
  return -1;
}

void blank_record(TableHandle& t) {
  std::memset(t.record, ' ', static_cast<size_t>(t.record_length));
}

std::string decimal(long v) { return std::to_string(v); }

// The record count from the file length at this moment, or -1 after code
// 950. While the whole file is ours the count is kept instead of asked for.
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
  return count;
}

// A count that covers recno: the one last seen when recno lies within it
// (records never go away under an open table except by a rebuild, and a
// read past the end is noticed as a short read), else the file's own.
int32_t count_covering(TableHandle& t, int64_t recno) {
  if (recno >= 1 && recno <= t.known_count) return t.known_count;
  return count_of(t);
}

// Reads record recno: 0, 1 when the file ends before it, -1 on failure.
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

// The field-name rule: upper case, cut at the first character that is not
// a letter, a digit or "_", at most 10 characters.
void clean_name(const char* in, char out[11]) {
  std::memset(out, 0, 11);
  for (int i = 0; i < 10 && in[i]; ++i) {
    const unsigned char c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(in[i])));
    if (!(std::isupper(c) || std::isdigit(c) || c == '_')) break;
    out[i] = static_cast<char>(c);
  }
}

// The field rules of a new table.
FieldDescriptor corrected_field(const FieldDescriptor& in) {
  FieldDescriptor f;
  clean_name(in.name, f.name);
  f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(in.type)));
  switch (f.type) {
    case 'N':
    case 'F':
      f.length = in.length > 19 ? 19 : in.length < 1 ? 1 : in.length;
      f.decimals = in.decimals < 0 ? 0 : in.decimals;
      if (f.length <= 2) f.decimals = 0;
      else if (f.decimals >= f.length - 1) f.decimals = static_cast<int16_t>(f.length - 2);
      break;
    case 'D': f.length = 8; break;
    case 'L': f.length = 1; break;
    case 'M': f.length = 10; break;
    default:
      f.type = 'C';
      f.length = in.length < 1 ? 1 : in.length;
      break;
  }
  return f;
}

int skip_filtered_from(int32_t n, int32_t last_accepted);

}  // namespace

// The wall-clock date is asked for at most once a second: every append
// stamps it, and the local-time conversion costs more than the write.
namespace {
uint32_t asked_at = 0;
platform::Clock* asked_of = nullptr;
uint8_t today[3] = {};
}  // namespace

void today_header_date(uint8_t date[3]) {
  platform::Clock& c = platform::clock();
  const uint32_t now_ticks = c.ticks();
  if (asked_of != &c || today[1] == 0 || now_ticks - asked_at >= 18) {
    const platform::DateTime now = c.now();
    today[0] = static_cast<uint8_t>(now.year - 1900);
    today[1] = static_cast<uint8_t>(now.month);
    today[2] = static_cast<uint8_t>(now.day);
    asked_at = now_ticks;
    asked_of = &c;
  }
  std::memcpy(date, today, 3);
}

int engine_init() {
  if (initialized) return 0;
  expression_work.assign(EXPRESSION_WORK_SIZE, 0);
  initialized = true;
  return 0;
}

char* expression_work_area() { return expression_work.empty() ? nullptr : expression_work.data(); }

void engine_reset() {
  while (current >= 0) {
    if (table_close() != 0 && current >= 0) {
      // A table that cannot close cleanly is dropped all the same.
      TableHandle& t = tables.at(current);
      share_close(t.dbf_fd);
      if (t.memo_fd >= 0) share_close(t.memo_fd);
      const int n = current;
      unlink_table(n);
      tables.H4FREE(n);
      current = list_head;
    }
  }
  tables.clear();
  list_head = list_tail = current = -1;
  expression_work.clear();
  initialized = false;
  locking_enabled = 1;
  asked_of = nullptr;
  memo_set_type(MEMO_TYPE_III);
}

void engine_forget() {
  for (int n = list_head; n >= 0; n = tables.at(n).next) {
    TableHandle& t = tables.at(n);
    ::close(t.dbf_fd);
    if (t.memo_fd >= 0) ::close(t.memo_fd);
  }
  tables.clear();
  list_head = list_tail = current = -1;
  index_forget();
  set_index_hooks(nullptr);
}

void mem_free() {
  if (list_head >= 0) return;
  tables.clear();
  expression_work.clear();
  initialized = false;
}

bool complete_path(const std::string& name, const char* extension, int code, std::string* path) {
  std::string s = name;
  std::replace(s.begin(), s.end(), '\\', '/');
  while (!s.empty() && s.back() == ' ') s.pop_back();
  const size_t dot = s.rfind('.');
  const size_t slash = s.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    s += '.';
    s += extension;
  }
  if (s.size() > static_cast<size_t>(PATH_MAX_LENGTH)) {
    if (code) engine_error(code, {s});
    return false;
  }
  std::string found;
  *path = platform::files().find_existing(s, &found).ok() ? found : s;
  return true;
}

int table_create(const std::string& path, const FieldDescriptor* field_specs, int count) {
  if (engine_init() != 0) return -1;
  std::string p;
  // The most fields whose header (32 bytes each, 34 more) fits in 32767.
  static_assert(32 * MAX_FIELDS + 34 <= 32767 && 32 * (MAX_FIELDS + 1) + 34 > 32767);
  if (count > MAX_FIELDS) {
    engine_error(ERR_CREATE, {"Too Many Fields", path});
    return -1;
  }
  if (!complete_path(path, "dbf", ERR_CREATE, &p)) return -1;
  const int open_number = find_completed(p);
  if (open_number >= 0) {
    const int previous = table_select(open_number);
    if (table_close() != 0) return -1;
    if (previous != open_number) table_select(previous);
  }
  const size_t header_bytes = static_cast<size_t>(32 * count + 34);
  std::vector<uint8_t> image(header_bytes, 0);
  bool has_memo = false;
  uint32_t record_bytes = 1;
  for (int i = 0; i < count; ++i) {
    const FieldDescriptor f = corrected_field(field_specs[i]);
    uint8_t* d = &image[static_cast<size_t>(32 + 32 * i)];
    std::memcpy(d, f.name, 10);
    d[11] = static_cast<uint8_t>(f.type);
    if (f.type == 'C') {
      put16(d + 16, static_cast<uint16_t>(f.length));
    } else {
      d[16] = static_cast<uint8_t>(f.length);
      d[17] = static_cast<uint8_t>(f.decimals);
    }
    if (f.type == 'M') has_memo = true;
    record_bytes += static_cast<uint16_t>(f.length);
  }
  image[header_bytes - 2] = 0x0D;
  image[header_bytes - 1] = 0x1A;

  const int fd = share_open(SHARE_REPLACE, p);
  if (fd < 0) return -1;
  image[0] = has_memo ? 0x83 : 0x03;
  today_header_date(&image[1]);
  put32(&image[4], 0);
  put16(&image[8], static_cast<uint16_t>(header_bytes - 1));
  put16(&image[10], record_bytes);
  if (!write_exact(fd, 0, image.data(), image.size())) {
    engine_error(ERR_WRITE, {p});
    share_close(fd);
    return -1;
  }
  share_close(fd);

  if (has_memo) {
    const std::string mp = p.substr(0, p.rfind('.')) + ".dbt";
    std::string memo_file;
    complete_path(mp, "dbt", 0, &memo_file);
    const int mfd = share_open(SHARE_REPLACE, memo_file);
    if (mfd < 0) return -1;
    uint8_t head[24] = {};
    put32(head, 1);
    const std::string name = memo_header_name(p);
    std::memcpy(head + 8, name.data(), name.size());
    head[18] = 0x02;
    head[19] = 0x01;
    put16(head + 20, 512);
    const bool ok = write_exact(mfd, 0, head, sizeof head);
    share_close(mfd);
    if (!ok) {
      engine_error(ERR_WRITE, {memo_file});
      return -1;
    }
  }
  return table_open(p);
}

int table_open(const std::string& path) {
  if (engine_init() != 0) return -1;
  std::string p;
  if (!complete_path(path, "dbf", ERR_OPEN, &p)) return -1;
  const int already = find_completed(p);
  if (already >= 0) {
    current = already;
    return already;
  }
  const int n = tables.h4create();
  if (n < 0) return -1;
  const int fd = share_open(SHARE_OPEN, p);
  if (fd < 0) {
    tables.H4FREE(n);
    return -1;
  }
  // The header stays locked while it is read, so that no append is half
  // seen; another user's whole-file lock keeps us waiting here.
  bool waited = false;
  for (;;) {
    const int r = lock_region(fd, true, LOCK_BASE, 1);
    if (r == 0) break;
    if (r == -2) {
      waited = true;
      if (reporter().network_wait(p, "This file is now in exclusive use by someone else on the network") == WAIT_RETRY)
        continue;
      engine_error(ERR_HEADER_IN_USE, {p});
    } else if (waited) {
      reporter().network_wait("", "");
    }
    abandon(n, fd, false);
    return -1;
  }
  if (waited) reporter().network_wait("", "");

  uint8_t head[10];
  if (!read_exact(fd, 0, head, sizeof head) || static_cast<int16_t>(get16(head + 8)) < 32) {
    engine_error(ERR_NOT_DATABASE, {p});
    abandon(n, fd, true);
    return -1;
  }
  const int hl = static_cast<int16_t>(get16(head + 8));
  std::vector<uint8_t> header(static_cast<size_t>(hl));
  if (!read_exact(fd, 0, header.data(), header.size())) {
    engine_error(ERR_NOT_DATABASE, {p});
    abandon(n, fd, true);
    return -1;
  }
  std::vector<FieldDescriptor> fields;
  int offset = 1;
  for (int pos = 32; pos + 32 <= hl && header[static_cast<size_t>(pos)] != 0x0D; pos += 32) {
    const uint8_t* d = &header[static_cast<size_t>(pos)];
    FieldDescriptor f;
    std::memcpy(f.name, d, 11);
    f.name[10] = '\0';
    f.type = static_cast<char>(d[11]);
    if (f.type == 'C') {
      f.length = static_cast<int16_t>(get16(d + 16));
      f.decimals = 0;
    } else {
      f.length = d[16];
      f.decimals = d[17];
    }
    f.offset = static_cast<int16_t>(offset);
    offset += static_cast<uint16_t>(f.length);
    if (offset > MAX_RECORD_LENGTH) {
      engine_error(ERR_RECORD_TOO_LARGE, {p});
      abandon(n, fd, true);
      return -1;
    }
    fields.push_back(f);
  }

  TableHandle* t = &tables.at(n);
  t->path = p;
  t->dbf_fd = fd;
  platform::files().identity(fd, &t->file_id);
  t->version = head[0];
  std::memcpy(t->update_date, head + 1, 3);
  t->header_count = static_cast<int32_t>(get32(head + 4));
  t->header_length = static_cast<int16_t>(hl);
  t->record_length = static_cast<int16_t>(offset);
  t->fields = std::move(fields);
  t->field_count = static_cast<int16_t>(t->fields.size());
  t->buffers.assign(static_cast<size_t>(2 * offset + 1), ' ');
  t->buffers.back() = '\0';
  t->old_record = t->buffers.data();
  t->record = t->buffers.data() + offset;
  t->recno = 0;

  // A writer that died between a record and its count leaves the file
  // longer than the header says: the count wins and the rest is cut off,
  // down to the end mark, which is put back when a torn record covered it.
  // A file shorter than its count (cut by someone else) keeps the whole
  // records it has: the count comes down to them instead of the file being
  // padded with zero bytes that would read as records.
  uint64_t size = 0;
  Status s = platform::files().size(fd, &size);
  const uint64_t header_bytes = static_cast<uint64_t>(hl);
  const uint64_t counted_end =
      header_bytes + static_cast<uint64_t>(t->header_count) * static_cast<uint64_t>(offset);
  if (s.ok() && size < counted_end) {
    const uint32_t whole = size <= header_bytes ? 0 : static_cast<uint32_t>((size - header_bytes) / static_cast<uint64_t>(offset));
    uint8_t count[4];
    put32(count, whole);
    if (!write_exact(fd, 4, count, 4)) s = {Err::other, 0};
    t->header_count = static_cast<int32_t>(whole);
  } else if (s.ok() && size > counted_end) {
    uint8_t mark = 0;
    if (size > counted_end + 1 || !read_exact(fd, counted_end, &mark, 1) || mark != 0x1A) {
      mark = 0x1A;
      s = platform::files().resize(fd, counted_end + 1);
      if (s.ok() && !write_exact(fd, counted_end, &mark, 1)) s = {Err::other, 0};
    }
  }
  if (!s.ok()) {
    engine_error(ERR_CHANGE_SIZE, {p});
    abandon(n, fd, true);
    return -1;
  }
  link_table(n);
  current = n;
  unlock_region(fd, LOCK_BASE, 1);
  return n;
}

int table_close() {
  TableHandle* t = table_needed();
  if (!t) return -1;
  int result = 0;
  if (index_hooks().close_all(*t) != 0) result = -1;
  memo_close(current);
  if (lock_record(0, true) == 0) {
    uint8_t on_disk[3];
    if (!read_exact(t->dbf_fd, 1, on_disk, 3)) {
      engine_error(ERR_READ, {t->path});
      result = -1;
    } else if (std::lexicographical_compare(on_disk, on_disk + 3, t->update_date, t->update_date + 3)) {
      if (!write_exact(t->dbf_fd, 1, t->update_date, 3)) {
        engine_error(ERR_WRITE, {t->path});
        result = -1;
      }
    }
  } else {
    result = -1;
  }
  unlock(-1);
  const int fd = t->dbf_fd;
  const std::string path = t->path;
  const int n = current;
  unlink_table(n);
  tables.H4FREE(n);
  current = list_head;
  if (!share_close(fd)) {
    engine_error(ERR_CLOSE_DATABASE, {path});
    result = -1;
  }
  return result;
}

int table_close_all() {
  while (current >= 0)
    if (table_close() != 0) return -1;
  return 0;
}

int table_select(int n) {
  const int previous = current;
  if (tables.in_use(n)) current = n;
  return previous;
}

TableHandle* table_current() { return tables.get(current); }

TableHandle* table_needed() {
  TableHandle* t = table_current();
  if (!t) engine_error(ERR_NO_DATABASE);
  return t;
}
int table_current_number() { return current; }
TableHandle* table_handle(int n) { return tables.get(n); }

int table_find(const std::string& path) {
  std::string p;
  if (!complete_path(path, "dbf", 0, &p)) return -1;
  return find_completed(p);
}

std::vector<int> table_list() {
  std::vector<int> list;
  for (int n = list_head; n >= 0; n = tables.at(n).next) list.push_back(n);
  return list;
}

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
  if (lock_record(recno, true) != 0) return -1;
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

int table_write(int32_t recno) {
  TableHandle* t = table_needed();
  if (!t) return -1;
  int32_t count = recno > 0 ? count_covering(*t, recno) : 0;
  if (count < 0) return -1;
  const bool append = recno <= 0 || recno > count;
  if (append) {
    if (lock_record(0, true) != 0) return -1;
    // Another user may have appended while we waited for the header.
    count = count_of(*t);
    if (count < 0) {
      unlock(0);
      return -1;
    }
    recno = count + 1;
  } else if (t->first_index >= 0) {
    if (read_record(*t, recno, t->old_record) != 0) {
      engine_error(ERR_READ, {t->path, "Record: " + decimal(recno)});
      return -1;
    }
    if (std::memcmp(t->old_record, t->record, static_cast<size_t>(t->record_length)) == 0) return 0;
  }
  const int unique = index_hooks().check_unique(*t, append ? 0 : recno);
  if (unique != 0) {
    if (append) unlock(0);
    return unique == -2 ? -2 : -1;
  }
  if (!append && lock_record(recno, true) != 0) return -1;

  forget_read_ahead(*t);
  const uint64_t offset = record_offset(*t, recno);
  const size_t length = static_cast<size_t>(t->record_length);
  if (append) {
    // The record and the end mark go out in one write; the count follows,
    // so a crash between them leaves a longer file that open cuts back.
    t->record[length] = 0x1A;
    const bool written = write_exact(t->dbf_fd, offset, t->record, length + 1);
    t->record[length] = '\0';
    if (!written) {
      engine_error(ERR_WRITE, {t->path, "Record Number:", decimal(recno)});
      unlock(0);
      return -1;
    }
    uint8_t bytes[4];
    put32(bytes, static_cast<uint32_t>(recno));
    if (!write_exact(t->dbf_fd, 4, bytes, 4)) {
      engine_error(ERR_WRITE, {t->path, "Record Count Bytes."});
      unlock(0);
      return -1;
    }
    t->header_count = recno;
    if (t->lock_state == LOCK_FILE) t->known_count = recno;
    unlock(0);
  } else if (!write_exact(t->dbf_fd, offset, t->record, length)) {
    engine_error(ERR_WRITE, {t->path, "Record Number:", decimal(recno)});
    return -1;
  }
  t->recno = recno;
  int result = 0;
  if (t->first_index >= 0 && index_hooks().maintain(*t, recno, append) != 0) result = -1;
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

int field_number(const char* name) {
  const TableHandle* t = table_current();
  if (!t || !name) return -1;
  char wanted[11] = {};
  for (int i = 0; i < 10 && name[i] && name[i] != ' '; ++i)
    wanted[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  for (int n = 0; n < t->field_count; ++n)
    if (std::strncmp(t->fields[static_cast<size_t>(n)].name, wanted, 11) == 0) return n;
  return -1;
}

int field_count() {
  const TableHandle* t = table_current();
  return t ? t->field_count : -1;
}

int field_index(int position) {
  const TableHandle* t = table_current();
  if (!t || position < 1 || position > t->field_count) return -1;
  return position - 1;
}

const FieldDescriptor* field_descriptor(int n) {
  const TableHandle* t = table_current();
  if (!t || n < 0 || n >= t->field_count) return nullptr;
  return &t->fields[static_cast<size_t>(n)];
}

namespace {

// The field and its bytes in the record buffer of the current table.
const FieldDescriptor* field_at(int n, char** where) {
  TableHandle* t = table_current();
  if (!t || n < 0 || n >= t->field_count) return nullptr;
  const FieldDescriptor* f = &t->fields[static_cast<size_t>(n)];
  *where = t->record + f->offset;
  return f;
}

}  // namespace

int field_type(int n) {
  const FieldDescriptor* f = field_descriptor(n);
  return f ? f->type : -1;
}

int field_length(int n) {
  const FieldDescriptor* f = field_descriptor(n);
  return f ? f->length : -1;
}

int field_decimals(int n) {
  const FieldDescriptor* f = field_descriptor(n);
  return f ? f->decimals : -1;
}

char* field_ptr(int n) {
  char* p = nullptr;
  return field_at(n, &p) ? p : nullptr;
}

const char* field_string(int n) {
  static char text[FIELD_STRING_MAX + 1];
  char* p = nullptr;
  const FieldDescriptor* f = field_at(n, &p);
  if (!f) return nullptr;
  const size_t length = std::min<size_t>(static_cast<uint16_t>(f->length), FIELD_STRING_MAX);
  std::memcpy(text, p, length);
  text[length] = '\0';
  return text;
}

double field_double(int n) {
  char* p = nullptr;
  const FieldDescriptor* f = field_at(n, &p);
  if (!f) return 0;
  char text[50];
  const size_t length = std::min<size_t>(static_cast<uint16_t>(f->length), 49);
  std::memcpy(text, p, length);
  text[length] = '\0';
  return std::strtod(text, nullptr);
}

int field_logical(int n) {
  char* p = nullptr;
  const FieldDescriptor* f = field_at(n, &p);
  if (!f) return -1;
  switch (f->type) {
    case 'L': return p[0] && std::strchr("YyTt1", p[0]) ? 1 : 0;
    case 'C':
    case 'N':
    case 'F': return field_double(n) != 0 ? 1 : 0;
    default: return -1;
  }
}

int field_put(int n, const void* value) {
  char* p = nullptr;
  const FieldDescriptor* f = field_at(n, &p);
  if (!f) return -1;
  if (!value) return -4;
  const size_t length = static_cast<uint16_t>(f->length);
  switch (f->type) {
    case 'C': {
      const char* text = static_cast<const char*>(value);
      std::memset(p, ' ', length);
      for (size_t i = 0; i < length && text[i]; ++i) p[i] = text[i];
      return 0;
    }
    case 'D': {
      int status = 0;
      const double julian = date_to_julian(static_cast<const char*>(value), &status);
      if (status != 0) {
        std::memset(p, ' ', length);
        return -2;
      }
      std::memcpy(p, C3DT_DBF(julian), 8);
      return 0;
    }
    case 'N':
    case 'F': {
      const char* text = number_format(f->length, f->decimals, *static_cast<const double*>(value));
      std::memcpy(p, text, length);
      return text[0] == '*' ? -3 : 0;
    }
    case 'L': p[0] = *static_cast<const int16_t*>(value) ? 'Y' : 'N'; return 0;
    default: return -5;
  }
}

// The typed forms hand field_put only the kind of value the field's type
// reads: a double read from a logical's two bytes, or text from a double,
// would read past the value and store whatever lay behind it.
namespace {
bool field_takes(int n, const char* types) {
  const int type = field_type(n);
  return type > 0 && std::strchr(types, type) != nullptr;
}
}  // namespace

int field_put_text(int n, const char* text) {
  if (field_type(n) > 0 && !field_takes(n, "CDM")) return -5;
  return field_put(n, text);
}
int field_put_number(int n, double value) {
  if (field_type(n) > 0 && !field_takes(n, "NF")) return -5;
  return field_put(n, &value);
}
int field_put_logical(int n, int16_t value) {
  if (field_type(n) > 0 && !field_takes(n, "L")) return -5;
  return field_put(n, &value);
}

int table_add_filter(RecordFilter fn) {
  TableHandle* t = table_needed();
  if (!t || !fn) return -1;
  t->filters.push_back(std::move(fn));
  return 0;
}

int table_drop_filter() {
  TableHandle* t = table_needed();
  if (!t || t->filters.empty()) return -1;
  t->filters.pop_back();
  return 0;
}

int table_filtered() {
  TableHandle* t = table_current();
  if (!t) return -1;
  // A copy, so that a filter may attach or drop filters without harm.
  const std::vector<RecordFilter> filters = t->filters;
  for (const RecordFilter& f : filters) {
    const int r = f();
    if (r < 0) return -1;
    if (r > 0) return 1;
  }
  return 0;
}

namespace {

int skip_filtered_from(int32_t n, int32_t last_accepted) {
  TableHandle* t = table_needed();
  if (!t) return -1;
  const int32_t direction = n < 0 ? -1 : 1;
  const int64_t steps = n < 0 ? -static_cast<int64_t>(n) : n;
  for (int64_t step = 0; step < steps; ++step) {
    int r = table_skip(direction);
    unlock_record_and_flush();
    for (;;) {
      if (r < 0) return r;
      if (r == MOVE_AT_END) {
        reporter().show_record_number(last_accepted);
        return MOVE_AT_END;
      }
      const int f = table_filtered();
      if (f < 0) return -1;
      if (r == MOVE_AT_TOP) {
        if (f == 0) {
          reporter().show_record_number(t->recno);
          return MOVE_AT_TOP;
        }
        if (last_accepted <= 0) return MOVE_AT_END;
        const int g = table_go(last_accepted);
        unlock_record_and_flush();
        reporter().show_record_number(last_accepted);
        return g == 0 ? MOVE_AT_TOP : g;
      }
      if (f == 0) {
        last_accepted = t->recno;
        break;
      }
      reporter().show_record_number(t->recno);
      if (reporter().check_escape()) return MOVE_ESCAPED;
      r = table_skip(direction);
      unlock_record_and_flush();
    }
  }
  reporter().show_record_number(last_accepted);
  return MOVE_OK;
}

}  // namespace

int table_skip_filtered(int32_t n) {
  const TableHandle* t = table_needed();
  if (!t) return -1;
  return skip_filtered_from(n, t->recno > 0 ? t->recno : 0);
}

namespace {

// The first (last) record the filters accept.
int go_end_filtered(bool last) {
  TableHandle* t = table_needed();
  if (!t) return -1;
  int r = last ? table_bottom() : table_top();
  if (r == 0) {
    const int f = table_filtered();
    if (f < 0) {
      r = -1;
    } else if (f > 0) {
      // The end record was rejected, so it is no place to come back to.
      r = skip_filtered_from(last ? -1 : 1, 0);
      if (last && r == MOVE_AT_END) r = skip_filtered_from(1, 0);
    }
  }
  unlock_record_and_flush();
  reporter().show_record_number(t->recno > 0 ? t->recno : 0);
  return r;
}

}  // namespace

int table_top_filtered() { return go_end_filtered(false); }
int table_bottom_filtered() { return go_end_filtered(true); }

}  // namespace engine
