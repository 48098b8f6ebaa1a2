// Index files as a whole: opening, creating, closing and selecting them,
// their header lock and change counter, seeking by key, and the upkeep that
// tables ask of their indexes.
#include <algorithm>
#include <array>
#include <cstdio>
#include <unistd.h>

#include "engine/convert.h"
#include "engine/error.h"
#include "engine/index_hooks.h"
#include "engine/index_internal.h"
#include "engine/index_key.h"
#include "engine/journal.h"
#include "engine/lock.h"
#include "engine/reporter.h"
#include "engine/table.h"
#include "platform/files.h"

namespace engine {

using namespace ndx;

namespace {

constexpr int HEADER_READ_TRIES = 3;
const char* const INDEX_IN_USE = "This index is already in use";

// The indexes of a table, first to last.
std::vector<int> chain(const TableHandle& t) {
  std::vector<int> out;
  for (int k = t.first_index; k >= 0; k = ix(k).next) out.push_back(k);
  return out;
}

// The key as a message shows it.
std::string key_text_of(const IndexHandle& x, const uint8_t* k) {
  if (!ndx_numeric(x)) return std::string(reinterpret_cast<const char*>(k),
                                          static_cast<size_t>(std::min(ndx_key_length(x), 64)));
  const double v = key_double(k);
  if (x.key_type == 'D') return julian_to_date(v);
  std::string s = number_format(34, 16, v);
  s.erase(0, s.find_first_not_of(' '));
  while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

// Reads the 280 bytes of the header; an outright failure is tried again.
bool read_header_image(int fd, uint8_t* out) {
  for (int attempt = 0; attempt < HEADER_READ_TRIES; ++attempt) {
    size_t got = 0;
    const platform::Status s = platform::files().read(fd, 0, out, NDX_HEADER_IMAGE, &got);
    if (s.ok()) return got == NDX_HEADER_IMAGE;
  }
  return false;
}

// The header checks of open. Besides the key shape, the keys of a block
// must fit into it and the root must lie inside the file: a header that
// says otherwise would have us read and write past the blocks.
bool header_sound(const uint8_t* h) {
  const int klen = get16(h + 12);
  const int kpb = get16(h + 14);
  const int el = get16(h + 18);
  const int32_t root = get32(h + 0);
  const int32_t next = get32(h + 4);
  return klen >= 1 && klen <= NDX_KEY_MAX && el >= klen + 8 && kpb >= NDX_MIN_KEYS_PER_BLOCK &&
         kpb <= NDX_MAX_KEYS_PER_BLOCK && kpb * el <= NDX_ENTRY_AREA && root >= 1 && root < next;
}

void link_index(TableHandle& t, int i) {
  IndexHandle& x = ix(i);
  x.prev = -1;
  x.next = -1;
  if (t.first_index < 0) {
    t.first_index = i;
    return;
  }
  int last = t.first_index;
  while (ix(last).next >= 0) last = ix(last).next;
  ix(last).next = static_cast<int16_t>(i);
  x.prev = static_cast<int16_t>(last);
}

bool in_list(const TableHandle& t, int i) {
  for (int k = t.first_index; k >= 0; k = ix(k).next)
    if (k == i) return true;
  return false;
}

void unlink_index(TableHandle& t, int i) {
  IndexHandle& x = ix(i);
  if (x.prev >= 0)
    ix(x.prev).next = x.next;
  else
    t.first_index = x.next;
  if (x.next >= 0) ix(x.next).prev = x.prev;
  x.prev = x.next = -1;
  if (t.selected_index == i) t.selected_index = -1;
}

// Writes the changed blocks and the header when it changed, then lets go
// of the header lock.
int flush_one(int i) {
  IndexHandle* x = state().pool.get(i);
  if (!x) return 0;
  // Within a journalled write the header goes first: the counter then moves
  // as soon as anything of the write reaches the file, and every reader
  // that sees it move looks for a writer that died half-way.
  const bool header_changed = ndx_counter(*x) != x->counter_seen;
  const bool header_first = header_changed && journal_of(*x) != nullptr;
  int result = 0;
  bool header_written = false;
  if (header_first) {
    header_written = write_header(*x) == 0;
    if (!header_written) result = -1;
  }
  if (write_changed(i) != 0) result = -1;
  if (header_changed && !header_written) {
    if (write_header(*x) == 0)
      header_written = true;
    else
      result = -1;
  }
  if (header_written) x->counter_seen = ndx_counter(*x);
  if (result != 0) {
    // What is cached may be ahead of the file now; read it again next time.
    discard_blocks(i);
    x->counter_seen = static_cast<uint16_t>(ndx_counter(*x) + 1);
  }
  if (x->header_lock_held) {
    x->header_lock_held = 0;
    if (unlock_region(x->ndx_fd, LOCK_BASE, 1) != 0) {
      engine_error(ERR_UNLOCK, {x->path});
      result = -1;
    }
  }
  return result;
}

// Every index of a table, as flush_one. 0 or -1.
int flush_table(const TableHandle& t) {
  int result = 0;
  for (int k = t.first_index; k >= 0; k = ix(k).next)
    if (flush_one(k) != 0) result = -1;
  return result;
}

// A key's record number must name a record of the table. Records never
// go away under an open table (only a rebuild removes them), so a number
// within the count last seen needs no look at the file.
int record_exists(int i, int32_t rec) {
  const TableHandle* t = owner(ix(i));
  if (t && rec >= 1 && rec <= t->known_count) return 0;
  const int32_t count = table_record_count();
  if (count < 0) return -1;
  if (rec >= 1 && rec <= count) return 0;
  engine_error(ERR_INDEX_RECORD, {ix(i).path});
  return -1;
}

// A slot of the index pool for path, owned by the current table; -1 after
// a message.
int new_slot(const std::string& path) {
  const int i = state().pool.h4create();
  if (i < 0) return -1;
  IndexHandle& x = ix(i);
  x.path = path;
  x.owner_table = table_current_number();
  return i;
}

void release_key(IndexHandle& x) {
  if (x.key_code) key_evaluator().release(x.key_code);
  x.key_code = nullptr;
}

void forget_slot(int i) {
  IndexHandle& x = ix(i);
  release_key(x);
  if (x.ndx_fd >= 0) share_close(x.ndx_fd);
  x.ndx_fd = -1;
  state().pool.release(i);
}

}  // namespace

namespace ndx {

TableHandle* owner(const IndexHandle& x) { return table_handle(x.owner_table); }

bool evaluate_blank(const IndexHandle& x, TableHandle& t, KeyValue* v) {
  const size_t length = static_cast<size_t>(t.record_length);
  std::memcpy(t.old_record, t.record, length);
  std::memset(t.record, ' ', length);
  const bool ok = key_evaluator().evaluate(x.key_code, v);
  std::memcpy(t.record, t.old_record, length);
  return ok;
}

bool evaluate_key(int i, uint8_t* out) {
  IndexHandle& x = ix(i);
  KeyValue v;
  if (!x.key_code || !key_evaluator().evaluate(x.key_code, &v)) return false;
  const int klen = ndx_key_length(x);
  if (ndx_numeric(x)) {
    if (v.type != 'N' && v.type != 'D') {
      engine_error(ERR_KEY_CHANGED, {x.path});
      return false;
    }
    // Both zeros are one key.
    const double d = v.number == 0 ? 0.0 : v.number;
    std::memcpy(out, &d, sizeof d);
    return true;
  }
  if (v.type != 'C') {
    engine_error(ERR_KEY_CHANGED, {x.path});
    return false;
  }
  const int n = std::min(v.length, klen);
  std::memcpy(out, v.text, static_cast<size_t>(n));
  std::memset(out + n, ' ', static_cast<size_t>(klen - n));
  return true;
}

int write_header(IndexHandle& x) { return write_bytes(x, 0, x.header, NDX_HEADER_IMAGE); }

int write_header_block(IndexHandle& x) {
  uint8_t block[NDX_BLOCK_SIZE] = {};
  std::memcpy(block, x.header, NDX_HEADER_IMAGE);
  return write_bytes(x, 0, block, NDX_BLOCK_SIZE);
}

int settle_journal(TableHandle& t) {
  if (!t.journal.active) return 0;
  int result = flush_table(t);
  if (journal_commit(t.journal, t.path) != 0) result = -1;
  return result;
}

int recover_owner(TableHandle& t) {
  // Our own write is under way, or we hold the header and looked when we
  // took it.
  if (t.journal.active || t.lock_state != LOCK_NONE) return 0;
  // A holder of the header is alive and looked when it took it.
  if (lock_region(t.dbf_fd, false, LOCK_BASE, 1) != 0) return 0;
  const int r = table_recover(t);
  unlock_region(t.dbf_fd, LOCK_BASE, 1);
  return r;
}

int header_reread(int i) {
  IndexHandle& x = ix(i);
  uint8_t h[NDX_HEADER_IMAGE];
  if (!read_header_image(x.ndx_fd, h)) {
    engine_error(ERR_READ, {x.path});
    return -1;
  }
  // Someone changed the index since we last looked: if that writer died
  // half-way, its write is rolled back before we read on.
  if (static_cast<uint16_t>(get16(h + 20)) != x.counter_seen) {
    TableHandle* t = owner(x);
    const int r = t ? recover_owner(*t) : 0;
    if (r < 0) return -1;
    if (r > 0 && !read_header_image(x.ndx_fd, h)) {
      engine_error(ERR_READ, {x.path});
      return -1;
    }
  }
  const uint16_t counter = static_cast<uint16_t>(get16(h + 20));
  if (counter != x.counter_seen) {
    // Another user changed the index: nothing cached of it can be trusted.
    if (discard_blocks(i) != 0) return -1;
    x.counter_seen = counter;
  }
  // A build that failed half-way leaves no root; and someone may have
  // rebuilt the index with keys of another shape since we opened it.
  if (!header_sound(h)) {
    discard_blocks(i);
    engine_error(ERR_NOT_INDEX, {x.path});
    return -1;
  }
  if (std::memcmp(h + 12, x.header + 12, 8) != 0) {
    discard_blocks(i);
    engine_error(ERR_KEY_CHANGED, {x.path});
    return -1;
  }
  std::memcpy(x.header, h, NDX_HEADER_IMAGE);
  return 0;
}

}  // namespace ndx

IndexHandle* index_handle(int i) { return state().pool.get(i); }

int lock_index(int i, bool wait) {
  IndexHandle* x = state().pool.get(i);
  if (!x) {
    engine_error(ERR_OVERWRITTEN, {"lock_index"});
    return -1;
  }
  if (x->header_lock_held) return 0;
  bool waited = false;
  for (;;) {
    const int r = lock_region(x->ndx_fd, wait, LOCK_BASE, 1);
    if (r == 0) break;
    if (r == -1 || !wait) {
      if (waited) reporter().network_wait("", "");
      return r;
    }
    waited = true;
    if (reporter().network_wait(x->path, INDEX_IN_USE) != WAIT_RETRY) return -2;
  }
  if (waited) reporter().network_wait("", "");
  x->header_lock_held = 1;
  if (header_reread(i) != 0) {
    x->header_lock_held = 0;
    unlock_region(x->ndx_fd, LOCK_BASE, 1);
    return -1;
  }
  return 0;
}

int index_flush(int i) {
  if (i >= 0) return flush_one(i);
  const TableHandle* t = table_current();
  return t ? flush_table(*t) : 0;
}

std::vector<int> index_list(int table) {
  const TableHandle* t = table_handle(table);
  return t ? chain(*t) : std::vector<int>();
}

int index_find(const std::string& name) {
  std::string path;
  if (!complete_path(name, "ndx", 0, &path)) return -1;
  platform::FileId id;
  const bool known = platform::files().identity_of(path, &id).ok();
  for (int t : table_list())
    for (int k : index_list(t)) {
      const IndexHandle& x = ix(k);
      if ((known && x.file_id == id) || x.path == path) return k;
    }
  return -1;
}

int index_open(const std::string& name) {
  index_install();
  std::string path;
  if (!complete_path(name, "ndx", ERR_OPEN, &path)) return -1;
  const int open = index_find(path);
  if (open >= 0) return open;
  TableHandle* t = table_needed();
  if (!t) return -1;
  const int i = new_slot(path);
  if (i < 0) return -1;
  IndexHandle& x = ix(i);
  bool read_only = false;
  x.ndx_fd = share_open_existing(path, &read_only);
  if (x.ndx_fd < 0) {
    state().pool.release(i);
    return -1;
  }
  platform::files().identity(x.ndx_fd, &x.file_id);
  if (recover_owner(*t) < 0) {
    forget_slot(i);
    return -1;
  }
  if (!read_header_image(x.ndx_fd, x.header)) {
    engine_error(ERR_READ, {path});
    forget_slot(i);
    return -1;
  }
  if (!header_sound(x.header)) {
    engine_error(ERR_NOT_INDEX, {path});
    forget_slot(i);
    return -1;
  }
  x.key_code = key_evaluator().compile(ndx_expression(x));
  KeyValue v;
  if (!x.key_code || !evaluate_blank(x, *t, &v)) {
    forget_slot(i);
    return -1;
  }
  if (v.type == 'L') {
    engine_error(ERR_KEY_LOGICAL, {path});
    forget_slot(i);
    return -1;
  }
  // Keys of another shape than the file holds would be filed out of
  // order; a number key in a text index, too.
  const bool numeric_result = v.type != 'C';
  const bool fits = numeric_result ? ndx_numeric(x) && ndx_key_length(x) == 8
                                   : !ndx_numeric(x) && v.length == ndx_key_length(x);
  if (!fits) {
    engine_error(ERR_KEY_CHANGED, {path});
    forget_slot(i);
    return -1;
  }
  x.key_type = v.type;
  x.counter_seen = ndx_counter(x);
  link_index(*t, i);
  t->selected_index = i;
  return i;
}

int index_create(const std::string& name, const std::string& key_expression, bool unique) {
  index_install();
  std::string path;
  if (!complete_path(name, "ndx", ERR_CREATE, &path)) return -1;
  const int open = index_find(path);
  if (open >= 0) index_close(open);
  TableHandle* t = table_current();
  if (!t) {
    engine_error(ERR_CREATE, {path});
    return -1;
  }
  // A writer that died with this index in its journal is rolled back while
  // the file is still the one it wrote, not into the new index.
  if (recover_owner(*t) < 0) return -1;
  const int i = new_slot(path);
  if (i < 0) return -1;
  IndexHandle& x = ix(i);
  ndx_set_unique(x, unique);
  ndx_set_expression(x, key_expression);
  x.ndx_fd = share_open(SHARE_REPLACE, path);
  if (x.ndx_fd < 0) {
    state().pool.release(i);
    return -1;
  }
  platform::files().identity(x.ndx_fd, &x.file_id);
  link_index(*t, i);
  const int r = index_build(i);
  if (r != 0) {
    index_close(i);
    return r < 0 ? r : -1;
  }
  t->selected_index = i;
  return i;
}

int index_close(int i) {
  IndexHandle* x = state().pool.get(i);
  if (!x) {
    engine_error(ERR_CLOSE_INDEX);
    return -1;
  }
  TableHandle* t = owner(*x);
  if (!t || !in_list(*t, i)) {
    engine_error(ERR_CLOSE_INDEX, {x->path});
    return -1;
  }
  int result = 0;
  // The journal names this file by its handle, which goes now.
  if (journal_of(*x) && journal_saved_file(t->journal, x->ndx_fd) && settle_journal(*t) != 0) result = -1;
  if (discard_blocks(i) != 0) result = -1;
  if (flush_one(i) != 0) result = -1;
  if (!share_close(x->ndx_fd)) {
    engine_error(ERR_CLOSE_INDEX, {x->path});
    result = -1;
  }
  x->ndx_fd = -1;
  release_key(*x);
  unlink_index(*t, i);
  state().pool.release(i);
  return result;
}

int index_select(int i) {
  TableHandle* t = table_current();
  if (!t) return -1;
  const int previous = t->selected_index;
  if (previous >= 0) flush_one(previous);
  if (i < 0) {
    t->selected_index = -1;
    return previous;
  }
  const IndexHandle* x = state().pool.get(i);
  if (x && x->owner_table == table_current_number()) t->selected_index = i;
  return previous;
}

int index_unselect() { return index_select(-1); }

int index_selected_or_first() {
  const TableHandle* t = table_current();
  if (!t) return -1;
  return t->selected_index >= 0 ? t->selected_index : t->first_index;
}

char index_key_type(int i) {
  const IndexHandle* x = state().pool.get(i);
  return x ? x->key_type : 0;
}

const uint8_t* index_key(int i) {
  static uint8_t k[NDX_KEY_MAX];
  if (!state().pool.get(i) || !evaluate_key(i, k)) return nullptr;
  return k;
}

std::string index_key_text(int i, const uint8_t* k) {
  const IndexHandle* x = state().pool.get(i);
  return x ? key_text_of(*x, k) : std::string();
}

int d4seek(const void* key) {
  TableHandle* t = table_needed();
  if (!t) return -1;
  const int i = t->selected_index >= 0 ? t->selected_index : t->first_index;
  if (i < 0) {
    engine_error(ERR_SEEK_NO_INDEX, {t->path});
    return -1;
  }
  IndexHandle& x = ix(i);
  double number = 0;
  SearchKey sk;
  if (x.key_type == 'D') {
    const char* text = static_cast<const char*>(key);
    int status = 0;
    number = date_to_julian(text, &status);
    if (status == -1) {
      engine_error(ERR_ILLEGAL_DATE, {"d4seek Date:", text});
      return -1;
    }
    sk = {reinterpret_cast<const uint8_t*>(&number), 8};
  } else if (ndx_numeric(x)) {
    number = *static_cast<const double*>(key);
    sk = {reinterpret_cast<const uint8_t*>(&number), 8};
  } else {
    const char* text = static_cast<const char*>(key);
    sk = {reinterpret_cast<const uint8_t*>(text),
          static_cast<int>(std::min<size_t>(std::strlen(text), static_cast<size_t>(ndx_key_length(x))))};
  }
  if (lock_index(i, true) != 0) return -1;
  const int r = seek_key(i, sk);
  if (r < 0) return -1;
  if (r == SEEK_EOF) {
    record_blank();
    t->recno = 0;
    return SEEK_EOF;
  }
  const int32_t rec = index_current_entry(i)->recno;
  if (record_exists(i, rec) != 0) return -1;
  return table_go(rec) == 0 ? r : -1;
}

namespace {

// The upkeep tables ask of their indexes.
class IndexLayer final : public IndexHooks {
 public:
  int first(TableHandle& t, bool last, int32_t* rec) override {
    const int r = last ? index_bottom(t.selected_index) : index_top(t.selected_index);
    if (r != 0) return r;
    *rec = index_current_entry(t.selected_index)->recno;
    return record_exists(t.selected_index, *rec);
  }

  int step(TableHandle& t, int32_t n, int32_t* moved, int32_t* rec) override {
    const int i = t.selected_index;
    if (lock_index(i, true) != 0) return -1;
    const IndexEntry* e = index_current_entry(i);
    if (!e || e->recno != t.recno) {
      // The cursor is elsewhere: find the stored record's key again.
      const int32_t at = t.recno;
      if (table_go(at) != 0) return -1;
      uint8_t k[NDX_KEY_MAX];
      if (!evaluate_key(i, k)) return -1;
      const int r = index_find_entry(i, at, k);
      if (r < 0) return -1;
      if (r != SEEK_FOUND) {
        char number[16];
        std::snprintf(number, sizeof number, "%7ld", static_cast<long>(at));
        engine_error(ERR_MISSING_KEY, {ix(i).path, "Key:",
                                       key_text_of(ix(i), k), "Record Number:", number});
        return -1;
      }
    }
    const int32_t m = i4skip(i, n);
    if (m != 0 && (m > 0) != (n > 0)) return -1;
    *moved = m;
    if (m == 0) return 0;
    *rec = index_current_entry(i)->recno;
    return record_exists(i, *rec);
  }

  int check_unique(TableHandle& t, int32_t rec) override {
    for (int k = t.first_index; k >= 0; k = ix(k).next) {
      IndexHandle& x = ix(k);
      if (!ndx_unique(x)) continue;
      uint8_t key[NDX_KEY_MAX];
      if (!evaluate_key(k, key) || lock_index(k, true) != 0) return -1;
      const int r = seek_key(k, {key, ndx_numeric(x) ? 8 : ndx_key_length(x)});
      if (r < 0) return -1;
      if (r == SEEK_FOUND && index_current_entry(k)->recno != rec) {
        engine_error(ERR_NOT_UNIQUE, {x.path, "Key:", key_text_of(x, key)});
        return -2;
      }
    }
    return 0;
  }

  int maintain(TableHandle& t, int32_t rec, bool appended) override {
    // The keys of every index, on the stack for the usual few indexes:
    // this runs for every record written.
    struct Keys {
      int index;
      bool ok;
      uint8_t fresh[NDX_KEY_MAX];
      uint8_t stored[NDX_KEY_MAX];
    };
    constexpr size_t ON_STACK = 12;
    size_t n = 0;
    for (int k = t.first_index; k >= 0; k = ix(k).next) ++n;
    std::array<Keys, ON_STACK> local;
    std::vector<Keys> spilled(n > ON_STACK ? n : 0);
    Keys* keys = n > ON_STACK ? spilled.data() : local.data();
    size_t j = 0;
    for (int k = t.first_index; k >= 0; k = ix(k).next) keys[j++].index = k;

    int result = 0;
    for (j = 0; j < n; ++j) {
      keys[j].ok = evaluate_key(keys[j].index, keys[j].fresh);
      if (!keys[j].ok) result = -1;
    }
    if (!appended) {
      // The stored version of the record is in old_record: its keys are
      // what the indexes hold now.
      const size_t length = static_cast<size_t>(t.record_length);
      std::swap_ranges(t.record, t.record + length, t.old_record);
      for (j = 0; j < n; ++j)
        if (keys[j].ok && !evaluate_key(keys[j].index, keys[j].stored)) {
          keys[j].ok = false;
          result = -1;
        }
      std::swap_ranges(t.record, t.record + length, t.old_record);
    }
    for (j = 0; j < n; ++j) {
      if (!keys[j].ok) continue;
      const int k = keys[j].index;
      const size_t klen = static_cast<size_t>(ndx_key_length(ix(k)));
      if (!appended) {
        if (std::memcmp(keys[j].stored, keys[j].fresh, klen) == 0) continue;
        if (index_remove_key(k, rec, keys[j].stored) < 0) result = -1;
      }
      if (index_add_key(k, rec, keys[j].fresh) < 0) result = -1;
    }
    return result;
  }

  int flush(TableHandle& t) override { return flush_table(t); }

  // Every index of the table, not only the selected one: the holder of the
  // table's lock may be waiting for any of them to keep its upkeep going,
  // and would wait for ever while we wait for it.
  void release_header_lock(TableHandle& t) override { flush(t); }

  void abandon_changes(TableHandle& t) override {
    for (int k = t.first_index; k >= 0; k = ix(k).next) {
      IndexHandle& x = ix(k);
      for (int32_t s : x.changed_blocks)
        if (slot(s).owner == k) slot(s).changed = 0;
      x.changed_blocks.clear();
      discard_blocks(k);
      if (x.header_lock_held) {
        x.header_lock_held = 0;
        unlock_region(x.ndx_fd, LOCK_BASE, 1);
      }
      x.counter_seen = static_cast<uint16_t>(ndx_counter(x) + 1);
    }
  }

  int handle_of(TableHandle& t, const platform::FileId& id, bool* locked) override {
    for (int k = t.first_index; k >= 0; k = ix(k).next)
      if (ix(k).file_id == id) {
        *locked = ix(k).header_lock_held != 0;
        return ix(k).ndx_fd;
      }
    return -1;
  }

  void reread_held(TableHandle& t) override {
    for (int k = t.first_index; k >= 0; k = ix(k).next)
      if (ix(k).header_lock_held && header_reread(k) != 0) flush_one(k);
  }

  int lock_all(TableHandle& t) override {
    for (int k = t.first_index; k >= 0; k = ix(k).next)
      if (lock_index(k, true) != 0) {
        flush(t);
        return -1;
      }
    return 0;
  }

  int close_all(TableHandle& t) override {
    int result = 0;
    for (int k : chain(t)) {
      if (index_close(k) == 0) continue;
      // A close that failed still lets go of the index.
      result = -1;
      if (state().pool.get(k)) {
        unlink_index(t, k);
        forget_slot(k);
      }
    }
    t.first_index = -1;
    t.selected_index = -1;
    return result;
  }

  int reopen_all(TableHandle& t, bool for_update) override {
    std::vector<int> list = chain(t);
    int result = 0;
    for (size_t j = 0; j < list.size(); ++j) {
      IndexHandle& x = ix(list[j]);
      flush_one(list[j]);
      std::string base, ext;
      split_path(x.path, &base, &ext);
      const int r = for_update ? side_take_for_update(base, ext, &x.ndx_fd)
                               : side_return_shared(base, ext, &x.ndx_fd);
      if (r != 0) {
        result = -1;
        if (for_update) {
          for (size_t back = 0; back < j; ++back) {
            IndexHandle& y = ix(list[back]);
            std::string b2, e2;
            split_path(y.path, &b2, &e2);
            side_return_shared(b2, e2, &y.ndx_fd);
          }
          return -1;
        }
      }
    }
    return result;
  }
};

IndexLayer layer;

}  // namespace

void index_install() {
  if (&index_hooks() != &layer) set_index_hooks(&layer);
}

namespace {

// Every index and every slot of the cache gone; the next use sizes the
// cache afresh from the limits.
void forget_all(State& st) {
  st.pool.clear();
  st.cache.clear();
  st.capacity = 0;
  st.block_tables.clear();
  st.free_slots.clear();
  st.last_victim = -1;
}

}  // namespace

void index_forget() {
  State& st = state();
  for (int k = 0; k < st.pool.capacity(); ++k) {
    IndexHandle* x = st.pool.get(k);
    if (x && x->ndx_fd >= 0) ::close(x->ndx_fd);
  }
  forget_all(st);
}

void index_reset() {
  for (int t : table_list()) {
    TableHandle* h = table_handle(t);
    h->first_index = -1;
    h->selected_index = -1;
  }
  State& st = state();
  for (int k = 0; k < st.pool.capacity(); ++k) {
    IndexHandle* x = st.pool.get(k);
    if (!x) continue;
    release_key(*x);
    if (x->ndx_fd >= 0) platform::files().close(x->ndx_fd);
  }
  forget_all(st);
}

}  // namespace engine
