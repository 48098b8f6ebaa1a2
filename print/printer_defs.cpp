// The built-in printer types and their command sequences.
#include "print/printer_defs.h"

#include <cstring>
#include <initializer_list>

namespace print {

namespace {

using config::ConfigRecord;
using config::PrinterSequence;

// Fills a settings record with the built-in command sequences of a printer type and looks
// sequences up by number, for their bytes or their name. install_type_defaults lays down
// common_base first, which clears the whole sequence table, and the code of the type then
// overwrites just the numbers it lists. That order matters: run later, the base would wipe out
// what the type had set. Numbers are 1-based throughout, and a number set by neither step keeps
// length 0.
struct SeqValue {
  int number;
  std::initializer_list<uint8_t> bytes;
};

// Clears the whole entry first, so no tail of a longer earlier sequence stays in the record. The
// list must fit the entry's data array, as the copy takes its full size; the longest one here has
// 18 bytes.
void set_sequence(ConfigRecord& r, int n, std::initializer_list<uint8_t> bytes) {
  PrinterSequence& s = sequence(r, n);
  std::memset(&s, 0, sizeof s);
  s.length = static_cast<uint8_t>(bytes.size());
  // An empty list may have a null begin(), which memcpy must not be given even for a size of zero.
  if (bytes.size() > 0) std::memcpy(s.data, bytes.begin(), bytes.size());
}

void set_sequences(ConfigRecord& r, std::initializer_list<SeqValue> values) {
  for (const SeqValue& v : values) set_sequence(r, v.number, v.bytes);
}

// The four names belong, in this order, to the on/off pairs 9/10, 11/12, 13/14 and 15/16, so a
// type that changes what a pair does has to change its name here as well.
void set_names(ConfigRecord& r, const char* a, const char* b, const char* c, const char* d) {
  const char* names[4] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) config::set_text_field(r.user_function_names[i], sizeof r.user_function_names[i], names[i]);
}

void not_installed_names(ConfigRecord& r) {
  set_names(r, "Not installed yet.", "Not installed yet.", "Not installed yet.", "Not installed yet.");
}

// Every sequence empty, the line graphics printing as themselves, the
// Greek marks as a blank.
void common_base(ConfigRecord& r, char type) {
  r.printer_type = type;
  std::memset(r.command_sequences, 0, sizeof r.command_sequences);
  // Character 176 lands in sequence 21 and character 223 in sequence 68, each as its own single
  // byte.
  for (int c = FIRST_GRAPHIC; c <= LAST_GRAPHIC; ++c)
    set_sequence(r, graphic_sequence(static_cast<uint8_t>(c)), {static_cast<uint8_t>(c)});
  // Covers sequences 69 to 98, an on and an off for each of the 15 marks, both set to a blank.
  // Sequences 99 and 100 stay empty.
  for (int n = SEQ_MACRO_FIRST; n <= SEQ_MACRO_FIRST + 2 * MACRO_CHARS - 1; ++n) set_sequence(r, n, {' '});
}

// Epson-style 9-pin codes shared by types 1 and C.
void type_1(ConfigRecord& r) {
  // The zero bytes that end sequences 11 and 16 are part of the command. They survive because the
  // length is stored beside the data, so these bytes must not be handled as C strings.
  set_sequences(r, {{1, {0x18, 0x12, 0x1B, 0x41, 0x0C, 0x1B, 0x32, 0x0D}},
                    {4, {0x12, 0x1B, 0x41, 0x0C, 0x1B, 0x32}},
                    {5, {0x12}},
                    {6, {0x0F}},
                    {7, {0x1B, 0x41, 0x0C, 0x1B, 0x32}},
                    {8, {0x1B, 0x41, 0x09, 0x1B, 0x32, 0x1B, 0x41, 0x09}},
                    {9, {0x1B, 0x34}},
                    {10, {0x1B, 0x35}},
                    {11, {0x1B, 0x53, 0x00}},
                    {12, {0x1B, 0x54}},
                    {13, {0x1B, 0x53, 0x01}},
                    {14, {0x1B, 0x54}},
                    {15, {0x08, 0x1B, 0x57, 0x01}},
                    {16, {0x1B, 0x57, 0x00}}});
  set_names(r, "Italics", "Superscript", "Subscript", "Double Wide");
}

// The 24-pin codes of type 3; type 4 keeps all but the letter-quality
// switches.
void type_3(ConfigRecord& r, bool letter_quality) {
  set_sequences(r, {{4, {0x12, 0x1B, 0x41, 0x0C, 0x1B, 0x32}},
                    {5, {0x12}},
                    {6, {0x0F}},
                    {7, {0x1B, 0x32}},
                    {8, {0x1B, 0x30}},
                    {9, {0x1B, 0x77, 0x01}},
                    {10, {0x1B, 0x77, 0x00}},
                    {11, {0x1B, 0x53, 0x00}},
                    {12, {0x1B, 0x54}},
                    {13, {0x1B, 0x53, 0x01}},
                    {14, {0x1B, 0x54}},
                    {15, {0x08, 0x1B, 0x57, 0x01}},
                    {16, {0x1B, 0x57, 0x00}}});
  // Both branches write sequence 1, with three more bytes for type 3. For type 4, sequences 2, 19
  // and 20 stay empty from the common base.
  if (letter_quality) {
    set_sequences(r, {{1, {0x18, 0x12, 0x1B, 0x41, 0x0C, 0x1B, 0x32, 0x0D, 0x1B, 0x6B, 0x01}},
                      {2, {0x1B, 0x6B, 0x00}},
                      {19, {0x1B, 0x6B, 0x01}},
                      {20, {0x1B, 0x6B, 0x00}}});
  } else {
    set_sequence(r, 1, {0x18, 0x12, 0x1B, 0x41, 0x0C, 0x1B, 0x32, 0x0D});
  }
  set_names(r, "Double Tall", "Superscript", "Subscript", "Double Wide");
}

// PCL for the LaserJet with the Y cartridge (type D); I and J add the
// PC-8 symbol set to the printer init.
void type_d(ConfigRecord& r, bool pc8) {
  // Both forms begin with the same 13 bytes; the PC-8 form appends the five bytes of ESC ( 10U. A
  // change to the shared part has to be made in both, and in type_f and type_soft_font, which
  // repeat it.
  if (pc8)
    set_sequence(r, 1, {0x1B, 0x45, 0x1B, 0x26, 0x6C, 0x37, 0x2E, 0x32, 0x37, 0x63, 0x36, 0x36, 0x46, 0x1B, 0x28, 0x31,
                        0x30, 0x55});
  else
    set_sequence(r, 1, {0x1B, 0x45, 0x1B, 0x26, 0x6C, 0x37, 0x2E, 0x32, 0x37, 0x63, 0x36, 0x36, 0x46});
  // Each off sequence undoes its on sequence. Sequence 11 moves -.25 rows and selects height 6;
  // sequence 12 goes back to height 12 and moves +.25 rows, so the text returns to its baseline.
  // The pair 13/14 does the same with the signs swapped.
  set_sequences(r, {{2, {0x1B, 0x45}},
                    {6, {0x1B, 0x28, 0x73, 0x31, 0x36, 0x2E, 0x36, 0x36, 0x48}},
                    {8, {0x1B, 0x26, 0x6C, 0x38, 0x44}},
                    {9, {0x1B, 0x28, 0x73, 0x31, 0x53}},
                    {10, {0x1B, 0x28, 0x73, 0x30, 0x53}},
                    {11, {0x1B, 0x26, 0x61, 0x2D, 0x2E, 0x32, 0x35, 0x52, 0x1B, 0x28, 0x73, 0x36, 0x56}},
                    {12, {0x1B, 0x28, 0x73, 0x31, 0x32, 0x56, 0x1B, 0x26, 0x61, 0x2B, 0x2E, 0x32, 0x35, 0x52}},
                    {13, {0x1B, 0x26, 0x61, 0x2B, 0x2E, 0x32, 0x35, 0x52, 0x1B, 0x28, 0x73, 0x36, 0x56}},
                    {14, {0x1B, 0x28, 0x73, 0x31, 0x32, 0x56, 0x1B, 0x26, 0x61, 0x2D, 0x2E, 0x32, 0x35, 0x52}},
                    {15, {0x1B, 0x28, 0x73, 0x37, 0x42}},
                    {16, {0x1B, 0x28, 0x73, 0x2D, 0x33, 0x42}}});
  set_names(r, "Italics", "Superscript", "Subscript", "Emphasized");
}

// Type J calls a print macro for each Greek mark: ESC & f 0 s, the two
// digits of the macro, y 3 x 1 S; the marks have no "off" sequence.
void type_j_macros(ConfigRecord& r) {
  // Entry k belongs to character 224 + k. For k = 9, character 233, the macro is 10, and its call
  // goes into sequence 87 with the empty off sequence in 88.
  static constexpr int MACRO_NUMBERS[MACRO_CHARS] = {7, 4, 1, 8, 5, 2, 9, 6, 3, 10, 17, 14, 11, 18, 15};
  for (int k = 0; k < MACRO_CHARS; ++k) {
    // Two digits are written even for a small number: macro 7 becomes "07", which keeps each call
    // at 12 bytes.
    const auto tens = static_cast<uint8_t>('0' + MACRO_NUMBERS[k] / 10);
    const auto ones = static_cast<uint8_t>('0' + MACRO_NUMBERS[k] % 10);
    set_sequence(r, SEQ_MACRO_FIRST + 2 * k,
                 {0x1B, 0x26, 0x66, 0x30, 0x73, tens, ones, 0x79, 0x33, 0x78, 0x31, 0x53});
    // Replaces the blank from common_base, which would otherwise be sent after the mark.
    set_sequence(r, SEQ_MACRO_FIRST + 2 * k + 1, {});
  }
}

// The superscript and subscript pairs mirror each other: 11 moves half a row up and 12 half a line
// down, and 13 and 14 hold the same two commands the other way round. Sequences not listed, 6 and
// 8 among them, stay empty.
void type_f(ConfigRecord& r) {
  set_sequences(r, {{1, {0x1B, 0x45, 0x1B, 0x26, 0x6C, 0x37, 0x2E, 0x32, 0x37, 0x63, 0x36, 0x36, 0x46}},
                    {2, {0x1B, 0x45}},
                    {9, {0x1B, 0x28, 0x73, 0x31, 0x53}},
                    {10, {0x1B, 0x28, 0x73, 0x30, 0x53}},
                    {11, {0x1B, 0x26, 0x61, 0x2D, 0x2E, 0x35, 0x52}},
                    {12, {0x1B, 0x3D}},
                    {13, {0x1B, 0x3D}},
                    {14, {0x1B, 0x26, 0x61, 0x2D, 0x2E, 0x35, 0x52}},
                    {15, {0x1B, 0x47}},
                    {16, {0x1B, 0x48}}});
  set_names(r, "Italics on some", "Superscript", "Subscript", "Emphasized");
}

void type_g(ConfigRecord& r) {
  set_sequences(r, {{1, {0x1B, 0x18, 0x1B, 0x30}},
                    {5, {0x1E}},
                    {6, {0x1D}},
                    {7, {0x1B, 0x36}},
                    {8, {0x1B, 0x38}},
                    {9, {0x1B, 0x21, 0x2F}},
                    {10, {0x1B, 0x21, 0x2A}},
                    {11, {0x1B, 0x4A}},
                    {12, {0x1B, 0x4B}},
                    {13, {0x1B, 0x4C}},
                    {14, {0x1B, 0x4D}},
                    {15, {0x1B, 0x54}},
                    {16, {0x1B, 0x49}}});
  set_names(r, "Italics", "Superscript", "Subscript", "Emphasized");
}

// The soft-font LaserJet types position every pass themselves, so they
// need only a reset with the PC-8 symbol set at the start, a reset at the
// end, and a form feed to end a page (between the chunks of a long form).
void type_soft_font(ConfigRecord& r) {
  set_sequences(r, {{1, {0x1B, 0x45, 0x1B, 0x26, 0x6C, 0x37, 0x2E, 0x32, 0x37, 0x63, 0x36, 0x36, 0x46, 0x1B, 0x28,
                         0x31, 0x30, 0x55}},
                    {2, {0x1B, 0x45}},
                    {4, {0x0C}}});
}

}  // namespace

// Type C takes its sequences from type_1 but is not listed here, so it prints by the generic
// method, as does a letter that is not known at all.
PrintMethod print_method(char type) {
  switch (type) {
    case '1':
    case '2':
    case '3':
    case '4': return PrintMethod::dot_matrix;
    case 'E':
    case 'K': return PrintMethod::laserjet;
    default: return PrintMethod::generic;
  }
}

// n goes straight into the index n - 1, so the caller has to keep it within 1 to 100.
const PrinterSequence& sequence(const ConfigRecord& r, int n) { return r.command_sequences[n - 1]; }
PrinterSequence& sequence(ConfigRecord& r, int n) { return r.command_sequences[n - 1]; }

// The view points into the record itself, so it holds only while the record lives unchanged. It
// may contain zero bytes; use its size, not a terminator.
std::string_view sequence_bytes(const PrinterSequence& s) {
  const size_t n = s.length > config::SEQUENCE_DATA ? config::SEQUENCE_DATA : s.length;
  return {reinterpret_cast<const char*>(s.data), n};
}

std::string sequence_name(int n) {
  static const char* const NAMES[20] = {
      "Printer Init", "Printer Exit", "Form Init",  "Form Exit",  "10 cpi",     "17 cpi",
      "6 lpi",        "8 lpi",        "User1 on",   "User1 off",  "User2 on",   "User2 off",
      "User3 on",     "User3 off",    "User4 on",   "User4 off",  "Reserved",   "Reserved",
      "High Quality text", "Draft Quality text"};
  if (n >= 1 && n <= 20) return NAMES[n - 1];
  if (n >= SEQ_GRAPHICS_FIRST && n < SEQ_MACRO_FIRST)
    return std::string(1, static_cast<char>(FIRST_GRAPHIC + (n - SEQ_GRAPHICS_FIRST)));
  // For n = 72, k is 3: the character is 224 + 1 = 225, and the odd k makes it the "off" half.
  if (n >= SEQ_MACRO_FIRST && n < SEQ_MACRO_FIRST + 2 * MACRO_CHARS) {
    const int k = n - SEQ_MACRO_FIRST;
    return std::string(1, static_cast<char>(FIRST_MACRO + k / 2)) + (k % 2 == 0 ? " on" : " off");
  }
  return "Reserved";
}

// The record is changed even when the result is false: it then holds the unknown letter and the
// common base, while the user function names stay as they were.
bool install_type_defaults(ConfigRecord& r, char type) {
  common_base(r, type);
  switch (type) {
    case '1':
    case 'C': type_1(r); return true;
    case '2':
      set_sequences(r, {{1, {0x18, 0x12, 0x1B, 0x32, 0x0D}},
                        {4, {0x12, 0x1B, 0x32}},
                        {5, {0x12}},
                        {6, {0x0F}},
                        {7, {0x1B, 0x32}},
                        {8, {0x1B, 0x41, 0x0C}}});
      not_installed_names(r);
      return true;
    case '3': type_3(r, true); return true;
    case '4': type_3(r, false); return true;
    case 'A':
      // Overwrites the graphics of the common base with their draft characters, so type A sends
      // plain substitutes in place of the line graphics codes.
      for (int c = FIRST_GRAPHIC; c <= LAST_GRAPHIC; ++c)
        set_sequence(r, graphic_sequence(static_cast<uint8_t>(c)), {draft_char(static_cast<uint8_t>(c))});
      not_installed_names(r);
      return true;
    case 'B':
    case 'H': not_installed_names(r); return true;
    case 'D': type_d(r, false); return true;
    case 'I': type_d(r, true); return true;
    case 'J':
      type_d(r, true);
      type_j_macros(r);
      return true;
    case 'F': type_f(r); return true;
    case 'G': type_g(r); return true;
    case 'E':
    // type_soft_font sets no user function names, so those of the previous printer remain in the
    // record.
    case 'K': type_soft_font(r); return true;
    default: return false;
  }
}

// Codes 33 to 125 pass through unchanged and 176 to 223 go through the draft table, indexed from 0
// to 47. The rest, such as control codes, 126 and the Greek marks, become a blank.
uint8_t draft_char(uint8_t c) {
  if (c >= 33 && c <= 125) return c;
  if (is_graphic(c)) return static_cast<uint8_t>(config::DRAFT_LINE_CHARS[c - FIRST_GRAPHIC]);
  return ' ';
}

}  // namespace print
