// Memory for buffers whose allocation may fail and must be handled (window
// areas, work copies), with a switch for tests to make allocations fail.
#pragma once

#include <cstddef>

namespace platform {

// nullptr when memory is short (or a test said so).
void* mem_alloc(size_t bytes);
void mem_free(void* p);

// From the n-th next allocation on (1 = the next one), every allocation
// fails; 0 turns failures off.
void mem_fail_from(long n);

}  // namespace platform
