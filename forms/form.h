// The one form in memory: its cell and attribute grids, the protection
// rule, the data-entry fields found in it, and values moved into cells and back.
#pragma once

#include <cstdint>

namespace forms {

// The attribute byte of a cell.
using CellAttr = uint8_t;
constexpr CellAttr ATTR_USER3 = 0x01;
constexpr CellAttr ATTR_USER2 = 0x02;
constexpr CellAttr ATTR_USER1 = 0x04;
constexpr CellAttr ATTR_MARK = 0x08;  // used by no command; always stored as 0
constexpr CellAttr ATTR_BOLD = 0x10;
constexpr CellAttr ATTR_UNDERLINE = 0x20;
constexpr CellAttr ATTR_PROTECTED = 0x40;
constexpr CellAttr ATTR_USER4 = 0x80;
constexpr CellAttr ATTR_USER_BITS = ATTR_USER1 | ATTR_USER2 | ATTR_USER3 | ATTR_USER4;

constexpr int FORM_MAX_FIELDS = 1000;
constexpr int MEMO_VALUE_SIZE = 5120;  // the text of a memo field shown in a form
constexpr int FORM_MIN_CAPACITY_LINES = 64;
constexpr int FORM_MIN_CAPACITY_COLUMNS = 60;
constexpr int FORM_MAX_CAPACITY_LINES = 999;
constexpr int FORM_MAX_CAPACITY_COLUMNS = 254;
constexpr int FORM_WINDOW_LINES = 23;  // screen lines 1 to 23 show the form
constexpr int FORM_WINDOW_COLUMNS = 80;
constexpr int FORM_DESCRIPTION_MAX = 30;
constexpr int AUTO_NUMBER_MAX_WIDTH = 10;
constexpr int LINE_PALETTE_SIZE = 20;

enum FormKind : int16_t { FORM_MASTER = 1, FORM_FILLED = 2 };

// How the form in memory was read.
enum FormSource : int16_t {
  SOURCE_NEW = 0,
  SOURCE_OLD_MASTER = 1,
  SOURCE_OLD_FILLED = 2,
  SOURCE_TAGGED = 3,
  SOURCE_TAGGED_VERSION = 4,
};

// The print settings kept with the form, as they are stored in its file.
#pragma pack(push, 1)
struct FormPrintSettings {
  char print_options[10];  // option letters by position, "." where off
  uint8_t copies;
  uint8_t lines_per_page;
  uint8_t orientation;  // 'L' landscape, anything else portrait
  uint8_t font_number;
  uint8_t reserved[6];
};
#pragma pack(pop)
static_assert(sizeof(FormPrintSettings) == 20);

// The auto-number field: its digits live in the form file, where every
// user of the form takes the next number under a lock.
struct AutoNumber {
  int16_t present = 0;
  int16_t line = 0;    // 1-based position of the first digit
  int16_t column = 0;
  int16_t width = 5;
  char digits[AUTO_NUMBER_MAX_WIDTH + 1] = {};
  int32_t file_position = 0;  // where the digits stand in the form file
};

// One data-entry field: a run of unprotected cells on one line.
struct FormField {
  int16_t line;
  int16_t column;
  int16_t width;
  int16_t table_field;  // bound: index into the table fields
  char* value;          // into the record buffer, or the field's own buffer
  int16_t value_size;
  int16_t shown_length;
  int16_t first_shown;
  uint8_t overflow;  // the value can be longer than the cells
  uint8_t bound;
  uint8_t owns_value;  // value is a buffer of the field's own (memo, unbound)
};

struct Form {
  int16_t source_format = SOURCE_NEW;
  int16_t wide_numbers = 1;
  int16_t line_count = 64;
  int16_t column_count = 80;
  int16_t kind = FORM_MASTER;
  AutoNumber auto_number;
  int16_t first_column = 0;  // scroll origin
  int16_t first_line = 0;
  int16_t cursor_column = 0;  // inside the visible window
  int16_t cursor_line = 0;
  int16_t window_lines = FORM_WINDOW_LINES;
  int16_t window_columns = FORM_WINDOW_COLUMNS;
  int16_t block_start_line = 0;
  int16_t block_end_line = 0;
  int16_t block_start_column = 0;
  int16_t block_end_column = 0;
  int16_t block_visible = 0;
  int16_t insert_mode = 0;
  char description[FORM_DESCRIPTION_MAX + 1] = {};
  FormPrintSettings print{};
  int16_t encrypted = 0;
  char line_palette[LINE_PALETTE_SIZE + 1] = {};

  // The grids, allocated for the capacity (form_memory_resize).
  int16_t max_form_lines = 0;
  int16_t max_form_columns = 0;
  uint8_t** cells = nullptr;  // per line: character, display colour, ...
  CellAttr** attrs = nullptr;
  uint8_t* cell_memory = nullptr;
  CellAttr* attr_memory = nullptr;
};

extern Form form;

inline uint8_t& form_char(int line, int column) { return form.cells[line][2 * column]; }
inline uint8_t& form_colour(int line, int column) { return form.cells[line][2 * column + 1]; }
inline CellAttr& form_attr(int line, int column) { return form.attrs[line][column]; }
inline bool form_protected(int line, int column) { return (form.attrs[line][column] & ATTR_PROTECTED) != 0; }

// The font number 0 to 15 that the four user bits encode, and the bits of
// a font number.
int user_attribute_number(CellAttr attr);
CellAttr user_attribute_bits(int number);
// Font n (1 to 9): clears the user bits, then sets those of n.
CellAttr apply_font(CellAttr attr, int number);

// The status-line picture of an attribute: "ub...." with U, B, 1-4 set.
void attribute_picture(CellAttr attr, char out[7]);

void form_cell_colour(int line, int column);
// Display colours of every cell of the capacity.
void form_all_colours();
void form_fill_blank();
void form_fill_tilde();
void form_prepare_for_data();
void form_restore_master();
// Rebuilds the workspace's fields from the attribute grid: 0, -9 no field,
// -6 out of memory.
int form_find_fields();
// Releases the buffers that fields own and the field array.
void form_release_fields();
void fields_to_form();
void form_to_fields();
void fields_to_form_all();
void fields_to_form_range();
void clear_field_cells();
// The window over the form on screen lines 1 to 23, with blanks where the
// form does not reach, so that nothing of an earlier form or screen shows
// beside or below a small one. show_form_screen is the same drawing.
void show_form_window();
void show_form_screen();
void fit_window();
// The auto-number digits into the cells at its position (inside the form
// only), those cells unprotected.
void auto_number_to_cells();

// Shows the form over the whole screen and lets the user scroll it. title
// may be null; answer_keys null lets any character key end it, "" only Esc.
// Returns the key that ended it (a character of answer_keys upper-cased).
uint16_t form_view(const char* title, const char* bottom_text, const char* answer_keys);

// Everything back to the start (grids released), for tests.
void form_state_reset();

}  // namespace forms
