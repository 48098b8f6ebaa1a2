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

// Case changes of the ASCII letters alone, as names, functions and date
// pictures have them whatever the locale.
inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace expr_internal

// The function code of a function name in any case, or -1.
int expr_function_code(std::string_view name);
