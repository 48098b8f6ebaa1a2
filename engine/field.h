// The fields of the current table: their descriptions, their values read
// with conversions, and values put into the record buffer.
#pragma once

#include <cstdint>

namespace engine {

struct FieldDescriptor;

// Fields of the current table by 0-based number.
int field_number(const char* name);
int field_count();
int field_index(int position);  // 1-based position -> number, or -1
const FieldDescriptor* field_descriptor(int n);
int field_type(int n);
int field_length(int n);
int field_decimals(int n);
char* field_ptr(int n);
const char* field_string(int n);
double field_double(int n);
int field_logical(int n);
// C and D take a const char*, N and F a const double*, L a const int16_t*.
// 0 stored; -2 not a date (left blank); -3 too large (stars stored);
// -4 null value; -5 a type that takes no value.
int field_put(int n, const void* value);
// The same with a value of one kind; -5 also when the field's type takes
// another kind (text for C and D, a number for N and F, a flag for L), and
// the field is left as it was.
int field_put_text(int n, const char* text);
int field_put_number(int n, double value);
int field_put_logical(int n, int16_t value);

}  // namespace engine
