// Turns the readable guide source (UTF-8, one line per line) into the text
// block, line table and title that the program carries; used at build time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bulletin/document.h"

namespace bulletin {

// The largest text whose every line start, and the end, fit 16 bits.
constexpr std::size_t DOC_MAX_TEXT = 0xFFFF;

struct BuiltDocument {
  std::vector<std::uint8_t> text;    // CP437, every line ended by CR LF
  std::vector<std::uint16_t> lines;  // line starts, then the end
  std::string title;                 // exactly TITLE_WIDTH CP437 bytes
  bool ok = false;
  std::string error;                 // "line N: what is wrong" when !ok

  // A view for the viewer; valid while this object lives unchanged.
  Document view() const;
};

// The source: an optional first line "@title <text>" (the title is centred
// in the 80 columns), then the document lines. Line ends may be LF or
// CR LF. Tilde codes pass through as written; a tilde code that could only
// be a slip (a tilde, one hexadecimal digit and something else, or a
// bookmark mark with no character) is refused, and so are tabs, characters
// that code page 437 lacks and glyphs that would read as line ends.
BuiltDocument build_document(const std::string& source);

// The C++ source file that defines builtin_document() for `doc`.
std::string document_source_code(const BuiltDocument& doc,
                                  const std::string& origin);

}  // namespace bulletin
