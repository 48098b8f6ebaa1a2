// Keystroke macros: the records of the macro file, the macro keys and
// their names, and the macro menu with its screens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ui {

constexpr size_t MACRO_RECORD_SIZE = 2060;
constexpr int MACRO_MAX_KEYS = 1000;
constexpr int MACRO_DESCRIPTION_MAX = 50;

// One record of the macro file (little-endian on the file).
struct MacroRecord {
  uint32_t reserved = 0;
  uint16_t key = 0;                              // one of the macro keys
  char description[MACRO_DESCRIPTION_MAX + 1] = {};
  uint8_t reserved2 = 0;
  uint16_t count = 0;                            // 0-1000
  uint16_t keys[MACRO_MAX_KEYS] = {};
};

void macro_to_image(const MacroRecord& record, uint8_t* image);
void macro_from_image(const uint8_t* image, MacroRecord& record);

struct MacroKey {
  uint16_t code;
  const char* name;  // "Shift+F1", "Ctrl+O then A", ...
};
// The 102 macro keys in their order, ended by an entry with code 0.
const MacroKey* macro_key_table();
// The name of a macro key, or nullptr when code is none.
const char* macro_key_name(uint16_t code);

// Finds the record of key k in the macro file into out (with the
// "Reading Macros" notice); false when there is none or the file cannot be
// read (that shows its message).
bool macro_load(uint16_t k, MacroRecord& out);
// Stores the recorded keys as the macro of key k with the description,
// reusing the place of a record with the same key; false after the
// "File Error" page.
bool macro_write(uint16_t k, const char* description);

// Alt+=: the macro menu and what its choices open.
void macro_menu();
void macro_show_names();
void macro_sort();
// The "Write Macro Information" screen; true with the key and the
// description when the user finished it.
bool macro_write_screen(uint16_t& key, std::string& description);
// Starts recording (the R choice).
void macro_start_recording();
// Ends recording; with limit set the 1000-key limit was the reason.
void macro_stop_recording(bool limit);
// Shows the recording box for the key about to be recorded.
void macro_flash_recording();

}  // namespace ui
