// What the expression language needs from the table engine, in one narrow
// place: messages, tables and their fields, and the engine's conversions.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace expr_link {

// Shows code's message with the contexts (empty ones add nothing).
void report(int code, std::initializer_list<const char*> contexts);
void report(int code, const char* const* contexts, int count);

int current_table();              // -1 when no table is open
int select_table(int table);      // makes table current if it is open; returns the previous
int find_table(std::string_view alias);  // the open table with that name, or -1

// Field of the current table by name: its number and type letter, or -1.
int find_field(std::string_view name, char& type);

// A field of an open table as it stands in that table's record buffer.
struct FieldView {
  const char* data;
  int length;
  char type;
};
// False when table is not open or has no field number field.
bool field_view(int table, int field, FieldView& out);
// A field's text read the engine's way: N and F as a number (blanks 0), D
// as a julian day number (blanks the blank date), L as true or false.
double field_number_value(const FieldView& f);
double field_date_value(const FieldView& f);
bool field_logical_value(const FieldView& f);

// The record buffer (deletion flag first) and record number of an open
// table, null or false when it is not open.
const char* record_of(int table);
bool raw_recno(int table, int32_t& recno);
// The record count from the file's length; -1 after a message.
int32_t record_count(int table);

// The engine's conversions.
double julian_of(const char* ccyymmdd);     // BLANK_DATE for blanks and invalid dates
bool ccyymmdd_of(double julian, char* out);  // 8 characters; false after a message
const char* number_text(int width, int decimals, double value);  // width characters

// Code owned by the caller: allocated and released the engine's way.
uint8_t* code_alloc(int length);
void code_free(uint8_t* code);

}  // namespace expr_link
