// Other programs run while the program stays: the shell on Ctrl+X, the
// memo editor and the printing helpers, all through run_program.
#pragma once

#include <string>
#include <vector>

namespace ui {

// Runs program (found on PATH; "command" is the user's shell) with its
// arguments, each passed as it is, with the terminal handed over; with
// swap set, through the "swap" program. 0 when the child was started
// (whatever its exit status), -1 when it could not be (message shown).
int run_program(bool swap, const std::string& program, const std::vector<std::string>& arguments);

// The command line "swap" is given for program and arguments, with the
// swap settings of the configuration; names and arguments are quoted for
// the shell.
std::string swap_command_line(const std::string& program, const std::vector<std::string>& arguments);

// The command interpreter: $SHELL, else /bin/sh.
std::string command_interpreter();

// Ctrl+X: a shell on a blank screen until the user types exit.
void command_shell();

// Quotes text as one word for the shell.
std::string shell_quote(const std::string& text);

}  // namespace ui
