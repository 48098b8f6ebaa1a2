// quorl: the form-based database manager for the text terminal.
#include <cstdio>
#include <string>

#include "platform/display.h"
#include "platform/keys.h"
#include "platform/shutdown.h"
#include "platform/terminal.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
  // Before the terminal is set up, so that ncurses leaves these signals to
  // the program.
  platform::signals_install();
  platform::TerminalDisplay terminal;
  std::string error;
  if (!terminal.open(error)) {
    std::fprintf(stderr, "quorl: %s\n", error.c_str());
    return 1;
  }
  platform::TerminalKeys keys(terminal);
  platform::set_display(&terminal);
  platform::set_keys(&keys);
  // The terminal's own modes come back last, after everything else closed.
  platform::shutdown_register([&terminal] { terminal.close(); });
  const int status = shell::quorl_main(argc, argv);
  platform::shutdown_run();
  return status;
}
