// The one-line input field that the go-to-line, find and copy commands open
// on the screen: a counted buffer edited in place in black on grey.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "bulletin/keys.h"
#include "bulletin/screen.h"

namespace bulletin {

constexpr int FIELD_MAX = 64;

// bytes[0] is the maximum length, the characters follow, and the rest is
// zero, so the text always ends in a zero byte.
struct InputBuffer {
  std::array<std::uint8_t, FIELD_MAX + 2> bytes{};
};

InputBuffer make_input_buffer(int max_length);
int field_max(const InputBuffer& b);
int field_length(const InputBuffer& b);
std::string field_text(const InputBuffer& b);  // CP437 bytes
void field_clear(InputBuffer& b);
void field_set(InputBuffer& b, const std::string& text);  // tests and resets

enum class FieldStep { editing, accepted, cancelled };

// One key applied to the buffer with the cursor at `pos` (0-based).
FieldStep field_key(InputBuffer& b, int& pos, bool& insert_mode, int key);

// Opens the field at the screen cursor and edits it until Enter (true) or
// Esc (false, the field cleared). The cursor starts at the first character.
bool edit_field(Screen& s, Keyboard& keys, InputBuffer& b, bool& insert_mode);

}  // namespace bulletin
