// The program's life: the start-up checks and set-up, the main command
// loop, and the orderly end that gives the terminal back.
#pragma once

#include <cstdint>
#include <string>

#include "shell/commands.h"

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

// Runs the program: start-up, the loop until a confirmed exit, the end.
// Returns the exit status (1 when a start-up check refused to run). Tests
// may give the loop commands of their own.
int quorl_main(int argc, char** argv, const Program& program = quorl_program());

// The start-up checks of the system; false after their message and key.
bool check_dos_version();
bool check_free_memory();

// One pass of the loop: the menu, then the chosen command.
void loop_once(const Program& program);
// Runs the command of a menu code with its help locations and check.
void dispatch(const Program& program, int code);
// "Exit Pendrix DataBase.  Are you sure (Y/N)"; Y ends the loop.
void exit_confirmation();

// The shell state as before start-up, for tests.
void shell_reset();

}  // namespace shell
