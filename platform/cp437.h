// Code page 437, the character set of the screen and of every stored text,
// to Unicode and back, from one table of its 256 code points.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The glyph the screen shows for a byte; 0-31 and 127 are the PC's symbols
// (smileys, arrows, the house), 0 is a blank.
char32_t cp437_to_unicode(uint8_t ch);

// The byte whose glyph is cp, or -1 when code page 437 has no such glyph.
int unicode_to_cp437(char32_t cp);

// Appends the UTF-8 form of cp to out.
void append_utf8(std::string& out, char32_t cp);

// A CP437 text as UTF-8, each byte drawn as its glyph.
std::string cp437_to_utf8(std::string_view text);

// Decodes one UTF-8 character at the start of bytes. Returns its length
// (1-4) with cp set, 0 when bytes hold only the start of a character, or -1
// when the first byte cannot start a valid character.
int decode_utf8(std::string_view bytes, char32_t& cp);

}  // namespace platform
