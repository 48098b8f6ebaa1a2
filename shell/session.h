// One run of the program: where the menu opens next, whether the user
// asked to leave, and what start-up found to give back at the end.
#pragma once

#include <cstdint>
#include <string>

namespace shell {

struct ShellState {
  int16_t last_command = 200;  // the code the menu opens at next
  bool quit = false;           // set by a confirmed exit
  std::string start_dir;       // the current directory at start, made current again at exit
  int start_row = 0;           // the cursor at start
  int start_col = 0;
  bool screen_open = false;    // the program's screen is up
};
extern ShellState state;

// "Exit Pendrix DataBase.  Are you sure (Y/N)"; Y ends the loop.
void exit_confirmation();

// The shell state as before start-up, for tests.
void shell_reset();

}  // namespace shell
