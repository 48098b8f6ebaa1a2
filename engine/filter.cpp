// Record filters of a table: conditions a record must meet, and moving
// among the records that meet them.
#include <utility>
#include <vector>

#include "engine/lock.h"
#include "engine/reporter.h"
#include "engine/table.h"

namespace engine {

int table_add_filter(RecordFilter fn) {
  TableHandle* t = table_needed();
  if (!t || !fn) return -1;
  t->filters.push_back(std::move(fn));
  return 0;
}

int table_drop_filter() {
  TableHandle* t = table_needed();
  if (!t || t->filters.empty()) return -1;
  t->filters.pop_back();
  return 0;
}

int table_filtered() {
  TableHandle* t = table_current();
  if (!t) return -1;
  // A copy, so that a filter may attach or drop filters without harm.
  const std::vector<RecordFilter> filters = t->filters;
  for (const RecordFilter& f : filters) {
    const int r = f();
    if (r < 0) return -1;
    if (r > 0) return 1;
  }
  return 0;
}

namespace {

int skip_filtered_from(int32_t n, int32_t last_accepted) {
  TableHandle* t = table_needed();
  if (!t) return -1;
  const int32_t direction = n < 0 ? -1 : 1;
  const int64_t steps = n < 0 ? -static_cast<int64_t>(n) : n;
  for (int64_t step = 0; step < steps; ++step) {
    int r = table_skip(direction);
    unlock_record_and_flush(*t);
    for (;;) {
      if (r < 0) return r;
      if (r == MOVE_AT_END) {
        reporter().show_record_number(last_accepted);
        return MOVE_AT_END;
      }
      const int f = table_filtered();
      if (f < 0) return -1;
      if (r == MOVE_AT_TOP) {
        if (f == 0) {
          reporter().show_record_number(t->recno);
          return MOVE_AT_TOP;
        }
        if (last_accepted <= 0) return MOVE_AT_END;
        const int g = table_go(last_accepted);
        unlock_record_and_flush(*t);
        reporter().show_record_number(last_accepted);
        return g == 0 ? MOVE_AT_TOP : g;
      }
      if (f == 0) {
        last_accepted = t->recno;
        break;
      }
      reporter().show_record_number(t->recno);
      if (reporter().check_escape()) return MOVE_ESCAPED;
      r = table_skip(direction);
      unlock_record_and_flush(*t);
    }
  }
  reporter().show_record_number(last_accepted);
  return MOVE_OK;
}

}  // namespace

int table_skip_filtered(int32_t n) {
  const TableHandle* t = table_needed();
  if (!t) return -1;
  return skip_filtered_from(n, t->recno > 0 ? t->recno : 0);
}

namespace {

// The first (last) record the filters accept.
int go_end_filtered(bool last) {
  TableHandle* t = table_needed();
  if (!t) return -1;
  int r = last ? table_bottom() : table_top();
  if (r == 0) {
    const int f = table_filtered();
    if (f < 0) {
      r = -1;
    } else if (f > 0) {
      // The end record was rejected, so it is no place to come back to.
      r = skip_filtered_from(last ? -1 : 1, 0);
      if (last && r == MOVE_AT_END) r = skip_filtered_from(1, 0);
    }
  }
  unlock_record_and_flush(*t);
  reporter().show_record_number(t->recno > 0 ? t->recno : 0);
  return r;
}

}  // namespace

int table_top_filtered() { return go_end_filtered(false); }
int table_bottom_filtered() { return go_end_filtered(true); }

}  // namespace engine
