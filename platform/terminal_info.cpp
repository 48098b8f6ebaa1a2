// The terminal description, kept apart because its header defines macros
// with common names.
#include "platform/terminal_info.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>

namespace platform {

std::string without_padding(std::string_view capability) {
  std::string out;
  size_t i = 0;
  while (i < capability.size()) {
    if (capability.compare(i, 2, "$<") == 0) {
      const size_t close = capability.find('>', i + 2);
      if (close != std::string_view::npos &&
          capability.substr(i + 2, close - i - 2).find_first_not_of("0123456789.*/") == std::string_view::npos) {
        i = close + 1;
        continue;
      }
    }
    out += capability[i++];
  }
  return out;
}

bool read_terminal_info(const char* type, int fd, TerminalInfo& info, std::string& error) {
  int err = 0;
  if (setupterm(type, fd, &err) != OK) {
    const char* term = type ? type : std::getenv("TERM");
    error = term && *term ? "unknown terminal type \"" + std::string(term) + "\""
                          : std::string("TERM is not set");
    return false;
  }
  // The capability as bytes to write as they are: padding ("$<5>", a delay
  // that only slow serial terminals needed) is left out.
  auto text = [](const char* name) {
    const char* s = tigetstr(name);
    return (s && s != reinterpret_cast<char*>(-1)) ? without_padding(s) : std::string();
  };
  info.addressable = !text("cup").empty();
  info.leave_screen = text("sgr0") + text("rmcup") + text("cnorm");
  if (!text("Ss").empty()) info.cursor_reset = text("Se");
  if (text("smcup").empty()) info.clear_at_end = text("clear");
  info.colours = tigetnum("colors");
  info.pairs = tigetnum("pairs");
  if (info.colours < 0) info.colours = 0;
  if (info.pairs < 0) info.pairs = 0;
  info.direct = tigetflag("RGB") > 0 || info.colours >= 0x1000000;
  del_curterm(cur_term);
  return true;
}

}  // namespace platform
