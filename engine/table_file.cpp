// Table files as a whole: making a new table, opening one (reading and
// checking its header), and closing it.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "engine/error.h"
#include "engine/index_hooks.h"
#include "engine/journal.h"
#include "engine/little_endian.h"
#include "engine/lock.h"
#include "engine/memo.h"
#include "engine/reporter.h"
#include "engine/table.h"
#include "engine/table_internal.h"
#include "platform/files.h"

namespace engine {

using namespace tbl;

namespace {

using platform::Err;
using platform::Status;

using le::get16;
using le::get32;
using le::put16;
using le::put32;

// Closes the file of a table that could not be opened and frees its slot.
void abandon(int n, int fd, bool header_locked) {
  JournalState& j = pool().at(n).journal;
  if (j.handle >= 0) platform::files().close(j.handle);
  if (header_locked) unlock_region(fd, LOCK_BASE, 1);
  share_close(fd);
  pool().release(n);
}

// The tables of other dBASE programs that this engine does not read, by
// their version byte, so that the refusal can say what the file is.
const char* format_name(uint8_t version) {
  switch (version) {
    case 0x02: return "dBASE II";
    case 0x04: return "dBASE 7";
    case 0x8C: return "dBASE 7 with memo";
    case 0x30:
    case 0x31:
    case 0x32: return "Visual FoxPro";
    case 0xF5: return "FoxPro 2 with memo";
    case 0xFB: return "FoxBASE";
    case 0x43:
    case 0x63:
    case 0xCB: return "dBASE IV SQL";
    default: return nullptr;
  }
}

// A header this engine reads exactly: a dBASE III or IV table (0x03
// without memo fields, 0x83 and 0x8B with them), field descriptors that
// end with 0x0D inside the header, known field types, and a record length
// that is the sum of the fields. Anything else is another program's file,
// which must be left as it is. Null when sound, else what the file is.
const char* unreadable_header(const std::vector<uint8_t>& header, size_t descriptors_end,
                              const std::vector<FieldDescriptor>& fields, int record_length) {
  const uint8_t version = header[0];
  if (version != 0x03 && version != 0x83 && version != 0x8B) {
    const char* name = format_name(version);
    return name ? name : "unknown version";
  }
  if (descriptors_end >= header.size() || header[descriptors_end] != 0x0D) return "field list not ended";
  for (const FieldDescriptor& f : fields)
    if (!std::strchr("CNFDLM", f.type) || f.type == '\0') return "unknown field type";
  if (get16(header.data() + 10) != record_length) return "record length";
  return nullptr;
}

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

}  // namespace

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
  // A journal left beside the old file would be rolled back into the new one.
  platform::files().remove(journal_path(p));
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
    current_number() = already;
    return already;
  }
  const int n = pool().h4create();
  if (n < 0) return -1;
  bool read_only = false;
  const int fd = share_open_existing(p, &read_only);
  if (fd < 0) {
    pool().release(n);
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
  // A writer that died half-way is rolled back before the header is read
  // (by a user who may write the table).
  if (!read_only && journal_recover(pool().at(n).journal, p, fd) < 0) {
    abandon(n, fd, true);
    return -1;
  }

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
  size_t descriptors_end = 32;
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
    descriptors_end = static_cast<size_t>(pos) + 32;
  }
  // Nothing is written to a file that is not one of ours.
  if (const char* what = unreadable_header(header, descriptors_end, fields, offset)) {
    engine_error(ERR_NOT_DATABASE, {p, what});
    abandon(n, fd, true);
    return -1;
  }

  TableHandle* t = &pool().at(n);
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
  t->read_only = read_only;
  uint64_t size = 0;
  Status s = read_only ? Status{Err::other, 0} : platform::files().size(fd, &size);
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
  if (!s.ok() && !read_only) {
    engine_error(ERR_CHANGE_SIZE, {p});
    abandon(n, fd, true);
    return -1;
  }
  link_table(n);
  current_number() = n;
  unlock_region(fd, LOCK_BASE, 1);
  return n;
}

int table_close() {
  TableHandle* t = table_needed();
  if (!t) return -1;
  int result = 0;
  // A write under the whole-file lock ends before its files close.
  if (t->journal.active) {
    if (index_hooks().flush(*t) != 0) result = -1;
    if (journal_commit(t->journal, t->path) != 0) result = -1;
  }
  if (index_hooks().close_all(*t) != 0) result = -1;
  memo_close(current_number());
  if (lock_record(*t, 0, true) == 0) {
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
  unlock(*t, -1);
  const int fd = t->dbf_fd;
  const std::string path = t->path;
  JournalState journal = std::move(t->journal);
  const int n = current_number();
  unlink_table(n);
  pool().release(n);
  current_number() = first_number();
  if (!share_close(fd)) {
    engine_error(ERR_CLOSE_DATABASE, {path});
    result = -1;
  }
  journal_close(journal, path);
  return result;
}

}  // namespace engine
