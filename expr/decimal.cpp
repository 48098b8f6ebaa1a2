// Reading decimal numbers out of text.
#include "expr/decimal.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {
bool digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::size_t scan_decimal(const char* text, std::size_t n, double& value) {
  value = 0;
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t mantissa = i;
  std::size_t digits = 0;
  while (i < n && digit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < n && digit(text[j])) {
      while (j < n && digit(text[j])) ++j;
      i = j;
    }
  }
  // from_chars takes no sign of its own here and rounds correctly.
  double magnitude = 0;
  const auto [end, error] = std::from_chars(text + mantissa, text + i, magnitude,
                                            std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // Beyond a double: a negative exponent means too small (zero), a
    // positive one or a non-zero integer part too large (infinity).
    bool large = false;
    bool exponent = false;
    for (const char* p = text + mantissa; p < text + i; ++p) {
      if (*p == 'e' || *p == 'E') {
        exponent = true;
        large = p[1] != '-';
        break;
      }
    }
    if (!exponent) {
      for (const char* p = text + mantissa; p < text + i && *p != '.'; ++p)
        if (*p != '0') large = true;
    }
    magnitude = large ? HUGE_VAL : 0.0;
  }
  (void)end;
  value = negative ? -magnitude : magnitude;
  return i;
}
