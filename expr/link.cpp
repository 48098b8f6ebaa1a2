// The expression language's narrow link to the table engine.
#include "expr/link.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "engine/convert.h"
#include "engine/error.h"
#include "engine/table.h"
#include "expr/decimal.h"

namespace expr_link {

namespace {
// The longest stored number a numeric field is read from.
constexpr int NUMBER_TEXT_READ = 49;
// Julian day numbers beyond these are no dates of any calendar year.
constexpr double JULIAN_LIMIT = 1.0E12;
}  // namespace

// Carries the expression layer's calls to the table engine: messages, table and field look-ups,
// field values and conversions. A field is read in two steps: a view is made that points at its
// bytes in the table's record buffer, then one of the value functions turns those bytes into a
// number, date or logical. The view copies nothing, so it shows whatever record the buffer holds
// at that moment. Looking a field up by name works on the current table, while views and record
// access take a table number.
void report(int code, std::initializer_list<const char*> contexts) {
  report(code, contexts.begin(), static_cast<int>(contexts.size()));
}

void report(int code, const char* const* c, int count) {
  // engine_error takes its contexts as a list written out at the call.
  using std::string_view;
  // Null contexts and positions past count become empty views, since a string_view must not be
  // built from a null pointer.
  const auto s = [&](int i) { return i < count && c[i] != nullptr ? string_view(c[i]) : string_view(); };
  switch (count) {
    case 0: engine::engine_error(code); break;
    case 1: engine::engine_error(code, {s(0)}); break;
    case 2: engine::engine_error(code, {s(0), s(1)}); break;
    case 3: engine::engine_error(code, {s(0), s(1), s(2)}); break;
    case 4: engine::engine_error(code, {s(0), s(1), s(2), s(3)}); break;
    case 5: engine::engine_error(code, {s(0), s(1), s(2), s(3), s(4)}); break;
    case 6: engine::engine_error(code, {s(0), s(1), s(2), s(3), s(4), s(5)}); break;
    // With more than seven contexts the first seven are passed on and the rest dropped.
    default: engine::engine_error(code, {s(0), s(1), s(2), s(3), s(4), s(5), s(6)}); break;
  }
}

int current_table() { return engine::table_current_number(); }

int select_table(int table) { return engine::table_select(table); }

int find_table(std::string_view alias) {
  return engine::table_find(std::string(alias));
}

int find_field(std::string_view name, char& type) {
  // The limit of ten characters also keeps the copy below inside text, which has room for ten and
  // the NUL.
  if (engine::table_current() == nullptr || name.size() > 10) return -1;
  char text[11];
  std::memcpy(text, name.data(), name.size());
  text[name.size()] = '\0';
  const int n = engine::field_number(text);
  if (n >= 0) type = static_cast<char>(engine::field_type(n));
  return n;
}

bool field_view(int table, int field, FieldView& out) {
  const engine::TableHandle* t = engine::table_handle(table);
  if (t == nullptr || t->record == nullptr || field < 0 || field >= t->field_count) return false;
  const engine::FieldDescriptor& f = t->fields[static_cast<std::size_t>(field)];
  // The offset counts from the start of the record, deletion flag included, so a first field
  // normally lies at offset 1.
  out.data = t->record + f.offset;
  out.length = f.length;
  out.type = f.type;
  return true;
}

double field_number_value(const FieldView& f) {
  // Field text has no NUL after it in the record, so the length alone bounds the scan. For a
  // five-byte field holding two blanks and 1.5, i stops at 2 and three characters are scanned.
  int n = f.length < NUMBER_TEXT_READ ? f.length : NUMBER_TEXT_READ;
  int i = 0;
  while (i < n && f.data[i] == ' ') ++i;
  double value = 0;
  scan_decimal(f.data + i, static_cast<std::size_t>(n - i), value);
  return value;
}

double field_date_value(const FieldView& f) {
  char text[9];
  const int n = f.length < 8 ? f.length : 8;
  // A field shorter than eight bytes is filled up with blanks, so the conversion gets a full,
  // NUL-ended date text.
  std::memset(text, ' ', 8);
  std::memcpy(text, f.data, static_cast<std::size_t>(n));
  text[8] = '\0';
  return engine::date_to_julian(text);
}

bool field_logical_value(const FieldView& f) {
  if (f.length < 1) return false;
  const char c = f.data[0];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || c == '1';
}

const char* record_of(int table) {
  const engine::TableHandle* t = engine::table_handle(table);
  return t != nullptr ? t->record : nullptr;
}

bool raw_recno(int table, int32_t& recno) {
  const engine::TableHandle* t = engine::table_handle(table);
  if (t == nullptr) return false;
  recno = t->recno;
  return true;
}

int32_t record_count(int table) {
  // The engine counts the records of the current table, so the table is selected for the call and
  // the previous one put back, also after a failed count.
  const int previous = engine::table_select(table);
  const int32_t count = engine::table_record_count();
  engine::table_select(previous);
  return count;
}

double julian_of(const char* ccyymmdd) { return engine::date_to_julian(ccyymmdd); }

bool ccyymmdd_of(double julian, char* out) {
  if (std::isfinite(julian) && julian != engine::BLANK_DATE &&
      (julian > JULIAN_LIMIT || julian < -JULIAN_LIMIT)) {
    // Far beyond year 9999: no day of any year, as the conversion says.
    engine::engine_error(engine::ERR_OVERWRITTEN, {"C3DT_DBF"});
    return false;
  }
  const char* text = engine::C3DT_DBF(julian);
  // Nine bytes are copied, the eight characters and the NUL, so out needs room for nine.
  std::memcpy(out, text, 9);
  // Blanks for anything but the blank date mean the conversion refused the
  // day and has said so.
  const bool blank = std::memcmp(text, "        ", 8) == 0;
  // Blanks are the proper text of the blank date, so they mean failure just for a finite day below
  // BLANK_DATE. NaN and the infinities count as success whatever text they give.
  return !(blank && std::isfinite(julian) && julian < engine::BLANK_DATE);
}

const char* number_text(int width, int decimals, double value) {
  return engine::number_format(width, decimals, value);
}

uint8_t* code_alloc(int length) {
  // The nothrow form gives null on failure, which becomes a message and a null result instead of
  // an exception.
  uint8_t* code = new (std::nothrow) uint8_t[static_cast<std::size_t>(length)];
  if (code == nullptr) engine::engine_error(engine::ERR_OUT_OF_MEMORY);
  return code;
}

void code_free(uint8_t* code) { delete[] code; }

}  // namespace expr_link
