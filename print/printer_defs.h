// Printer definitions: the numbers and names of the 100 command sequences
// of the settings record, the type letters, their built-in defaults and the draft table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/config_record.h"

namespace print {

// Command sequence numbers (1-based, as the user sees them).
constexpr int SEQ_PRINTER_INIT = 1;
constexpr int SEQ_PRINTER_EXIT = 2;
constexpr int SEQ_FORM_INIT = 3;
constexpr int SEQ_FORM_EXIT = 4;
constexpr int SEQ_10_CPI = 5;
constexpr int SEQ_17_CPI = 6;
constexpr int SEQ_6_LPI = 7;
constexpr int SEQ_8_LPI = 8;
constexpr int SEQ_USER1_ON = 9;  // user n on is 9 + 2 (n - 1), off the next one
constexpr int SEQ_HIGH_QUALITY = 19;
constexpr int SEQ_DRAFT_QUALITY = 20;
constexpr int SEQ_GRAPHICS_FIRST = 21;  // characters 176-223
constexpr int SEQ_MACRO_FIRST = 69;     // on/off pairs of characters 224-238

constexpr uint8_t FIRST_GRAPHIC = 176;
constexpr uint8_t LAST_GRAPHIC = 223;
constexpr uint8_t FIRST_MACRO = 224;
constexpr uint8_t LAST_MACRO = 238;
constexpr int MACRO_CHARS = LAST_MACRO - FIRST_MACRO + 1;

inline bool is_graphic(uint8_t c) { return c >= FIRST_GRAPHIC && c <= LAST_GRAPHIC; }
inline bool is_macro(uint8_t c) { return c >= FIRST_MACRO && c <= LAST_MACRO; }

constexpr int user_on_sequence(int user) { return SEQ_USER1_ON + 2 * (user - 1); }
constexpr int user_off_sequence(int user) { return SEQ_USER1_ON + 2 * (user - 1) + 1; }
constexpr int graphic_sequence(uint8_t c) { return SEQ_GRAPHICS_FIRST + (c - FIRST_GRAPHIC); }
constexpr int macro_on_sequence(uint8_t c) { return SEQ_MACRO_FIRST + 2 * (c - FIRST_MACRO); }
constexpr int macro_off_sequence(uint8_t c) { return SEQ_MACRO_FIRST + 2 * (c - FIRST_MACRO) + 1; }

// How a printer type prints a form line.
enum class PrintMethod {
  generic,     // plain characters, line graphics through their sequences
  dot_matrix,  // ESC codes for attributes, line graphics as bit images
  laserjet,    // four passes with soft fonts and print macros
};

PrintMethod print_method(char type);
// Types 1, 3, 4 draw with 6-column patterns, type 2 with 8-column ones.
inline int pattern_columns(char type) { return type == '2' ? 8 : 6; }
// The LaserJet types whose orientation the user may choose.
inline bool has_orientation(char type) { return type == 'E' || type == 'I' || type == 'J' || type == 'K'; }

// Sequence n (1 to 100) of a settings record.
const config::PrinterSequence& sequence(const config::ConfigRecord& r, int n);
config::PrinterSequence& sequence(config::ConfigRecord& r, int n);
// The bytes a sequence sends: its length byte cut to the 24 it can hold.
std::string_view sequence_bytes(const config::PrinterSequence& s);

// The name of sequence n as the printer screens list it ("Printer Init",
// the character it prints, "é on", "Reserved").
std::string sequence_name(int n);

// Fills the printer type, the 100 sequences and (for most types) the user
// function names with the built-in defaults of type. False for a letter
// that has no defaults of its own: the common base is installed and the
// caller beeps.
bool install_type_defaults(config::ConfigRecord& r, char type);

// The plain character printed in draft mode for each code.
uint8_t draft_char(uint8_t c);

}  // namespace print
