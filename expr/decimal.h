// Reading decimal numbers out of text, the one way the compiler reads numeric
// constants and VAL reads numbers out of character values.
#pragma once

#include <cstddef>

// Reads a number at text[0..n): an optional sign, digits with an optional
// point and decimals, and an optional exponent (E, an optional sign, digits).
// Returns the characters it used, 0 when there is no digit (value is then 0).
// A number too large for a double becomes plus or minus infinity.
std::size_t scan_decimal(const char* text, std::size_t n, double& value);
