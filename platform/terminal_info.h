// What the terminal description says about a terminal, read before the
// screen starts (the colour defaults depend on it).
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct TerminalInfo {
  int colours = 0;
  int pairs = 0;
  bool direct = false;       // colours are RGB values (direct colour)
  bool addressable = false;  // the cursor can be put anywhere
  std::string leave_screen;  // what gives the terminal's own screen and cursor back
  std::string cursor_reset;  // the terminal's own cursor shape, when the shape can be set
  // What clears the screen at the end on a terminal without an alternate
  // screen, where the program's screen would otherwise stay behind.
  std::string clear_at_end;
};

// A capability string without its padding ("$<2>", a delay in milliseconds).
std::string without_padding(std::string_view capability);

// Reads the description of the terminal type (nullptr: $TERM) for the
// terminal on fd; false with a message when there is none.
bool read_terminal_info(const char* type, int fd, TerminalInfo& info, std::string& error);

}  // namespace platform
