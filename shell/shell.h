// The program's life: the start-up checks and set-up, the main command
// loop, and the orderly end that gives the terminal back.
#pragma once

#include "shell/commands.h"
#include "shell/session.h"

namespace shell {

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

}  // namespace shell
