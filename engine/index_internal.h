// What the index units share among themselves: the pool of open indexes,
// the block cache, the node layout and the low-level block and tree steps.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/index.h"
#include "engine/little_endian.h"
#include "engine/pool.h"

namespace engine {
struct KeyValue;
struct JournalState;
}

namespace engine::ndx {

// The deepest tree we follow: a path longer than this can only come from a
// damaged file whose blocks point back up.
constexpr int MAX_DEPTH = 48;

// Which slot holds each cached block of one index, on its path or in its
// saved list: slot numbers by block number, in pages made as blocks are
// first held. Block numbers of an index are dense from 1, so the table of a
// large index stays a fraction of its cached blocks and a lookup costs two
// loads; moving a block between the path and the saved list leaves it as
// it is.
class BlockTable {
 public:
  int32_t find(int32_t block) const {
    const size_t page = static_cast<uint32_t>(block) >> PAGE_BITS;
    if (page >= pages_.size() || !pages_[page]) return -1;
    return pages_[page][block & PAGE_MASK];
  }
  void set(int32_t block, int32_t s);  // s = -1 forgets the block
  void clear() { pages_.clear(); }

 private:
  static constexpr int PAGE_BITS = 10;
  static constexpr int32_t PAGE_MASK = (1 << PAGE_BITS) - 1;
  std::vector<std::unique_ptr<int32_t[]>> pages_;
};

// The slots of the block cache, made a chunk at a time as they are first
// needed; a slot never moves once made. A chunk is one huge page where the
// system has them: a seek lands on blocks all over a cache of many
// megabytes, and with small pages nearly every block costs a miss in the
// address translation before the miss in memory. The links of the saved
// lists sit in an array of their own: unlinking a block then reads a few
// bytes near each other instead of the headers of two more blocks.
class Slots {
 public:
  IndexBlock& operator[](int32_t s) {
    const auto u = static_cast<size_t>(s);
    return chunks_[u / PER_CHUNK].get()[u % PER_CHUNK];
  }
  int32_t& prev(int32_t s) { return links_[static_cast<size_t>(s)].prev; }
  int32_t& next(int32_t s) { return links_[static_cast<size_t>(s)].next; }
  int32_t made() const { return static_cast<int32_t>(links_.size()); }
  // A new slot after the last one.
  int32_t make();
  void clear() {
    chunks_.clear();
    links_.clear();
  }

 private:
  static constexpr size_t CHUNK_BYTES = size_t{2} << 20;
  static constexpr size_t PER_CHUNK = CHUNK_BYTES / sizeof(IndexBlock);
  struct Links {
    int32_t prev = -1;
    int32_t next = -1;
  };
  struct FreeChunk {
    void operator()(IndexBlock* p) const;
  };
  std::vector<std::unique_ptr<IndexBlock, FreeChunk>> chunks_;
  std::vector<Links> links_;
};

struct State {
  Pool<IndexHandle> pool{12, 5};
  Slots cache;
  int32_t capacity = 0;  // slots the cache may hold; set on first use
  std::vector<int32_t> free_slots;
  std::vector<BlockTable> block_tables;  // by index number
  int last_victim = -1;
  IndexEntry current_entry;
};
// The one index layer; every call of the hot paths reaches it, so it is a
// plain object rather than one made on first use behind a guard.
extern State index_state;
inline State& state() { return index_state; }

inline IndexBlock& slot(int32_t s) { return state().cache[s]; }
// An index known to be open (callers have looked it up already).
inline IndexHandle& ix(int i) { return state().pool.at(i); }

// Little-endian fields, read signed: key counts and block numbers.
inline int16_t get16(const uint8_t* p) { return static_cast<int16_t>(le::get16(p)); }
inline int32_t get32(const uint8_t* p) { return static_cast<int32_t>(le::get32(p)); }
inline void put16(uint8_t* p, int v) { le::put16(p, static_cast<uint32_t>(v)); }
inline void put32(uint8_t* p, int32_t v) { le::put32(p, static_cast<uint32_t>(v)); }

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
// An entry of el bytes: child, record number, the key, and the zero that
// pads an odd key length (every byte is written; builds make one per key).
inline void make_entry(uint8_t* e, int el, int klen, int32_t child_block, int32_t rec, const uint8_t* k) {
  put32(e, child_block);
  put32(e + 4, rec);
  std::memcpy(e + 8, k, static_cast<size_t>(klen));
  for (int j = 8 + klen; j < el; ++j) e[j] = 0;
}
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
inline double key_double(const uint8_t* k) {
  double v;
  std::memcpy(&v, k, sizeof v);
  return v;
}
inline int compare_numbers(const uint8_t* a, const uint8_t* b) {
  const double x = key_double(a);
  const double y = key_double(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}
// Unsigned bytes, eight at a time: keys are short, and a call of memcmp
// costs more than comparing them here.
inline int compare_text(const uint8_t* a, const uint8_t* b, int n) {
  for (; n >= 8; a += 8, b += 8, n -= 8) {
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) {
      if constexpr (std::endian::native == std::endian::little) {
        x = __builtin_bswap64(x);
        y = __builtin_bswap64(y);
      }
      return x < y ? -1 : 1;
    }
  }
  for (; n > 0; ++a, ++b, --n)
    if (*a != *b) return *a < *b ? -1 : 1;
  return 0;
}
inline int compare(const IndexHandle& x, const uint8_t* entry_key, const SearchKey& k) {
  return ndx_numeric(x) ? compare_numbers(entry_key, k.bytes) : compare_text(entry_key, k.bytes, k.length);
}

// The saved list of an index: released blocks, oldest first.
void saved_push(IndexHandle& x, int32_t s);
void saved_unlink(IndexHandle& x, int32_t s);
// Slot s now holds block `block` of its owner (read, or newly made):
// findable by that number from now on.
void hold_block(int32_t s, int32_t block);

// A block of index x now differs from its file: it is written at the next
// flush (or when evicted).
void mark_changed(IndexHandle& x, int32_t s);

// The journal of the write under way on the owner table of x, or null.
engine::JournalState* journal_of(const IndexHandle& x);
// Saves the header of x as the file holds it, before a key changes it
// within a write (and with it which blocks the file held then).
void save_header(IndexHandle& x);

// Finishes the write under way on t: its index blocks written and its
// journal marked finished; the next record written starts another. 0 or -1.
int settle_journal(TableHandle& t);
// Before the header of index x is read: a writer of its table that died
// is rolled back first, when nobody holds the table's header. 1 after a
// roll-back, 0, -1 after a message.
int recover_owner(TableHandle& t);

// Cache and blocks.
int32_t cache_take(int i);     // a free slot (evicting when needed); -1 after a message
void cache_release(int32_t s);  // back to the free list
// Writes n bytes at offset of the index file: 0, or -1 after the message.
int write_bytes(const IndexHandle& x, uint64_t offset, const void* data, size_t n);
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
// The key of a blank record of t, which decides the key's type and length;
// the record buffer is left as it was. False after a message.
bool evaluate_blank(const IndexHandle& x, TableHandle& t, KeyValue* v);

}  // namespace engine::ndx
