// The document that bulletin shows: a CP437 text block with CR LF line ends
// and the table of line starts that is produced with it when it is built.
#pragma once

#include <cstdint>

namespace bulletin {

// The viewer never scans the text for line ends: `lines` holds one offset
// per line start and one final entry just past the last line, so
// `line_entries` is the number of lines plus one.
struct Document {
  const std::uint8_t* text;
  std::uint16_t text_length;
  const std::uint16_t* lines;
  std::uint16_t line_entries;
  const char* title;  // the 80-character title line, CP437
};

constexpr int TITLE_WIDTH = 80;

// The guide built into the program.
const Document& builtin_document();

}  // namespace bulletin
