// The settings record and its built-in defaults.
#include "config/config_record.h"

#include <bit>
#include <cstring>

#include "config/lock.h"
#include "platform/file_modes.h"
#include "platform/files.h"
#include "platform/os.h"
#include "platform/video.h"
#include "ui/screen.h"
#include "ui/settings.h"

namespace config {

ConfigRecord active_config{};
ConfigRecord edit_config{};
ProgramPaths paths;
int printer_port_in_use = 0;

const char DRAFT_LINE_CHARS[49] = "**#||||-=||==-=----|-+||====|=+=-=--==-++--#.||^";

namespace {

void set_colours(ConfigRecord& r, const ui::Palette& c) {
  r.border_fg = c.border_fg;
  r.main_bg = c.main_bg;
  r.second_bg = c.second_bg;
  r.alt_bg = c.alt_bg;
  r.form_protected_bg = c.form_protected_bg;
  r.main_fg = c.main_fg;
  r.second_fg = c.second_fg;
  r.form_fg = c.form_fg;
  r.form_bold_fg = c.form_bold_fg;
  r.form_underline_fg = c.form_underline_fg;
  r.form_underline_bold_fg = c.form_underline_bold_fg;
  r.form_block_bg = c.form_block_bg;
}

void swap16(uint16_t& v) { v = static_cast<uint16_t>((v >> 8) | (v << 8)); }

// The record's 16-bit fields, for machines that store them the other way.
void swap_words(ConfigRecord& r) {
  swap16(r.version);
  swap16(r.max_form_lines);
  swap16(r.max_form_columns);
  swap16(r.help_level);
  swap16(r.reserved_3234);
  swap16(r.blank_minutes);
}

}  // namespace

bool set_text_field(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  if (text.size() >= size) return false;
  std::memcpy(field, text.data(), text.size());
  return true;
}

namespace {

// The user's own copy of a program file when there is one, else the
// program directory's.
std::string first_found(const std::string& name) {
  std::string found;
  if (!paths.user_dir.empty() && platform::files().find_existing(paths.user_dir + name, &found).ok())
    return paths.user_dir + name;
  return paths.program_dir + name;
}

}  // namespace

void record_paths() {
  paths.start_dir = platform::current_dir();
  paths.program_dir = platform::program_dir();
  paths.user_dir = platform::user_config_dir();
  paths.config_path = first_found("quorl.cnf");
  paths.macro_path = first_found("quorl.mac");
  // A program directory too long for the record's field is kept in paths
  // and left empty in the record.
  set_text_field(active_config.program_dir, CONFIG_DIR_SIZE, paths.program_dir);
}

void config_defaults() {
  char program_dir[CONFIG_DIR_SIZE];
  std::memcpy(program_dir, active_config.program_dir, CONFIG_DIR_SIZE);

  ConfigRecord& r = active_config;
  r = ConfigRecord{};
  r.valid_mark = 1;
  std::memcpy(r.signature, "QRLM", 4);
  r.version = 263;
  r.swap_use_ems = 1;
  r.max_form_lines = 132;
  r.max_form_columns = 132;
  // Printer type A, the generic plain printer: the line graphics print as
  // the plain characters of the draft table, the Greek marks as blanks.
  r.printer_type = 'A';
  for (int n = 21; n <= 68; ++n) {
    r.command_sequences[n - 1].length = 1;
    r.command_sequences[n - 1].data[0] = static_cast<uint8_t>(DRAFT_LINE_CHARS[n - 21]);
  }
  for (int n = 69; n <= 98; ++n) {
    r.command_sequences[n - 1].length = 1;
    r.command_sequences[n - 1].data[0] = ' ';
  }
  set_text_field(r.printer_name, sizeof r.printer_name, "Generic (Plain ASCII)");
  for (auto& name : r.user_function_names) set_text_field(name, sizeof name, "Not installed yet");
  set_colours(r, ui::default_palette(platform::video().monochrome()));
  r.help_level = 4;
  r.auto_recalc = 1;
  r.printer_port = 0;
  std::memcpy(r.program_dir, program_dir, CONFIG_DIR_SIZE);
  // A start-up directory too long for the fields leaves them empty, which
  // means the current directory.
  set_text_field(r.form_dir, CONFIG_DIR_SIZE, paths.start_dir);
  set_text_field(r.db_dir, CONFIG_DIR_SIZE, paths.start_dir);
  set_text_field(r.date_format, sizeof r.date_format, "MM/DD/YY");
  // New memo files in the dBASE III layout, which the other dBASE programs
  // read; the dBASE IV layout, which reuses the space of memos, is a setting.
  r.dbase4_memo = 0;
  r.beep_on_error = 1;
  r.beep_on_save = 1;
  r.list_descriptions = 1;
  r.reserved_3234 = 1;
  r.blank_minutes = 5;
  printer_port_in_use = 0;
  apply_to_interface();
}

void apply_to_interface() {
  const ConfigRecord& r = active_config;
  ui::InterfaceSettings& s = ui::settings;
  s.palette = {r.border_fg,       r.main_bg, r.second_bg,    r.alt_bg,
               r.form_protected_bg, r.main_fg, r.second_fg,  r.form_fg,
               r.form_bold_fg,    r.form_underline_fg, r.form_underline_bold_fg, r.form_block_bg};
  s.blank_minutes = r.blank_minutes;
  s.list_descriptions = r.list_descriptions;
  s.program_dir.assign(r.program_dir, strnlen(r.program_dir, sizeof r.program_dir));
  s.user_dir = paths.user_dir;
  s.swap_for_shell = r.swap_for_shell != 0;
  s.swap_drive = r.swap_drive;
  s.swap_use_ems = r.swap_use_ems != 0;
  ui::beep_on_error = r.beep_on_error != 0;
  ui::beep_on_save = r.beep_on_save != 0;
}

void config_to_image(const ConfigRecord& record, uint8_t* image) {
  ConfigRecord r = record;
  if constexpr (std::endian::native == std::endian::big) swap_words(r);
  std::memcpy(image, &r, CONFIG_RECORD_SIZE);
}

void config_from_image(const uint8_t* image, ConfigRecord& record) {
  std::memcpy(&record, image, CONFIG_RECORD_SIZE);
  if constexpr (std::endian::native == std::endian::big) swap_words(record);
}

void config_reset() {
  lock_reset();
  active_config = ConfigRecord{};
  edit_config = ConfigRecord{};
  paths = ProgramPaths{};
  printer_port_in_use = 0;
}

}  // namespace config
