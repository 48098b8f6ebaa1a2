// The block cache shared by all open indexes, the header image, and moving
// an index cursor up and down its tree one block at a time.
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <type_traits>

#include "engine/error.h"
#include "engine/index_internal.h"
#include "engine/journal.h"
#include "engine/table.h"
#include "platform/files.h"

namespace engine {

using namespace ndx;

// ---- the header image ----

int32_t ndx_root(const IndexHandle& x) { return get32(x.header + 0); }
int32_t ndx_next_block(const IndexHandle& x) { return get32(x.header + 4); }
int ndx_key_length(const IndexHandle& x) { return get16(x.header + 12); }
int ndx_keys_per_block(const IndexHandle& x) { return get16(x.header + 14); }
bool ndx_numeric(const IndexHandle& x) { return get16(x.header + 16) != 0; }
int ndx_entry_length(const IndexHandle& x) { return get16(x.header + 18); }
uint16_t ndx_counter(const IndexHandle& x) { return static_cast<uint16_t>(get16(x.header + 20)); }
bool ndx_unique(const IndexHandle& x) { return get16(x.header + 22) != 0; }

std::string ndx_expression(const IndexHandle& x) {
  const char* text = reinterpret_cast<const char*>(x.header + 24);
  return std::string(text, strnlen(text, NDX_EXPRESSION_MAX - 1));
}

void ndx_set_root(IndexHandle& x, int32_t block) { put32(x.header + 0, block); }
void ndx_set_next_block(IndexHandle& x, int32_t block) { put32(x.header + 4, block); }
void ndx_set_counter(IndexHandle& x, uint16_t counter) { put16(x.header + 20, counter); }
void ndx_set_unique(IndexHandle& x, bool unique) {
  put16(x.header + 22, unique ? NDX_UNIQUE_WORD : 0);
}

int ndx_entry_length_for(int key_length) { return ((key_length + 1) & ~1) + 8; }

void ndx_set_key_shape(IndexHandle& x, int key_length, bool numeric) {
  const int el = ndx_entry_length_for(key_length);
  put16(x.header + 12, key_length);
  put16(x.header + 14, NDX_ENTRY_AREA / el);
  put16(x.header + 16, numeric ? 1 : 0);
  put16(x.header + 18, el);
}

void ndx_set_expression(IndexHandle& x, const std::string& text) {
  std::memset(x.header + 24, 0, NDX_EXPRESSION_MAX);
  std::memcpy(x.header + 24, text.data(), std::min<size_t>(text.size(), NDX_EXPRESSION_MAX - 1));
}

namespace {

// The slots the cache may hold when it is first used after a reset.
int32_t first_capacity() { return std::max(1, index_limits().cache_slots); }

}  // namespace

int index_cache_slots() {
  const State& st = state();
  return st.capacity > 0 ? st.capacity : first_capacity();
}

int index_cache_free() {
  const State& st = state();
  return index_cache_slots() - st.cache.made() + static_cast<int>(st.free_slots.size());
}

namespace ndx {

State index_state;

int used_bytes(const uint8_t* d, int el) {
  const int n = count(d);
  const int entries = is_leaf(d) ? n : n + 1;
  return std::min(NDX_BLOCK_SIZE, 4 + entries * el);
}

void clear_tail(uint8_t* d, int el) {
  const int used = used_bytes(d, el);
  std::memset(d + used, 0, static_cast<size_t>(NDX_BLOCK_SIZE - used));
}

int report_damaged(const IndexHandle& x) {
  engine_error(ERR_NOT_INDEX, {x.path});
  return -1;
}

// ---- the saved lists ----

void BlockTable::set(int32_t block, int32_t s) {
  const size_t page = static_cast<uint32_t>(block) >> PAGE_BITS;
  if (page >= pages_.size()) {
    if (s < 0) return;
    pages_.resize(page + 1);
  }
  if (!pages_[page]) {
    if (s < 0) return;
    pages_[page] = std::make_unique<int32_t[]>(size_t{1} << PAGE_BITS);
    std::fill_n(pages_[page].get(), size_t{1} << PAGE_BITS, -1);
  }
  pages_[page][block & PAGE_MASK] = s;
}

static_assert(std::is_trivially_destructible_v<IndexBlock>, "chunks are freed without destructors");

void Slots::FreeChunk::operator()(IndexBlock* p) const { std::free(p); }

int32_t Slots::make() {
  const int32_t s = made();
  if (static_cast<size_t>(s) % PER_CHUNK == 0) {
    void* memory = std::aligned_alloc(CHUNK_BYTES, CHUNK_BYTES);
    if (!memory) return -1;
    madvise(memory, CHUNK_BYTES, MADV_HUGEPAGE);  // a hint: no huge pages, no harm
    auto* blocks = static_cast<IndexBlock*>(memory);
    std::uninitialized_value_construct_n(blocks, PER_CHUNK);
    chunks_.emplace_back(blocks);
  }
  links_.emplace_back();
  return s;
}

void saved_push(IndexHandle& x, int32_t s) {
  Slots& c = state().cache;
  c.prev(s) = x.saved_last;
  c.next(s) = -1;
  if (x.saved_last >= 0)
    c.next(x.saved_last) = s;
  else
    x.saved_first = s;
  x.saved_last = s;
  ++x.saved_count;
}

void saved_unlink(IndexHandle& x, int32_t s) {
  Slots& c = state().cache;
  const int32_t before = c.prev(s);
  const int32_t after = c.next(s);
  if (before >= 0)
    c.next(before) = after;
  else
    x.saved_first = after;
  if (after >= 0)
    c.prev(after) = before;
  else
    x.saved_last = before;
  c.prev(s) = c.next(s) = -1;
  --x.saved_count;
}

// ---- slots ----

namespace {

// A slot that was never used, while the cache may still hold more; -1 when
// every slot it may hold has been made, or memory for more is short.
int32_t fresh_slot() {
  State& st = state();
  if (st.cache.made() >= st.capacity) return -1;
  return st.cache.make();
}

}  // namespace

JournalState* journal_of(const IndexHandle& x) {
  TableHandle* t = table_handle(x.owner_table);
  return t && t->journal.active ? &t->journal : nullptr;
}

void save_header(IndexHandle& x) {
  JournalState* j = journal_of(x);
  if (!j || journal_saved(*j, x.ndx_fd, 0)) return;
  // The blocks below the header's next block are all the file holds.
  journal_save(*j, x.ndx_fd, x.path, true, 0, x.header, NDX_HEADER_IMAGE,
               static_cast<uint64_t>(ndx_next_block(x)) * NDX_BLOCK_SIZE);
  x.journal_blocks = ndx_next_block(x);
}

int write_bytes(const IndexHandle& x, uint64_t offset, const void* data, size_t n) {
  if (JournalState* j = journal_of(x)) {
    const TableHandle* t = table_handle(x.owner_table);
    // A block that leaves the cache before the write is done goes out
    // behind the header, as blocks do when the write ends.
    if (offset != 0 && journal_saved_file(*j, x.ndx_fd) && !journal_file_written(*j, x.ndx_fd) &&
        write_bytes(x, 0, x.header, NDX_HEADER_IMAGE) != 0)
      return -1;
    if (journal_before_write(*j, x.ndx_fd, t->path, offset, n) != 0) return -1;
  }
  size_t put = 0;
  const platform::Status s = platform::files().write(x.ndx_fd, offset, data, n, &put);
  if (!s.ok() || put != n) {
    engine_error(ERR_WRITE, {x.path});
    return -1;
  }
  return 0;
}

int write_block(IndexHandle& x, IndexBlock& b) {
  if (write_bytes(x, static_cast<uint64_t>(b.block_number) * NDX_BLOCK_SIZE, b.data, NDX_BLOCK_SIZE) != 0)
    return -1;
  b.changed = 0;
  return 0;
}

namespace {

BlockTable& table_of(int owner) {
  std::vector<BlockTable>& tables = state().block_tables;
  if (static_cast<size_t>(owner) >= tables.size()) tables.resize(static_cast<size_t>(owner) + 1);
  return tables[static_cast<size_t>(owner)];
}

// Slot s no longer holds its block. A slot that holds none has block
// number 0 (blocks of a tree start at 1); one whose index was discarded is
// no longer in its table.
void unmap(const IndexBlock& b, int32_t s) {
  if (b.block_number <= 0) return;
  BlockTable& table = table_of(b.owner);
  if (table.find(b.block_number) == s) table.set(b.block_number, -1);
}

}  // namespace

void hold_block(int32_t s, int32_t block) {
  IndexBlock& b = slot(s);
  unmap(b, s);
  b.block_number = block;
  table_of(b.owner).set(block, s);
}

void cache_release(int32_t s) {
  IndexBlock& b = slot(s);
  unmap(b, s);
  b.owner = -1;
  b.changed = 0;
  b.block_number = 0;
  b.position = 0;
  state().free_slots.push_back(s);
}

int32_t cache_take(int i) {
  State& st = state();
  if (st.capacity == 0) st.capacity = first_capacity();
  int32_t s = -1;
  if (!st.free_slots.empty()) {
    s = st.free_slots.back();
    st.free_slots.pop_back();
  } else {
    s = fresh_slot();
  }
  if (s < 0) {
    // Evict round-robin over the open indexes, from the last victim on,
    // taking the oldest released block of one that has any; an index keeps
    // being the victim while it holds max_blocks released blocks or more.
    const int n = st.pool.capacity();
    int start = st.last_victim >= 0 ? st.last_victim : i;
    if (start < 0 || start >= n) start = 0;
    for (int k = 0; k < n; ++k) {
      const int v = (start + k) % n;
      IndexHandle* victim = st.pool.get(v);
      if (!victim || victim->saved_count == 0) continue;
      s = victim->saved_first;
      IndexBlock& b = slot(s);
      if (b.changed && write_block(*victim, b) != 0) return -1;
      saved_unlink(*victim, s);
      unmap(b, s);
      st.last_victim = victim->saved_count < victim->max_blocks ? (v + 1) % n : v;
      break;
    }
    // Every slot is on some path: only then does the cache grow.
    if (s < 0) {
      st.capacity += INDEX_CACHE_GROWTH;
      s = fresh_slot();
    }
    if (s < 0) {
      engine_error(ERR_OUT_OF_MEMORY);
      return -1;
    }
  }
  IndexBlock& b = slot(s);
  b.owner = i;
  b.changed = 0;
  b.block_number = 0;
  b.position = 0;
  return s;
}

void mark_changed(IndexHandle& x, int32_t s) {
  IndexBlock& b = slot(s);
  // A block the file held before the write is saved as it was; blocks
  // added since lie past the old end and go with it on a roll-back.
  if (JournalState* j = journal_of(x); j && b.block_number < x.journal_blocks) {
    std::vector<uint32_t>& marks = x.journal_marks;
    const auto block = static_cast<size_t>(b.block_number);
    if (marks.size() <= block) marks.resize(static_cast<size_t>(x.journal_blocks));
    if (marks[block] != j->serial) {
      marks[block] = j->serial;
      journal_save(*j, x.ndx_fd, x.path, true, block * NDX_BLOCK_SIZE, b.data, NDX_BLOCK_SIZE);
    }
  }
  if (!b.changed) x.changed_blocks.push_back(s);
  b.changed = 1;
  std::vector<int32_t>& list = x.changed_blocks;
  if (list.size() > 2 * static_cast<size_t>(state().cache.made())) {
    // Long runs between flushes: forget slots written by eviction meanwhile.
    const int i = b.owner;
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](int32_t k) { return slot(k).owner != i || !slot(k).changed; }),
               list.end());
  }
}

namespace {

// Changed blocks that follow each other in the file go out in one write of
// at most this many blocks.
constexpr int WRITE_RUN_BLOCKS = 128;

// Writes blocks run[0..n) of x, whose numbers follow each other, at once.
int write_run(IndexHandle& x, const int32_t* run, int n) {
  if (n == 1) return write_block(x, slot(run[0]));
  static uint8_t buffer[WRITE_RUN_BLOCKS * NDX_BLOCK_SIZE];
  for (int k = 0; k < n; ++k) std::memcpy(buffer + k * NDX_BLOCK_SIZE, slot(run[k]).data, NDX_BLOCK_SIZE);
  if (write_bytes(x, static_cast<uint64_t>(slot(run[0]).block_number) * NDX_BLOCK_SIZE, buffer,
                  static_cast<size_t>(n) * NDX_BLOCK_SIZE) != 0)
    return -1;
  for (int k = 0; k < n; ++k) slot(run[k]).changed = 0;
  return 0;
}

}  // namespace

int write_changed(int i) {
  IndexHandle* x = state().pool.get(i);
  if (!x) return 0;
  // A slot may have been evicted (and written) or taken by another block
  // since it was marked, and marked again: each changed block once, in the
  // order of the file. Sorting pairs keeps the slots out of the comparisons.
  std::vector<int32_t>& list = x->changed_blocks;
  std::vector<std::pair<int32_t, int32_t>> order;  // block number, slot
  order.reserve(list.size());
  for (int32_t s : list) {
    const IndexBlock& b = slot(s);
    if (b.owner == i && b.changed) order.emplace_back(b.block_number, s);
  }
  std::sort(order.begin(), order.end());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  list.clear();
  int result = 0;
  std::array<int32_t, WRITE_RUN_BLOCKS> run;
  for (size_t from = 0; from < order.size();) {
    size_t n = 0;
    do {
      run[n] = order[from + n].second;
      ++n;
    } while (from + n < order.size() && n < WRITE_RUN_BLOCKS &&
             order[from + n].first == order[from + n - 1].first + 1);
    if (write_run(*x, run.data(), static_cast<int>(n)) != 0) {
      result = -1;
      list.insert(list.end(), run.begin(), run.begin() + static_cast<long>(n));
    }
    from += n;
  }
  return result;
}

int discard_blocks(int i) {
  IndexHandle* x = state().pool.get(i);
  if (!x) return 0;
  const int result = write_changed(i);
  x->changed_blocks.clear();
  // Every block of the index goes: the table first, so that releasing a
  // slot need not look its block up.
  table_of(i).clear();
  for (int32_t s : x->path_blocks) cache_release(s);
  x->path_blocks.clear();
  while (x->saved_first >= 0) {
    const int32_t s = x->saved_first;
    saved_unlink(*x, s);
    cache_release(s);
  }
  return result;
}

void ascend(int i) {
  IndexHandle& x = ix(i);
  if (x.path_blocks.empty()) return;
  const int32_t s = x.path_blocks.back();
  x.path_blocks.pop_back();
  saved_push(x, s);
}

void release_path(int i) {
  IndexHandle& x = ix(i);
  while (!x.path_blocks.empty()) ascend(i);
}

int descend(int i, bool backwards) {
  IndexHandle& x = ix(i);
  const int el = ndx_entry_length(x);
  int32_t block;
  if (x.path_blocks.empty()) {
    block = ndx_root(x);
  } else {
    const IndexBlock& cur = slot(x.path_blocks.back());
    block = child(cur.data, el, cur.position);
  }
  // A child outside the file, or a path deeper than any real tree, is
  // damage; following it would read garbage or loop for ever.
  if (block < 1 || block >= ndx_next_block(x) ||
      static_cast<int>(x.path_blocks.size()) >= MAX_DEPTH)
    return report_damaged(x);
  for (int32_t s : x.path_blocks)
    if (slot(s).block_number == block) return report_damaged(x);

  int32_t s = table_of(i).find(block);
  if (s >= 0) {
    // The search that follows reads the block all over; asking for all of
    // it now lets its lines arrive together, while the lists are mended.
    const uint8_t* data = slot(s).data;
    for (int line = 0; line < NDX_BLOCK_SIZE; line += 64) __builtin_prefetch(data + line);
    saved_unlink(x, s);
    x.path_blocks.push_back(s);
  } else {
    s = b4get(i);
    if (s < 0) return -1;
    IndexBlock& b = slot(s);
    size_t got = 0;
    const platform::Status st =
        platform::files().read(x.ndx_fd, static_cast<uint64_t>(block) * NDX_BLOCK_SIZE, b.data,
                               NDX_BLOCK_SIZE, &got);
    if (!st.ok() || got != NDX_BLOCK_SIZE) {
      x.path_blocks.pop_back();
      cache_release(s);
      engine_error(ERR_READ, {x.path});
      return -1;
    }
    const int n = count(b.data);
    if (n < 0 || n > ndx_keys_per_block(x)) {
      x.path_blocks.pop_back();
      cache_release(s);
      return report_damaged(x);
    }
    hold_block(s, block);
  }
  IndexBlock& b = slot(s);
  const int n = count(b.data);
  if (!backwards)
    b.position = 0;
  else
    b.position = static_cast<int16_t>(is_leaf(b.data) ? n - 1 : n);
  return 0;
}

int descend_to_leaf(int i, bool backwards) {
  IndexHandle& x = ix(i);
  do {
    if (descend(i, backwards) != 0) return -1;
  } while (!is_leaf(slot(x.path_blocks.back()).data));
  return 0;
}

}  // namespace ndx

int b4get(int i) {
  IndexHandle* x = state().pool.get(i);
  if (!x) {
    engine_error(ERR_OVERWRITTEN, {"b4get"});
    return -1;
  }
  const int32_t s = cache_take(i);
  if (s < 0) return -1;
  x->path_blocks.push_back(s);
  return s;
}

}  // namespace engine
