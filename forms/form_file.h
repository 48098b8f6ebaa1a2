// Form files: the tagged layout with its run-length body, the two old
// layouts that are still read, the plain-text export and the auto number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace forms {

// form_load results.
constexpr int LOAD_OK = 0;
constexpr int LOAD_DISK_ERROR = 1;  // not found, or the file could not be read
constexpr int LOAD_NOT_A_FORM = 2;
constexpr int LOAD_TOO_BIG = 3;     // too big for form memory, or encrypted

// The option letters a new form starts with: 6 lines per inch.
constexpr const char DEFAULT_PRINT_OPTIONS[11] = "...6......";

// The default line palette: single lines, shades and half blocks.
extern const uint8_t DEFAULT_LINE_PALETTE[20];

// What the printing code does when a form's print settings are read or
// reset (it takes its print options from them), and before a form is read
// (a printer holding a preloaded form is asked about). Null: nothing.
struct FormFileHooks {
  void (*print_settings_applied)() = nullptr;
  void (*before_load)() = nullptr;
};
extern FormFileHooks form_file_hooks;
// No hooks, as before the printing code installs them; for tests.
void form_file_hooks_reset();

// Defaults for a new form, or one about to be read.
void form_reset();

// Reads path + ".frm". Shows its own messages.
int form_load(const std::string& path);
// Writes path + ".frm" (master) or ".fof" (filled-out): 0 saved, 1 error,
// -1 the user would not overwrite.
int form_save(const std::string& path, bool overwrite);
// Writes the loaded form's file again (after its description changed): a
// filled-out form is written as its master, without the values in its
// fields and with the auto number as the file holds it, and stays as it
// was in memory. 0 saved, 1 error (the message shown).
int form_rewrite(const std::string& path);
// The form as plain text lines: 0 written or the user would not overwrite,
// -1 error.
int form_write_ascii(const std::string& path);
// The description of a form file for lists of files.
std::string form_read_description(const std::string& file_name);

// The file image of the form in memory, as form_save writes it.
std::vector<uint8_t> form_file_image(int32_t* digit_position = nullptr);

// Run-length coding of the body: a byte 8 starts a triple 8, b, n for n
// copies of b.
class BodyEncoder {
 public:
  explicit BodyEncoder(std::vector<uint8_t>& out) : out_(out) {}
  void add(uint8_t b);
  void flush();

 private:
  std::vector<uint8_t>& out_;
  uint8_t byte_ = 0;
  int count_ = 0;
};

// The auto number kept in the .frm file: reload locks the digits in the
// file and reads them; next (with increment) writes the next number back;
// both unlock. 0 or -1.
int auto_number_reload(const std::string& form_path);
int auto_number_next(bool increment);

// Closes the form file kept open while the form is loaded (frm_handle),
// releasing the auto-number lock first.
void form_file_close();

}  // namespace forms
