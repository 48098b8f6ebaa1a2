// Record filters of the current table: conditions a record must meet, and
// moving among the records that meet them.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// Looks at the current record: 0 accepts it, a positive value rejects it, a
// negative value is a failure (already reported).
using RecordFilter = std::function<int()>;

int table_add_filter(RecordFilter fn);
int table_drop_filter();
int table_filtered();
int table_skip_filtered(int32_t n);
int table_top_filtered();
int table_bottom_filtered();

}  // namespace engine
