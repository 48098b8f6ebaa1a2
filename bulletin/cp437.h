// Code page 437, the character set of the document and of the screen cells.
// Each of the 256 bytes has one Unicode glyph; 0-31 are drawn as pictures.
#pragma once

#include <cstdint>
#include <string>

namespace bulletin {

// The glyph drawn for a CP437 byte (byte 0 is drawn as a blank).
char32_t cp437_to_unicode(std::uint8_t byte);

// The CP437 byte whose glyph is `ch`, or -1 when the code page has none.
// Printable ASCII maps to itself; the pictures of bytes 1-31 map back to
// those bytes.
int unicode_to_cp437(char32_t ch);

// Appends `ch` to `out` as UTF-8.
void append_utf8(std::string& out, char32_t ch);

// A CP437 text as UTF-8, each byte by its glyph.
std::string cp437_to_utf8(const std::uint8_t* bytes, std::size_t length);

// An ASCII stand-in for a glyph, for terminals that cannot show Unicode.
char cp437_ascii_fallback(std::uint8_t byte);

}  // namespace bulletin
