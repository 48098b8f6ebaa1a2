// Memory whose allocation may fail.
#include "platform/memory.h"

#include <cstdlib>

namespace platform {

namespace {
long fail_countdown = 0;  // 0: never fail
}

void* mem_alloc(size_t bytes) {
  if (fail_countdown > 0) {
    if (fail_countdown == 1) return nullptr;
    --fail_countdown;
  }
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void mem_free(void* p) { std::free(p); }

void mem_fail_from(long n) { fail_countdown = n > 0 ? n : 0; }

}  // namespace platform
