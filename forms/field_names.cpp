// Form field names, binding, and the forms and tables made from each other.
#include "forms/field_names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/lock.h"
#include "forms/form_file.h"
#include "forms/form_memory.h"
#include "forms/side_file.h"
#include "forms/workspace.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "ui/dialogs.h"
#include "ui/uistate.h"

namespace forms {

namespace {

// Ties form fields to table fields by name: the names are kept in a side file, checked, and used
// to point each field's value into the table's record buffer or at memory of its own. Opening a
// form loads it, reads its names, finds its fields and then binds them to the open table, or
// builds a field list when there is none. The owns_value flag tells who frees a value, so it must
// change together with the pointer. Field lists can also be made from a form, and a form drawn
// from a field list.
constexpr char FDB_SIGNATURE[4] = {'Q', 'R', 'L', 'M'};
constexpr int FDB_VERSION = 263;
constexpr int FDB_HEADER_SIZE = 16;
constexpr int FDB_NAME_READ_MAX = 12;  // 11 characters and the NUL

// The cast is needed because isalnum is undefined for negative char values.
bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool fdb_exists(const std::string& base) {
  std::string found;
  return platform::files().find_existing(base + ".fdb", &found).ok();
}

// Names count from 1 while fields count from 0: field 0 becomes F1.
std::string generated_name(int i) { return "F" + std::to_string(i + 1); }

// Gives the field a buffer of its own of size bytes: blanks, and a NUL.
bool own_buffer(FormField& f, int size) {
  // A value that is not owned points into a record buffer and must not be freed, just replaced.
  // The flag is cleared before allocating, so a failure leaves a null value that nobody will free.
  if (f.owns_value) platform::mem_free(f.value);
  f.owns_value = 0;
  f.value = static_cast<char*>(platform::mem_alloc(static_cast<size_t>(size) + 1));
  if (!f.value) return false;
  std::memset(f.value, ' ', static_cast<size_t>(size));
  f.value[size] = '\0';
  f.owns_value = 1;
  return true;
}

// The table field name for form field i when a table is made from a form:
// the form's name, cut or made up where it breaks the rules. True when it
// had to be changed.
bool table_field_name(int i, std::vector<std::string>& names, std::string* name) {
  // Repairs are made in names itself, so the caller's list ends up with the same names as the
  // table. A list shorter than the form is extended, and its empty entries then get generated
  // names.
  if (static_cast<size_t>(i) >= names.size()) names.resize(static_cast<size_t>(i) + 1);
  std::string& entry = names[static_cast<size_t>(i)];
  if (entry.empty() || !name_char(entry[0])) {
    entry = generated_name(i);
    *name = entry;
    return true;
  }
  // Keeps the longest valid start of the name: "unit price" is cut to "unit" at the blank, and a
  // name of twelve valid characters keeps its first ten.
  size_t n = 0;
  while (n < entry.size() && n < FIELD_NAME_MAX && name_char(entry[n])) ++n;
  const bool cut = n < entry.size();
  if (cut) entry.resize(n);
  *name = entry;
  return cut;
}

// The first problem met decides the result; later ones do not replace it.
void keep_first(int* result, int code) {
  if (*result == 0) *result = code;
}

}  // namespace

void set_descriptor_name(engine::FieldDescriptor& d, const std::string& name) {
  std::memset(d.name, 0, sizeof d.name);
  for (size_t i = 0; i < name.size() && i < FIELD_NAME_MAX; ++i) d.name[i] = upper(name[i]);
}

void fdb_close() {
  // A handle of -1 means no names file is open, so a second call does nothing.
  if (workspace.fdb_handle >= 0) engine::share_close(workspace.fdb_handle);
  workspace.fdb_handle = -1;
}

int fdb_write(const std::string& base, const std::vector<std::string>& names) {
  // The header holds the signature at 0, the version at 4 and the name count at 14, both low byte
  // first; the other bytes stay zero. The names follow, each ended by a NUL. Version 263 is stored
  // as the bytes 7 and 1.
  std::vector<uint8_t> image(FDB_HEADER_SIZE, 0);
  std::memcpy(image.data(), FDB_SIGNATURE, 4);
  image[4] = FDB_VERSION & 0xFF;
  image[5] = FDB_VERSION >> 8;
  for (const std::string& name : names) {
    image.insert(image.end(), name.begin(), name.end());
    image.push_back(0);
  }
  const size_t count = names.size();
  image[14] = static_cast<uint8_t>(count & 0xFF);
  image[15] = static_cast<uint8_t>(count >> 8);
  return side_file_write(base, "fdb", false, image, &workspace.fdb_handle);
}

// Names are collected in a local list and the handle is stored last, so after any failure names is
// empty and no names file is left open.
int fdb_read(const std::string& base, std::vector<std::string>& names) {
  names.clear();
  fdb_close();
  if (!fdb_exists(base)) return -11;
  const int h = engine::side_open_shared(base, "fdb");
  if (h < 0) return -11;
  auto fail = [h](const char* message, int code) {
    engine::share_close(h);
    ui::error_box(message);
    return code;
  };
  engine::SideReader reader;
  engine::side_read_begin(&reader, h);
  char sig[4] = {};
  if (engine::side_read_bytes(&reader, sig, 4) != 0 || std::memcmp(sig, FDB_SIGNATURE, 4) != 0)
    return fail("Invalid .fdb file", -11);
  // Skipping ten bytes after the four of the signature brings the reader to the count at offset
  // 14.
  char skip[10];
  uint8_t count_bytes[2] = {};
  int count = 0;
  if (engine::side_read_bytes(&reader, skip, 10) == 0 && engine::side_read_bytes(&reader, count_bytes, 2) == 0)
    count = static_cast<int16_t>(count_bytes[0] | (count_bytes[1] << 8));
  // The count is a signed 16-bit number, so a stored 0xFFFF reads as -1 and becomes 0 here, while
  // large counts are held at the form's field limit. A header that ends early also leaves 0, which
  // gives an empty list and success.
  count = std::clamp(count, 0, FORM_MAX_FIELDS);
  std::vector<std::string> read;
  read.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    char name[FDB_NAME_READ_MAX];
    const int r = engine::side_read_string(&reader, name, FDB_NAME_READ_MAX);
    if (r == engine::SIDE_END) return fail("Not enough form field names in .fdb file", -12);
    if (r != 0) return fail("Error reading from .fdb file", -8);
    read.emplace_back(name);
  }
  names = std::move(read);
  workspace.fdb_handle = h;
  return 0;
}

bool valid_field_name(const std::string& name) {
  if (name.empty() || name.size() > FIELD_NAME_MAX) return false;
  return std::all_of(name.begin(), name.end(), name_char);
}

bool same_field_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// Checks as many names as the form has fields, not as many as the list holds: a missing entry
// reads as empty and fails with -12. The field number in that message counts from 0.
int validate_field_names(const std::vector<std::string>& names) {
  const int n = workspace.form_field_count;
  auto name_at = [&names](int i) {
    return static_cast<size_t>(i) < names.size() ? names[static_cast<size_t>(i)] : std::string();
  };
  for (int i = 0; i < n; ++i) {
    const std::string name = name_at(i);
    if (name.empty()) {
      char text[60];
      std::snprintf(text, sizeof text, "Form field name in field %i is empty", i);
      ui::error_box(text);
      return -12;
    }
    if (!std::all_of(name.begin(), name.end(), name_char)) {
      ui::error_box2(name.c_str(), "This form field name contains invalid characters");
      return -12;
    }
    // Comparing with later names alone covers each pair once. Names that differ just in the case
    // of A-Z count as repeated.
    for (int j = i + 1; j < n; ++j)
      if (same_field_name(name, name_at(j))) {
        ui::error_box2(name.c_str(), "This form field name is used more than once");
        return -13;
      }
  }
  return 0;
}

// Works in two passes: the first binds fields by name, the second gives each unbound field a blank
// buffer of its own width. The second pass runs even when nothing matched, so after -1 the fields
// still have usable values. After -6 the later fields may not have been set up.
int bind_form_fields(int table_field_count, int form_field_count, char* record, FormField* fields,
                     const std::vector<std::string>& names, const std::vector<engine::FieldDescriptor>& table_fields) {
  const int table_count = std::min<int>(table_field_count, static_cast<int>(table_fields.size()));
  int matched = 0;
  for (int i = 0; i < form_field_count; ++i) {
    FormField& f = fields[i];
    f.bound = 0;
    if (static_cast<size_t>(i) >= names.size()) continue;
    const std::string& name = names[static_cast<size_t>(i)];
    for (int t = 0; t < table_count; ++t) {
      const engine::FieldDescriptor& d = table_fields[static_cast<size_t>(t)];
      // The stored name may fill its array without a NUL, hence the bounded length. The first
      // table field with the name wins, as the search stops there.
      if (!same_field_name(name, std::string(d.name, strnlen(d.name, sizeof d.name)))) continue;
      f.bound = 1;
      f.table_field = static_cast<int16_t>(t);
      f.first_shown = 0;
      // A memo field gets a buffer of its own, since its text does not fit the field's place in
      // the record. It always counts as overflowing, whatever its width on the form.
      if (upper(d.type) == 'M') {
        if (!own_buffer(f, MEMO_VALUE_SIZE)) {
          ui::msg_out_of_memory();
          return -6;
        }
        f.shown_length = f.width;
        f.value_size = MEMO_VALUE_SIZE;
        f.overflow = 1;
      } else {
        if (f.owns_value) platform::mem_free(f.value);
        f.owns_value = 0;
        // The value points straight into the record, so changes to it change the record, and it
        // has no NUL of its own. If the record buffer moves, the fields must be bound again.
        f.value = record ? record + d.offset : nullptr;
        f.value_size = d.length;
        // A width of 20 on a field of 30 overflows and shows 20 characters; a width of 30 on a
        // field of 20 does not, and shows 20.
        f.overflow = f.width < d.length;
        f.shown_length = f.overflow ? f.width : d.length;
      }
      ++matched;
      break;
    }
  }
  for (int i = 0; i < form_field_count; ++i) {
    FormField& f = fields[i];
    if (f.bound) continue;
    f.value_size = f.shown_length = f.width;
    f.first_shown = 0;
    f.overflow = 0;
    f.table_field = 0;
    if (!own_buffer(f, f.width)) {
      ui::msg_out_of_memory();
      return -6;
    }
  }
  if (matched == 0) {
    ui::msg_names_dont_match();
    return -1;
  }
  return 0;
}

// Problems do not stop the work: the whole list is built and handed to out together with the error
// code, and one message is shown for the first problem found.
int table_fields_from_form(int field_count, FormField* fields, std::vector<std::string>& names,
                           const std::vector<engine::FieldDescriptor>& bound_types,
                           std::vector<engine::FieldDescriptor>* out, TableFieldsVariant variant) {
  int result = 0;
  std::vector<engine::FieldDescriptor> list;
  list.reserve(static_cast<size_t>(std::max(field_count, 0)));
  // Starts at 1 because the deletion flag takes the record's first byte.
  long total = 1;
  for (int i = 0; i < field_count; ++i) {
    FormField& f = fields[i];
    engine::FieldDescriptor d;
    d.type = 'C';
    d.length = f.width;
    d.decimals = 0;
    if (variant == TableFieldsVariant::keep_bound_types && f.bound && f.table_field >= 0 &&
        static_cast<size_t>(f.table_field) < bound_types.size()) {
      const engine::FieldDescriptor& t = bound_types[static_cast<size_t>(f.table_field)];
      d.type = upper(t.type);
      switch (d.type) {
        case 'D': d.length = 8; break;
        case 'L': d.length = 1; break;
        case 'M': d.length = 10; break;
        case 'N': {
          // A numeric field is held to 19 characters and 15 decimals, and two places are kept for
          // a digit and the decimal point: length 5 with 4 decimals becomes 5 with 3.
          d.length = std::min<int16_t>(t.length, 19);
          d.decimals = std::min<int16_t>(t.decimals, 15);
          if (d.decimals > 0 && d.decimals > d.length - 2) d.decimals = static_cast<int16_t>(d.length - 2);
          break;
        }
        default: d.length = std::min<int16_t>(t.length, 256); break;
      }
    }
    // Each form field is tied to the table field of the same number, as the new table has its
    // fields in form order.
    if (variant == TableFieldsVariant::all_character) {
      f.table_field = static_cast<int16_t>(i);
      f.bound = 1;
    }
    // Keeps the offset within 16 bits. By the time this takes effect the record limit has been
    // passed, so the result is already an error.
    d.offset = static_cast<int16_t>(std::min<long>(total, INT16_MAX));
    std::string name;
    if (table_field_name(i, names, &name)) keep_first(&result, -12);
    set_descriptor_name(d, name);
    // Looks for repeats among the fields listed so far, using the repaired name. The other variant
    // does not check for them.
    if (variant == TableFieldsVariant::all_character)
      for (size_t j = 0; j < list.size(); ++j)
        if (same_field_name(name, list[j].name)) keep_first(&result, -13);
    total += d.length;
    if (total > RECORD_LENGTH_LIMIT) keep_first(&result, -14);
    list.push_back(d);
  }
  switch (result) {
    case -14: ui::error_box("This form yields a record length greater than 32000"); break;
    case -13: ui::error_box2("A duplicate form field name exists.", "Use Form-Setup command to correct"); break;
    case -12: ui::error_box2("One or more form field names are invalid.", "Use Form-Setup command to correct"); break;
    default: break;
  }
  if (out) *out = std::move(list);
  return result;
}

// The size checks come before anything is changed, so when they fail the present form and names
// stay as they were.
int form_from_table_fields(int field_count, std::vector<std::string>& names,
                           const std::vector<engine::FieldDescriptor>& table_fields) {
  if (form.max_form_lines < FORM_MIN_CAPACITY_LINES || form.max_form_columns < FORM_MIN_CAPACITY_COLUMNS) return -1;
  // The border takes two lines, leaving b for fields. With 25 lines b is 23: up to 23 fields stand
  // one to a line, 24 to 46 stand two to a line with narrower areas, and 24 fields need 12 + 2
  // lines.
  const int b = form.max_form_lines - 2;
  const int n = std::min<int>(field_count, static_cast<int>(table_fields.size()));
  int width = 66, lines = n + 2;
  if (n > b) {
    width = 26;
    lines = (n + 1) / 2 + 2;
  }
  // The form is 80 columns wide: a narrower form memory cannot hold it.
  if (n > 2 * b || form.max_form_columns < 80) {
    ui::error_box("Too many fields to create a form.  Try enlarging\n form memory with Config - Memory");
    return -1;
  }
  form_reset();
  form.column_count = 80;
  form.line_count = static_cast<int16_t>(lines);
  form_fill_tilde();
  // The palette's bytes are used in this order: the four corners from top left to bottom right,
  // then the horizontal and the vertical line. They are read unsigned so that codes above 127 keep
  // their value.
  const auto* p = reinterpret_cast<const uint8_t*>(form.line_palette);
  const int last_line = lines - 1, last_col = 79;
  for (int c = 1; c < last_col; ++c) form_char(0, c) = form_char(last_line, c) = p[4];
  for (int l = 1; l < last_line; ++l) form_char(l, 0) = form_char(l, last_col) = p[5];
  form_char(0, 0) = p[0];
  form_char(0, last_col) = p[1];
  form_char(last_line, 0) = p[2];
  form_char(last_line, last_col) = p[3];

  names.assign(static_cast<size_t>(n), std::string());
  int line = 1, col = 1;
  for (int i = 0; i < n; ++i) {
    const engine::FieldDescriptor& d = table_fields[static_cast<size_t>(i)];
    const std::string name(d.name, strnlen(d.name, FIELD_NAME_MAX));
    for (size_t k = 0; k < name.size(); ++k) form_char(line, col + static_cast<int>(k)) = static_cast<uint8_t>(name[k]);
    form_char(line, col + 10) = ':';
    // A field longer than its area is cut on the form: 100 characters get 26 places in the
    // two-column layout.
    const int area = std::min<int>(width, d.length);
    for (int k = 0; k < area; ++k) form_char(line, col + 12 + k) = ' ';
    names[static_cast<size_t>(i)] = name;
    // A field takes ten places for the name, the colon, a gap, its area and one more gap. With
    // width 26 col goes from 1 to 40 and then 79, so two fit; with width 66 it goes to 80 at once
    // and the next field starts a new line.
    col += 13 + width;
    if (col > 41) {
      col = 1;
      ++line;
    }
  }
  form_all_colours();
  fit_window();
  return 0;
}

void form_without_database() {
  Workspace& w = workspace;
  // Noted at the start: a field list still present means that bound fields can keep their table
  // types and names.
  const bool had_table = !w.table_fields.empty();
  if (!w.names_ok) {
    w.form_field_names.clear();
    for (int i = 0; i < w.form_field_count; ++i) w.form_field_names.push_back(generated_name(i));
    w.names_ok = 1;
  }
  w.form_field_names.resize(static_cast<size_t>(w.form_field_count));
  std::vector<engine::FieldDescriptor> list;
  int16_t offset = 1;
  for (int i = 0; i < w.form_field_count; ++i) {
    FormField& f = w.form_fields[i];
    engine::FieldDescriptor d;
    std::string& name = w.form_field_names[static_cast<size_t>(i)];
    // The old binding must be read before table_field and bound are overwritten below, and the old
    // list stays in place until the loop has ended.
    if (had_table && f.bound && f.table_field >= 0 &&
        static_cast<size_t>(f.table_field) < w.table_fields.size()) {
      d = w.table_fields[static_cast<size_t>(f.table_field)];
      name.assign(d.name, strnlen(d.name, sizeof d.name));
    } else {
      if (name.empty()) name = generated_name(i);
      d.type = 'C';
      d.length = f.width;
      set_descriptor_name(d, name);
    }
    // Offsets are laid out anew from 1, because the form may use the old table's fields in another
    // order or leave some out.
    d.offset = offset;
    offset = static_cast<int16_t>(std::min<int>(offset + d.length, INT16_MAX));
    list.push_back(d);
    // The values belonged to a record buffer that is gone: each field holds
    // its own text now, as long as its field's values.
    f.table_field = static_cast<int16_t>(i);
    f.bound = 1;
    f.first_shown = 0;
    const bool memo = upper(d.type) == 'M';
    const int size = memo ? MEMO_VALUE_SIZE : d.length;
    f.value_size = static_cast<int16_t>(size);
    f.overflow = memo || f.width < d.length;
    f.shown_length = memo ? f.width : std::min<int16_t>(f.width, d.length);
    // Without memory the sizes become 0, so they promise no room behind the null value.
    if (!own_buffer(f, size)) f.value_size = f.shown_length = 0;
  }
  w.table_fields = std::move(list);
  w.table_field_count = static_cast<int16_t>(w.table_fields.size());
}

void msg_names_problem() {
  ui::ui_push(1);
  ui::error_box2("Can't use this form since there is a form field name problem.  Load",
                 "a different form, or use the Form-Setup command, then retry");
  ui::ui_pop();
}

// Both files are looked for before the loaded form is given up, so a missing one leaves that form
// in place.
int open_form_for_database(const std::string& base) {
  Workspace& w = workspace;
  std::string found;
  if (!platform::files().find_existing(base + ".frm", &found).ok()) {
    ui::error_box2((base + ".frm").c_str(), "Unable to open this form file");
    return -1;
  }
  const bool with_database = w.db_handle >= 0;
  if (with_database && !fdb_exists(base)) {
    ui::error_box("Missing field names (.fdb file) for this form");
    return -1;
  }
  // Emptying the list makes form_without_database treat each field as a character field instead of
  // using a former table's types.
  if (!with_database) {
    w.table_fields.clear();
    w.table_field_count = 0;
  }
  w.form_loaded = 0;
  w.names_ok = 0;
  form_release_fields();
  w.form_field_names.clear();
  if (form_load(base) != LOAD_OK) return -1;
  // Unreadable names do not end the loading: the form is still shown, and names_ok decides what
  // follows.
  w.names_ok = fdb_read(base, w.form_field_names) == 0;
  form_prepare_for_data();
  show_form_screen();
  const int found_fields = form_find_fields();
  w.last_status = static_cast<int16_t>(found_fields);
  // Leaves form_loaded at 0, since the form's fields could not be set up.
  if (found_fields == -9 || found_fields == -6) {
    w.names_ok = 0;
    return found_fields;
  }
  w.form_loaded = 1;
  if (!with_database) {
    // This also makes up names where the file gave none and sets names_ok, so without a database a
    // missing names file is no failure.
    form_without_database();
  } else if (!w.names_ok) {
    msg_names_problem();
  } else {
    w.names_ok = 0;
    // record_buffer takes no table number, so the form's table has to be made current before its
    // buffer is fetched.
    engine::table_select(w.db_handle);
    if (bind_form_fields(w.table_field_count, w.form_field_count, engine::record_buffer(), w.form_fields,
                         w.form_field_names, w.table_fields) == 0)
      w.names_ok = 1;
  }
  if (auto_number_reload(base) == 0) auto_number_next(false);
  // A -1 here means the names or the binding failed; the form itself stays loaded and on the
  // screen.
  return w.names_ok ? 0 : -1;
}

}  // namespace forms
