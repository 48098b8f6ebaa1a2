// The macro file's records and the macro keys.
#include "ui/macro_record.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/keycodes.h"

namespace ui {

using namespace platform;

// Macro records are turned into the fixed byte image of the macro file and back, byte by byte so
// that neither the machine's byte order nor struct padding matters. Both directions must use the
// same offsets and both limit the key count. Separately, a table built once pairs each macro key
// code with its name.
void macro_to_image(const MacroRecord& r, uint8_t* image) {
  std::memset(image, 0, MACRO_RECORD_SIZE);
  auto put16 = [image](size_t at, uint16_t v) {
    image[at] = static_cast<uint8_t>(v);
    image[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  for (int i = 0; i < 4; ++i) image[i] = static_cast<uint8_t>(r.reserved >> (8 * i));
  // Offsets: key at 4, description at 6 to 56, reserved2 at 57, count at 58, keys from 60. 60 + 2
  // * 1000 is the 2060 of MACRO_RECORD_SIZE.
  put16(4, r.key);
  std::memcpy(image + 6, r.description, MACRO_DESCRIPTION_MAX);
  image[6 + MACRO_DESCRIPTION_MAX] = 0;
  image[57] = r.reserved2;
  const uint16_t count = r.count > MACRO_MAX_KEYS ? MACRO_MAX_KEYS : r.count;
  put16(58, count);
  for (int i = 0; i < MACRO_MAX_KEYS; ++i) put16(60 + 2 * static_cast<size_t>(i), r.keys[i]);
}

void macro_from_image(const uint8_t* image, MacroRecord& r) {
  auto get16 = [image](size_t at) { return static_cast<uint16_t>(image[at] | (image[at + 1] << 8)); };
  r.reserved = static_cast<uint32_t>(image[0]) | (static_cast<uint32_t>(image[1]) << 8) |
               (static_cast<uint32_t>(image[2]) << 16) | (static_cast<uint32_t>(image[3]) << 24);
  r.key = get16(4);
  std::memcpy(r.description, image + 6, MACRO_DESCRIPTION_MAX + 1);
  // The file may hold no zero in these 51 bytes, so the terminator is forced.
  r.description[MACRO_DESCRIPTION_MAX] = '\0';
  r.reserved2 = image[57];
  r.count = get16(58);
  // The count is later used to take keys from r.keys, which holds no more than this.
  if (r.count > MACRO_MAX_KEYS) r.count = MACRO_MAX_KEYS;
  for (int i = 0; i < MACRO_MAX_KEYS; ++i) r.keys[i] = get16(60 + 2 * static_cast<size_t>(i));
}

namespace {

// The keys entries point into the strings of names, so names must not change once keys is filled.
struct KeyTable {
  std::vector<std::string> names;
  std::vector<MacroKey> keys;
  KeyTable() {
    std::vector<std::pair<uint16_t, std::string>> all;
    for (int i = 0; i < 10; ++i)
      all.emplace_back(static_cast<uint16_t>(KB_SHIFT_F1 + i * 0x100), "Shift+F" + std::to_string(i + 1));
    const std::string two = "Ctrl+O then ";
    for (char d = '0'; d <= '9'; ++d) all.emplace_back(static_cast<uint16_t>(d), two + d);
    for (char l = 'A'; l <= 'Z'; ++l) all.emplace_back(static_cast<uint16_t>(l), two + l);
    for (char d = '0'; d <= '9'; ++d) all.emplace_back(alt_code_for(d), two + "Alt+" + d);
    for (char l = 'A'; l <= 'Z'; ++l) all.emplace_back(alt_code_for(l), two + "Alt+" + l);
    for (int i = 0; i < 10; ++i)
      all.emplace_back(static_cast<uint16_t>(KB_ALT_F1 + i * 0x100), two + "Alt+F" + std::to_string(i + 1));
    for (int i = 0; i < 10; ++i)
      all.emplace_back(static_cast<uint16_t>(KB_CTRL_F1 + i * 0x100), two + "Ctrl+F" + std::to_string(i + 1));
    names.reserve(all.size());
    for (auto& [code, name] : all) names.push_back(name);
    // Runs only after names is complete: growing the vector could move the strings and leave
    // earlier pointers dangling.
    for (size_t i = 0; i < all.size(); ++i) keys.push_back({all[i].first, names[i].c_str()});
    keys.push_back({0, nullptr});
  }
};

// Built at the first call and kept until the program ends, so returned name pointers stay valid.
const KeyTable& key_table() {
  static const KeyTable table;
  return table;
}

}  // namespace

const MacroKey* macro_key_table() { return key_table().keys.data(); }

const char* macro_key_name(uint16_t code) {
  if (code == 0) return nullptr;
  for (const MacroKey* k = macro_key_table(); k->code; ++k)
    if (k->code == code) return k->name;
  return nullptr;
}

}  // namespace ui
