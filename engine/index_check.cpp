// The index test of one index: every key in order, each naming a record
// that exists once and whose key it is, every record keyed, and every
// branch key the highest key below it.
#include <vector>

#include "engine/index_internal.h"
#include "engine/lock.h"
#include "engine/reporter.h"
#include "engine/table.h"

namespace engine {

using namespace ndx;

namespace {

// Keeps the progress line and Esc going while the test walks.
bool interrupted(uint32_t n, uint32_t total) {
  reporter().show_progress(n, total);
  return reporter().check_escape() != 0;
}

int check_keys(int i, int32_t n, std::vector<uint8_t>& seen) {
  IndexHandle& x = ix(i);
  const int klen = ndx_key_length(x);
  uint8_t stored[NDX_KEY_MAX];
  uint8_t previous[NDX_KEY_MAX];
  uint8_t evaluated[NDX_KEY_MAX];
  const int r = index_top(i);
  if (r < 0) return -1;
  if (r == SEEK_EOF) return 0;
  uint32_t keys = 0;
  for (;;) {
    const IndexEntry* e = index_current_entry(i);
    if (!e) return -1;
    ++keys;
    if (interrupted(keys, static_cast<uint32_t>(n))) return CHECK_ABORTED;
    const int32_t rec = e->recno;
    std::memcpy(stored, e->key, static_cast<size_t>(klen));
    if (rec < 1 || rec > n) return CHECK_NO_SUCH_RECORD;
    if (table_go(rec) != 0) return -1;
    uint8_t& byte = seen[static_cast<size_t>(rec) / 8];
    const uint8_t bit = static_cast<uint8_t>(1u << (rec % 8));
    if (byte & bit) return CHECK_TWO_ENTRIES;
    byte |= bit;
    if (!evaluate_key(i, evaluated)) return -1;
    if (std::memcmp(stored, evaluated, static_cast<size_t>(klen)) != 0) return CHECK_KEY_OUT_OF_DATE;
    if (keys > 1 && compare(x, stored, {previous, klen}) < 0) return CHECK_OUT_OF_ORDER;
    std::memcpy(previous, stored, static_cast<size_t>(klen));
    const int32_t m = i4skip(i, 1);
    if (m < 0) return -1;
    if (m != 1) return 0;
  }
}

// From the last leaf backwards: the last key of each leaf must be the key
// of the nearest branch entry above it that is not a rightmost child.
int check_branches(int i) {
  IndexHandle& x = ix(i);
  const int el = ndx_entry_length(x);
  const int klen = ndx_key_length(x);
  const int r = index_bottom(i);
  if (r < 0) return -1;
  if (r == SEEK_EOF) return 0;
  for (;;) {
    const int keys = count(slot(x.path_blocks.back()).data);
    const int32_t m = i4skip(i, -keys);
    if (m > 0) return -1;
    if (-m < keys) return 0;
    const IndexEntry* e = index_current_entry(i);
    if (!e) return -1;
    bool matched = false;
    for (int a = static_cast<int>(x.path_blocks.size()) - 2; a >= 0; --a) {
      const IndexBlock& p = slot(x.path_blocks[static_cast<size_t>(a)]);
      if (p.position >= count(p.data)) continue;
      matched = std::memcmp(key(p.data, el, p.position), e->key, static_cast<size_t>(klen)) == 0;
      break;
    }
    if (!matched) return CHECK_BRANCH_KEY;
  }
}

}  // namespace

int index_test(int i) {
  IndexHandle* x = state().pool.get(i);
  if (!x) return -1;
  table_select(x->owner_table);
  index_select(i);
  if (lock_record(-1, true) != 0 || lock_index(i, true) != 0) return -1;
  const int32_t n = table_record_count();
  if (n < 0) return -1;
  if (n > CHECK_MAX_RECORDS) return CHECK_TOO_MANY_RECORDS;
  if (n == 0) {
    const int r = index_top(i);
    if (r < 0) return -1;
    return r == 0 ? CHECK_NO_SUCH_RECORD : CHECK_ACCURATE;
  }
  std::vector<uint8_t> seen(static_cast<size_t>(n - 1) / 8 + 2, 0);
  const int r = check_keys(i, n, seen);
  if (r != 0) return r;
  for (int32_t rec = 1; rec <= n; ++rec) {
    if (interrupted(static_cast<uint32_t>(rec), static_cast<uint32_t>(n))) return CHECK_ABORTED;
    if (!(seen[static_cast<size_t>(rec) / 8] & (1u << (rec % 8)))) return rec;
  }
  return check_branches(i);
}

}  // namespace engine
