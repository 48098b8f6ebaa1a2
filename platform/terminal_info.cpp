// The terminal description, kept apart because its header defines macros
// with common names.
#include "platform/terminal_info.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>

namespace platform {

bool read_terminal_info(int fd, TerminalInfo& info, std::string& error) {
  int err = 0;
  if (setupterm(nullptr, fd, &err) != OK) {
    const char* term = std::getenv("TERM");
    error = term && *term ? "unknown terminal type \"" + std::string(term) + "\""
                          : std::string("TERM is not set");
    return false;
  }
  auto text = [](const char* name) {
    const char* s = tigetstr(name);
    return (s && s != reinterpret_cast<char*>(-1)) ? std::string(s) : std::string();
  };
  info.addressable = !text("cup").empty();
  info.leave_screen = text("sgr0") + text("rmcup") + text("cnorm");
  if (!text("Ss").empty()) info.cursor_reset = text("Se");
  info.colours = tigetnum("colors");
  info.pairs = tigetnum("pairs");
  if (info.colours < 0) info.colours = 0;
  if (info.pairs < 0) info.pairs = 0;
  del_curterm(cur_term);
  return true;
}

}  // namespace platform
