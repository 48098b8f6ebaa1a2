// The block cache shared by all open indexes, the header image, and moving
// an index cursor up and down its tree one block at a time.
#include <algorithm>

#include "engine/error.h"
#include "engine/index_internal.h"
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

int index_cache_slots() { return static_cast<int>(state().cache.size()); }
int index_cache_free() { return static_cast<int>(state().free_slots.size()); }

namespace ndx {

State& state() {
  static State s;
  return s;
}

int used_bytes(const uint8_t* d, int el) {
  const int n = count(d);
  const int entries = is_leaf(d) ? n : n + 1;
  return std::min(NDX_BLOCK_SIZE, 4 + entries * el);
}

void clear_tail(uint8_t* d, int el) {
  const int used = used_bytes(d, el);
  std::memset(d + used, 0, static_cast<size_t>(NDX_BLOCK_SIZE - used));
}

int compare(const IndexHandle& x, const uint8_t* entry_key, const SearchKey& k) {
  if (ndx_numeric(x)) {
    const double a = key_double(entry_key);
    const double b = key_double(k.bytes);
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  return std::memcmp(entry_key, k.bytes, static_cast<size_t>(k.length));
}

int report_damaged(const IndexHandle& x) {
  engine_error(ERR_NOT_INDEX, {x.path});
  return -1;
}

// ---- the saved lists ----

size_t SavedMap::home(int owner, int32_t block) const {
  uint64_t h = (static_cast<uint64_t>(static_cast<uint32_t>(owner)) << 32) ^ static_cast<uint32_t>(block);
  h *= 0x9E3779B97F4A7C15ULL;
  return static_cast<size_t>(h >> 32) & (buckets_.size() - 1);
}

void SavedMap::reserve(int slots) {
  size_t want = 16;
  while (want < static_cast<size_t>(slots) * 2) want *= 2;
  if (want <= buckets_.size()) return;
  std::vector<int16_t> old;
  old.swap(buckets_);
  buckets_.assign(want, -1);
  for (int16_t s : old)
    if (s >= 0) insert(s);
}

void SavedMap::insert(int16_t s) {
  const IndexBlock& b = slot(s);
  size_t at = home(b.owner, b.block_number);
  while (buckets_[at] >= 0) at = (at + 1) & (buckets_.size() - 1);
  buckets_[at] = s;
}

int16_t SavedMap::find(int owner, int32_t block) const {
  if (buckets_.empty()) return -1;
  for (size_t at = home(owner, block);; at = (at + 1) & (buckets_.size() - 1)) {
    const int16_t s = buckets_[at];
    if (s < 0) return -1;
    const IndexBlock& b = slot(s);
    if (b.owner == owner && b.block_number == block) return s;
  }
}

void SavedMap::erase(int16_t s) {
  const size_t mask = buckets_.size() - 1;
  size_t at = home(slot(s).owner, slot(s).block_number);
  while (buckets_[at] != s) at = (at + 1) & mask;
  // Moves later entries of the run back so that no search stops early.
  size_t hole = at;
  for (size_t next = (hole + 1) & mask; buckets_[next] >= 0; next = (next + 1) & mask) {
    const IndexBlock& b = slot(buckets_[next]);
    const size_t want = home(b.owner, b.block_number);
    const bool movable = hole <= next ? (want <= hole || want > next) : (want <= hole && want > next);
    if (movable) {
      buckets_[hole] = buckets_[next];
      hole = next;
    }
  }
  buckets_[hole] = -1;
}

void saved_push(IndexHandle& x, int16_t s) {
  IndexBlock& b = slot(s);
  b.prev = x.saved_last;
  b.next = -1;
  if (x.saved_last >= 0)
    slot(x.saved_last).next = s;
  else
    x.saved_first = s;
  x.saved_last = s;
  ++x.saved_count;
  state().saved.insert(s);
}

void saved_unlink(IndexHandle& x, int16_t s) {
  IndexBlock& b = slot(s);
  state().saved.erase(s);
  if (b.prev >= 0)
    slot(b.prev).next = b.next;
  else
    x.saved_first = b.next;
  if (b.next >= 0)
    slot(b.next).prev = b.prev;
  else
    x.saved_last = b.prev;
  b.prev = b.next = -1;
  --x.saved_count;
}

// ---- slots ----

namespace {

void grow_cache(int add) {
  State& st = state();
  for (int k = 0; k < add; ++k) {
    st.cache.emplace_back();
    st.free_slots.push_back(static_cast<int16_t>(st.cache.size() - 1));
  }
  st.saved.reserve(static_cast<int>(st.cache.size()));
}

}  // namespace

int write_block(IndexHandle& x, IndexBlock& b) {
  size_t put = 0;
  const platform::Status s =
      platform::files().write(x.ndx_fd, static_cast<uint64_t>(b.block_number) * NDX_BLOCK_SIZE,
                              b.data, NDX_BLOCK_SIZE, &put);
  if (!s.ok() || put != NDX_BLOCK_SIZE) {
    engine_error(ERR_WRITE, {x.path});
    return -1;
  }
  b.changed = 0;
  return 0;
}

void cache_release(int16_t s) {
  IndexBlock& b = slot(s);
  b.owner = -1;
  b.changed = 0;
  b.block_number = 0;
  b.position = 0;
  state().free_slots.push_back(s);
}

int16_t cache_take(int i) {
  State& st = state();
  if (st.cache.empty()) grow_cache(std::max(1, index_limits().cache_slots));
  if (st.free_slots.empty()) {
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
      const int16_t s = victim->saved_first;
      IndexBlock& b = slot(s);
      if (b.changed && write_block(*victim, b) != 0) return -1;
      saved_unlink(*victim, s);
      cache_release(s);
      st.last_victim = victim->saved_count < victim->max_blocks ? (v + 1) % n : v;
      break;
    }
    // Every slot is on some path: only then does the cache grow.
    if (st.free_slots.empty()) grow_cache(INDEX_CACHE_GROWTH);
  }
  const int16_t s = st.free_slots.back();
  st.free_slots.pop_back();
  IndexBlock& b = slot(s);
  b.owner = i;
  b.changed = 0;
  b.position = 0;
  return s;
}

void mark_changed(IndexHandle& x, int16_t s) {
  IndexBlock& b = slot(s);
  if (!b.changed) x.changed_blocks.push_back(s);
  b.changed = 1;
  std::vector<int16_t>& list = x.changed_blocks;
  if (list.size() > 2 * state().cache.size()) {
    // Long runs between flushes: forget slots written by eviction meanwhile.
    const int i = b.owner;
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](int16_t k) { return slot(k).owner != i || !slot(k).changed; }),
               list.end());
  }
}

int write_changed(int i) {
  IndexHandle* x = state().pool.get(i);
  if (!x) return 0;
  int result = 0;
  // A slot may have been evicted (and written) or taken by another index
  // since it was marked.
  for (int16_t s : x->changed_blocks) {
    IndexBlock& b = slot(s);
    if (b.owner == i && b.changed && write_block(*x, b) != 0) result = -1;
  }
  if (result == 0) x->changed_blocks.clear();
  return result;
}

int discard_blocks(int i) {
  IndexHandle* x = state().pool.get(i);
  if (!x) return 0;
  const int result = write_changed(i);
  x->changed_blocks.clear();
  for (int16_t s : x->path_blocks) cache_release(s);
  x->path_blocks.clear();
  while (x->saved_first >= 0) {
    const int16_t s = x->saved_first;
    saved_unlink(*x, s);
    cache_release(s);
  }
  return result;
}

void ascend(int i) {
  IndexHandle& x = ix(i);
  if (x.path_blocks.empty()) return;
  const int16_t s = x.path_blocks.back();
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
  for (int16_t s : x.path_blocks)
    if (slot(s).block_number == block) return report_damaged(x);

  int16_t s = state().saved.find(i, block);
  if (s >= 0) {
    saved_unlink(x, s);
    x.path_blocks.push_back(s);
  } else {
    s = static_cast<int16_t>(b4get(i));
    if (s < 0) return -1;
    IndexBlock& b = slot(s);
    b.block_number = block;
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
  const int16_t s = cache_take(i);
  if (s < 0) return -1;
  x->path_blocks.push_back(s);
  return s;
}

}  // namespace engine
