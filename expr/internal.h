// Pieces the compiler and the evaluator share inside the expression layer.
#pragma once

#include <string_view>

namespace expr_internal {

struct WorkArea {
  char* data;
  int size;
};
// The work area in use (the built-in one unless another was installed).
WorkArea work_area();

// ZS() sets the zero-suppress flag.
void set_zero_suppress();

}  // namespace expr_internal

// The function code of a function name in any case, or -1.
int expr_function_code(std::string_view name);
