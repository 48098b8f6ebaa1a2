// The macro file's records, in the file's exact layout, and the macro keys
// with their names.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace ui
