// The B-tree of one index: seeking, stepping from key to key, the first and
// last keys, and adding and removing entries with splits and emptied blocks.
#include <algorithm>
#include <cstdlib>

#include "engine/error.h"
#include "engine/index_internal.h"
#include "engine/table.h"

namespace engine {

using namespace ndx;

namespace {

IndexHandle* handle_or_report(int i, const char* routine) {
  IndexHandle* x = state().pool.get(i);
  if (!x) engine_error(ERR_OVERWRITTEN, {routine});
  return x;
}

IndexBlock& current(const IndexHandle& x) { return slot(x.path_blocks.back()); }

// The first of n entries not below the key, and whether it equals it;
// made once for each kind of key so that the loop does not ask.
template <bool NUMERIC>
int lower_bound(const uint8_t* d, int el, int n, const SearchKey& k, int* equal) {
  int lo = -1;
  int hi = n;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    const int c = NUMERIC ? compare_numbers(key(d, el, mid), k.bytes)
                          : compare_text(key(d, el, mid), k.bytes, k.length);
    if (c < 0)
      lo = mid;
    else
      hi = mid;
  }
  *equal = hi < n && (NUMERIC ? compare_numbers(key(d, el, hi), k.bytes)
                              : compare_text(key(d, el, hi), k.bytes, k.length)) == 0;
  return hi;
}

// Binary search of one block: the first entry not below the key. Result 0
// (equal over the whole key) or 1 (equal over a shorter search text), 2 on
// a greater entry, 3 when every key is smaller (position = key count).
int search_block(const IndexHandle& x, IndexBlock& b, const SearchKey& k) {
  const int el = ndx_entry_length(x);
  const int n = count(b.data);
  const bool numeric = ndx_numeric(x);
  int equal = 0;
  const int hi = numeric ? lower_bound<true>(b.data, el, n, k, &equal)
                         : lower_bound<false>(b.data, el, n, k, &equal);
  b.position = static_cast<int16_t>(hi);
  if (hi == n) return SEEK_EOF;
  if (equal) return numeric || k.length == ndx_key_length(x) ? SEEK_FOUND : SEEK_PARTIAL;
  return SEEK_AFTER;
}

// Moves to the next (previous) leaf that holds keys, positioned on its
// first (last) key. 1 moved, 0 at the end of the index, -1 failure.
int next_leaf(int i, bool forward) {
  IndexHandle& x = ix(i);
  for (;;) {
    // Up to the nearest ancestor that can move one entry that way.
    for (;;) {
      if (x.path_blocks.size() <= 1) return 0;
      ascend(i);
      IndexBlock& p = current(x);
      if (forward && p.position < count(p.data)) {
        ++p.position;
        break;
      }
      if (!forward && p.position > 0) {
        --p.position;
        break;
      }
    }
    if (descend_to_leaf(i, !forward) != 0) return -1;
    if (count(current(x).data) > 0) return 1;
    // A leaf without keys (only damaged or foreign files have one below
    // the root) is passed over.
  }
}

int top_or_bottom(int i, bool last) {
  IndexHandle& x = ix(i);
  release_path(i);
  if (descend_to_leaf(i, last) != 0) return -1;
  if (count(current(x).data) > 0) return 0;
  const int r = next_leaf(i, !last);
  return r < 0 ? -1 : (r == 0 ? SEEK_EOF : 0);
}

}  // namespace

namespace ndx {

// From the root down. Blocks of the cursor's path that lie on the way are
// kept where they are: releasing them and taking them back from the saved
// list at once would leave the cache as it is.
int seek_key(int i, const SearchKey& k) {
  IndexHandle& x = ix(i);
  const int el = ndx_entry_length(x);
  if (!x.path_blocks.empty() && slot(x.path_blocks.front()).block_number != ndx_root(x))
    release_path(i);
  for (size_t level = 0;; ++level) {
    if (x.path_blocks.size() <= level && descend(i, false) != 0) return -1;
    IndexBlock& b = slot(x.path_blocks[level]);
    const int r = search_block(x, b, k);
    if (is_leaf(b.data)) return r;
    if (x.path_blocks.size() > level + 1 &&
        slot(x.path_blocks[level + 1]).block_number != child(b.data, el, b.position)) {
      while (x.path_blocks.size() > level + 1) ascend(i);
    }
  }
}

}  // namespace ndx

int index_top(int i) {
  if (!handle_or_report(i, "index_top") || lock_index(i, true) != 0) return -1;
  return top_or_bottom(i, false);
}

int index_bottom(int i) {
  if (!handle_or_report(i, "index_bottom") || lock_index(i, true) != 0) return -1;
  return top_or_bottom(i, true);
}

const IndexEntry* index_current_entry(int i) {
  IndexHandle* x = state().pool.get(i);
  if (!x || x->path_blocks.empty()) return nullptr;
  const IndexBlock& b = current(*x);
  if (!is_leaf(b.data) || b.position < 0 || b.position >= count(b.data)) return nullptr;
  const int el = ndx_entry_length(*x);
  IndexEntry& e = state().current_entry;
  e.recno = recno(b.data, el, b.position);
  e.key = key(b.data, el, b.position);
  return &e;
}

int32_t i4skip(int i, int32_t n) {
  IndexHandle* xp = handle_or_report(i, "i4skip");
  if (!xp || lock_index(i, true) != 0) return -n;
  IndexHandle& x = *xp;
  if (x.path_blocks.empty()) {
    // No cursor: start from the entry of the table's current record.
    TableHandle* t = owner(x);
    uint8_t k[NDX_KEY_MAX];
    if (!t || !evaluate_key(i, k)) return -n;
    if (index_find_entry(i, t->recno, k) < 0) return -n;
  }
  {
    // A cursor off its entries starts again from an end: the first key when
    // it rests on a branch (after an insertion or a removal) or before the
    // first entry, the last when past the last.
    const IndexBlock& b = current(x);
    const bool leaf = is_leaf(b.data);
    const bool past_last = leaf && b.position >= count(b.data);
    if (!leaf || past_last || b.position < 0) {
      const int r = top_or_bottom(i, past_last);
      if (r != 0) return r == SEEK_EOF ? 0 : -n;
    }
  }
  const bool forward = n > 0;
  int32_t remaining = forward ? n : -n;
  int32_t moved = 0;
  for (;;) {
    IndexBlock& b = current(x);
    const int c = count(b.data);
    const int room = forward ? c - 1 - b.position : b.position;
    const int32_t step = std::min<int32_t>(room, remaining);
    b.position = static_cast<int16_t>(b.position + (forward ? step : -step));
    remaining -= step;
    moved += step;
    if (remaining == 0) return n;
    const int r = next_leaf(i, forward);
    if (r < 0) return -n;
    if (r == 0) return forward ? moved : -moved;
    --remaining;
    ++moved;
    if (remaining == 0) return n;
  }
}

int index_find_entry(int i, int32_t rec, const uint8_t* k) {
  IndexHandle* xp = handle_or_report(i, "index_find_entry");
  if (!xp || lock_index(i, true) != 0) return -1;
  IndexHandle& x = *xp;
  const SearchKey sk{k, ndx_numeric(x) ? 8 : ndx_key_length(x)};
  const int r = seek_key(i, sk);
  if (r < 0 || r == SEEK_AFTER || r == SEEK_EOF) return r;
  for (;;) {
    const IndexEntry* e = index_current_entry(i);
    if (e && e->recno == rec) return SEEK_FOUND;
    const int32_t m = i4skip(i, 1);
    if (m < 0) return -1;
    if (m == 0) return SEEK_RUN_END;
    e = index_current_entry(i);
    if (!e || compare(x, e->key, sk) != 0) return SEEK_PARTIAL;
  }
}

namespace {

// Room for a block's entries with one more inserted (a full branch holds
// its keys, its rightmost child and the new entry).
constexpr int SCRATCH = NDX_BLOCK_SIZE + 2 * (NDX_KEY_MAX + 8);

// Inserts e at position p of the entries of d (entries stored), into
// scratch, returning the new number of stored entries.
int insert_entry(const uint8_t* d, int stored, int el, int p, const uint8_t* e, uint8_t* scratch) {
  std::memset(scratch, 0, SCRATCH);
  std::memcpy(scratch, d, NDX_BLOCK_SIZE);
  uint8_t* at = scratch + 4 + p * el;
  std::memmove(at + el, at, static_cast<size_t>((stored - p) * el));
  std::memcpy(at, e, static_cast<size_t>(el));
  return stored + 1;
}

// Stores entries [from, from + n) of scratch as a node of `keys` keys.
void store_node(uint8_t* d, const uint8_t* scratch, int el, int from, int n, int keys) {
  std::memset(d, 0, NDX_BLOCK_SIZE);
  set_count(d, keys);
  const int bytes = std::min(n * el, NDX_BLOCK_SIZE - 4);
  std::memcpy(d + 4, scratch + 4 + from * el, static_cast<size_t>(bytes));
  clear_tail(d, el);
}

// Inserts e at the cursor of the current block and splits full blocks on
// the way up; a split root gets a new root above it. 0 when the entry went
// into the current block, 1 after splits, -1 after a message.
int insert_at_cursor(int i, uint8_t* e) {
  IndexHandle& x = ix(i);
  const int el = ndx_entry_length(x);
  const int klen = ndx_key_length(x);
  const int kpb = ndx_keys_per_block(x);
  uint8_t scratch[SCRATCH];
  for (int level = static_cast<int>(x.path_blocks.size()) - 1; level >= 0; --level) {
    IndexBlock& b = slot(x.path_blocks[static_cast<size_t>(level)]);
    const bool leaf = is_leaf(b.data);
    const int n = count(b.data);
    const int stored = leaf ? n : n + 1;
    const int p = std::clamp<int>(b.position, 0, stored);
    const int total = insert_entry(b.data, stored, el, p, e, scratch);
    mark_changed(x, x.path_blocks[static_cast<size_t>(level)]);
    if (n < kpb) {
      store_node(b.data, scratch, el, 0, total, n + 1);
      return level == static_cast<int>(x.path_blocks.size()) - 1 ? 0 : 1;
    }
    // Full: the lower half goes to a new block, the old block keeps the
    // upper half, and the new entry stays in the half that held the cursor.
    const int half = n / 2;
    const int lower = p < half ? half + 1 : half;
    const int32_t s2 = cache_take(i);
    if (s2 < 0) return -1;
    IndexBlock& nb = slot(s2);
    hold_block(s2, ndx_next_block(x));
    ndx_set_next_block(x, nb.block_number + 1);
    store_node(nb.data, scratch, el, 0, lower, leaf ? lower : lower - 1);
    store_node(b.data, scratch, el, lower, total - lower, leaf ? total - lower : total - lower - 1);
    mark_changed(x, s2);
    b.position = static_cast<int16_t>(std::max(0, p - lower));
    saved_push(x, s2);
    // The separator: the lower half's highest key, pointing at the new block.
    uint8_t sep[NDX_KEY_MAX + 8];
    make_entry(sep, el, klen, nb.block_number, 0, scratch + 4 + (lower - 1) * el + 8);
    if (level == 0) {
      const int32_t s3 = cache_take(i);
      if (s3 < 0) return -1;
      IndexBlock& root = slot(s3);
      hold_block(s3, ndx_next_block(x));
      ndx_set_next_block(x, root.block_number + 1);
      std::memset(root.data, 0, NDX_BLOCK_SIZE);
      set_count(root.data, 1);
      std::memcpy(entry(root.data, el, 0), sep, static_cast<size_t>(el));
      // The rightmost entry keeps the highest key of its child as well, so
      // that readers which compare it find the keys beyond the separator.
      const int upper_last = (leaf ? count(b.data) : count(b.data) + 1) - 1;
      make_entry(entry(root.data, el, 1), el, klen, b.block_number, 0,
                 scratch + 4 + (lower + upper_last) * el + 8);
      clear_tail(root.data, el);
      mark_changed(x, s3);
      saved_push(x, s3);
      ndx_set_root(x, root.block_number);
      return 1;
    }
    std::memcpy(e, sep, static_cast<size_t>(el));
  }
  return 1;
}

// The highest key of the current block changed: put it into the nearest
// ancestor whose entry for this subtree is a separator.
void update_separator(IndexHandle& x, int level, const uint8_t* k) {
  const int el = ndx_entry_length(x);
  for (int a = level - 1; a >= 0; --a) {
    IndexBlock& p = slot(x.path_blocks[static_cast<size_t>(a)]);
    if (p.position < count(p.data)) {
      mark_changed(x, x.path_blocks[static_cast<size_t>(a)]);
      std::memcpy(entry(p.data, el, p.position) + 8, k, static_cast<size_t>(ndx_key_length(x)));
      return;
    }
  }
}

// A key beyond every other one went to the end of the last leaf: the
// rightmost entries above it carry it as their highest key.
void raise_rightmost(IndexHandle& x, const uint8_t* k) {
  const int el = ndx_entry_length(x);
  const int klen = ndx_key_length(x);
  for (size_t a = 0; a + 1 < x.path_blocks.size(); ++a) {
    IndexBlock& p = slot(x.path_blocks[a]);
    const int n = count(p.data);
    if (p.position != n || 4 + (n + 1) * el > NDX_BLOCK_SIZE) continue;
    mark_changed(x, x.path_blocks[a]);
    std::memcpy(entry(p.data, el, n) + 8, k, static_cast<size_t>(klen));
  }
}

}  // namespace

int index_add_key(int i, int32_t rec, const uint8_t* k) {
  IndexHandle* xp = handle_or_report(i, "index_add_key");
  if (!xp) return -1;
  IndexHandle& x = *xp;
  const int r = index_find_entry(i, rec, k);
  if (r < 0) return -1;
  if (r == SEEK_FOUND) return 2;
  if ((r == SEEK_PARTIAL || r == SEEK_RUN_END) && ndx_unique(x)) return 1;
  if (r == SEEK_EOF || r == SEEK_RUN_END) {
    if (!is_leaf(current(x).data) && top_or_bottom(i, true) < 0) return -1;
    IndexBlock& leaf = current(x);
    leaf.position = static_cast<int16_t>(count(leaf.data));
    save_header(x);
    raise_rightmost(x, k);
  }
  save_header(x);
  ndx_set_counter(x, static_cast<uint16_t>(x.counter_seen + 1));
  uint8_t e[NDX_KEY_MAX + 8];
  make_entry(e, ndx_entry_length(x), ndx_key_length(x), 0, rec, k);
  const int result = insert_at_cursor(i, e);
  // The cursor no longer says where the table is; the next step finds it.
  release_path(i);
  return result < 0 ? -1 : 0;
}

int index_remove_key(int i, int32_t rec, const uint8_t* k) {
  IndexHandle* xp = handle_or_report(i, "I3REMOVE");
  if (!xp) return -1;
  IndexHandle& x = *xp;
  const int r = index_find_entry(i, rec, k);
  if (r < 0) return -1;
  if (r != SEEK_FOUND) return 1;
  save_header(x);
  ndx_set_counter(x, static_cast<uint16_t>(x.counter_seen + 1));
  const int el = ndx_entry_length(x);
  uint8_t scratch[SCRATCH];
  for (int level = static_cast<int>(x.path_blocks.size()) - 1;; --level) {
    if (level < 0) {
      engine_error(ERR_OVERWRITTEN, {"I3REMOVE"});
      release_path(i);
      return -1;
    }
    IndexBlock& b = slot(x.path_blocks[static_cast<size_t>(level)]);
    const bool leaf = is_leaf(b.data);
    const int n = count(b.data);
    const int stored = leaf ? n : n + 1;
    const int p = b.position;
    if (p < 0 || p >= stored) {
      engine_error(ERR_OVERWRITTEN, {"I3REMOVE"});
      release_path(i);
      return -1;
    }
    mark_changed(x, x.path_blocks[static_cast<size_t>(level)]);
    if (stored > 1) {
      if (p == stored - 1) update_separator(x, level, key(b.data, el, p - 1));
      std::memset(scratch, 0, SCRATCH);
      std::memcpy(scratch, b.data, NDX_BLOCK_SIZE);
      uint8_t* at = scratch + 4 + p * el;
      std::memmove(at, at + el, static_cast<size_t>((stored - p - 1) * el));
      store_node(b.data, scratch, el, 0, stored - 1, n - 1);
      break;
    }
    // The block empties: it stays in the file unused, and its parent loses
    // the entry for it. An emptied root is an empty leaf.
    std::memset(b.data, 0, NDX_BLOCK_SIZE);
    if (level == 0) break;
  }
  release_path(i);
  return 0;
}

}  // namespace engine
