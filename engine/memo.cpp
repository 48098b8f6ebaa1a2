// Memo files: opening with or without the header check, reading either
// layout, writing the dBASE III layout at the end and the dBASE IV layout
// into the free list.
#include "engine/memo.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "engine/error.h"
#include "engine/little_endian.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "platform/files.h"

namespace engine {

namespace {

int memo_type_setting = MEMO_TYPE_III;

constexpr int III_BLOCK = 512;
// A dBASE III text ends with two end marks, as dBASE itself writes them:
// python3-dbf reads a memo up to the pair and would run on into the next
// memo after a single one. Room is kept for both.
constexpr int END_MARKS = 2;
constexpr uint32_t UNLIMITED = 0xFFFFFFFFu;

using le::get32;
using le::put32;

bool read_at(int fd, uint64_t offset, void* buffer, size_t n, size_t* got) {
  return platform::files().read(fd, offset, buffer, n, got).ok();
}

bool write_at(int fd, uint64_t offset, const void* buffer, size_t n) {
  size_t put = 0;
  return platform::files().write(fd, offset, buffer, n, &put).ok() && put == n;
}

}  // namespace

std::string memo_header_name(const std::string& table_path) {
  const size_t slash = table_path.rfind('/');
  std::string file = slash == std::string::npos ? table_path : table_path.substr(slash + 1);
  const size_t dot = file.rfind('.');
  if (dot != std::string::npos) file.resize(dot);
  if (file.size() > 8) file.resize(8);
  for (char& c : file) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return file;
}

namespace {

std::string memo_path_of(const std::string& table_path) {
  std::string base, ext;
  split_path(table_path, &base, &ext);
  std::string found;
  if (platform::files().find_existing(base + ".dbt", &found).ok()) return found;
  return base + ".dbt";
}

// Whether header bytes 18-19 carry the 02 01 mark that this program and
// dBASE IV write; memo files without it are dBASE III files of other
// programs and are kept in that layout.
bool has_mark(const uint8_t* head) { return head[18] == 0x02 && head[19] == 0x01; }

// The layout of a memo file with the mark: the one its first memo block
// was written in, so that a file keeps its layout whatever the setting is
// now (the dBASE III writer would take a free-list entry for the end of the
// file and write over the memos behind it). A file without a memo yet
// takes the setting's layout. A dBASE IV block starts with the FF FF of a
// memo or with a free-list entry, two block numbers with NULs among their
// first four bytes; a dBASE III block with text, and a short text with its
// two end marks. What looks like neither is taken for dBASE IV, whose
// writer leaves a dBASE III text in place.
int layout_of_marked(int fd, const uint8_t* head) {
  if ((head[20] | head[21] << 8) != III_BLOCK) return MEMO_TYPE_IV;
  uint8_t first[8];
  size_t got = 0;
  if (!read_at(fd, III_BLOCK, first, sizeof first, &got) || got == 0) return memo_type_setting;
  // Anything of dBASE IV at block 1 has at least 8 bytes.
  if (got < sizeof first) return MEMO_TYPE_III;
  if (first[0] == 0xFF && first[1] == 0xFF) return MEMO_TYPE_IV;
  for (int i = 0; i < 4; ++i) {
    if (first[i] == 0x1A) return first[i + 1] == 0x1A ? MEMO_TYPE_III : MEMO_TYPE_IV;
    if (first[i] == 0) return MEMO_TYPE_IV;
  }
  return MEMO_TYPE_III;
}

// Takes the layout of the memo file just opened as fd into t: a file with
// the mark by its contents, with the block size of its header for dBASE IV;
// one without (or too short to tell) in the dBASE III layout.
void take_layout(TableHandle* t, int fd, const uint8_t* head, bool have_head) {
  t->memo_layout = have_head && has_mark(head) ? static_cast<int16_t>(layout_of_marked(fd, head)) : MEMO_TYPE_III;
  const int size = have_head ? head[20] | (head[21] << 8) : 0;
  t->memo_block_size = static_cast<int16_t>(t->memo_layout == MEMO_TYPE_IV && size >= 64 ? size : III_BLOCK);
}

// An open table by number, or null after "No Open Database".
TableHandle* open_table(int table) {
  TableHandle* t = table_handle(table);
  if (!t) engine_error(ERR_NO_DATABASE);
  return t;
}

// Opens the memo file of t when it is not open yet, as the setting says.
int ensure_open(int table) {
  const TableHandle* t = open_table(table);
  if (!t) return -1;
  if (t->memo_fd >= 0) return 0;
  return memo_type_setting == MEMO_TYPE_III ? memo_open_plain(table) : memo_open_checked(table);
}

// The block number in a memo field: its text as a number, 0 for blanks.
uint32_t block_of(const TableHandle& t, int field) {
  const FieldDescriptor& f = t.fields[static_cast<size_t>(field)];
  char text[32] = {};
  std::memcpy(text, t.record + f.offset, std::min<size_t>(static_cast<uint16_t>(f.length), 31));
  const long v = std::strtol(text, nullptr, 10);
  return v > 0 ? static_cast<uint32_t>(v) : 0;
}

void store_block(TableHandle& t, int field, uint32_t block, bool zeros) {
  const FieldDescriptor& f = t.fields[static_cast<size_t>(field)];
  char* p = t.record + f.offset;
  const size_t length = static_cast<uint16_t>(f.length);
  std::memset(p, ' ', length);
  if (block == 0 && !zeros) return;
  std::string digits = std::to_string(block);
  if (digits.size() > length) digits = digits.substr(digits.size() - length);
  const size_t pad = length - digits.size();
  if (zeros) std::memset(p, '0', pad);
  std::memcpy(p + pad, digits.data(), digits.size());
}

bool valid_memo_field(const TableHandle& t, int field) {
  return field >= 0 && field < t.field_count && t.fields[static_cast<size_t>(field)].type == 'M';
}

// The table of a memo write with a memo field of that number, or null.
TableHandle* memo_table(int table, int field) {
  TableHandle* t = open_table(table);
  return t && valid_memo_field(*t, field) ? t : nullptr;
}

// Reads the record that a memo write works on; a record that is not on
// disk yet (an append to come) keeps the caller's buffer as it is.
int read_for_write(int table, int32_t recno) {
  const int previous = table_select(table);
  int r = 0;
  if (recno >= 1 && recno <= table_record_count()) r = table_go(recno);
  table_select(previous);
  return r < 0 ? -1 : 0;
}

// Holds the whole memo file locked for a writer; released on every path.
class MemoWriteLock {
 public:
  MemoWriteLock(int fd) : fd_(fd) {}
  ~MemoWriteLock() {
    if (held_) unlock_region(fd_, 0, MEMO_LOCK_LENGTH);
  }
  int take(const std::string& path) {
    const int r = lock_region(fd_, true, 0, MEMO_LOCK_LENGTH);
    if (r == -2) engine_error(ERR_FILE_IN_USE, {path});
    held_ = r == 0;
    return r == 0 ? 0 : -1;
  }

 private:
  int fd_;
  bool held_ = false;
};

// Rewrites the record with the new memo field, as the table's own write.
int rewrite_record(int table, int32_t recno) {
  const int previous = table_select(table);
  const int r = table_write(recno);
  table_select(previous);
  return r;
}

}  // namespace

void memo_set_type(int type) { memo_type_setting = type == MEMO_TYPE_III ? MEMO_TYPE_III : MEMO_TYPE_IV; }
int memo_type() { return memo_type_setting; }

std::string memo_path(int table) {
  const TableHandle* t = table_handle(table);
  return t ? memo_path_of(t->path) : std::string();
}

int memo_open_plain(int table) {
  TableHandle* t = open_table(table);
  if (!t) return -1;
  if (t->memo_fd >= 0) memo_close(table);
  const int fd = share_open(SHARE_OPEN, memo_path_of(t->path));
  if (fd < 0) return -1;
  t->memo_fd = fd;
  // No checks: a header too short to read is a dBASE III file.
  uint8_t head[24];
  size_t got = 0;
  if (!read_at(fd, 0, head, sizeof head, &got)) {
    engine_error(ERR_READ, {"MEMO File: ", memo_path_of(t->path)});
    share_close(fd);
    t->memo_fd = -1;
    return -1;
  }
  take_layout(t, fd, head, got == sizeof head);
  return 0;
}

int memo_open_checked(int table) {
  TableHandle* t = open_table(table);
  if (!t) return -1;
  if (t->memo_fd >= 0) memo_close(table);
  const std::string path = memo_path_of(t->path);
  const int fd = share_open(SHARE_OPEN, path);
  if (fd < 0) return -1;
  uint8_t head[24];
  size_t got = 0;
  if (!read_at(fd, 0, head, sizeof head, &got) || got < sizeof head) {
    engine_error(ERR_READ, {"MEMO File: ", path});
    share_close(fd);
    return -1;
  }
  t->memo_fd = fd;
  if (!has_mark(head)) {
    take_layout(t, fd, head, true);
    return 0;
  }
  char name[9] = {};
  std::memcpy(name, head + 8, 8);
  if (strncasecmp(name, memo_header_name(t->path).c_str(), 8) != 0) {
    engine_error(ERR_MEMO_NAME, {"File Name: ", path});
    share_close(fd);
    t->memo_fd = -1;
    return -1;
  }
  take_layout(t, fd, head, true);
  return 0;
}

int memo_close(int table) {
  TableHandle* t = table_handle(table);
  if (!t || t->memo_fd < 0) return 0;
  const bool ok = share_close(t->memo_fd);
  t->memo_fd = -1;
  t->memo_layout = 0;
  return ok ? 0 : -1;
}

int memo_read(int field, int table, int max, char* buffer, int32_t recno) {
  TableHandle* t = open_table(table);
  if (!t) return -1;
  if (max < 1 || !valid_memo_field(*t, field)) return -1;
  const int previous = table_select(table);
  const int r = table_go(recno);
  table_select(previous);
  if (r < 0) return -1;
  if (r == 1) {
    buffer[0] = '\0';
    return 0;
  }
  const uint32_t block = block_of(*t, field);
  if (block == 0) return 0;
  if (ensure_open(table) != 0) return -1;
  // The file's name is looked for only when a message needs it: this runs
  // for every memo shown or copied.
  const auto path = [t] { return memo_path_of(t->path); };
  const uint64_t start = static_cast<uint64_t>(block) * static_cast<uint64_t>(t->memo_block_size);
  const int lr = lock_region(t->memo_fd, true, start, static_cast<uint64_t>(max));
  if (lr != 0) {
    if (lr == -2) engine_error(ERR_RECORD_IN_USE, {path()});
    return -1;
  }
  std::vector<char> data(static_cast<size_t>(std::max(max, 8)) + 8);
  size_t got = 0;
  int length = 0;
  int result = 0;
  if (!read_at(t->memo_fd, start, data.data(), static_cast<size_t>(std::max(max, 8)), &got)) {
    engine_error(ERR_READ, {path()});
    result = -1;
  } else if (got >= 8 && static_cast<uint8_t>(data[0]) == 0xFF && static_cast<uint8_t>(data[1]) == 0xFF) {
    const uint32_t total = get32(reinterpret_cast<const uint8_t*>(data.data()) + 4);
    if (total > static_cast<uint32_t>(MEMO_MAX_LENGTH)) {
      engine_error(ERR_MEMO_TOO_LONG, {path()});
      result = -1;
    } else {
      const int text = total >= 8 ? static_cast<int>(total) - 8 : 0;
      length = std::min(text, max - 1);
      if (got < static_cast<size_t>(length) + 8) {
        size_t more = 0;
        if (!read_at(t->memo_fd, start, data.data(), static_cast<size_t>(length) + 8, &more)) {
          engine_error(ERR_READ, {path()});
          result = -1;
        }
        got = more;
      }
      length = std::min<int>(length, got > 8 ? static_cast<int>(got) - 8 : 0);
      if (result == 0) std::memcpy(buffer, data.data() + 8, static_cast<size_t>(length));
    }
  } else {
    const size_t limit = std::min<size_t>(got, static_cast<size_t>(max - 1));
    const void* end = std::memchr(data.data(), 0x1A, limit);
    length = static_cast<int>(end ? static_cast<const char*>(end) - data.data() : static_cast<long>(limit));
    std::memcpy(buffer, data.data(), static_cast<size_t>(length));
  }
  unlock_region(t->memo_fd, start, static_cast<uint64_t>(max));
  if (result != 0) return -1;
  buffer[length] = '\0';
  return length;
}

int memo_write(int field, int table, int length, const char* text, int32_t recno) {
  if (ensure_open(table) != 0) return -1;
  const TableHandle* t = table_handle(table);
  return t->memo_layout == MEMO_TYPE_III ? memo_write_iii(field, table, length, text, recno)
                                         : memo_write_iv(field, table, length, text, recno);
}

int memo_write_iii(int field, int table, int length, const char* text, int32_t recno) {
  TableHandle* t = memo_table(table, field);
  if (!t) return -1;
  if (length < 0) length = 0;
  if (length > MEMO_MAX_LENGTH) {
    engine_error(ERR_MEMO_TOO_LONG, {memo_path_of(t->path)});
    return -1;
  }
  if (t->memo_fd < 0 && memo_open_plain(table) != 0) return -1;
  if (read_for_write(table, recno) != 0) return -1;
  const std::string path = memo_path_of(t->path);
  const int fd = t->memo_fd;
  uint32_t block = block_of(*t, field);
  MemoWriteLock lock(fd);
  if (lock.take(path) != 0) return -1;

  if (length + END_MARKS > III_BLOCK && block > 0) {
    // The old text's room: its blocks up to the one holding the end mark.
    uint32_t blocks = 0;
    char chunk[III_BLOCK];
    for (;;) {
      size_t got = 0;
      if (!read_at(fd, static_cast<uint64_t>(block + blocks) * III_BLOCK, chunk, sizeof chunk, &got)) {
        engine_error(ERR_READ, {path});
        return -1;
      }
      if (got == 0) break;
      ++blocks;
      if (std::memchr(chunk, 0x1A, got) || got < sizeof chunk) break;
    }
    if (static_cast<uint64_t>(length) + END_MARKS > static_cast<uint64_t>(blocks) * III_BLOCK) block = 0;
  }
  if (block == 0) {
    uint8_t head[4];
    size_t got = 0;
    if (!read_at(fd, 0, head, 4, &got) || got < 4) {
      engine_error(ERR_READ, {path});
      return -1;
    }
    block = get32(head);
    if (block == 0) {
      // A header without a next-free block: the end of the file is free.
      uint64_t size = 0;
      platform::files().size(fd, &size);
      block = static_cast<uint32_t>(std::max<uint64_t>(1, (size + III_BLOCK - 1) / III_BLOCK));
    }
    put32(head, block + static_cast<uint32_t>((length + END_MARKS + III_BLOCK - 1) / III_BLOCK));
    if (!write_at(fd, 0, head, 4)) {
      engine_error(ERR_WRITE, {path});
      return -1;
    }
  }
  std::vector<char> out(static_cast<size_t>(length) + END_MARKS, 0x1A);
  std::memcpy(out.data(), text, static_cast<size_t>(length));
  if (!write_at(fd, static_cast<uint64_t>(block) * III_BLOCK, out.data(), out.size())) {
    engine_error(ERR_WRITE, {path});
    return -1;
  }
  store_block(*t, field, block, false);
  if (rewrite_record(table, recno) < 0) return -1;
  return length;
}

int memo_write_iv(int field, int table, int length, const char* text, int32_t recno) {
  TableHandle* t = memo_table(table, field);
  if (!t) return -1;
  if (length < 0) length = 0;
  if (read_for_write(table, recno) != 0) return -1;
  if (t->memo_fd < 0 && memo_open_checked(table) != 0) return -1;
  const std::string path = memo_path_of(t->path);
  if (length + 8 > MEMO_MAX_LENGTH) {
    engine_error(ERR_MEMO_TOO_LONG, {path});
    return -1;
  }
  const int fd = t->memo_fd;
  const uint32_t bs = static_cast<uint32_t>(t->memo_block_size);
  const uint32_t old_block = block_of(*t, field);
  MemoWriteLock lock(fd);
  if (lock.take(path) != 0) return -1;

  const uint32_t needed = length > 0 ? (static_cast<uint32_t>(length) + 8 + bs - 1) / bs : 0;
  uint32_t old_blocks = 0;
  if (old_block > 0) {
    uint8_t mark[8];
    size_t got = 0;
    if (!read_at(fd, static_cast<uint64_t>(old_block) * bs, mark, 8, &got)) {
      engine_error(ERR_READ, {"Reading Memo File:", path});
      return -1;
    }
    old_blocks = got == 8 && mark[0] == 0xFF && mark[1] == 0xFF ? (get32(mark + 4) + bs - 1) / bs : 1;
    if (old_blocks == 0) old_blocks = 1;
  }

  // A free run: where it is, where the next one is, how long it is.
  struct Run {
    uint32_t block;
    uint32_t next;
    uint32_t length;
    bool changed;
  };
  auto read_run = [&](uint32_t block, Run* run) {
    uint8_t entry[8];
    size_t got = 0;
    if (!read_at(fd, static_cast<uint64_t>(block) * bs, entry, 8, &got)) return false;
    *run = {block, got == 8 ? get32(entry) : 0, got == 8 ? get32(entry + 4) : UNLIMITED, false};
    if (got < 8) run->length = UNLIMITED;
    return true;
  };
  auto write_run = [&](const Run& run) {
    if (run.length == UNLIMITED && run.block != 0) return true;  // the end of the file
    uint8_t entry[8];
    put32(entry, run.next);
    put32(entry + 4, run.length);
    return write_at(fd, static_cast<uint64_t>(run.block) * bs, entry, 8);
  };

  Run prev{};
  if (!read_run(0, &prev)) {
    engine_error(ERR_READ, {"Reading Memo File:", path});
    return -1;
  }
  prev.length = 0;  // the header holds no free run of its own
  bool placed = needed == 0;
  bool returned = old_block == 0;
  uint32_t placed_at = 0;
  for (int guard = 0; !(placed && returned); ++guard) {
    if (guard > 1000000 || (prev.next != 0 && prev.next <= prev.block && prev.block != 0)) {
      engine_error(ERR_READ, {"Reading Memo File:", path});
      return -1;
    }
    Run cur{};
    if (!returned && (prev.next == 0 || prev.next > old_block)) {
      // The old memo's blocks go back in their place in the list.
      cur = {old_block, prev.next, old_blocks, true};
      prev.next = old_block;
      prev.changed = true;
      returned = true;
    } else if (prev.next == 0) {
      // A list that ends without an open run: the end of the file is free.
      uint64_t size = 0;
      platform::files().size(fd, &size);
      cur = {static_cast<uint32_t>(std::max<uint64_t>(1, (size + bs - 1) / bs)), 0, UNLIMITED, false};
      prev.next = cur.block;
      prev.changed = true;
    } else if (!read_run(prev.next, &cur)) {
      engine_error(ERR_READ, {"Reading Memo File:", path});
      return -1;
    }
    if (!placed && cur.length >= needed) {
      std::vector<uint8_t> out(static_cast<size_t>(length) + 8);
      out[0] = 0xFF;
      out[1] = 0xFF;
      out[2] = 8;
      out[3] = 0;
      put32(&out[4], static_cast<uint32_t>(length) + 8);
      std::memcpy(out.data() + 8, text, static_cast<size_t>(length));
      if (!write_at(fd, static_cast<uint64_t>(cur.block) * bs, out.data(), out.size())) {
        engine_error(ERR_WRITE, {"Memo File:", path});
        return -1;
      }
      placed = true;
      placed_at = cur.block;
      if (cur.length == needed) {
        prev.next = cur.next;
      } else {
        const Run rest{cur.block + needed, cur.next,
                       cur.length == UNLIMITED ? UNLIMITED : cur.length - needed, true};
        if (!write_run(rest)) {
          engine_error(ERR_WRITE, {"Memo File:", path});
          return -1;
        }
        prev.next = rest.block;
      }
      prev.changed = true;
      cur.changed = false;
      continue;  // the same entry goes on to the rest of the list
    }
    if (prev.changed && !write_run(prev)) {
      engine_error(ERR_WRITE, {"Memo File:", path});
      return -1;
    }
    prev = cur;
  }
  if (prev.changed && !write_run(prev)) {
    engine_error(ERR_WRITE, {"Memo File:", path});
    return -1;
  }
  store_block(*t, field, placed_at, length > 0);
  if (rewrite_record(table, recno) < 0) return -1;
  return length;
}

int memo_set_name(const std::string& table_path) {
  const std::string path = memo_path_of(table_path);
  const int fd = share_open(SHARE_OPEN, path);
  if (fd < 0) return -1;
  uint8_t head[24];
  size_t got = 0;
  int result = 0;
  if (!read_at(fd, 0, head, sizeof head, &got) || got < sizeof head) {
    engine_error(ERR_READ, {"Memo File: ", path});
    result = -1;
  } else {
    std::memset(head + 8, 0, 8);
    const std::string name = memo_header_name(table_path);
    std::memcpy(head + 8, name.data(), name.size());
    if (!write_at(fd, 0, head, sizeof head)) {
      engine_error(ERR_WRITE, {"Memo File: ", path});
      result = -1;
    }
  }
  share_close(fd);
  return result;
}

}  // namespace engine
