// The command sequences of every printer type, written out by hand from
// the printer tables, so that tests compare the program against them.
#pragma once

#include <map>
#include <string>

#include "tests/print/print_fixture.h"

namespace print_test {

// Supplies the expected control sequences of a printer type as literal data for tests to compare
// with. type_table builds a new table at each call and enters only what differs from the common
// base; type_sequence looks a number up there and computes the base value when it is missing. An
// entry holding an empty string therefore differs from no entry: it replaces the base value with
// nothing.
struct TypeTable {
  std::map<int, Bytes> sequences;  // every sequence not as in the common base
  // In order, these name the pairs 9/10, 11/12, 13/14 and 15/16, where the first number of a pair
  // turns the function on and the second turns it off.
  std::string names[4];            // user function names; "" when unchanged
};

// Holds 48 characters, one for each sequence from 21 to 68. The loop of type 'A' indexes it by n -
// 21, so a shorter string would be read past its end.
inline const Bytes DRAFT_GRAPHICS = "**#||||-=||==-=----|-+||====|=+=-=--==-++--#.||^";

inline TypeTable type_table(char type) {
  const Bytes esc = "\x1B";
  TypeTable t;
  const std::string not_installed = "Not installed yet.";
  auto names = [&](const char* a, const char* b, const char* c, const char* d) {
    t.names[0] = a;
    t.names[1] = b;
    t.names[2] = c;
    t.names[3] = d;
  };
  auto& s = t.sequences;
  switch (type) {
    case '1':
    case 'C':
      s[1] = bytes({0x18, 0x12, 0x1B, 0x41, 0x0C, 0x1B, 0x32, 0x0D});
      s[4] = bytes({0x12, 0x1B, 0x41, 0x0C, 0x1B, 0x32});
      s[5] = bytes({0x12});
      s[6] = bytes({0x0F});
      s[7] = bytes({0x1B, 0x41, 0x0C, 0x1B, 0x32});
      s[8] = bytes({0x1B, 0x41, 0x09, 0x1B, 0x32, 0x1B, 0x41, 0x09});
      s[9] = bytes({0x1B, 0x34});
      s[10] = bytes({0x1B, 0x35});
      // The list form keeps the zero byte at the end; a string literal converted to Bytes would
      // stop before it.
      s[11] = bytes({0x1B, 0x53, 0x00});
      s[12] = bytes({0x1B, 0x54});
      s[13] = bytes({0x1B, 0x53, 0x01});
      s[14] = bytes({0x1B, 0x54});
      s[15] = bytes({0x08, 0x1B, 0x57, 0x01});
      s[16] = bytes({0x1B, 0x57, 0x00});
      names("Italics", "Superscript", "Subscript", "Double Wide");
      break;
    case '2':
      s[1] = bytes({0x18, 0x12, 0x1B, 0x32, 0x0D});
      s[4] = bytes({0x12, 0x1B, 0x32});
      s[5] = bytes({0x12});
      s[6] = bytes({0x0F});
      s[7] = bytes({0x1B, 0x32});
      s[8] = bytes({0x1B, 0x41, 0x0C});
      names(not_installed.c_str(), not_installed.c_str(), not_installed.c_str(), not_installed.c_str());
      break;
    case '3':
    case '4':
      // Types '3' and '4' differ only here: '3' has three more bytes at the end of sequence 1 and
      // entries for 2, 19 and 20, which stay empty for '4'.
      if (type == '3') {
        s[1] = bytes({0x18, 0x12, 0x1B, 0x41, 0x0C, 0x1B, 0x32, 0x0D, 0x1B, 0x6B, 0x01});
        s[2] = bytes({0x1B, 0x6B, 0x00});
        s[19] = bytes({0x1B, 0x6B, 0x01});
        s[20] = bytes({0x1B, 0x6B, 0x00});
      } else {
        s[1] = bytes({0x18, 0x12, 0x1B, 0x41, 0x0C, 0x1B, 0x32, 0x0D});
      }
      s[4] = bytes({0x12, 0x1B, 0x41, 0x0C, 0x1B, 0x32});
      s[5] = bytes({0x12});
      s[6] = bytes({0x0F});
      s[7] = bytes({0x1B, 0x32});
      s[8] = bytes({0x1B, 0x30});
      s[9] = bytes({0x1B, 0x77, 0x01});
      s[10] = bytes({0x1B, 0x77, 0x00});
      s[11] = bytes({0x1B, 0x53, 0x00});
      s[12] = bytes({0x1B, 0x54});
      s[13] = bytes({0x1B, 0x53, 0x01});
      s[14] = bytes({0x1B, 0x54});
      s[15] = bytes({0x08, 0x1B, 0x57, 0x01});
      s[16] = bytes({0x1B, 0x57, 0x00});
      names("Double Tall", "Superscript", "Subscript", "Double Wide");
      break;
    case 'A':
      // Replaces the line graphics, which would otherwise print as themselves. For n = 41 the base
      // gives byte 196, while this takes position 20 of the string, a '-'.
      for (int n = 21; n <= 68; ++n) s[n] = Bytes(1, DRAFT_GRAPHICS[static_cast<size_t>(n - 21)]);
      names(not_installed.c_str(), not_installed.c_str(), not_installed.c_str(), not_installed.c_str());
      break;
    case 'B':
    case 'H': names(not_installed.c_str(), not_installed.c_str(), not_installed.c_str(), not_installed.c_str()); break;
    case 'D':
    case 'I':
    case 'J':
      // A PCL reset, then the line spacing in 1/48 inch and the text length: 66 lines of 7.27/48
      // inch come to just under 10 inches.
      s[1] = esc + "E" + esc + "&l7.27c66F";
      if (type != 'D') s[1] += esc + "(10U";
      s[2] = esc + "E";
      // Superscript moves up a quarter line and takes a smaller height; sequence 12 undoes both in
      // reverse, so the text returns to its baseline. Subscript mirrors the movement.
      s[6] = esc + "(s16.66H";
      s[8] = esc + "&l8D";
      s[9] = esc + "(s1S";
      s[10] = esc + "(s0S";
      s[11] = esc + "&a-.25R" + esc + "(s6V";
      s[12] = esc + "(s12V" + esc + "&a+.25R";
      s[13] = esc + "&a+.25R" + esc + "(s6V";
      s[14] = esc + "(s12V" + esc + "&a-.25R";
      s[15] = esc + "(s7B";
      s[16] = esc + "(s-3B";
      if (type == 'J') {
        const char* macros[15] = {"07", "04", "01", "08", "05", "02", "09", "06", "03", "10", "17", "14", "11", "18", "15"};
        // Fills 69 to 98 in pairs: the odd number calls a macro between saving and restoring the
        // cursor, the even one is empty. For k = 0, 69 calls macro 07 and 70 sends nothing; k = 14
        // ends at 97 and 98.
        for (int k = 0; k < 15; ++k) {
          s[69 + 2 * k] = esc + "&f0s" + macros[k] + "y3x1S";
          // The empty entry has to exist, or type_sequence would return the base's blank for this
          // number.
          s[70 + 2 * k] = "";
        }
      }
      names("Italics", "Superscript", "Subscript", "Emphasized");
      break;
    case 'F':
      s[1] = esc + "E" + esc + "&l7.27c66F";
      s[2] = esc + "E";
      s[9] = esc + "(s1S";
      s[10] = esc + "(s0S";
      s[11] = esc + "&a-.5R";
      // ESC = moves down half a line, so it ends a superscript and also begins a subscript.
      s[12] = esc + "=";
      s[13] = esc + "=";
      s[14] = esc + "&a-.5R";
      s[15] = esc + "G";
      s[16] = esc + "H";
      names("Italics on some", "Superscript", "Subscript", "Emphasized");
      break;
    case 'G':
      s[1] = bytes({0x1B, 0x18, 0x1B, 0x30});
      s[5] = bytes({0x1E});
      s[6] = bytes({0x1D});
      s[7] = esc + "6";
      s[8] = esc + "8";
      s[9] = esc + "!/";
      s[10] = esc + "!*";
      s[11] = esc + "J";
      s[12] = esc + "K";
      s[13] = esc + "L";
      s[14] = esc + "M";
      s[15] = esc + "T";
      s[16] = esc + "I";
      names("Italics", "Superscript", "Subscript", "Emphasized");
      break;
    case 'E':
    case 'K':
      // The soft-font types get a reset with the PC-8 symbol set, a reset
      // at the end and a form feed at a page end.
      s[1] = esc + "E" + esc + "&l7.27c66F" + esc + "(10U";
      s[2] = esc + "E";
      s[4] = "\f";
      break;
    // An unlisted type gives an empty table, so all its sequences come from the common base.
    default: break;
  }
  return t;
}

// Sequence n of a type: as the table lists it, else as the common base has
// it (a line graphic prints itself, a Greek mark a blank, the rest empty).
inline Bytes type_sequence(char type, int n) {
  const TypeTable t = type_table(type);
  const auto it = t.sequences.find(n);
  // Testing for presence rather than for a non-empty text lets the empty entries of type 'J'
  // count.
  if (it != t.sequences.end()) return it->second;
  // Numbers 21 to 68 map to the bytes 176 to 223 in order; 41 gives 196, the \xC4 that the spooler
  // test expects unchanged for type 'D'.
  if (n >= 21 && n <= 68) return Bytes(1, static_cast<char>(176 + n - 21));
  if (n >= 69 && n <= 98) return " ";
  return "";
}

}  // namespace print_test
