// Macro files for the screen tests, and the shared file helpers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "ui/macros.h"

namespace testing_support {

// One macro as a test writes it down: the key that starts it, its description and the keys it
// plays. write_macro_file() turns it into the fixed-size record on disk.
struct MacroDef {
  uint16_t key;
  std::string description;
  std::vector<uint16_t> keys;
};

inline void write_macro_file(const std::string& path, const std::vector<MacroDef>& macros) {
  FILE* f = std::fopen(path.c_str(), "wb");
  for (const MacroDef& m : macros) {
    ui::MacroRecord r;
    r.key = m.key;
    std::snprintf(r.description, sizeof r.description, "%s", m.description.c_str());
    r.count = static_cast<uint16_t>(m.keys.size());
    // The key list must fit into the record's array, as the length is not checked here. A longer
    // description is cut by snprintf().
    for (size_t i = 0; i < m.keys.size(); ++i) r.keys[i] = m.keys[i];
    uint8_t image[ui::MACRO_RECORD_SIZE];
    ui::macro_to_image(r, image);
    std::fwrite(image, 1, sizeof image, f);
  }
  std::fclose(f);
}

inline std::vector<ui::MacroRecord> read_macro_file(const std::string& path) {
  std::vector<ui::MacroRecord> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t image[ui::MACRO_RECORD_SIZE];
  // Stops at the first incomplete record, so a torn tail is left out. A file that cannot be opened
  // gives an empty list.
  while (std::fread(image, 1, sizeof image, f) == sizeof image) {
    out.emplace_back();
    ui::macro_from_image(image, out.back());
  }
  std::fclose(f);
  return out;
}


inline std::vector<uint16_t> text_keys(const std::string& s) {
  std::vector<uint16_t> k;
  // The cast keeps high bytes positive: 0xE9 becomes key 0x00E9, where a signed char would give
  // 0xFFE9.
  for (char c : s) k.push_back(static_cast<uint8_t>(c));
  return k;
}

}  // namespace testing_support
