// What the index units share among themselves: the pool of open indexes,
// the block cache, the node layout and the low-level block and tree steps.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

#include "engine/index.h"
#include "engine/pool.h"

namespace engine::ndx {

// The deepest tree we follow: a path longer than this can only come from a
// damaged file whose blocks point back up.
constexpr int MAX_DEPTH = 48;

// Finds a released block of an index by its number: open addressing over
// the slots of the saved lists, keyed by index and block number.
class SavedMap {
 public:
  void clear() { buckets_.clear(); }
  // Makes room for a cache of `slots` slots, keeping what is in it.
  void reserve(int slots);
  void insert(int16_t s);
  void erase(int16_t s);
  int16_t find(int owner, int32_t block) const;

 private:
  size_t home(int owner, int32_t block) const;
  std::vector<int16_t> buckets_;  // slot numbers, -1 empty
};

struct State {
  Pool<IndexHandle> pool{12, 5};
  std::deque<IndexBlock> cache;  // a deque keeps slot addresses while it grows
  std::vector<int16_t> free_slots;
  SavedMap saved;
  int last_victim = -1;
  IndexEntry current_entry;
};
State& state();

inline IndexBlock& slot(int16_t s) { return state().cache[static_cast<size_t>(s)]; }
// An index known to be open (callers have looked it up already).
inline IndexHandle& ix(int i) { return state().pool.at(i); }

// Little-endian fields.
inline int16_t get16(const uint8_t* p) {
  return static_cast<int16_t>(p[0] | (p[1] << 8));
}
inline int32_t get32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) |
                              (static_cast<uint32_t>(p[3]) << 24));
}
inline void put16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

// A node: key count at 0, entries of (child, record number, key) from 4.
inline int count(const uint8_t* d) { return get16(d); }
inline void set_count(uint8_t* d, int n) {
  put16(d, n);
  d[2] = d[3] = 0;
}
inline uint8_t* entry(uint8_t* d, int el, int e) { return d + 4 + e * el; }
inline const uint8_t* entry(const uint8_t* d, int el, int e) { return d + 4 + e * el; }
inline int32_t child(const uint8_t* d, int el, int e) { return get32(entry(d, el, e)); }
inline int32_t recno(const uint8_t* d, int el, int e) { return get32(entry(d, el, e) + 4); }
inline const uint8_t* key(const uint8_t* d, int el, int e) { return entry(d, el, e) + 8; }
inline bool is_leaf(const uint8_t* d) { return get32(d + 4) == 0; }
// Bytes of a node in use: a branch keeps its last entry (the rightmost
// child) whole where the block has room for it.
int used_bytes(const uint8_t* d, int el);
// Zeroes what follows the entries in use, so files hold no stale bytes.
void clear_tail(uint8_t* d, int el);

// A key to compare against entries: the bytes, and for text keys how many
// of them count (a shorter search text compares over its own length).
struct SearchKey {
  const uint8_t* bytes = nullptr;
  int length = 0;
};
int compare(const IndexHandle& x, const uint8_t* entry_key, const SearchKey& k);
inline double key_double(const uint8_t* k) {
  double v;
  std::memcpy(&v, k, sizeof v);
  return v;
}

// The saved list of an index: released blocks, oldest first.
void saved_push(IndexHandle& x, int16_t s);
void saved_unlink(IndexHandle& x, int16_t s);

// A block of index x now differs from its file: it is written at the next
// flush (or when evicted).
void mark_changed(IndexHandle& x, int16_t s);

// Cache and blocks.
int16_t cache_take(int i);     // a free slot (evicting when needed); -1 after a message
void cache_release(int16_t s);  // back to the free list
int write_block(IndexHandle& x, IndexBlock& b);
int write_changed(int i);       // every changed block of the index; 0 or -1
int discard_blocks(int i);      // write the changed ones, free every slot of the index
void ascend(int i);             // current block from the path to the newest saved
void release_path(int i);       // the whole path to the saved list
// Reads the child of the current entry (the root when the path is empty)
// onto the path: positioned at its first entry, or at its last when going
// backwards. 0 or -1 after a message.
int descend(int i, bool backwards);
// Descends from the current entry down to a leaf.
int descend_to_leaf(int i, bool backwards);
int report_damaged(const IndexHandle& x);

// Tree steps used by the units (locks already taken).
int seek_key(int i, const SearchKey& k);  // the results of SEEK_*; -1 failure
int header_reread(int i);
// Puts the whole header image at offset 0: 280 bytes and 232 zero bytes.
int write_header_block(IndexHandle& x);
int write_header(IndexHandle& x);  // the 280 bytes of the image

// The owner table's record as the index sees it.
TableHandle* owner(const IndexHandle& x);
// Evaluates the key of the owner table's record buffer into out (key
// length bytes). False after a message.
bool evaluate_key(int i, uint8_t* out);

}  // namespace engine::ndx
