// The fields of the current table: their descriptions, their values read
// with conversions, and values put into the record buffer.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/convert.h"
#include "engine/table.h"

namespace engine {

// The lookup ignores the case of the argument but not of the stored name, which must be in upper
// case to match. The argument ends at its first blank or after 10 characters, so "city " finds
// "CITY".
int field_number(const char* name) {
  const TableHandle* t = table_current();
  if (!t || !name) return -1;
  char wanted[11] = {};
  // The array starts zeroed and at most 10 bytes are filled, so it stays terminated. The unsigned
  // char cast matters because toupper is undefined for negative values other than EOF.
  for (int i = 0; i < 10 && name[i] && name[i] != ' '; ++i)
    wanted[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  for (int n = 0; n < t->field_count; ++n)
    if (std::strncmp(t->fields[static_cast<size_t>(n)].name, wanted, 11) == 0) return n;
  return -1;
}

int field_count() {
  const TableHandle* t = table_current();
  return t ? t->field_count : -1;
}

int field_index(int position) {
  const TableHandle* t = table_current();
  if (!t || position < 1 || position > t->field_count) return -1;
  return position - 1;
}

// The result points into the table's own field list, so it must not outlive that list.
const FieldDescriptor* field_descriptor(int n) {
  const TableHandle* t = table_current();
  if (!t || n < 0 || n >= t->field_count) return nullptr;
  return &t->fields[static_cast<size_t>(n)];
}

namespace {

// The field and its bytes in the record buffer of the current table.
const FieldDescriptor* field_at(int n, char** where) {
  // On failure the caller's pointer is left untouched; field_ptr and the readers test the returned
  // descriptor first.
  TableHandle* t = table_current();
  if (!t || n < 0 || n >= t->field_count) return nullptr;
  const FieldDescriptor* f = &t->fields[static_cast<size_t>(n)];
  *where = t->record + f->offset;
  return f;
}

}  // namespace

int field_type(int n) {
  const FieldDescriptor* f = field_descriptor(n);
  return f ? f->type : -1;
}

int field_length(int n) {
  const FieldDescriptor* f = field_descriptor(n);
  return f ? f->length : -1;
}

int field_decimals(int n) {
  const FieldDescriptor* f = field_descriptor(n);
  return f ? f->decimals : -1;
}

char* field_ptr(int n) {
  char* p = nullptr;
  return field_at(n, &p) ? p : nullptr;
}

// Gives the raw bytes with their padding blanks, in a buffer that the next call overwrites.
const char* field_string(int n) {
  static char text[FIELD_STRING_MAX + 1];
  char* p = nullptr;
  const FieldDescriptor* f = field_at(n, &p);
  if (!f) return nullptr;
  // The cast keeps a length with its top bit set from turning into a negative number, and the
  // limit leaves room for the terminator.
  const size_t length = std::min<size_t>(static_cast<uint16_t>(f->length), FIELD_STRING_MAX);
  std::memcpy(text, p, length);
  text[length] = '\0';
  return text;
}

// Fields lie in the record without terminators, so strtod on the record itself could run on into
// the next field's digits. Blank or non-numeric text gives 0, the same as a missing field.
double field_double(int n) {
  char* p = nullptr;
  const FieldDescriptor* f = field_at(n, &p);
  if (!f) return 0;
  char text[50];
  const size_t length = std::min<size_t>(static_cast<uint16_t>(f->length), 49);
  std::memcpy(text, p, length);
  text[length] = '\0';
  return std::strtod(text, nullptr);
}

int field_logical(int n) {
  char* p = nullptr;
  const FieldDescriptor* f = field_at(n, &p);
  if (!f) return -1;
  switch (f->type) {
    // strchr also finds the terminator of its list, so without the first test a zero byte would
    // count as true.
    case 'L': return p[0] && std::strchr("YyTt1", p[0]) ? 1 : 0;
    case 'C':
    case 'N':
    // Goes by numeric value: "1" gives 1, but a character field holding "Y" gives 0.
    case 'F': return field_double(n) != 0 ? 1 : 0;
    default: return -1;
  }
}

int field_put(int n, const void* value) {
  char* p = nullptr;
  const FieldDescriptor* f = field_at(n, &p);
  if (!f) return -1;
  if (!value) return -4;
  const size_t length = static_cast<uint16_t>(f->length);
  switch (f->type) {
    case 'C': {
      const char* text = static_cast<const char*>(value);
      // Blanks go in first so that a shorter text is padded; a longer one is cut and still returns
      // 0. The text must therefore not lie inside this same field.
      std::memset(p, ' ', length);
      for (size_t i = 0; i < length && text[i]; ++i) p[i] = text[i];
      return 0;
    }
    case 'D': {
      int status = 0;
      const double julian = date_to_julian(static_cast<const char*>(value), &status);
      // Eight blanks also have a nonzero status, so clearing a date on purpose stores blanks and
      // returns -2.
      if (status != 0) {
        std::memset(p, ' ', length);
        return -2;
      }
      std::memcpy(p, julian_to_date(julian), 8);
      return 0;
    }
    case 'N':
    case 'F': {
      // The text is exactly as wide as the field, so the copy needs no padding. With width 6 and 2
      // decimals, 12.5 is stored as " 12.50", while 1234.5 becomes six stars and returns -3.
      const char* text = number_format(f->length, f->decimals, *static_cast<const double*>(value));
      std::memcpy(p, text, length);
      return text[0] == '*' ? -3 : 0;
    }
    case 'L': p[0] = *static_cast<const int16_t*>(value) ? 'Y' : 'N'; return 0;
    default: return -5;
  }
}

// The typed forms hand field_put only the kind of value the field's type
// reads: a double read from a logical's two bytes, or text from a double,
// would read past the value and store whatever lay behind it.
namespace {
// The type must be positive before strchr sees it, as a zero would match the end of the list.
bool field_takes(int n, const char* types) {
  const int type = field_type(n);
  return type > 0 && std::strchr(types, type) != nullptr;
}
}  // namespace

int field_put_text(int n, const char* text) {
  // For a missing field the type is -1, which skips this check and lets field_put return its own
  // -1.
  if (field_type(n) > 0 && !field_takes(n, "CDM")) return -5;
  return field_put(n, text);
}
int field_put_number(int n, double value) {
  if (field_type(n) > 0 && !field_takes(n, "NF")) return -5;
  return field_put(n, &value);
}
int field_put_logical(int n, int16_t value) {
  if (field_type(n) > 0 && !field_takes(n, "L")) return -5;
  return field_put(n, &value);
}

}  // namespace engine
