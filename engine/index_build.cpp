// Building an index from its table: one sequential read, sorted runs in
// memory, a merge through a work file when one run cannot hold the table,
// and the tree written bottom-up block after block.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <queue>

#include "engine/error.h"
#include "engine/index_internal.h"
#include "engine/index_key.h"
#include "engine/lock.h"
#include "engine/reporter.h"
#include "engine/table.h"
#include "platform/files.h"

namespace engine {

using namespace ndx;

IndexLimits& index_limits() {
  static IndexLimits limits;
  return limits;
}

namespace {

constexpr size_t FIRST_TRY_RECORDS = 1024;
constexpr size_t READ_CHUNK = 256 * 1024;   // table bytes read at once
constexpr size_t RUN_CHUNK = 1024 * 1024;   // sorted records written at once
constexpr int WRITE_BLOCKS = 128;           // tree blocks written at once

const char* const WORK_FILE = "Temporary Working File";

std::string decimal(long long v) { return std::to_string(v); }

// A record of a run in sort order: its first key bytes as a number that
// sorts like them, and its position in the sort buffer.
struct SortPair {
  uint64_t prefix;
  uint64_t position;
};

// One build: the index, its table and what the sort needs.
struct Build {
  int i = -1;
  IndexHandle* x = nullptr;
  TableHandle* t = nullptr;
  int klen = 0;
  bool numeric = false;
  size_t rec_len = 0;  // a sort record: the key, then the record number
  int32_t count = 0;   // records in the table

  std::unique_ptr<uint8_t[]> buffer;  // the sort buffer
  size_t capacity = 0;                // records it holds (r)
  std::unique_ptr<SortPair[]> order;  // sort order of one run

  std::string work_path;  // the work file, once it exists
  int work_fd = -1;
  std::vector<size_t> run_length;  // records in each run written

  ~Build() { drop_work_file(); }

  uint8_t* record(size_t n) const { return buffer.get() + n * rec_len; }

  std::string work_name() const {
    return work_path.rfind("./", 0) == 0 ? work_path.substr(2) : work_path;
  }

  int drop_work_file() {
    if (work_fd < 0) return 0;
    platform::files().close(work_fd);
    work_fd = -1;
    if (!platform::files().remove(work_path).ok()) {
      engine_error(ERR_CLOSE, {WORK_FILE, work_name()});
      return -1;
    }
    return 0;
  }
};

// Order of two sort records: the key (bytes, or the doubles), and equal
// keys by record number, the order in which upkeep files them.
int compare_records(const Build& b, const uint8_t* p, const uint8_t* q) {
  if (b.numeric) {
    const double u = key_double(p);
    const double v = key_double(q);
    if (u != v) return u < v ? -1 : 1;
  } else {
    const int c = std::memcmp(p, q, static_cast<size_t>(b.klen));
    if (c != 0) return c;
  }
  const int32_t r = get32(p + b.klen);
  const int32_t s = get32(q + b.klen);
  return r < s ? -1 : (r > s ? 1 : 0);
}

// The first key bytes as a number that sorts like them.
uint64_t key_prefix(const Build& b, const uint8_t* k) {
  if (b.numeric) {
    uint64_t bits;
    std::memcpy(&bits, k, sizeof bits);
    return (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
  }
  uint64_t v = 0;
  const int n = std::min(b.klen, 8);
  for (int j = 0; j < 8; ++j) v = (v << 8) | (j < n ? k[j] : 0);
  return v;
}

// Sorts the first n records of the buffer into b.order (pairs of prefix
// and position). Records are in record-number order, so equal keys keep
// their positions' order.
void sort_run(Build& b, size_t n) {
  SortPair* pairs = b.order.get();
  for (size_t j = 0; j < n; ++j) pairs[j] = {key_prefix(b, b.record(j)), j};
  const bool whole = b.numeric || b.klen <= 8;
  const size_t rest = whole ? 0 : static_cast<size_t>(b.klen - 8);
  std::sort(pairs, pairs + n, [&](const SortPair& p, const SortPair& q) {
    if (p.prefix != q.prefix) return p.prefix < q.prefix;
    if (!whole) {
      const int c = std::memcmp(b.record(p.position) + 8, b.record(q.position) + 8, rest);
      if (c != 0) return c < 0;
    }
    return p.position < q.position;
  });
}

const uint8_t* sorted(const Build& b, size_t j) { return b.record(b.order[j].position); }

// ---- the sort buffer ----

int size_buffer(Build& b) {
  const IndexLimits& lim = index_limits();
  const size_t largest = std::max<size_t>(1, lim.sort_buffer_max / b.rec_len);
  const size_t max_runs = static_cast<size_t>(std::max(1, lim.max_runs));
  size_t r = std::min(largest, std::max(FIRST_TRY_RECORDS, static_cast<size_t>(b.count)));
  for (;;) {
    // While memory is refused, try half as much, down to a single record.
    for (;;) {
      b.buffer.reset(new (std::nothrow) uint8_t[r * b.rec_len]);
      b.order.reset(new (std::nothrow) SortPair[r]);
      if (b.buffer && b.order) break;
      b.buffer.reset();
      b.order.reset();
      if (r <= 1) {
        engine_error(ERR_BUILD_INDEX, {b.x->path, "More Memory Needed."});
        return -1;
      }
      r = std::max<size_t>(1, r / 2);
    }
    b.capacity = r;
    if (static_cast<uint64_t>(b.count) < static_cast<uint64_t>(std::min(r, max_runs)) * r) return 0;
    if (r + 1 > largest) {
      b.buffer.reset();
      b.order.reset();
      engine_error(ERR_BUILD_INDEX, {b.x->path, "Too Many Records to Index."});
      return -1;
    }
    b.buffer.reset();
    b.order.reset();
    r = r + 1;
  }
}

// ---- runs in the work file ----

int write_run(Build& b, size_t n, const char* context) {
  if (b.work_fd < 0) {
    const platform::Status s =
        platform::create_temp(platform::files(), ".", "D3", 6, &b.work_path, &b.work_fd);
    if (!s.ok()) {
      b.work_fd = -1;
      engine_error(ERR_CREATE, {"D3XXXXXX", WORK_FILE});
      return -1;
    }
  }
  uint64_t offset = 0;
  for (size_t len : b.run_length) offset += len * b.rec_len;
  std::vector<uint8_t> out;
  out.reserve(std::min(n * b.rec_len, RUN_CHUNK) + b.rec_len);
  for (size_t j = 0; j < n; ++j) {
    const uint8_t* r = sorted(b, j);
    out.insert(out.end(), r, r + b.rec_len);
    if (out.size() >= RUN_CHUNK || j + 1 == n) {
      size_t put = 0;
      const platform::Status s = platform::files().write(b.work_fd, offset, out.data(), out.size(), &put);
      if (!s.ok() || put != out.size()) {
        engine_error(ERR_WRITE, {b.work_name(), context});
        return -1;
      }
      offset += out.size();
      out.clear();
    }
  }
  b.run_length.push_back(n);
  return 0;
}

// Hands out the sort records in key order, from the one run in memory or
// by merging the runs of the work file.
class SortedKeys {
 public:
  explicit SortedKeys(Build& b) : b_(b) {}

  int start(size_t last_run) {
    const size_t k = b_.run_length.size();
    if (k == 0) {
      single_ = last_run;
      return 0;
    }
    if (k > static_cast<size_t>(index_limits().max_runs) || k > b_.capacity) {
      engine_error(ERR_OVERWRITTEN, {"BUILD_SORT"});
      return -1;
    }
    part_ = b_.capacity / k;
    uint64_t offset = 0;
    runs_.resize(k);
    for (size_t j = 0; j < k; ++j) {
      Run& r = runs_[j];
      r.file_offset = offset;
      r.left = b_.run_length[j];
      r.base = b_.record(j * part_);
      offset += b_.run_length[j] * b_.rec_len;
      if (refill(r) != 0) return -1;
      if (r.have > 0) heap_.push(j);
    }
    return 0;
  }

  // The next sort record, null at the end; *failed after a read error.
  const uint8_t* next(bool* failed) {
    *failed = false;
    if (b_.run_length.empty()) return at_ < single_ ? sorted(b_, at_++) : nullptr;
    if (pending_ < runs_.size()) {
      // The run whose head was handed out last moves on now.
      Run& r = runs_[pending_];
      if (++r.pos == r.have && refill(r) != 0) {
        *failed = true;
        return nullptr;
      }
      if (r.pos < r.have) heap_.push(pending_);
      pending_ = runs_.size();
    }
    if (heap_.empty()) return nullptr;
    pending_ = heap_.top();
    heap_.pop();
    const Run& r = runs_[pending_];
    return r.base + r.pos * b_.rec_len;
  }

 private:
  struct Run {
    uint8_t* base = nullptr;  // its part of the sort buffer
    size_t have = 0;          // records in the part
    size_t pos = 0;           // the head
    uint64_t file_offset = 0;
    size_t left = 0;          // records still in the file
  };

  int refill(Run& r) {
    const size_t n = std::min(part_, r.left);
    r.pos = 0;
    r.have = n;
    if (n == 0) return 0;
    size_t got = 0;
    const platform::Status s =
        platform::files().read(b_.work_fd, r.file_offset, r.base, n * b_.rec_len, &got);
    if (!s.ok() || got != n * b_.rec_len) {
      engine_error(ERR_READ, {b_.work_name(), WORK_FILE});
      return -1;
    }
    r.file_offset += got;
    r.left -= n;
    return 0;
  }

  // The smallest head on top; equal heads cannot occur (record numbers
  // differ), so the merge order is the sorted order.
  struct Later {
    const SortedKeys* s;
    bool operator()(size_t a, size_t c) const {
      const Run& ra = s->runs_[a];
      const Run& rc = s->runs_[c];
      return compare_records(s->b_, ra.base + ra.pos * s->b_.rec_len,
                             rc.base + rc.pos * s->b_.rec_len) > 0;
    }
  };

  Build& b_;
  size_t single_ = 0;
  size_t at_ = 0;
  size_t part_ = 0;
  std::vector<Run> runs_;
  size_t pending_ = static_cast<size_t>(-1);
  std::priority_queue<size_t, std::vector<size_t>, Later> heap_{Later{this}};
};

// ---- the tree ----

// Writes the tree bottom-up. How many keys every block takes is planned
// from the number of keys: leaves are filled in turn, branches take their
// keys and one more child; no block ends up as a branch of one child (the
// second to last block of a level gives one entry to the last instead),
// and a level of one block is the root.
class TreeWriter {
 public:
  TreeWriter(Build& b) : b_(b), x_(*b.x) {
    el_ = ndx_entry_length(x_);
    kpb_ = ndx_keys_per_block(x_);
    int64_t below = std::max<int64_t>(1, (static_cast<int64_t>(b.count) + kpb_ - 1) / kpb_);
    levels_.push_back(Level{below, 0, {}, 0});
    while (below > 1) {
      const int64_t blocks = (below + kpb_) / (kpb_ + 1);
      levels_.push_back(Level{blocks, below, {}, 0});
      below = blocks;
    }
    for (Level& l : levels_) std::memset(l.data, 0, NDX_BLOCK_SIZE);
  }

  int add(const uint8_t* k, int32_t rec) { return add_entry(0, 0, rec, k); }

  // The last blocks and the header's root and next block.
  int finish() {
    if (b_.count == 0) {
      // An empty table: one empty leaf is the root.
      if (complete(0) != 0) return -1;
    }
    return flush_writes();
  }

  int32_t root() const { return root_; }

 private:
  struct Level {
    int64_t blocks;       // blocks of this level
    int64_t entries;      // entries the level takes in all (branches)
    uint8_t data[NDX_BLOCK_SIZE];
    int64_t done;         // blocks written
    int held = 0;         // entries in data
    uint8_t last_key[NDX_KEY_MAX] = {};  // of the last entry (a full branch cuts it off)
  };

  int planned(size_t level) const {
    const Level& l = levels_[level];
    if (level == 0) {
      if (l.done < l.blocks - 1) return kpb_;
      return static_cast<int>(b_.count - (l.blocks - 1) * kpb_);
    }
    const int64_t normal = kpb_ + 1;
    const int64_t last = l.entries - (l.blocks - 1) * normal;
    if (last == 1 && l.blocks >= 2) {
      if (l.done == l.blocks - 2) return kpb_;
      if (l.done == l.blocks - 1) return 2;
    }
    return static_cast<int>(l.done < l.blocks - 1 ? normal : last);
  }

  int add_entry(size_t level, int32_t child_block, int32_t rec, const uint8_t* k) {
    Level& l = levels_[level];
    uint8_t* e = l.data + 4 + l.held * el_;
    // A full branch keeps only its last child where the block ends.
    const int room = NDX_BLOCK_SIZE - (4 + l.held * el_);
    uint8_t whole[NDX_KEY_MAX + 8];
    make_entry(whole, el_, b_.klen, child_block, rec, k);
    std::memcpy(e, whole, static_cast<size_t>(std::min(room, el_)));
    std::memcpy(l.last_key, k, static_cast<size_t>(b_.klen));
    ++l.held;
    return l.held == planned(level) ? complete(level) : 0;
  }

  int complete(size_t level) {
    Level& l = levels_[level];
    set_count(l.data, level == 0 ? l.held : l.held - 1);
    const int32_t number = ndx_next_block(x_);
    ndx_set_next_block(x_, number + 1);
    if (queue(l.data) != 0) return -1;
    std::memset(l.data, 0, NDX_BLOCK_SIZE);
    l.held = 0;
    ++l.done;
    if (level + 1 == levels_.size()) {
      root_ = number;
      return 0;
    }
    uint8_t last_key[NDX_KEY_MAX];
    std::memcpy(last_key, l.last_key, static_cast<size_t>(b_.klen));
    return add_entry(level + 1, number, 0, last_key);
  }

  int queue(const uint8_t* block) {
    if (pending_.empty()) first_pending_ = ndx_next_block(x_) - 1;
    pending_.insert(pending_.end(), block, block + NDX_BLOCK_SIZE);
    return pending_.size() >= static_cast<size_t>(WRITE_BLOCKS) * NDX_BLOCK_SIZE ? flush_writes() : 0;
  }

  int flush_writes() {
    if (pending_.empty()) return 0;
    if (write_bytes(x_, static_cast<uint64_t>(first_pending_) * NDX_BLOCK_SIZE, pending_.data(),
                    pending_.size()) != 0)
      return -1;
    pending_.clear();
    return 0;
  }

  Build& b_;
  IndexHandle& x_;
  int el_ = 0;
  int kpb_ = 0;
  std::vector<Level> levels_;
  std::vector<uint8_t> pending_;
  int32_t first_pending_ = 1;
  int32_t root_ = 1;
};

// Reads the table once and sorts its keys: the last run stays in memory,
// earlier ones went to the work file. The number of records of the last
// run, or -1 / -10.
long read_and_sort(Build& b) {
  TableHandle& t = *b.t;
  const size_t rl = static_cast<size_t>(t.record_length);
  const size_t per_read = std::max<size_t>(1, READ_CHUNK / rl);
  std::vector<uint8_t> chunk(per_read * rl);
  size_t held = 0;
  int32_t rec = 1;
  while (rec <= b.count) {
    const size_t want = std::min(per_read, static_cast<size_t>(b.count - rec + 1));
    size_t got = 0;
    const uint64_t offset = static_cast<uint64_t>(t.header_length) + (static_cast<uint64_t>(rec) - 1) * rl;
    const platform::Status s = platform::files().read(t.dbf_fd, offset, chunk.data(), want * rl, &got);
    if (!s.ok() || got != want * rl) {
      const long bad = rec + static_cast<long>(got / rl);
      engine_error(ERR_READ, {t.path, "Record: " + decimal(bad)});
      return -1;
    }
    for (size_t j = 0; j < want; ++j, ++rec) {
      std::memcpy(t.record, chunk.data() + j * rl, rl);
      if (held == b.capacity) {
        // The buffer is full and more records follow: one more run.
        sort_run(b, held);
        if (write_run(b, held, WORK_FILE) != 0) return -1;
        held = 0;
      }
      uint8_t* r = b.record(held);
      if (!evaluate_key(b.i, r)) return -1;
      put32(r + b.klen, rec);
      ++held;
      reporter().show_progress(static_cast<uint32_t>(rec), static_cast<uint32_t>(b.count));
      if (reporter().check_escape()) return -10;
    }
  }
  sort_run(b, held);
  if (!b.run_length.empty()) {
    if (write_run(b, held, "Temporary Work File") != 0) return -1;
  }
  return static_cast<long>(held);
}

// Compiles the key and sets the key's shape into the header.
int prepare(Build& b) {
  IndexHandle& x = *b.x;
  TableHandle& t = *b.t;
  if (x.key_code) key_evaluator().release(x.key_code);
  const std::string expression = ndx_expression(x);
  x.key_code = key_evaluator().compile(expression);
  if (!x.key_code) return -1;
  KeyValue v;
  if (!evaluate_blank(x, t, &v)) return -1;
  if (v.type == 'L') {
    engine_error(ERR_KEY_LOGICAL, {x.path});
    return -1;
  }
  const bool numeric = v.type != 'C';
  const int klen = numeric ? 8 : v.length;
  if (klen <= 0 || klen > NDX_KEY_MAX) {
    engine_error(ERR_KEY_TOO_LONG, {x.path, "Expression:", expression});
    return -1;
  }
  ndx_set_key_shape(x, klen, numeric);
  ndx_set_counter(x, static_cast<uint16_t>(x.counter_seen + 1));
  x.key_type = v.type;
  if (ndx_keys_per_block(x) < NDX_MIN_KEYS_PER_BLOCK) {
    engine_error(ERR_NOT_INDEX, {x.path});
    return -1;
  }
  b.klen = klen;
  b.numeric = numeric;
  b.rec_len = static_cast<size_t>(klen) + 4;
  return 0;
}

int build_tree(Build& b, bool* tree_started) {
  IndexHandle& x = *b.x;
  if (prepare(b) != 0) return -1;
  b.count = table_record_count();
  if (b.count < 0) return -1;
  if (size_buffer(b) != 0) return -1;
  const long last = read_and_sort(b);
  if (last < 0) return static_cast<int>(last);
  SortedKeys keys(b);
  if (keys.start(static_cast<size_t>(last)) != 0) return -1;

  *tree_started = true;
  if (!platform::files().resize(x.ndx_fd, NDX_BLOCK_SIZE).ok()) {
    engine_error(ERR_WRITE, {x.path});
    return -1;
  }
  ndx_set_next_block(x, 1);
  TreeWriter tree(b);
  const bool unique = ndx_unique(x);
  std::vector<uint8_t> previous(b.rec_len);
  int32_t written = 0;
  for (;;) {
    bool failed = false;
    const uint8_t* r = keys.next(&failed);
    if (failed) return -1;
    if (!r) break;
    if (unique && written > 0 &&
        (b.numeric ? key_double(r) == key_double(previous.data())
                   : std::memcmp(r, previous.data(), static_cast<size_t>(b.klen)) == 0)) {
      engine_error(ERR_NOT_UNIQUE, {x.path});
      return -1;
    }
    if (tree.add(r, get32(r + b.klen)) != 0) return -1;
    std::memcpy(previous.data(), r, b.rec_len);
    ++written;
    reporter().show_progress(static_cast<uint32_t>(written), static_cast<uint32_t>(b.count));
    if (reporter().check_escape()) return -10;
  }
  if (tree.finish() != 0) return -1;
  ndx_set_root(x, tree.root());
  b.buffer.reset();
  b.order.reset();
  if (b.drop_work_file() != 0) return -1;

  if (!platform::files().resize(x.ndx_fd, static_cast<uint64_t>(ndx_next_block(x)) * NDX_BLOCK_SIZE).ok() ||
      write_header_block(x) != 0) {
    engine_error(ERR_WRITE, {x.path});
    return -1;
  }
  x.counter_seen = ndx_counter(x);
  if (!unique && written != b.count) {
    char number[16];
    std::snprintf(number, sizeof number, "%8ld", static_cast<long>(b.count));
    engine_error(ERR_OVERWRITTEN, {"NUMBER REINDEXED:", number});
    return -1;
  }
  return 0;
}

int build_one(int i, TableHandle& t) {
  Build b;
  b.i = i;
  b.x = &ix(i);
  b.t = &t;
  IndexHandle& x = *b.x;
  uint8_t before[NDX_HEADER_IMAGE];
  std::memcpy(before, x.header, sizeof before);
  const char key_type = x.key_type;
  bool tree_started = false;
  const int r = build_tree(b, &tree_started);
  if (r == 0) return 0;
  if (!tree_started) {
    // The old tree is still whole on disk: keep the header that goes with it.
    std::memcpy(x.header, before, sizeof before);
    x.key_type = key_type;
    return r;
  }
  // The old tree is gone and the new one is not whole: a header without a
  // root keeps every program from using the file until it is built again.
  ndx_set_root(x, 0);
  ndx_set_next_block(x, 1);
  if (platform::files().resize(x.ndx_fd, NDX_BLOCK_SIZE).ok() && write_header_block(x) == 0)
    x.counter_seen = ndx_counter(x);
  return r;
}

}  // namespace

int index_build(int i) {
  std::vector<int> list;
  int table = -1;
  if (i >= 0) {
    IndexHandle* x = state().pool.get(i);
    if (!x) {
      engine_error(ERR_OVERWRITTEN, {"index_build"});
      return -1;
    }
    list.push_back(i);
    table = x->owner_table;
  } else {
    table = table_current_number();
    list = index_list(table);
  }
  TableHandle* t = table_handle(table);
  if (!t) {
    engine_error(ERR_NO_DATABASE);
    return -1;
  }
  // A build writes the whole file anew, which no journal of blocks can
  // undo: the writes before it are finished first.
  if (settle_journal(*t) != 0) return -1;
  const int previous = table_select(table);
  int result = 0;
  if (lock_record(-1, true) != 0) {
    table_select(previous);
    return -1;
  }
  for (size_t j = 0; j < list.size() && result == 0; ++j) {
    const int k = list[j];
    IndexHandle& x = ix(k);
    if (i >= 0) {
      reporter().work_message("Sorting index ...");
    } else {
      char text[48];
      std::snprintf(text, sizeof text, "Sorting index %d of %d.  ", static_cast<int>(j + 1),
                    static_cast<int>(list.size()));
      reporter().work_message(text);
    }
    // What is cached of the old tree is of no use any more.
    if (discard_blocks(k) != 0) {
      result = -1;
      break;
    }
    // The header is about to be written anew: take the lock without
    // reading it (a new file has none yet).
    if (!x.header_lock_held) {
      bool waited = false;
      for (;;) {
        const int r = lock_region(x.ndx_fd, true, LOCK_BASE, 1);
        if (r == 0) break;
        if (r == -1) {
          result = -1;
          break;
        }
        waited = true;
        if (reporter().network_wait(x.path, "This index is already in use") != WAIT_RETRY) {
          result = -1;
          break;
        }
      }
      if (waited) reporter().network_wait("", "");
      if (result != 0) break;
      x.header_lock_held = 1;
    }
    result = build_one(k, *t);
    if (index_flush(k) != 0 && result == 0) result = -1;
  }
  record_blank();
  table_select(previous);
  return result;
}

}  // namespace engine
