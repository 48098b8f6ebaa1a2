// The settings record: every setting of the program in one 3336-byte
// little-endian record, which is also the exact image of quorl.cnf.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace config {

constexpr size_t CONFIG_RECORD_SIZE = 3336;
constexpr size_t CONFIG_DIR_SIZE = 145;  // 144 characters and a NUL
constexpr int COMMAND_SEQUENCES = 100;
constexpr int SEQUENCE_DATA = 24;

#pragma pack(push, 1)
struct PrinterSequence {
  uint8_t length;  // 0-24
  uint8_t data[SEQUENCE_DATA];
};

struct ConfigRecord {
  uint8_t valid_mark;            // 1; a file starting otherwise is refused
  char signature[4];             // "QRLM"
  uint8_t reserved_5;
  uint16_t version;              // 263
  uint8_t swap_use_ems;          // swap to expanded memory
  uint8_t swap_for_shell;        // swap out before the shell
  uint8_t swap_for_memo;         // swap out before the memo editor
  char swap_drive;               // 0: none
  uint16_t max_form_lines;       // 64-999
  uint16_t max_form_columns;     // 60-254
  char printer_type;             // type letter
  PrinterSequence command_sequences[COMMAND_SEQUENCES];  // sequence n at index n-1
  char printer_name[50];
  char user_function_names[4][50];
  // The twelve colour roles, in the order of the file.
  uint8_t border_fg;
  uint8_t main_bg;
  uint8_t second_bg;
  uint8_t alt_bg;
  uint8_t form_protected_bg;
  uint8_t main_fg;
  uint8_t second_fg;
  uint8_t form_fg;
  uint8_t form_bold_fg;
  uint8_t form_underline_fg;
  uint8_t form_underline_bold_fg;
  uint8_t form_block_bg;
  uint8_t reserved_2779;
  uint16_t help_level;           // 0-4
  uint8_t auto_recalc;
  uint8_t printer_port;          // 0 = LPT1 .. 3 = LPT4
  char program_dir[CONFIG_DIR_SIZE];  // found at start-up; empty in a saved file
  char form_dir[CONFIG_DIR_SIZE];
  char db_dir[CONFIG_DIR_SIZE];  // "Database pathname"
  uint8_t use_deleted_records;
  char date_format[9];           // user date format, up to 8 characters
  uint8_t dbase4_memo;           // dBASE IV memo files
  uint8_t beep_on_error;
  uint8_t beep_on_save;
  uint8_t show_locked_records;   // network: display records even when locked
  uint8_t list_descriptions;     // 0 no, 1 yes, 2 ask
  uint16_t reserved_3234;        // 1
  uint16_t blank_minutes;        // screen blank time, 0 = never
  uint8_t reserved_3238[98];
};
#pragma pack(pop)

static_assert(sizeof(ConfigRecord) == CONFIG_RECORD_SIZE);
static_assert(offsetof(ConfigRecord, command_sequences) == 17);
static_assert(offsetof(ConfigRecord, printer_name) == 2517);
static_assert(offsetof(ConfigRecord, border_fg) == 2767);
static_assert(offsetof(ConfigRecord, help_level) == 2780);
static_assert(offsetof(ConfigRecord, program_dir) == 2784);
static_assert(offsetof(ConfigRecord, form_dir) == 2929);
static_assert(offsetof(ConfigRecord, db_dir) == 3074);
static_assert(offsetof(ConfigRecord, date_format) == 3220);
static_assert(offsetof(ConfigRecord, blank_minutes) == 3236);

// The copy everything reads, and the copy the Config screens edit and
// save.
extern ConfigRecord active_config;
extern ConfigRecord edit_config;

// Paths found at start-up; not part of the record.
struct ProgramPaths {
  std::string start_dir;    // the current directory when the program started, with "/"
  std::string program_dir;  // the directory of the program, with "/"
  std::string user_dir;     // the user's own directory for settings and macros, with "/", or ""
  // The settings and the macros: the user's own file when there is one,
  // else the program directory's; or the /C= and /M= switches.
  std::string config_path;
  std::string macro_path;
};
extern ProgramPaths paths;

// The printer port in use (set from the record when it is applied).
extern int printer_port_in_use;

// Finds the paths: the current directory, the program's directory, the
// user's own directory, and the settings and macro files read from the
// first of the last two that holds them.
void record_paths();

// Fills active_config with the built-in defaults (the colours for the
// video mode in use; the directories from the start-up directory; the
// program directory as start-up found it), and applies them to the
// interface.
void config_defaults();

// Gives the interface what it uses of active_config: the colours, the
// blank time, the file lists' descriptions, the program directory, the
// swap settings and the beeps.
void apply_to_interface();

// The record as the bytes of the file, and back. config_from_image takes
// exactly CONFIG_RECORD_SIZE bytes.
void config_to_image(const ConfigRecord& record, uint8_t* image);
void config_from_image(const uint8_t* image, ConfigRecord& record);

// Copies text into a fixed field with a NUL; false (and the field left
// empty) when it does not fit, so that a path is never cut.
bool set_text_field(char* field, size_t size, const std::string& text);

// The plain characters of the printer draft table for the codes 176-223
// (line graphics printed on a plain printer).
extern const char DRAFT_LINE_CHARS[49];

// Everything back to the state before start-up, for tests.
void config_reset();

}  // namespace config
